#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include "tests/http/LoopbackHttpServer.h"

class E2eSandbox;

// The demo site the build lays out (TARVIK_DEMO_SITE) served by a loopback server at an
// address of its own, so that tests running side by side never meet on the skin's fixed
// port. The skin's site address (TARVIK_SKIN_SITE) is turned into the server's in every
// file but the packages, and the catalogs are signed again for it with the build tree's
// demo key, whose public half the program folder holds.
class DemoSite {
 public:
  // Serves every file of the demo site; false when the server does not start, the site
  // holds no catalog or a catalog cannot be signed.
  bool Start();
  // Ends the server: every later download from the site fails.
  void Stop() { m_server.Stop(); }
  // "http://127.0.0.1:PORT/".
  QByteArray Address() const { return m_server.Url(QStringLiteral("/")).toLatin1(); }
  // Points the skin texts (every Strings.xml) below PROGRAMFOLDER at this server.
  bool PointProgramFolder(const QString& programFolder) const;
  // Starts serving, copies the built main program's folder (TARVIK_PROGRAM_FOLDER) into
  // SANDBOX's program folder and points it at this server.
  bool StartFor(E2eSandbox& sandbox);

  // The body served for TARGET ("/DeviceInfoList.csv"); empty when none.
  QByteArray Body(const QByteArray& target) const { return m_replies.value(target).body; }
  // Serves BODY for TARGET from now on, beside the signature served before.
  void Serve(const QByteArray& target, const QByteArray& body);
  // Serves the catalog BODY for TARGET with a signature of its own, carrying SERIAL
  // (0: the time of signing, as a publication of now has). False when it cannot be
  // signed.
  bool ServeSigned(const QByteArray& target, const QByteArray& body, qint64 serial = 0);
  // Answers TARGET with REPLY from now on instead of its file (a download that stops
  // half-way, a file that is gone); Restore serves the file again.
  void Answer(const QByteArray& target, const HttpReply& reply) { m_server.SetReply(target, reply); }
  void Restore(const QByteArray& target) { m_server.SetReply(target, m_replies.value(target)); }
  // Every target the site serves ("/pictures/VelaM3/Big.png", ...).
  QList<QByteArray> Targets() const { return m_replies.keys(); }
  // The request heads received so far, oldest first.
  QList<QByteArray> Requests() const { return m_server.Requests(); }

 private:
  LoopbackHttpServer m_server;
  QMap<QByteArray, HttpReply> m_replies;
};
