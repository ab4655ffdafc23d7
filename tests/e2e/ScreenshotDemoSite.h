#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include "tests/http/LoopbackHttpServer.h"

// The build's demo site served on loopback for screenshot scenes, with the skin's site
// address turned into this server's in every catalog file and page (the catalogs signed
// again for it), and the answers a scene needs: pictures that stop half-way, a package
// that is gone.
class ScreenshotDemoSite {
 public:
  // Serves every file below SITEFOLDER; false when the server does not start or the
  // folder holds no catalog.
  bool Start(const QString& siteFolder);
  // Points the skin texts (every Strings.xml) below PROGRAMFOLDER at this server.
  bool PointProgramFolder(const QString& programFolder) const;
  // The address of a server that is not listening: every download from it fails.
  static QByteArray ClosedAddress();
  // Points the program folder's skin texts at ADDRESS instead.
  bool PointProgramFolderAt(const QString& programFolder, const QByteArray& address) const;

  // While STALLED, every picture stops half-way: the headers and half the body come, then
  // nothing more. (A picture that sends nothing shows no busy popup: it appears with
  // the first progress.)
  void SetPicturesStalled(bool stalled);
  // The file TARGET ("/packages/VelaM3.zip") answers 404 until restored.
  void Withdraw(const QByteArray& target);
  void Restore(const QByteArray& target);
  // The body served for TARGET (empty when none).
  QByteArray Body(const QByteArray& target) const { return m_replies.value(target).body; }
  // Whether a request for TARGET has come.
  bool Requested(const QByteArray& target) const;

 private:
  LoopbackHttpServer m_server;
  QMap<QByteArray, HttpReply> m_replies;
};
