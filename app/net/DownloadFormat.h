#pragma once

#include <QByteArray>
#include <QString>

// Texts of the download statistics and results.

// A byte count the way the download shows sizes: whole kilobytes, rounded up, with
// thousands separators ("0 KB", "1 KB", "1,206 KB").
QString FormatKBSize(qint64 nBytes);

// The result of a finished download from the answer's status code, its Content-Length
// (0: none), the bytes received, whether the read ended cleanly and the requested start.
QString DownloadResultText(int nStatusCode, qint64 nContentLength, qint64 nReceived, bool bReadOk,
                           qint64 nStartOffset);

// The statistics shown while a body is read.
struct DownloadStatistics {
  QString elapsed;     // "%d Second"
  QString downloaded;  // size, and " (%d%%)" when the length is known
  QString speed;       // size per second, followed by " / S"
  int percent = -1;    // -1 when the length is unknown
};
DownloadStatistics ComputeDownloadStatistics(qint64 nReceived, qint64 nContentLength, qint64 nElapsedMs);

// Whether TEXT has the syntax of a URL, as the platform's check has it: a scheme of two or
// more characters (a letter, then letters, digits, "+", "-" or "."), a colon and more after
// it. Blanks and other characters that a request cannot carry as they are do not matter
// here: EncodeUrlForRequest encodes them.
bool IsUrlSyntax(const QString& strText);

// The URL as sent: UTF-8, with every byte that may not stand in a URL as it is (blanks,
// controls, non-ASCII, '"', '<', '>', '\\', '^', '`', '{', '|', '}', and a '%' that does not
// start two hex digits) percent-encoded. Existing "%XX" escapes and the delimiters stay.
QByteArray EncodeUrlForRequest(const QString& strUrl);
