/*
 * Tests the device panel. For each catalog device it lists a row and offers install, start,
 * update, uninstall and firmware actions: it downloads packages from a loopback server, checks and
 * unpacks them, runs their programs and reads the installed state back from the device's uninstall
 * registry entry. Two child entries of this test program, run through shell scripts, write and
 * delete that entry, so each state change the panel reads comes from a real process. ButtonWord
 * sums up the buttons as letters, while InkIn and Contrast read what a rendering shows inside a
 * rectangle. Together they back the checks on the status line, the failure text, pictures,
 * digests, disk space, abort and what screen readers find.
 */
#include <QAccessible>
#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

#include "app/core/InstallState.h"
#include "app/core/PackageDigest.h"
#include "app/core/PackagePlan.h"
#include "app/net/DiskSpace.h"
#include "app/net/DownloadDriver.h"
#include "app/ui/CDeviceListDlg.h"
#include "app/ui/DevicePicture.h"
#include "common/platform/KnownFolders.h"
#include "common/platform/ProcessLauncher.h"
#include "common/platform/RegistryStore.h"
#include "skin/SkinFolders.h"
#include "skin/SkinKeys.h"
#include "skin/SkinLookup.h"
#include "skin/SkinSet.h"
#include "skin/widgets/CBitmapListBtn.h"
#include "skin/widgets/CBtnMenu.h"
#include "skin/widgets/CWarnDlg.h"
#include "skin/widgets/PopupAnswer.h"
#include "skin/widgets/SkinFonts.h"
#include "tests/http/LoopbackHttpServer.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ZipFixture.h"

namespace {

using Btn = CDeviceListDlg::Button;

// The key name under the uninstall root used by every test's mouse and by both child programs.
const QString kKey = "TarvikTestMouse";

// The uninstall root and the key, joined with a backslash as registry paths are.
QString UninstallKeyPath(const QString& key) { return QString::fromUtf16(kUninstallKey) + '\\' + key; }

bool KeyExists(const QString& key) {
  return platform::RegistryStore().KeyExists(platform::RegRoot::LocalMachine, UninstallKeyPath(key)).Ok();
}

// A shell script that runs child NAME of this test program with ARGS.
QByteArray ChildScript(const QString& name, const QStringList& args) {
  // Each word is put in single quotes. exec replaces the shell with the child, so the script's
  // exit status is the child's.
  QByteArray script = "#!/bin/sh\nexec";
  for (const QString& word : ChildCommandLine(name, args)) {
    script += " '" + word.toUtf8() + "'";
  }
  return script + "\n";
}

bool WriteProgram(const QString& path, const QByteArray& script) {
  // Adds owner execute permission so the script can be run as a program.
  return WriteTestFile(path, script) &&
         QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
}

// A picture file of FORMAT holding a plain picture of SIZE.
QByteArray PictureBytes(QSize size, const char* format) {
  // The picture is saved in FORMAT into a buffer in memory; if saving fails, the bytes stay empty.
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, format);
  return bytes;
}

// A JPEG of a few hundred bytes whose frame header claims WIDTH x HEIGHT: a decoder
// that trusts it fills the missing pixels in and hands over a picture of that size.
QByteArray JpegClaiming(int width, int height) {
  // An 8x8 JPEG from Qt's writer. Its frame header is found by its two marker bytes, and when they
  // are missing the result is empty.
  QByteArray bytes = PictureBytes(QSize(8, 8), "JPG");
  const qsizetype frame = bytes.indexOf("\xFF\xC0");
  if (frame < 0) {
    return {};
  }
  // Marker, length (2), precision (1), then height and width, big-endian.
  bytes[frame + 5] = char(height >> 8);
  bytes[frame + 6] = char(height & 0xFF);
  bytes[frame + 7] = char(width >> 8);
  bytes[frame + 8] = char(width & 0xFF);
  return bytes;
}

// The WCAG contrast ratio of two colours.
double Contrast(QColor a, QColor b) {
  // Each sRGB channel is linearised and weighted into relative luminance. Adding 0.05 to both
  // luminances makes black on white 21 and two equal colours 1; the tests ask at least 4.5 of
  // text.
  const auto luminance = [](QColor c) {
    const auto channel = [](double v) {
      return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What is drawn inside one rectangle of a rendering: its background (the most common
// colour), the box around everything that stands out from it, and the colour that
// stands out most (a glyph's fully covered pixel).
struct Ink {
  QColor background;
  QRect box;
  QColor strongest;
};
Ink InkIn(const QImage& shot, const QRect& rect) {
  // Alpha is forced to opaque, so pixels that differ only in alpha count as one colour.
  QHash<QRgb, int> counts;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      ++counts[shot.pixel(x, y) | 0xFF000000u];
    }
  }
  // The colour with the highest count is the background; on a tie the hash's iteration order
  // decides.
  QRgb background = 0;
  int most = 0;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
    if (it.value() > most) {
      most = it.value();
      background = it.key();
    }
  }
  const auto distance = [&](QRgb p) {
    return std::abs(qRed(p) - qRed(background)) + std::abs(qGreen(p) - qGreen(background)) +
           std::abs(qBlue(p) - qBlue(background));
  };
  // Pixels whose summed channel distance from the background exceeds 90 grow the box, and the
  // farthest pixel gives strongest. With no such pixel the box stays invalid, which the tests read
  // as nothing drawn.
  Ink ink{QColor(background), QRect(), QColor(background)};
  int strongest = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      const int d = distance(shot.pixel(x, y));
      if (d > 90) {
        ink.box |= QRect(x, y, 1, 1);
      }
      if (d > strongest) {
        strongest = d;
        ink.strongest = QColor(shot.pixel(x, y));
      }
    }
  }
  return ink;
}

// A file system of 1 TiB that has G_FREE bytes left.
qint64 g_nFreeBytes = 0;
// The total is 1 << 40 bytes, 1 TiB; the free bytes are whatever the test puts in g_nFreeBytes
// before it installs this probe.
std::optional<DiskSpace> FakeDisk(const QString& /*folder*/) {
  return DiskSpace{g_nFreeBytes, qint64(1) << 40};
}

}  // namespace

// A device program's installer: registers version args[1] of key args[0], installed
// in args[2], whose uninstaller is args[2] + "uninstall".
TARVIK_TEST_CHILD(RegisterDeviceProgram) {
  // Writes the three values the panel reads, stopping at the first failed write; the exit status
  // is 0 only when all three succeed.
  platform::RegistryStore store;
  const QString key = UninstallKeyPath(args.value(0));
  const auto root = platform::RegRoot::LocalMachine;
  const bool ok = store.SetString(root, key, "DisplayVersion", args.value(1)).Ok() &&
                  store.SetString(root, key, "InstallLocation", args.value(2)).Ok() &&
                  store.SetString(root, key, "UninstallString", args.value(2) + "uninstall").Ok();
  return ok ? 0 : 1;
}

// A device program's uninstaller: removes key args[0] and notes in file args[1] that it ran.
TARVIK_TEST_CHILD(UnregisterDeviceProgram) {
  // The marker file is written only when the key was removed.
  const bool removed = platform::RegistryStore()
                           .DeleteTree(platform::RegRoot::LocalMachine, UninstallKeyPath(args.value(0)))
                           .Ok();
  return removed && WriteTestFile(args.value(1), "ran\n") ? 0 : 1;
}

namespace {

// Records what would have been opened instead of opening it.
class RecordingLauncher final : public platform::ProcessLauncher {
 public:
  // Start is recorded as Open, so both kinds of launch land in one list, each as the program and
  // its arguments joined by '|'.
  platform::LaunchResult Start(const platform::LaunchRequest& request) override { return Open(request); }
  platform::LaunchResult Open(const platform::LaunchRequest& request) override {
    opened.append((QStringList{request.program} + request.arguments).join('|'));
    return {true, 0, 0, {}};
  }
  QStringList opened;
};

class DeviceListDlg : public IsolatedTest {
 protected:
  void SetUp() override {
    const QString skin = qEnvironmentVariable("TARVIK_TEST_PROGRAM_SKIN");
    ASSERT_FALSE(skin.isEmpty()) << "TARVIK_TEST_PROGRAM_SKIN names the generated program skin";
    // The shared skin set becomes current for every test and is put back in TearDown. Popup
    // answers and the launcher override are cleared so that no test sees another's.
    m_set.Load(skin + '/', LanguageFolder(255), "960x540/");
    m_pPreviousSet = InstallSkinSetForTesting(&m_set);
    // The loopback server must start, since every package and picture address comes from it.
    ASSERT_TRUE(m_server.Start());
    ClearPopupAnswers();
  }
  void TearDown() override {
    ClearPopupAnswers();
    platform::SetLauncherForTesting(nullptr);
    InstallSkinSetForTesting(m_pPreviousSet);
  }

  // A plugged-in mouse with software and firmware packages on the loopback server.
  std::unique_ptr<DEVICE_INFO> Mouse(const QString& name = "Test Mouse") const {
    // Every address points at the loopback server. The record's 1.2 is the version that installed
    // versions are compared with.
    auto d = std::make_unique<DEVICE_INFO>();
    d->bConnected = 1;
    SetDeviceText(d->szName, name);
    d->nVid = 0x2516;
    d->nPid = 0x0027;
    SetDeviceText(d->szType, u"Mouse");
    SetDeviceText(d->szRegKey, kKey);
    SetDeviceText(d->szLatestVersion, u"1.2");
    SetDeviceText(d->szSoftwareUrl, m_server.Url("/packages/Mouse.zip"));
    SetDeviceText(d->szFirmwareInfo, u"v2.04");
    SetDeviceText(d->szFirmwareUrl, m_server.Url("/packages/Mouse-firmware.zip"));
    SetDeviceText(d->szFirmwareExe, u"fwupdate");
    SetDeviceText(d->szInstallExe, u"install");
    SetDeviceText(d->szUpdateExe, u"update");
    SetDeviceText(d->szStartCmd, u"bin/mouse --tray");
    return d;
  }

  std::unique_ptr<CDeviceListDlg> Panel(DeviceList devices) {
    // The setters must come before InitDialog, which builds the rows from the devices.
    auto panel = std::make_unique<CDeviceListDlg>();
    panel->SetSkinFolder("960x540/");
    panel->SetDataFolder(m_env.Path("data/"));
    panel->SetDevices(std::move(devices));
    panel->InitDialog();
    return panel;
  }
  std::unique_ptr<CDeviceListDlg> Panel(std::unique_ptr<DEVICE_INFO> d) {
    DeviceList devices;
    devices.push_back(std::move(d));
    return Panel(std::move(devices));
  }

  // Serves a package at TARGET whose program PROGRAM is SCRIPT, with FILLERS more files.
  void ServePackage(const QByteArray& target, const QByteArray& program, const QByteArray& script,
                    int fillers) {
    QList<ZipFixtureItem> items;
    ZipFixtureItem run;
    run.name = program;
    run.data = script;
    // 0100755 in the upper 16 bits of the external attributes is a regular file with mode 755
    // under the Unix convention of zip archives, so the program unpacks as executable.
    run.externalAttributes = 0100755u << 16;
    items.append(run);
    // Each filler adds one more entry, and with it one more unpacking step reported on the slider.
    for (int i = 0; i < fillers; ++i) {
      ZipFixtureItem filler;
      filler.name = "data/file" + QByteArray::number(i) + ".txt";
      filler.data = QByteArray(1000 + i, 'x');
      items.append(filler);
    }
    const QString path = m_env.Path("served.zip");
    ASSERT_TRUE(WriteZipFixture(path, items));
    m_server.SetReply(target, HttpReply{200, {}, ReadTestFile(path)});
  }

  int RequestsFor(const QByteArray& target) const {
    int n = 0;
    for (const QByteArray& request : m_server.Requests()) {
      // Counts request lines; the space after the target keeps /a from matching /ab.
      n += request.startsWith("GET " + target + " ") ? 1 : 0;
    }
    return n;
  }

  // The action buttons that can be clicked, as a word: I S U N F (install, start,
  // update, uninstall, firmware); the four download buttons that show: a (again),
  // b (abort), f (failed), p (downloading).
  static QString ButtonWord(CDeviceListDlg& panel) {
    // The letters follow the button order. Buttons up to kFwUpdate count when shown and enabled,
    // the download buttons when shown at all, so a freshly installed older version reads "SUNF".
    QString word;
    const char* letters = "ISUNFabfp";
    for (int i = 0; i < CDeviceListDlg::kButtonCount; ++i) {
      CBitmapBtn& button = panel.ButtonAt(Btn(i));
      const bool shown = !button.isHidden();
      if (i <= CDeviceListDlg::kFwUpdate ? shown && button.isEnabled() : shown) {
        word += QLatin1Char(letters[i]);
      }
    }
    return word;
  }

  QString PackageFolder() const {
    // Built from a record named like the default Mouse, so it is the folder in which the panel
    // keeps that mouse's package.
    DEVICE_INFO d{};
    SetDeviceText(d.szName, u"Test Mouse");
    return PrivatePackageFolder(d);
  }

  QString Installed() const { return m_env.Path("installed/"); }
  QByteArray Installer(const QString& version = "1.0") const {
    return ChildScript("RegisterDeviceProgram", {kKey, version, Installed()});
  }

  // The Mouse's line at rest before anything is installed.
  static inline const QString kNotInstalledLine =
      "Software not installed · Version 1.2 available · Firmware v2.04 available";

  LoopbackHttpServer m_server;
  SkinSet m_set;
  SkinSet* m_pPreviousSet = nullptr;
};

TEST_F(DeviceListDlg, InstallDownloadsUnpacksRunsTheInstallerAndSwitchesTheButtons) {
  ServePackage("/packages/Mouse.zip", "install", Installer(), 3);
  auto panel = Panel(Mouse());
  ASSERT_EQ(panel->RowCount(), 1);
  // Nothing installed yet: only INSTALL and FIRMWARE can be used.
  EXPECT_EQ(ButtonWord(*panel), "IF");
  // The selected row's name is drawn in the accent red.
  ASSERT_NE(panel->RowList()->SlotButton(0), nullptr);
  EXPECT_EQ(panel->RowList()->SlotButton(0)->m_crOver, CWarnDlg::kCaptionRed);
  QSignalSpy slider(panel.get(), &CDeviceListDlg::sliderSet);

  // click() runs the whole action, download and installer included, before it returns, so the
  // checks that follow see its result.
  panel->ButtonAt(Btn::kInstall).click();

  EXPECT_EQ(RequestsFor("/packages/Mouse.zip"), 1);
  EXPECT_TRUE(KeyExists(kKey));
  // Installed 1.0 against the catalog's 1.2: START, UPDATE and UNINSTALL.
  EXPECT_EQ(ButtonWord(*panel), "SUNF");
  EXPECT_TRUE(panel->RowList()->isEnabled());
  QList<int> values;
  for (const QList<QVariant>& args : slider) {
    values.append(args.at(0).toInt());
  }
  // Unpacking four items: 0, then i * 100 / 4 after each, 100 at the end, 0 once the
  // installer is done, and 0 again from the selection that shows the new state.
  const QList<int> unpacking{0, 0, 25, 50, 75, 100, 0, 0};
  // Only the tail of the slider values is compared, because the download's own progress values
  // come first and vary in number.
  ASSERT_GE(values.size(), unpacking.size());
  EXPECT_EQ(values.mid(values.size() - unpacking.size()), unpacking) << ::testing::PrintToString(values);
  EXPECT_EQ(panel->Slider().Value(), 0);
  EXPECT_FALSE(QFileInfo::exists(PackageFolder())) << "the package folder is removed afterwards";
}

TEST_F(DeviceListDlg, UpdateRunsTheUpdaterAndAPackageAlreadyThereIsUsedWithoutDownload) {
  ASSERT_EQ(RunChild("RegisterDeviceProgram", {kKey, "1.0", Installed()}), 0);
  auto panel = Panel(Mouse());
  ASSERT_EQ(ButtonWord(*panel), "SUNF");
  // A package left in the folder is used as it stands, whichever mode left it.
  const QString folder = PackageFolder();
  ASSERT_FALSE(folder.isEmpty());
  ZipFixtureItem update;
  update.name = "update";
  update.data = ChildScript("RegisterDeviceProgram", {kKey, "1.2", Installed()});
  update.externalAttributes = 0100755u << 16;
  ASSERT_TRUE(QDir().mkpath(folder));
  // The package lies in the folder as Setup.zip, and its updater registers 1.2.
  ASSERT_TRUE(WriteZipFixture(folder + "Setup.zip", {update}));

  panel->ButtonAt(Btn::kUpdate).click();

  EXPECT_EQ(RequestsFor("/packages/Mouse.zip"), 0);
  EXPECT_EQ(ButtonWord(*panel), "SNF") << "1.2 is current: no UPDATE";
  EXPECT_EQ(panel->StatusText(), "Updated to 1.2");
  EXPECT_FALSE(QFileInfo::exists(folder));
}

// A RebuildList during the action is held back. Inside the click the download's buttons still
// show, and afterwards exactly one rebuild broadcast follows.
TEST_F(DeviceListDlg, ADeviceChangeDuringAnActionRebuildsTheRowsOnlyOnceItIsOver) {
  ServePackage("/packages/Mouse.zip", "install", Installer(), 0);
  auto panel = Panel(Mouse());
  QSignalSpy syncs(panel.get(), &CDeviceListDlg::syncBroadcast);
  // Runs inside the download's modal loop, as a device event would.
  QString during;
  QTimer::singleShot(0, panel.get(), [&] {
    panel->RebuildList();
    during = ButtonWord(*panel);
  });

  panel->ButtonAt(Btn::kInstall).click();

  EXPECT_EQ(during, "bp") << "the download's state holds";
  EXPECT_EQ(ButtonWord(*panel), "SUNF");
  const QList<QVariant> rebuilt{0u, 0u};
  EXPECT_EQ(syncs.count(rebuilt), 1) << "the rebuild came afterwards, once";
  // The last broadcast names the selected device, with the vendor id in the low 16 bits and the
  // product id in the high: 0x2516 | 0x0027 << 16 is 0x00272516.
  EXPECT_EQ(syncs.last(), (QList<QVariant>{0u, 0x2516u | (0x0027u << 16)}));
}

// Both packages answer 404. The first click fails; DOWNLOAD_AGAIN repeats the fetch of the mode
// that failed, package or firmware, and ABORT returns the panel to rest.
TEST_F(DeviceListDlg, AFailedDownloadOffersAgainAndAbortAndAgainRepeatsTheLastMode) {
  const struct {
    const char* name;
    Btn first;
    const char* expectedTarget;  // what DOWNLOAD_AGAIN fetches
  } cases[] = {
      {"again before anything installs", Btn::kDownloadAgain, "/packages/Mouse.zip"},
      {"after a failed install", Btn::kInstall, "/packages/Mouse.zip"},
      {"after a failed firmware update", Btn::kFwUpdate, "/packages/Mouse-firmware.zip"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_server.SetReply("/packages/Mouse.zip", HttpReply{404, {}, "gone"});
    m_server.SetReply("/packages/Mouse-firmware.zip", HttpReply{404, {}, "gone"});
    auto panel = Panel(Mouse());
    // Answers Yes to the firmware question in the firmware case; in the others the answer goes
    // unused and is cleared.
    SetNextPopupAnswer(1);  // the firmware question
    panel->ButtonAt(c.first).click();
    ClearPopupAnswers();
    EXPECT_EQ(ButtonWord(*panel), "abf");
    EXPECT_FALSE(panel->RowList()->isEnabled());
    EXPECT_EQ(panel->Slider().Value(), 0) << "a failed download leaves no full bar behind";
    EXPECT_EQ(panel->StatusText(), "") << "the failure has the strip to itself";

    const int before = RequestsFor(c.expectedTarget);
    panel->ButtonAt(Btn::kDownloadAgain).click();
    EXPECT_EQ(RequestsFor(c.expectedTarget), before + 1);
    EXPECT_EQ(ButtonWord(*panel), "abf");

    panel->ButtonAt(Btn::kAbort).click();
    EXPECT_EQ(ButtonWord(*panel), "IF");
    EXPECT_TRUE(panel->RowList()->isEnabled());
    EXPECT_FALSE(KeyExists(kKey));
    EXPECT_EQ(panel->StatusText(), kNotInstalledLine) << "back at rest";
  }
}

// What screen readers find of the strip: the panel's status bar, named by the line, which
// also describes the buttons it is about.
TEST_F(DeviceListDlg, ScreenReadersFindTheStatusLineAndTheFailureWithItsCause) {
  m_server.SetReply("/packages/Mouse.zip", HttpReply{404, {}, "gone"});
  auto panel = Panel(Mouse());
  // The status bar is found among the panel's accessible children by its role.
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(panel.get());
  ASSERT_NE(iface, nullptr);
  QAccessibleInterface* statusBar = nullptr;
  for (int i = 0; i < iface->childCount(); ++i) {
    if (iface->child(i)->role() == QAccessible::StatusBar) {
      statusBar = iface->child(i);
    }
  }
  ASSERT_NE(statusBar, nullptr) << "no status bar in the panel";
  const auto described = [&](Btn button) {
    return QAccessible::queryAccessibleInterface(&panel->ButtonAt(button))->text(QAccessible::Description);
  };
  // The parts end in full stops, which screen readers read as pauses.
  const QString spokenAtRest = "Software not installed. Version 1.2 available. Firmware v2.04 available";
  EXPECT_EQ(statusBar->text(QAccessible::Name), spokenAtRest);
  EXPECT_EQ(described(Btn::kInstall), spokenAtRest);
  // The status bar can be read but takes no focus.
  EXPECT_FALSE(statusBar->state().focusable);

  panel->ButtonAt(Btn::kInstall).click();
  const QString failure = statusBar->text(QAccessible::Name);
  EXPECT_TRUE(failure.startsWith("Download failed. ")) << failure.toStdString();
  // The spoken failure ends with the cause, and DOWNLOAD_AGAIN is described by the same text.
  EXPECT_TRUE(failure.endsWith(panel->FailureCause())) << failure.toStdString();
  EXPECT_FALSE(panel->FailureCause().isEmpty());
  EXPECT_EQ(described(Btn::kDownloadAgain), failure);

  panel->ButtonAt(Btn::kAbort).click();
  EXPECT_EQ(statusBar->text(QAccessible::Name), spokenAtRest) << "back at rest";
}

TEST_F(DeviceListDlg, TheFailureTextStandsInTheStripWhereTheProgressCaptionGoesAndReadsThere) {
  m_server.SetReply("/packages/Mouse.zip", HttpReply{404, {}, "gone"});
  auto panel = Panel(Mouse());
  panel->ButtonAt(Btn::kInstall).click();
  ASSERT_EQ(ButtonWord(*panel), "abf");
  // Converted to RGB32 so that pixels compare as opaque colours.
  const QImage shot = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shot.size(), panel->size()) << "rendered at the skin's own scale";

  const QRect process = panel->ButtonAt(Btn::kDownloadProcess).geometry();
  const QRect fail = panel->ButtonAt(Btn::kDownloadFail).geometry();
  const QRect cause = panel->FailureCauseRect();
  // The server's answer, in words, under the caption.
  EXPECT_EQ(panel->FailureCause(), m_server.Url("").section('/', 2, 2).section(':', 0, 0) +
                                       " answered with HTTP status 404. Try again later.");
  EXPECT_TRUE(process.contains(fail)) << "in the progress caption's place";
  EXPECT_TRUE(process.contains(cause));
  // A lightness below 80 of 255 counts as the dark strip.
  EXPECT_LT(InkIn(shot, process).background.lightness(), 80) << "on the dark strip";
  // The caption's widget reaches under the cause line: the caption is what lies above it.
  const QRect caption(fail.left(), fail.top(), fail.width(), cause.top() - fail.top());
  for (const QRect& line : {caption, cause}) {
    const Ink ink = InkIn(shot, line);
    ASSERT_TRUE(ink.box.isValid()) << "a line is drawn";
    // Each line's ink is centred on the progress strip within 2 pixels and must reach a contrast
    // of 4.5.
    EXPECT_LE(std::abs(ink.box.center().x() - process.center().x()), 2)
        << "centred as the progress caption is";
    const double contrast = Contrast(ink.strongest, ink.background);
    EXPECT_GE(contrast, 4.5) << ink.strongest.name().toStdString() << " on "
                             << ink.background.name().toStdString();
  }

  // Nothing is left below the strip, where the caption used to float in pure red.
  const QRect below(process.left(), process.bottom() + 6, process.width(), 28);
  ASSERT_LE(below.bottom(), shot.height() - 1);
  EXPECT_FALSE(InkIn(shot, below).box.isValid());
}

TEST_F(DeviceListDlg, TheStatusLineShowsTheDeviceStateAndThenWhatTheLastActionDid) {
  // The installer registers 1.1.0, older than the catalog's 1.2, so the line later offers an
  // update.
  ServePackage("/packages/Mouse.zip", "install", Installer("1.1.0"), 0);
  DeviceList devices;
  devices.push_back(Mouse());
  devices.push_back(Mouse("Other Mouse"));
  // The second mouse has no registry key and no firmware address, so its line says it has no
  // software.
  SetDeviceText(devices.back()->szRegKey, u"");
  SetDeviceText(devices.back()->szFirmwareUrl, u"");
  auto panel = Panel(std::move(devices));
  ASSERT_EQ(panel->RowCount(), 2);
  EXPECT_EQ(panel->StatusText(), kNotInstalledLine);
  const auto drawn = [&] {
    const QImage shot = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return InkIn(shot, panel->StatusRect());
  };
  const Ink atRest = drawn();
  ASSERT_TRUE(atRest.box.isValid()) << "the line is drawn at rest";
  EXPECT_TRUE(panel->StatusRect().contains(atRest.box));
  EXPECT_GE(Contrast(atRest.strongest, atRest.background), 4.5);

  panel->ButtonAt(Btn::kInstall).click();
  EXPECT_EQ(panel->StatusText(), "Installed 1.1.0");
  const Ink afterInstall = drawn();
  ASSERT_TRUE(afterInstall.box.isValid()) << "the line is drawn after the install";
  // A narrower ink box shows that the old line was painted over, not left beneath the new one.
  EXPECT_LT(afterInstall.box.width(), atRest.box.width()) << "the shorter line replaced the longer one";
  panel->RebuildList();
  EXPECT_EQ(panel->StatusText(), "Installed 1.1.0") << "a device event keeps it";

  // Changing the selection replaces the last action's result with the device's state.
  panel->SelectDevice(1);
  EXPECT_EQ(panel->StatusText(), "No software for this device");
  panel->SelectDevice(0);
  EXPECT_EQ(panel->StatusText(),
            "Version 1.1.0 installed · Update to 1.2 available · Firmware v2.04 available")
      << "once the selection changed, the state again";

  const QString ran = m_env.Path("uninstall-ran");
  ASSERT_TRUE(WriteProgram(Installed() + "uninstall", ChildScript("UnregisterDeviceProgram", {kKey, ran})));
  panel->ButtonAt(Btn::kUninstall).click();
  ASSERT_EQ(ReadTestFile(ran), "ran\n");
  EXPECT_EQ(panel->StatusText(), "Removed") << "the plugged device stays listed and selected";
}

// A failure stays on show through a held-back rebuild and a direct one; only ABORT brings the real
// state back.
TEST_F(DeviceListDlg, AFailedDownloadStaysOnShowThroughADeviceChange) {
  m_server.SetReply("/packages/Mouse.zip", HttpReply{404, {}, "gone"});
  auto panel = Panel(Mouse());
  // A device event inside the download's modal loop marks a rebuild that runs once
  // the action is over, after the failure was shown.
  QTimer::singleShot(0, panel.get(), [&] { panel->RebuildList(); });
  panel->ButtonAt(Btn::kInstall).click();
  EXPECT_EQ(ButtonWord(*panel), "abf");
  EXPECT_FALSE(panel->RowList()->isEnabled());

  // A device event while the failure is shown.
  panel->RebuildList();
  EXPECT_EQ(ButtonWord(*panel), "abf");
  EXPECT_FALSE(panel->RowList()->isEnabled());

  panel->ButtonAt(Btn::kAbort).click();
  EXPECT_EQ(ButtonWord(*panel), "IF");
  panel->RebuildList();
  EXPECT_EQ(ButtonWord(*panel), "IF") << "after ABORT a rebuild shows the real state";
}

TEST_F(DeviceListDlg, APackageWhoseDigestDiffersIsDeletedAndNeverRun) {
  ServePackage("/packages/Mouse.zip", "install", Installer(), 1);
  // The digest of the served package, for the second case. The first case lists 64 'a's, which
  // cannot match; the second lists the real digest in upper case, so the comparison ignores case.
  const std::optional<QByteArray> served = FileSha256(m_env.Path("served.zip"));
  ASSERT_TRUE(served);
  const QString file = PackageFolder() + "Setup.zip";
  {
    SCOPED_TRACE("a downloaded package with another digest listed");
    auto d = Mouse();
    SetDeviceText(d->szSoftwareSha256, QString(64, 'a'));
    auto panel = Panel(std::move(d));
    panel->ButtonAt(Btn::kInstall).click();
    EXPECT_EQ(RequestsFor("/packages/Mouse.zip"), 1);
    EXPECT_EQ(ButtonWord(*panel), "abf");
    // A package that fails the check is deleted, and its installer never runs.
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(KeyExists(kKey)) << "the installer never ran";
  }
  {
    SCOPED_TRACE("a package already in the folder, then the listed one downloaded again");
    // A planted package whose installer would register 6.6 fails the check without any fetch.
    // DOWNLOAD_AGAIN then fetches the listed package, whose installer registers 1.0.
    ZipFixtureItem planted;
    planted.name = "install";
    planted.data = ChildScript("RegisterDeviceProgram", {kKey, "6.6", Installed()});
    planted.externalAttributes = 0100755u << 16;
    ASSERT_TRUE(QDir().mkpath(PackageFolder()));
    ASSERT_TRUE(WriteZipFixture(file, {planted}));
    auto d = Mouse();
    SetDeviceText(d->szSoftwareSha256, QString::fromLatin1(*served).toUpper());
    auto panel = Panel(std::move(d));
    panel->ButtonAt(Btn::kInstall).click();
    EXPECT_EQ(RequestsFor("/packages/Mouse.zip"), 1) << "the package in the folder is checked, not fetched";
    EXPECT_EQ(ButtonWord(*panel), "abf");
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(KeyExists(kKey));

    panel->ButtonAt(Btn::kDownloadAgain).click();
    EXPECT_EQ(RequestsFor("/packages/Mouse.zip"), 2);
    // The served installer's 1.0 against the catalog's 1.2, not the planted 6.6.
    EXPECT_EQ(ButtonWord(*panel), "SUNF");
  }
}

TEST_F(DeviceListDlg, EveryStatusLineAndTheFailureStayInsideTheStripInEveryLanguage) {
  // With TARVIK_PANEL_SHOTS set, each state is also kept as a picture there, for looking at.
  const QString shots = qEnvironmentVariable("TARVIK_PANEL_SHOTS");
  const QString skin = qEnvironmentVariable("TARVIK_TEST_PROGRAM_SKIN") + '/';
  // Names used only for the traces and the picture files, in language order 0 to 16.
  const char* names[] = {"en", "fr", "de", "it", "ja", "ko", "pt", "br", "ru",
                         "cs", "es", "ct", "th", "ms", "id", "vi", "sv"};
  for (int language = 0; language < 17; ++language) {
    SCOPED_TRACE(names[language]);
    SkinSet set;
    set.Load(skin, LanguageFolder(language), "960x540/");
    InstallSkinSetForTesting(&set);
    // Skin fonts are added for each language and removed at its end, so each language draws in its
    // own fonts.
    AddSkinFonts();
    // Registers 1.0 again for each language, since the full pass below uninstalls it.
    ASSERT_EQ(RunChild("RegisterDeviceProgram", {kKey, "1.0", Installed()}), 0);
    DeviceList devices;
    devices.push_back(Mouse());
    devices.push_back(Mouse("Other Mouse"));
    SetDeviceText(devices.back()->szRegKey, u"");
    auto panel = Panel(std::move(devices));
    // The line, or the failure's two lines, drawn inside their places and not cut at
    // the top or bottom (Thai marks and descenders need the room).
    const auto check = [&](const char* state, const QList<QRect>& places) {
      SCOPED_TRACE(state);
      const QImage shot = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
      for (const QRect& place : places) {
        const Ink ink = InkIn(shot, place);
        ASSERT_TRUE(ink.box.isValid()) << "nothing drawn";
        // The inequalities are strict: ink that touches the place's edge counts as cut.
        EXPECT_GT(ink.box.top(), place.top()) << "cut at the top";
        EXPECT_LT(ink.box.bottom(), place.bottom()) << "cut at the bottom";
      }
      if (!shots.isEmpty()) {
        shot.save(QStringLiteral("%1/panel-960x540-%2-%3.png").arg(shots, state, names[language]));
      }
    };
    const QRect status = panel->StatusRect();
    check("update-available", {status});

    m_server.SetReply("/packages/Mouse.zip", HttpReply{404, {}, "gone"});
    panel->ButtonAt(Btn::kUpdate).click();
    ASSERT_EQ(ButtonWord(*panel), "abf");
    check("download-failed", {panel->ButtonAt(Btn::kDownloadProcess).geometry()});
    panel->ButtonAt(Btn::kAbort).click();
    // The shorter lines of the actions in the scripts that differ most.
    if (!QList<int>{0, 4, 8, 12, 15}.contains(language)) {
      // The panel is dropped before its fonts and skin set are taken away. The other languages
      // check two states; five run the full cycle.
      panel.reset();
      RemoveSkinFonts();
      InstallSkinSetForTesting(&m_set);
      continue;
    }

    ServePackage("/packages/Mouse-firmware.zip", "fwupdate", "#!/bin/sh\n", 0);
    // Answers Yes to the firmware question.
    SetNextPopupAnswer(1);
    panel->ButtonAt(Btn::kFwUpdate).click();
    ClearPopupAnswers();
    check("firmware-done", {status});

    ASSERT_TRUE(WriteProgram(Installed() + "uninstall",
                             ChildScript("UnregisterDeviceProgram", {kKey, m_env.Path("uninstall-ran")})));
    panel->ButtonAt(Btn::kUninstall).click();
    ASSERT_EQ(panel->RowCount(), 2);
    check("removed", {status});
    panel->SelectDevice(1);
    check("no-software", {status});
    panel->SelectDevice(0);
    check("not-installed", {status});

    ServePackage("/packages/Mouse.zip", "install", Installer("1.2"), 0);
    panel->ButtonAt(Btn::kInstall).click();
    check("installed", {status});
    panel->SelectDevice(1);
    // Selecting away and back shows the state line in place of the install's result.
    panel->SelectDevice(0);
    check("up-to-date", {status});

    panel.reset();
    RemoveSkinFonts();
    InstallSkinSetForTesting(&m_set);
  }
}

// A size is decodable only when both sides lie from 1 to 4096: 4097 on either side, 5600 square,
// zero or negative all fail.
TEST(DevicePicture, DecodesOnlyWhatItsHeaderDeclaresWithinTheCap) {
  const struct {
    QSize size;
    bool decodable;
  } cases[] = {
      {{1, 1}, true},        {{4096, 4096}, true}, {{4097, 16}, false}, {{16, 4097}, false},
      {{5600, 5600}, false}, {{0, 10}, false},     {{-1, -1}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsDecodablePictureSize(c.size), c.decodable) << c.size.width() << "x" << c.size.height();
  }
}

TEST_F(DeviceListDlg, PicturesAreCappedCheckedBeforeDecodingAndKeptAtTheSizeTheyShow) {
  // Under 1000 bytes, yet the header claims 5600 x 5600.
  const QByteArray claiming = JpegClaiming(5600, 5600);
  ASSERT_FALSE(claiming.isEmpty());
  ASSERT_LT(claiming.size(), 1000);
  {
    // Without the guard the decoder would hand over the full claimed picture.
    QImage trusting;
    ASSERT_TRUE(trusting.loadFromData(claiming));
    ASSERT_EQ(trusting.size(), QSize(5600, 5600));
  }
  // 64 KiB sent over and over, with no Content-Length and no end, so only a limit on size or time
  // can stop it.
  HttpReply endless{200, {}, QByteArray(64 << 10, 'p')};
  endless.sendContentLength = false;
  endless.endless = true;
  m_server.SetReply("/pictures/endless.jpg", endless);
  m_server.SetReply("/pictures/claiming.jpg", HttpReply{200, {}, claiming});
  // Announced and sent in full, but above the cap of what is kept in memory.
  m_server.SetReply("/pictures/huge.jpg", HttpReply{200, {}, QByteArray(kMaxInMemoryDownload + 1, 'h')});
  m_server.SetReply("/pictures/wide.png", HttpReply{200, {}, PictureBytes(QSize(2000, 1000), "PNG")});
  DeviceList devices;
  devices.push_back(Mouse("Endless"));
  SetDeviceText(devices.back()->szBigPicUrl, m_server.Url("/pictures/endless.jpg"));
  SetDeviceText(devices.back()->szSmallPicUrl, m_server.Url("/pictures/claiming.jpg"));
  devices.push_back(Mouse("Huge"));
  SetDeviceText(devices.back()->szBigPicUrl, m_server.Url("/pictures/huge.jpg"));
  devices.push_back(Mouse("Wide"));
  SetDeviceText(devices.back()->szBigPicUrl, m_server.Url("/pictures/wide.png"));
  SetDeviceText(devices.back()->szSmallPicUrl, m_server.Url("/pictures/wide.png"));
  auto panel = Panel(std::move(devices));
  ASSERT_EQ(panel->RowCount(), 3);

  const DEVICE_INFO* endlessRow = panel->RowRecord(0);
  // The endless and the oversized bodies leave neither a picture nor a file, and the claiming JPEG
  // is refused before it is decoded.
  EXPECT_EQ(panel->BigPicture(endlessRow), nullptr);
  EXPECT_FALSE(QFileInfo::exists(m_env.Path("data/Endless/Big.jpg"))) << "the endless body was not kept";
  EXPECT_EQ(panel->SmallPicture(endlessRow), nullptr) << "a picture claiming 5600x5600 is not decoded";

  EXPECT_EQ(panel->BigPicture(panel->RowRecord(1)), nullptr);
  EXPECT_FALSE(QFileInfo::exists(m_env.Path("data/Huge/Big.jpg"))) << "a body above the cap is not kept";

  const DEVICE_INFO* wideRow = panel->RowRecord(2);
  ASSERT_NE(panel->BigPicture(wideRow), nullptr);
  ASSERT_NE(panel->SmallPicture(wideRow), nullptr);
  const QSize big = panel->BigPicture(wideRow)->size();
  // The 2000 x 1000 picture shrinks to fit the big picture area, filling it on one side and
  // keeping its 2:1 shape within 0.02.
  EXPECT_TRUE(big.width() <= panel->BigPictureRect().width() &&
              big.height() <= panel->BigPictureRect().height())
      << big.width() << "x" << big.height();
  EXPECT_TRUE(big.width() == panel->BigPictureRect().width() ||
              big.height() == panel->BigPictureRect().height())
      << "shrunk to fit";
  EXPECT_NEAR(double(big.width()) / big.height(), 2.0, 0.02) << "its shape kept";
  // The small picture fits inside the row's tile.
  const QSize tile = panel->RowList()->SlotButton(0)->size();
  const QSize small = panel->SmallPicture(wideRow)->size();
  EXPECT_TRUE(small.width() <= tile.width() && small.height() <= tile.height())
      << small.width() << "x" << small.height();
}

TEST_F(DeviceListDlg, APictureThatDripsHoldsTheRowsNoLongerThanThePictureTime) {
  // A whole picture that needs seconds to arrive, one byte at a time.
  HttpReply dripping{200, {}, PictureBytes(QSize(40, 40), "PNG")};
  // One byte every 20 ms, so a body above 100 bytes needs more than 2 s, against a picture limit
  // of 200 ms.
  dripping.dripEveryMs = 20;
  ASSERT_GT(dripping.body.size(), 100);
  m_server.SetReply("/pictures/drip.png", dripping);
  auto d = Mouse();
  SetDeviceText(d->szBigPicUrl, m_server.Url("/pictures/drip.png"));
  auto panel = std::make_unique<CDeviceListDlg>();
  panel->SetSkinFolder("960x540/");
  panel->SetDataFolder(m_env.Path("data/"));
  // The limit is set before InitDialog, which fetches the pictures while it builds the rows.
  panel->SetPictureTimeLimit(200);
  DeviceList devices;
  devices.push_back(std::move(d));
  panel->SetDevices(std::move(devices));
  panel->InitDialog();

  ASSERT_EQ(panel->RowCount(), 1);
  EXPECT_EQ(RequestsFor("/pictures/drip.png"), 1);
  EXPECT_EQ(panel->BigPicture(panel->RowRecord(0)), nullptr) << "the rows came before the picture";
  EXPECT_FALSE(QFileInfo::exists(m_env.Path("data/Test Mouse/Big.png")));
}

TEST_F(DeviceListDlg, APackageThatWouldFillTheDiskFailsAndLeavesNoFile) {
  SetDiskSpaceProbeForTesting(&FakeDisk);
  // 256 MiB plus 256 KiB free; with the 256 MiB margin, a quarter of a MiB is left for a 2 MiB
  // body.
  g_nFreeBytes = (qint64(256) << 20) + (qint64(256) << 10);
  // Two megabytes where a quarter of one is left above the margin.
  m_server.SetReply("/packages/Mouse.zip", HttpReply{200, {}, QByteArray(2 << 20, 'z')});
  auto panel = Panel(Mouse());
  panel->ButtonAt(Btn::kInstall).click();
  // The probe is reset right after the click so that later tests see the real disk.
  SetDiskSpaceProbeForTesting(nullptr);
  EXPECT_EQ(ButtonWord(*panel), "abf");
  EXPECT_FALSE(QFileInfo::exists(PackageFolder() + "Setup.zip"));
  EXPECT_TRUE(QDir(PackageFolder()).isEmpty()) << "no partial body is left behind";
  EXPECT_FALSE(KeyExists(kKey));
}

TEST_F(DeviceListDlg, AbortDuringAPackageDownloadCancelsItAndKeepsTheEarlierState) {
  // A 100 KiB body that stalls after 1000 bytes, so the download stays open until it is cancelled.
  HttpReply stalled{200, {}, QByteArray(100 << 10, 'z')};
  stalled.stallAfter = 1000;
  m_server.SetReply("/packages/Mouse.zip", stalled);
  auto panel = Panel(Mouse());
  QString during;
  bool rowListEnabled = true;
  // Inside the download's loop, once the server has the request: ABORT is offered and a
  // real click on it gets through while the rest of the panel waits.
  QTimer poll;
  // Polls every 10 ms inside the download's loop until the server has the request, then clicks
  // ABORT with a real mouse event.
  QObject::connect(&poll, &QTimer::timeout, panel.get(), [&] {
    if (RequestsFor("/packages/Mouse.zip") == 0) {
      return;
    }
    poll.stop();
    during = ButtonWord(*panel);
    rowListEnabled = panel->RowList()->isEnabled();
    QTest::mouseClick(&panel->ButtonAt(Btn::kAbort), Qt::LeftButton);
  });
  poll.start(10);
  panel->ButtonAt(Btn::kInstall).click();

  EXPECT_EQ(during, "bp") << "downloading: ABORT beside the progress caption";
  EXPECT_FALSE(rowListEnabled);
  EXPECT_EQ(RequestsFor("/packages/Mouse.zip"), 1);
  EXPECT_EQ(ButtonWord(*panel), "IF") << "back where the install started";
  EXPECT_TRUE(panel->RowList()->isEnabled());
  EXPECT_FALSE(QFileInfo::exists(PackageFolder())) << "nothing of the package is kept";
  EXPECT_FALSE(KeyExists(kKey));
}

TEST_F(DeviceListDlg, APackageThatIsTheInstallerItselfRunsAndIsWaitedFor) {
  // No archive: the catalog names the downloaded file ("Setup" and the address's
  // extension) as the program to run.
  m_server.SetReply("/packages/MouseSetup", HttpReply{200, {}, Installer()});
  auto d = Mouse();
  // The address has no extension, so the file to run is plain "Setup".
  SetDeviceText(d->szSoftwareUrl, m_server.Url("/packages/MouseSetup"));
  SetDeviceText(d->szInstallExe, u"Setup");
  auto panel = Panel(std::move(d));
  panel->ButtonAt(Btn::kInstall).click();
  EXPECT_TRUE(KeyExists(kKey)) << "the downloaded installer ran";
  EXPECT_EQ(ButtonWord(*panel), "SUNF") << "and had ended before the state was read";
  EXPECT_FALSE(QFileInfo::exists(PackageFolder()));
}

TEST_F(DeviceListDlg, FirmwareUpdateAsksFirstAndRunsTheUpdaterOnlyAfterYes) {
  const QString marker = m_env.Path("firmware-written");
  ServePackage("/packages/Mouse-firmware.zip", "fwupdate", "#!/bin/sh\necho ok > '" + marker.toUtf8() + "'\n",
               0);
  auto panel = Panel(Mouse());
  // The question comes from the skin's strings, and the popup shows it with the firmware version
  // added.
  const QString question = SkinText(CurrentSkinSet().Strings(), u"FW_UPDATES", skinkey::kStrWarn);
  ASSERT_FALSE(question.isEmpty());

  // Answer 2 is No, so nothing is fetched. Answer 1 is Yes, so the firmware package is fetched and
  // its updater writes the marker.
  SetNextPopupAnswer(2);
  panel->ButtonAt(Btn::kFwUpdate).click();
  EXPECT_EQ(LastAnsweredQuestion(), question + " (v2.04)");
  EXPECT_EQ(RequestsFor("/packages/Mouse-firmware.zip"), 0);
  EXPECT_EQ(ButtonWord(*panel), "IF");
  EXPECT_FALSE(QFileInfo::exists(marker));

  SetNextPopupAnswer(1);
  panel->ButtonAt(Btn::kFwUpdate).click();
  EXPECT_EQ(RequestsFor("/packages/Mouse-firmware.zip"), 1);
  EXPECT_EQ(ReadTestFile(marker), "ok\n");
  EXPECT_EQ(ButtonWord(*panel), "IF");
  EXPECT_EQ(panel->StatusText(), "Firmware update finished");
}

TEST_F(DeviceListDlg, StartRunsTheInstalledProgramOrSaysItIsMissing) {
  ASSERT_EQ(RunChild("RegisterDeviceProgram", {kKey, "1.2", Installed()}), 0);
  RecordingLauncher launcher;
  platform::SetLauncherForTesting(&launcher);
  auto panel = Panel(Mouse());
  // The skin's missing-file text, expected while the start command's program is absent.
  const QString missing = SkinText(CurrentSkinSet().Strings(), u"NO_FILE", skinkey::kStrWarn);

  SetNextPopupAnswer(1);
  panel->ButtonAt(Btn::kStart).click();
  EXPECT_TRUE(launcher.opened.isEmpty());
  EXPECT_EQ(LastAnsweredQuestion(), missing);
  ClearPopupAnswers();

  // With the program present, the start command goes to the launcher as program and arguments:
  // bin/mouse under the install folder, then --tray.
  ASSERT_TRUE(WriteProgram(Installed() + "bin/mouse", "#!/bin/sh\n"));
  SetNextPopupAnswer(1);
  panel->ButtonAt(Btn::kStart).click();
  ASSERT_EQ(launcher.opened.size(), 1);
  EXPECT_EQ(launcher.opened[0], Installed() + "bin/mouse|--tray");
  EXPECT_TRUE(TakeNextPopupAnswer("probe").has_value()) << "no popup this time";
  // The installed 1.2 equals the catalog's version, so no UPDATE.
  EXPECT_EQ(ButtonWord(*panel), "SNF");
}

TEST_F(DeviceListDlg, UninstallRunsTheUninstallerAndAnUnpluggedDeviceDropsOut) {
  const QString ranUninstall = m_env.Path("uninstall-ran");
  const QString ranSetup = m_env.Path("setup-ran");
  // Two ways to uninstall: the registered uninstall command, or a Setup program in a folder named
  // after the key under the program files folder, which is run first when it is there.
  const struct {
    const char* name;
    bool installShieldFolder;
    QString ran;
  } cases[] = {
      {"the registered uninstall command", false, ranUninstall},
      {"the program folder's InstallShield entry comes first", true, ranSetup},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(RunChild("RegisterDeviceProgram", {kKey, "1.2", Installed()}), 0);
    ASSERT_TRUE(WriteProgram(Installed() + "uninstall",
                             ChildScript("UnregisterDeviceProgram", {kKey, ranUninstall})));
    const QString setupFolder =
        platform::ProgramFilesFolder() + "InstallShield Installation Information/" + kKey + '/';
    // Removed first, so that the first case runs without that folder.
    QDir(setupFolder).removeRecursively();
    if (c.installShieldFolder) {
      ASSERT_TRUE(
          WriteProgram(setupFolder + "Setup", ChildScript("UnregisterDeviceProgram", {kKey, ranSetup})));
    }
    DeviceList devices;
    devices.push_back(Mouse("Plugged Mouse"));
    // The plugged mouse gets another product id and key, so only the unplugged one is uninstalled.
    devices.back()->nPid = 0x0031;
    SetDeviceText(devices.back()->szRegKey, u"TarvikOther");
    devices.push_back(Mouse());
    devices.back()->bConnected = 0;
    auto panel = Panel(std::move(devices));
    ASSERT_EQ(panel->RowCount(), 2);
    // Row 1 is the unplugged mouse. Once uninstalled it has no software and no connection, so it
    // drops out and the selection falls to row 0.
    panel->SelectDevice(1);
    QSignalSpy syncs(panel.get(), &CDeviceListDlg::syncBroadcast);

    panel->ButtonAt(Btn::kUninstall).click();

    EXPECT_EQ(ReadTestFile(c.ran), "ran\n");
    EXPECT_FALSE(KeyExists(kKey));
    EXPECT_EQ(panel->RowCount(), 1) << "the unplugged device without software drops out";
    EXPECT_EQ(panel->SelectedRow(), 0);
    ASSERT_FALSE(syncs.isEmpty());
    EXPECT_EQ(syncs.first(), (QList<QVariant>{0u, 0u})) << "the rebuild is announced";
    // Removes the marker so that each case finds a fresh one.
    QFile::remove(c.ran);
  }
}

}  // namespace
