/*
 * Loads every file under TARVIK_DEMO_SITE into the loopback server, turning the skin's host into
 * the server's own in all files but packages, and signs each catalog again for its new bytes. The
 * .sig files found on disk are skipped, since fresh ones replace them. m_replies keeps each served
 * reply, so Body and Restore can return it after Answer has overridden the server. StartFor chains
 * starting, copying the program folder and rewriting its Strings.xml files, and stops at the first
 * failure.
 */
#include "tests/e2e/DemoSite.h"

#include "tests/e2e/E2eSandbox.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include "tests/e2e/DemoCatalogSigning.h"
#include "tests/support/TestEnvironment.h"

namespace {

// "127.0.0.1:8765/": the skin's address without its scheme; the catalog names both forms.
QByteArray SkinSiteHost() {
  QByteArray address = qgetenv("TARVIK_SKIN_SITE");
  if (!address.endsWith('/')) {
    address += '/';
  }
  return address.startsWith("http://") ? address.mid(7) : address;
}

bool IsCatalog(const QString& file) { return file.endsWith(QLatin1String(".csv")); }

}  // namespace

bool DemoSite::Start() {
  if (!m_server.Start()) {
    return false;
  }
  const QByteArray ourHost = Address().mid(7);
  const QString root = QDir(qEnvironmentVariable("TARVIK_DEMO_SITE")).absolutePath();
  QDirIterator files(root, QDir::Files, QDirIterator::Subdirectories);
  bool signedAll = true;
  while (files.hasNext()) {
    const QString file = files.next();
    if (file.endsWith(QLatin1String(".sig"))) {
      continue;  // signed again below for this address
    }
    QByteArray body = ReadTestFile(file);
    // A package's bytes are compressed and checked against the catalog's digest.
    if (!file.endsWith(QLatin1String(".zip"))) {
      body.replace(SkinSiteHost(), ourHost);
    }
    // The root's absolute path has no trailing slash, so the target starts with "/", as in
    // "/DeviceInfoList.csv".
    const QByteArray target = file.mid(root.size()).toUtf8();
    if (IsCatalog(file)) {
      // ServeSigned is called first, so the remaining catalogs are still served and signed after
      // one has failed.
      signedAll = ServeSigned(target, body) && signedAll;
    } else {
      Serve(target, body);
    }
  }
  // A site without its device catalog counts as not started.
  return signedAll && m_replies.contains("/DeviceInfoList.csv");
}

bool DemoSite::StartFor(E2eSandbox& sandbox) {
  return Start() && sandbox.CopyIntoProgramFolder(qEnvironmentVariable("TARVIK_PROGRAM_FOLDER")) &&
         PointProgramFolder(sandbox.ProgramFolder());
}

bool DemoSite::PointProgramFolder(const QString& programFolder) const {
  QDirIterator files(programFolder, {QStringLiteral("Strings.xml")}, QDir::Files,
                     QDirIterator::Subdirectories);
  bool any = false;
  while (files.hasNext()) {
    const QString file = files.next();
    if (!WriteTestFile(file, ReadTestFile(file).replace(SkinSiteHost(), Address().mid(7)))) {
      return false;
    }
    any = true;
  }
  // False when no Strings.xml was found.
  return any;
}

void DemoSite::Serve(const QByteArray& target, const QByteArray& body) {
  HttpReply reply;
  reply.body = body;
  m_replies.insert(target, reply);
  m_server.SetReply(target, reply);
}

bool DemoSite::ServeSigned(const QByteArray& target, const QByteArray& body, qint64 serial) {
  const QByteArray signature = SignDemoCatalog(QFileInfo(QString::fromUtf8(target)).fileName(), body, serial);
  // The catalog is served even when signing failed, with an empty .sig beside it.
  Serve(target, body);
  Serve(target + ".sig", signature);
  return !signature.isEmpty();
}
