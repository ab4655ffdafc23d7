// The demo packages' scripts, run as the main program runs them: unpacked into a
// folder and started without arguments, with the registry store moved into a
// temporary folder.

#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "app/core/DeviceCatalog.h"
#include "app/core/PackageDigest.h"
#include "common/platform/bus/BroadcastListener.h"
#include "common/platform/bus/BroadcastMessages.h"
#include "common/platform/bus/tests/BusTestSupport.h"

namespace {

const char* kKey =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TarvikVelaM3";

struct Result {
  int code;
  QString output;
};

Result RunProgram(const QString& program, const QStringList& args = {}, const QString& folder = {}) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  if (!folder.isEmpty()) {
    process.setWorkingDirectory(folder);
  }
  process.start(program, args);
  if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit) {
    return {-1, process.errorString()};
  }
  return {process.exitCode(), QString::fromUtf8(process.readAll()).trimmed()};
}

QString Site() { return qEnvironmentVariable("TARVIK_DEMO_SITE") + '/'; }

}  // namespace

class DemoPackages : public IsolatedTest {
 protected:
  // Unpacks a package of the demo site into a fresh folder.
  QString Unpack(const QString& package, const QString& name) {
    const QString folder = m_env.Path(name);
    EXPECT_TRUE(QDir().mkpath(folder));
    const Result result = RunProgram(qEnvironmentVariable("CMAKE_COMMAND"),
                                     {"-E", "tar", "xf", Site() + "packages/" + package}, folder);
    EXPECT_EQ(result.code, 0) << result.output.toStdString();
    return folder + '/';
  }

  QString Query(const QString& name) {
    const Result result = RunProgram(qEnvironmentVariable("WENLO"), {"reg", "query", kKey, name});
    return result.code == 0 ? result.output : QString();
  }
};

TEST_F(DemoPackages, InstallUpdateFirmwareAndUninstallGoThroughTheRegistryStore) {
  const QString software = Unpack("VelaM3.zip", "software");
  Result result = RunProgram(software + "install");
  ASSERT_EQ(result.code, 0) << result.output.toStdString();
  // The installer puts the release before the catalog's 1.2.0, so UPDATE has work.
  EXPECT_EQ(Query("DisplayVersion"), "1.1.0");
  const QString location = Query("InstallLocation");
  ASSERT_TRUE(location.startsWith(m_env.Root())) << location.toStdString();
  ASSERT_TRUE(location.endsWith('/'));
  EXPECT_EQ(Query("UninstallString"), location + "uninstall");

  result = RunProgram(software + "update");
  ASSERT_EQ(result.code, 0) << result.output.toStdString();
  EXPECT_EQ(Query("DisplayVersion"), "1.2.0");

  // START runs the install location followed by the catalog's start command: the
  // device program, which reports its link on the bus and runs until it is closed.
  const quint32 sync = platform::RegisterMessage("TARVIK_DEV_SYNC");
  platform::BroadcastListener listener;
  QSignalSpy reports(&listener, &platform::BroadcastListener::messageReceived);
  QProcess program;
  program.start(location + "bin/vela-m3", {});
  ASSERT_TRUE(reports.wait(30000)) << "no link report from the started program";
  EXPECT_EQ(reports.first(), (QList<QVariant>{sync, 1u | (1u << 16), 0x2516u | (0x27u << 16)}));
  EXPECT_TRUE(QFile::exists(location + "started.log"));
  // Its window carries the device's name, by which the uninstaller closes it below.
  ASSERT_TRUE(WaitForBusWindow("Tarvik Vela M3"));

  const QString firmware = Unpack("VelaM3-firmware.zip", "firmware");
  result = RunProgram(firmware + "fwupdate");
  ASSERT_EQ(result.code, 0) << result.output.toStdString();
  EXPECT_EQ(ReadTestFile(location + "firmware").trimmed(), "v2.04");

  result = RunProgram(Query("UninstallString"));
  ASSERT_EQ(result.code, 0) << result.output.toStdString();
  EXPECT_EQ(RunProgram(qEnvironmentVariable("WENLO"), {"reg", "query", kKey}).code, 1) << "the key is gone";
  EXPECT_FALSE(QFileInfo::exists(location));
  ASSERT_TRUE(program.waitForFinished(30000)) << "the uninstaller ends the running device program";
  EXPECT_EQ(program.exitCode(), 0);
}

TEST_F(DemoPackages, UninstallerRemovesNothingWhenNotRunFromTheInstalledFolder) {
  const QString software = Unpack("VelaM3.zip", "software");
  ASSERT_EQ(RunProgram(software + "install").code, 0);
  const QString location = Query("InstallLocation");
  // The copy in the package folder is not the installed one.
  const Result result = RunProgram(software + "uninstall");
  EXPECT_NE(result.code, 0);
  EXPECT_TRUE(result.output.contains("nothing removed")) << result.output.toStdString();
  EXPECT_EQ(Query("DisplayVersion"), "1.1.0");
  EXPECT_TRUE(QFileInfo::exists(location + "bin/vela-m3"));
}

TEST_F(DemoPackages, ScriptsSayWhenTheyCannotFindWenlo) {
  const QString software = Unpack("VelaM3.zip", "software");
  const QByteArray wenlo = qgetenv("WENLO");
  const QByteArray path = qgetenv("PATH");
  qputenv("WENLO", "");
  qputenv("PATH", "/usr/bin:/bin");
  const Result result = RunProgram(software + "install");
  qputenv("WENLO", wenlo);
  qputenv("PATH", path);
  EXPECT_NE(result.code, 0);
  EXPECT_TRUE(result.output.contains("cannot find the wenlo tool")) << result.output.toStdString();
}

TEST(DemoSite, CatalogRowsAndPackagesMatch) {
  // Every package and picture the catalog names is on the site, and every record
  // ends in CR LF.
  const QByteArray catalog = ReadTestFile(Site() + "DeviceInfoList.csv");
  ASSERT_FALSE(catalog.isEmpty());
  EXPECT_TRUE(catalog.endsWith("\r\n"));
  EXPECT_EQ(catalog.count("\n"), catalog.count("\r\n"));
  const QList<QByteArray> rows = catalog.trimmed().split('\n');
  EXPECT_EQ(rows.size(), 8);
  int packages = 0;
  for (const QByteArray& row : rows) {
    for (const QByteArray& field : row.trimmed().split(',')) {
      const QString text = QString::fromLatin1(field);
      const int at = text.indexOf("8765/");
      if (at >= 0 && (text.endsWith(".zip") || text.endsWith(".png"))) {
        EXPECT_TRUE(QFile::exists(Site() + text.mid(at + 5))) << text.toStdString();
        packages += text.endsWith(".zip");
      }
    }
  }
  EXPECT_EQ(packages, 11) << "six software and five firmware packages";
}

// The served catalog, read as the main program reads it, lists the digest of each
// package it names; only the one device meant to show a refused package has a
// wrong (though well-formed) software digest.
TEST(DemoSite, ListedDigestsMatchTheServedPackagesButOne) {
  DeviceList list;
  ASSERT_EQ(ReadDeviceCatalog(Site() + "DeviceInfoList.csv", &list).accepted, 8);
  const auto servedFile = [](const DeviceText& url) {
    const QString text = DeviceTextOf(url);
    return Site() + "packages/" + text.mid(text.lastIndexOf('/') + 1);
  };
  int software = 0;
  int firmware = 0;
  for (const auto& d : list) {
    const std::string name = DeviceTextOf(d->szName).toStdString();
    if (IsEmptyText(d->szSoftwareUrl)) {
      EXPECT_TRUE(IsEmptyText(d->szSoftwareSha256)) << name;
    } else {
      const bool wrongOnPurpose = name == "Tarvik Orra K5";
      EXPECT_TRUE(IsWellFormedSha256(DeviceTextOf(d->szSoftwareSha256))) << name;
      EXPECT_EQ(CheckPackageDigest(servedFile(d->szSoftwareUrl), DeviceTextOf(d->szSoftwareSha256)),
                wrongOnPurpose ? DigestCheck::Mismatch : DigestCheck::Matches)
          << name;
      ++software;
    }
    if (IsEmptyText(d->szFirmwareUrl)) {
      EXPECT_TRUE(IsEmptyText(d->szFirmwareSha256)) << name;
    } else {
      EXPECT_EQ(CheckPackageDigest(servedFile(d->szFirmwareUrl), DeviceTextOf(d->szFirmwareSha256)),
                DigestCheck::Matches)
          << name;
      ++firmware;
    }
  }
  EXPECT_EQ(software, 6);
  EXPECT_EQ(firmware, 5);
}
