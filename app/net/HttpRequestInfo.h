#pragma once

#include <QByteArray>
#include <QString>

// What one request of the HTTP kit sends, and how it goes through a proxy.
struct HttpRequestInfo {
  QString m_strUrl;
  qint64 m_nStartOffset = 0;  // a non-zero offset asks for the body from there on ("Range: bytes=N-")
  QString m_strUserAgent = QStringLiteral("Tarvik Wenlo/1.0");
  QString m_strHeader;     // extra header lines, each ending in CR LF
  int m_nTimeout = 0;      // whole request, in milliseconds; 0 = none
  QString m_strProxyHost;  // empty: the environment's proxy settings apply
  int m_nProxyPort = 80;
  QString m_strProxyUsername;
  QString m_strProxyPassword;
  QByteArray m_strPostData;  // always empty: every request is a GET

  // A request timeout of 0 would let a silent server hold a download for ever; these two
  // still end it: the connection must stand within m_nConnectTimeout milliseconds, and a
  // transfer that receives no byte for m_nStallTimeout milliseconds is aborted as a read error.
  int m_nConnectTimeout = 30000;
  int m_nStallTimeout = 30000;
  int m_nMaxRedirects = 10;
  // A server that drips a byte now and then never stalls: a transfer that receives fewer than
  // m_nMinSpeedBytes (head and body together) within any m_nMinSpeedWindow milliseconds ends
  // the same way.
  qint64 m_nMinSpeedBytes = 1024;
  int m_nMinSpeedWindow = 30000;
  // The most body bytes taken; 0 = no limit. A longer body (or a longer announced length)
  // ends the transfer as a read error.
  qint64 m_nMaxBodySize = 0;
};
