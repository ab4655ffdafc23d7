/*
 * Serves the build's demo site folder from a loopback HTTP server and lets a screenshot scene
 * change its answers. Start reads every file once into m_replies, rewriting the skin site's host
 * to this server's in CSV and HTML files and signing each CSV again. It then hands each stored
 * reply to the server. m_replies keeps the unchanged answers, so Withdraw, SetPicturesStalled and
 * Restore can swap what the server sends and later put it back. Start must run before any other
 * member.
 */
#include "tests/e2e/ScreenshotDemoSite.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include "tests/e2e/DemoCatalogSigning.h"
#include "tests/support/TestEnvironment.h"

namespace {

const QByteArray kPictures = "/pictures/";

// "127.0.0.1:8765/": the skin's address without its scheme; the catalog uses both forms.
QByteArray SkinSiteHost() {
  QByteArray address = qgetenv("TARVIK_SKIN_SITE");
  if (!address.endsWith('/')) {
    address += '/';
  }
  return address.startsWith("http://") ? address.mid(7) : address;
}

}  // namespace

bool ScreenshotDemoSite::Start(const QString& siteFolder) {
  if (!m_server.Start()) {
    return false;
  }
  const QByteArray ourHost = m_server.Url(QStringLiteral("/")).mid(7).toLatin1();
  const QString root = QDir(siteFolder).absolutePath();
  QDirIterator files(root, QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString file = files.next();
    if (file.endsWith(QLatin1String(".sig"))) {
      continue;  // signed again below for this address
    }
    HttpReply reply;
    reply.body = ReadTestFile(file);
    const bool text = file.endsWith(QLatin1String(".csv")) || file.endsWith(QLatin1String(".html"));
    if (text) {
      reply.body.replace(SkinSiteHost(), ourHost);
    }
    // The path below the root, with its leading slash: root "/x/site" and file
    // "/x/site/pictures/a.png" give "/pictures/a.png".
    const QByteArray target = file.mid(root.size()).toUtf8();
    m_replies.insert(target, reply);
    if (file.endsWith(QLatin1String(".csv"))) {
      // The signature covers the rewritten body, since the host replacement changes the catalog's
      // bytes.
      m_replies.insert(target + ".sig",
                       HttpReply{200, {}, SignDemoCatalog(QFileInfo(file).fileName(), reply.body)});
    }
  }
  for (auto it = m_replies.cbegin(); it != m_replies.cend(); ++it) {
    m_server.SetReply(it.key(), it.value());
  }
  // A site without this catalog counts as not started, even though its files are being served.
  return m_replies.contains("/DeviceInfoList.csv");
}

bool ScreenshotDemoSite::PointProgramFolder(const QString& programFolder) const {
  return PointProgramFolderAt(programFolder, m_server.Url(QStringLiteral("/")).toLatin1());
}

QByteArray ScreenshotDemoSite::ClosedAddress() {
  LoopbackHttpServer gone;
  if (!gone.Start()) {
    return {};
  }
  const QByteArray address = gone.Url(QStringLiteral("/")).toLatin1();
  gone.Stop();
  return address;
}

bool ScreenshotDemoSite::PointProgramFolderAt(const QString& programFolder, const QByteArray& address) const {
  QByteArray skinSite = "http://" + SkinSiteHost();
  QDirIterator files(programFolder, {QStringLiteral("Strings.xml")}, QDir::Files,
                     QDirIterator::Subdirectories);
  bool any = false;
  while (files.hasNext()) {
    const QString file = files.next();
    QByteArray text = ReadTestFile(file);
    // skinSite carries the scheme, so ADDRESS should carry one as well; Url() and ClosedAddress()
    // give such a form.
    text.replace(skinSite, address);
    if (!WriteTestFile(file, text)) {
      return false;
    }
    any = true;
  }
  // False also when no Strings.xml was found, so a wrong folder does not pass unnoticed.
  return any;
}

void ScreenshotDemoSite::SetPicturesStalled(bool stalled) {
  for (auto it = m_replies.cbegin(); it != m_replies.cend(); ++it) {
    if (it.key().startsWith(kPictures)) {
      HttpReply reply = it.value();
      if (stalled) {
        // stallAfter is half the body, for example 500 of 1000 bytes. When not stalled, the stored
        // reply is sent as it was loaded.
        reply.stallAfter = reply.body.size() / 2;
      }
      m_server.SetReply(it.key(), reply);
    }
  }
}

void ScreenshotDemoSite::Withdraw(const QByteArray& target) {
  m_server.SetReply(target, HttpReply{404, {}, {}});
}

void ScreenshotDemoSite::Restore(const QByteArray& target) {
  // A target that Start never loaded gets a default-constructed HttpReply.
  m_server.SetReply(target, m_replies.value(target));
}

bool ScreenshotDemoSite::Requested(const QByteArray& target) const {
  // The trailing space keeps "/a" from matching a request for "/ab".
  const QByteArray line = "GET " + target + ' ';
  for (const QByteArray& request : m_server.Requests()) {
    if (request.startsWith(line)) {
      return true;
    }
  }
  return false;
}
