#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "app/core/DebugMode.h"
#include "app/core/SettingsMenu.h"
#include "app/ui/CConfigDlg.h"
#include "common/platform/ProcessLauncher.h"
#include "common/platform/bus/WindowDirectory.h"
#include "skin/SkinSet.h"
#include "skin/widgets/CBitmapListBtn.h"
#include "skin/widgets/CBtnMenu.h"
#include "skin/widgets/PopupAnswer.h"
#include "tests/http/LoopbackHttpServer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WidgetProbe.h"

namespace {

const QByteArray kCatalog = "Demo Mouse,2516,0027,0,Mouse,DemoMouse,1.0\r\n";
const QByteArray kUpdateInfo = "1.2,http://127.0.0.1:1/update\r\n";

// Records what would have been started instead of starting it.
class RecordingLauncher final : public platform::ProcessLauncher {
 public:
  platform::LaunchResult Start(const platform::LaunchRequest& request) override {
    started.append((QStringList{request.strProgram} + request.arguments).join(' '));
    return {true, 0, 1, {}};
  }
  platform::LaunchResult Open(const platform::LaunchRequest& request) override {
    opened.append(request.strProgram + ' ' + request.arguments.join(' '));
    return {true, 0, 1, {}};
  }
  QStringList started;
  QStringList opened;
};

// Copies the files of the default skin that a start without a language word at the
// 960x540 resolution reads, with the catalog addresses pointed at SERVER.
void CopyProgramFolder(const QString& from, const QString& to, const LoopbackHttpServer& server) {
  QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString relative = QDir(from).relativeFilePath(path);
    if (relative.startsWith("Lang/") || relative.startsWith("Skins/1366x768/") ||
        relative.startsWith("Skins/1920x1080/")) {
      continue;
    }
    QByteArray bytes = ReadTestFile(path);
    if (relative == "Strings.xml") {
      bytes.replace("http://127.0.0.1:8765/DeviceInfoList.csv", server.Url("/DeviceInfoList.csv").toUtf8());
      bytes.replace("http://127.0.0.1:8765/DownloadInfo.csv", server.Url("/DownloadInfo.csv").toUtf8());
    }
    ASSERT_TRUE(WriteTestFile(to + relative, bytes)) << relative.toStdString();
  }
}

class ConfigDlg : public IsolatedTest {
 protected:
  void SetUp() override {
    const QString skin = qEnvironmentVariable("TARVIK_TEST_PROGRAM_SKIN");
    ASSERT_FALSE(skin.isEmpty()) << "TARVIK_TEST_PROGRAM_SKIN names the generated program skin";
    ASSERT_TRUE(m_server.Start());
    m_strProgram = m_env.Path("program/");
    CopyProgramFolder(skin, m_strProgram, m_server);
    m_strData = m_env.Path("home/.local/share/TarvikWenlo/");
    m_pPreviousSet = InstallSkinSetForTesting(&m_set);
    platform::SetLauncherForTesting(&m_launcher);
    ClearPopupAnswers();
  }
  void TearDown() override {
    ClearPopupAnswers();
    platform::SetLauncherForTesting(nullptr);
    InstallSkinSetForTesting(m_pPreviousSet);
    SetDebugMode(false);
  }

  void Serve(const QByteArray& catalog, int catalogStatus, const QByteArray& update, int updateStatus) {
    m_server.SetReply("/DeviceInfoList.csv", HttpReply{catalogStatus, {}, catalog});
    m_server.SetReply("/DownloadInfo.csv", HttpReply{updateStatus, {}, update});
  }

  // Runs the start sequence without showing the window. A popup takes the queued
  // answer; a probe answer left in the queue afterwards means no popup came.
  std::unique_ptr<CConfigDlg> Start() {
    auto dlg = std::make_unique<CConfigDlg>();
    dlg->SetProgramFolder(m_strProgram);
    dlg->SetResolutionFolder("960x540/");
    SetNextPopupAnswer(1);
    dlg->InitDialog();
    m_bPopupShown = !TakeNextPopupAnswer("probe").has_value();
    return dlg;
  }

  int RequestsFor(const QByteArray& target) const {
    int n = 0;
    for (const QByteArray& request : m_server.Requests()) {
      n += request.startsWith("GET " + target + " ") ? 1 : 0;
    }
    return n;
  }

  LoopbackHttpServer m_server;
  RecordingLauncher m_launcher;
  SkinSet m_set;
  SkinSet* m_pPreviousSet = nullptr;
  QString m_strProgram;
  QString m_strData;
  bool m_bPopupShown = false;
};

TEST_F(ConfigDlg, StartDownloadsBothCatalogFilesAndReadsThem) {
  Serve(kCatalog, 200, kUpdateInfo, 200);
  auto dlg = Start();
  EXPECT_FALSE(m_bPopupShown);
  EXPECT_EQ(ReadTestFile(m_strData + "DeviceInfoList.csv"), kCatalog);
  EXPECT_EQ(ReadTestFile(m_strData + "DownloadInfo.csv"), kUpdateInfo);
  ASSERT_EQ(dlg->Devices().size(), 1u);
  EXPECT_EQ(DeviceTextOf(dlg->Devices()[0]->szName), "Demo Mouse");
  EXPECT_EQ(dlg->LatestVersion(), "1.2");
  EXPECT_EQ(dlg->UpdateUrl(), "http://127.0.0.1:1/update");
  EXPECT_EQ(dlg->windowTitle(), "Tarvik Wenlo");
  EXPECT_TRUE(platform::WindowExists("Tarvik Wenlo"));
  // The tray program is started once, from the program's own folder.
  ASSERT_EQ(m_launcher.started.size(), 1);
  EXPECT_TRUE(m_launcher.started[0].endsWith("/glimmet")) << m_launcher.started[0].toStdString();
  // The skin's size: 880 x 500 at 960x540.
  EXPECT_EQ(dlg->size(), QSize(880, 500));
}

TEST_F(ConfigDlg, FailedDownloadsShowOnePopupNamingTheFirstThatFailed) {
  const struct {
    const char* name;
    int catalogStatus;
    int updateStatus;
    const char* marker;
    size_t devices;
  } cases[] = {
      {"both fail", 404, 500, "#1 ", 0},
      {"only the catalog fails", 404, 200, "#1 ", 0},
      {"only the update information fails", 200, 404, "#2 ", 1},
  };
  for (const auto& c : cases) {
    QFile::remove(m_strData + "DeviceInfoList.csv");
    Serve(kCatalog, c.catalogStatus, kUpdateInfo, c.updateStatus);
    auto dlg = Start();
    EXPECT_TRUE(m_bPopupShown) << c.name;
    EXPECT_TRUE(dlg->DownloadFailureShown().contains(c.marker)) << c.name;
    EXPECT_FALSE(dlg->DownloadFailureShown().contains("%d")) << c.name;
    EXPECT_EQ(dlg->Devices().size(), c.devices) << c.name;
  }
}

TEST_F(ConfigDlg, AFailedDownloadKeepsTheEarlierFile) {
  const QByteArray earlier = "Old Keyboard,2516,0100,0,Keyboard,OldKeyboard\r\n";
  ASSERT_TRUE(WriteTestFile(m_strData + "DeviceInfoList.csv", earlier));
  Serve("", 404, kUpdateInfo, 200);
  auto dlg = Start();
  EXPECT_TRUE(m_bPopupShown);
  EXPECT_EQ(ReadTestFile(m_strData + "DeviceInfoList.csv"), earlier);
  ASSERT_EQ(dlg->Devices().size(), 1u);
  EXPECT_EQ(DeviceTextOf(dlg->Devices()[0]->szName), "Old Keyboard");
}

TEST_F(ConfigDlg, AServerThatCannotBeReachedIsReportedAsTheFirstFailure) {
  m_server.Stop();
  auto dlg = Start();
  EXPECT_TRUE(m_bPopupShown);
  EXPECT_TRUE(dlg->DownloadFailureShown().contains("#1 "));
}

TEST_F(ConfigDlg, DebugModeUsesTheCatalogAlreadyThere) {
  SetDebugMode(true);
  Serve(kCatalog, 200, kUpdateInfo, 200);
  auto dlg = Start();
  EXPECT_EQ(RequestsFor("/DeviceInfoList.csv"), 0);
  EXPECT_EQ(RequestsFor("/DownloadInfo.csv"), 1);
  EXPECT_FALSE(m_bPopupShown);
  EXPECT_FALSE(QFile::exists(m_strData + "DeviceInfoList.csv"));
  EXPECT_TRUE(dlg->Devices().empty());
}

TEST_F(ConfigDlg, ThePrivateMessageIsAnsweredWithOneAndChangesNothing) {
  Serve(kCatalog, 200, kUpdateInfo, 200);
  auto dlg = Start();
  EXPECT_EQ(dlg->DefWindowProc(CConfigDlg::kPrivateQueryMessage, 0, 0), 1);
  EXPECT_EQ(dlg->DefWindowProc(0x0400, 0, 0), 0);
  EXPECT_EQ(dlg->result(), 0);
  EXPECT_EQ(CConfigDlg::SettingsMenu(), nullptr);
}

TEST_F(ConfigDlg, MenuChoicesOpenTheirAddressesAndQuitEndsTheWindow) {
  Serve(kCatalog, 200, kUpdateInfo, 200);
  qputenv("BROWSER", "/usr/bin/test-browser");
  auto dlg = Start();
  dlg->DefWindowProc(kMenuChoiceMessage, 0, quint32(kMenuIdUpdate) << 16);
  dlg->DefWindowProc(kMenuChoiceMessage, 0, quint32(kMenuIdVisit) << 16);
  dlg->DefWindowProc(kMenuChoiceMessage, 0, quint32(kMenuIdLanguage) << 16);
  qunsetenv("BROWSER");
  // UPDATE opens the catalog's address in place of the skin's.
  ASSERT_EQ(m_launcher.started.size(), 3) << m_launcher.started.join('|').toStdString();
  EXPECT_EQ(m_launcher.started[1], "/usr/bin/test-browser http://127.0.0.1:1/update");
  EXPECT_TRUE(m_launcher.started[2].startsWith("/usr/bin/test-browser http"))
      << m_launcher.started[2].toStdString();
  dlg->DefWindowProc(kMenuChoiceMessage, 0, quint32(kMenuIdQuit) << 16);
  EXPECT_EQ(dlg->result(), int(QDialog::Accepted));
}

TEST_F(ConfigDlg, TheVersionChoiceShowsTheProgramVersion) {
  Serve(kCatalog, 200, kUpdateInfo, 200);
  auto dlg = Start();
  SetNextPopupAnswer(1);
  dlg->DefWindowProc(kMenuChoiceMessage, 0, quint32(kMenuIdVersion) << 16);
  EXPECT_FALSE(TakeNextPopupAnswer("probe").has_value()) << "the version popup took the answer";
}

TEST_F(ConfigDlg, TheBackgroundCarriesTheButtonPicturesAndTheNoDeviceText) {
  Serve(kCatalog, 200, kUpdateInfo, 200);
  auto dlg = Start();
  const QImage shown = RenderWidget(*dlg);
  QImage plain;
  ASSERT_TRUE(plain.load(m_strProgram + "Skins/960x540/MainNormal.jpg"));
  QImage setting;
  ASSERT_TRUE(setting.load(m_strProgram + "Skins/960x540/SetNormal.jpg"));
  // PIC_SETTING is at (672, 20): the settings picture replaces the background there.
  const QPoint inSetting(672 + setting.width() / 2, 20 + setting.height() / 2);
  EXPECT_TRUE(
      PixelsAre(shown, {{inSetting, setting.pixelColor(setting.width() / 2, setting.height() / 2)}}, 24));
  // The no-device text (STR_NO_DEVICE at 60,330 760x96) changes some pixels of its box.
  int changed = 0;
  for (int y = 330; y < 426; ++y) {
    for (int x = 60; x < 820; x += 2) {
      const QColor a = shown.pixelColor(x, y);
      const QColor b = plain.pixelColor(x, y);
      changed += qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) > 60;
    }
  }
  EXPECT_GT(changed, 50);
}

TEST_F(ConfigDlg, TheSettingsButtonOpensAndClosesTheMenuAndTheBackgroundClosesIt) {
  Serve(kCatalog, 200, kUpdateInfo, 200);
  auto dlg = Start();
  dlg->SettingButton().click();
  CBtnMenu* menu = CConfigDlg::SettingsMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->Items().size(), 5u);
  EXPECT_EQ(menu->Items()[4].nCommandId, kMenuIdQuit);
  // Version 1.2 in the catalog is newer than the program's 1.0: UPDATE can be chosen.
  ASSERT_NE(menu->SlotButton(kUpdateItemSlot), nullptr);
  EXPECT_TRUE(menu->SlotButton(kUpdateItemSlot)->isEnabled());
  dlg->SettingButton().click();
  EXPECT_EQ(CConfigDlg::SettingsMenu(), nullptr) << "a second click closes the menu";

  dlg->SettingButton().click();
  ASSERT_NE(CConfigDlg::SettingsMenu(), nullptr);
  QTest::mouseClick(dlg.get(), Qt::LeftButton, {}, QPoint(300, 250));
  EXPECT_EQ(CConfigDlg::SettingsMenu(), nullptr) << "a click on the background closes it";

  dlg->SettingButton().click();
  dlg->DefWindowProc(kMenuChoiceMessage, 0, 0x7777u << 16);
  EXPECT_EQ(CConfigDlg::SettingsMenu(), nullptr) << "any choice closes it, known or not";
}

TEST_F(ConfigDlg, UpdateIsGreyedWhenTheCatalogNamesNoNewerVersion) {
  Serve(kCatalog, 200, "1.0,http://127.0.0.1:1/update\r\n", 200);
  auto dlg = Start();
  dlg->OpenSettingsMenu();
  CBtnMenu* menu = CConfigDlg::SettingsMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(menu->SlotButton(kUpdateItemSlot), nullptr);
  EXPECT_FALSE(menu->SlotButton(kUpdateItemSlot)->isEnabled());
  EXPECT_TRUE(menu->SlotButton(0)->isEnabled());
  // The menu opens right under the settings button.
  EXPECT_EQ(menu->Anchor(), dlg->SettingButton().mapToGlobal(QPoint(0, dlg->SettingButton().height())));
  CConfigDlg::CloseSettingsMenu();
}

}  // namespace
