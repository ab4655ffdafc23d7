/*
 * Tests the main configuration dialog's start. It downloads the device catalog and the update
 * information from a loopback server, stores and reads them, starts the tray program, and reports
 * the first failed download in one popup with a cause line. Further tests cover the busy overlay
 * during the downloads, where only the close button answers and cancels, and debug mode's use of
 * the catalog already on disk. They also cover the private query and menu-choice messages, which
 * update addresses may be opened, the background drawing, the settings menu and rebuilding the
 * device panel on device changes. Two tests outside the fixture check the cause texts in every
 * skin language and the failure popup's layout.
 */
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/core/DebugMode.h"
#include "app/core/SettingsMenu.h"
#include "app/ui/CConfigDlg.h"
#include "app/ui/CDeviceListDlg.h"
#include "app/ui/DownloadCauseText.h"
#include "app/ui/DownloadFailurePopup.h"
#include "app/ui/StartupBusyOverlay.h"
#include "app/ui/tests/ConfigDlgFixture.h"
#include "common/platform/ProcessLauncher.h"
#include "common/platform/bus/WindowDirectory.h"
#include "skin/SkinFolders.h"
#include "skin/SkinSet.h"
#include "skin/widgets/CBitmapListBtn.h"
#include "skin/widgets/CBtnMenu.h"
#include "skin/widgets/MenuNotification.h"
#include "skin/widgets/PopupAnswer.h"
#include "tests/http/LoopbackHttpServer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WidgetProbe.h"

namespace {

// Both files answer 200: each is stored byte for byte in the data folder, the catalog's one record
// is listed, and the update information gives the latest version and the update address.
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

// The marker "#1 " names the catalog and "#2 " the update information, and when both fail only the
// first is named. The device count shows that a failed catalog leaves no device listed.
TEST_F(ConfigDlg, FailedDownloadsShowOnePopupNamingTheFirstThatFailed) {
  const struct {
    const char* name;
    int catalogStatus;
    int updateStatus;
    const char* marker;
    size_t devices;
    const char* cause;  // of the file the marker names
  } cases[] = {
      {"both fail", 404, 500, "#1 ", 0, "answered with HTTP status 404"},
      {"only the catalog fails", 404, 200, "#1 ", 0, "answered with HTTP status 404"},
      {"only the update information fails", 200, 503, "#2 ", 1, "answered with HTTP status 503"},
  };
  for (const auto& c : cases) {
    // Without this, the catalog stored by an earlier case would be read back when this case's
    // catalog download fails, because a failed download keeps the earlier file.
    QFile::remove(m_strData + "DeviceInfoList.csv");
    Serve(kCatalog, c.catalogStatus, kUpdateInfo, c.updateStatus);
    auto dlg = Start();
    EXPECT_TRUE(m_bPopupShown) << c.name;
    EXPECT_TRUE(dlg->DownloadFailureShown().contains(c.marker)) << c.name;
    // A "%d" left in the text would mean the file's number was never filled in.
    EXPECT_FALSE(dlg->DownloadFailureShown().contains("%d")) << c.name;
    EXPECT_TRUE(dlg->DownloadFailureCause().startsWith("127.0.0.1 " + QString(c.cause)))
        << c.name << ": " << dlg->DownloadFailureCause().toStdString();
    EXPECT_EQ(dlg->Devices().size(), c.devices) << c.name;
  }
}

// A 404 must not overwrite the file already in the data folder: its old record stays listed.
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

// With the server stopped the connection is refused. That reads as not reachable, not as an HTTP
// status, and still counts as the first file's failure.
TEST_F(ConfigDlg, AServerThatCannotBeReachedIsReportedAsTheFirstFailure) {
  m_server.Stop();
  auto dlg = Start();
  EXPECT_TRUE(m_bPopupShown);
  EXPECT_TRUE(dlg->DownloadFailureShown().contains("#1 "));
  EXPECT_EQ(dlg->DownloadFailureCause(), "127.0.0.1 is not reachable. Check the network connection.");
}

// Until the downloads end the window is busy: the indicator lies over it with its
// caption, and only the close button takes input. The close button cancels the download
// under way; the rest of the start is skipped and no failure popup comes.
TEST_F(ConfigDlg, DuringTheDownloadsOnlyTheCloseButtonTakesInputAndItCancelsThem) {
  // The catalog request never gets headers, so its download waits until the close cancels it. The
  // update information would answer at once if it were ever asked for.
  HttpReply silent;
  silent.stallBeforeHeaders = true;
  m_server.SetReply("/DeviceInfoList.csv", silent);
  m_server.SetReply("/DownloadInfo.csv", HttpReply{200, {}, kUpdateInfo});
  auto dlg = std::make_unique<CConfigDlg>();
  dlg->SetProgramFolder(m_strProgram);
  dlg->SetResolutionFolder("960x540/");
  dlg->show();  // initialises it; the sequence runs here, before the window's first paint
  // The overlay exists while the start runs and is null afterwards; it covers the dialog's whole
  // rectangle.
  ASSERT_NE(dlg->BusyIndicator(), nullptr);
  EXPECT_TRUE(dlg->BusyIndicator()->isVisibleTo(dlg.get()));
  EXPECT_EQ(dlg->BusyIndicator()->Caption(), "Checking for device updates…");
  EXPECT_EQ(dlg->BusyIndicator()->geometry(), dlg->rect());
  // A bus window under the starting title marks that the start is under way, and it is gone once
  // the start has ended.
  EXPECT_TRUE(platform::WindowExists(CConfigDlg::kStartingTitle.toString()));

  bool settingsRefused = false;
  // Once the silent server holds the request, the user tries the settings and then closes.
  QTimer poll;
  poll.setInterval(10);
  // The timer fires inside the download's waiting loop. Polling until the server has counted the
  // request makes the clicks land while the download is really under way.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (RequestsFor("/DeviceInfoList.csv") == 0) {
      return;
    }
    poll.stop();
    QTest::mouseClick(&dlg->SettingButton(), Qt::LeftButton);
    // A click on the settings button during the download makes no menu.
    settingsRefused = dlg->SettingsMenu() == nullptr;
    QTest::mouseClick(&dlg->CloseButton(), Qt::LeftButton);
  });
  poll.start();
  // One answer is queued for any popup; if it is still there at the end, no popup came.
  SetNextPopupAnswer(1);
  QElapsedTimer elapsed;
  elapsed.start();
  // The elapsed time measures how long this call waits on the stalled download before the close
  // ends it.
  dlg->RunStartSequence();
  // A generous bound: without the cancel the download waits out its 30 s stall.
  EXPECT_LT(elapsed.elapsed(), 10000) << "the close did not cancel the download";
  EXPECT_TRUE(settingsRefused) << "the settings menu opened during the download";
  // After the cancel the dialog is no longer starting, and the overlay and the starting bus window
  // are gone. The rest of the start never ran: no second download, no failure popup, no device
  // panel.
  EXPECT_FALSE(dlg->IsStarting());
  EXPECT_EQ(dlg->BusyIndicator(), nullptr);
  EXPECT_FALSE(platform::WindowExists(CConfigDlg::kStartingTitle.toString()));
  EXPECT_EQ(RequestsFor("/DownloadInfo.csv"), 0) << "the second download ran after the close";
  // TakeNextPopupAnswer returns a value only when the queued answer was left unused.
  EXPECT_TRUE(TakeNextPopupAnswer("probe").has_value()) << "a failure popup came after the close";
  EXPECT_EQ(dlg->DevicePanel(), nullptr);
  // The window closes once the sequence has returned.
  QSignalSpy finished(dlg.get(), &QDialog::finished);
  // The close asked for during the download takes effect after the sequence returns, so finished
  // is waited for, not checked at once.
  EXPECT_TRUE(finished.wait(5000));
}

// Every cause has its line in every language of the skin, with the host (and the status)
// filled in and nothing of the placeholders left.
TEST(DownloadCauseText, EveryCauseHasALineInEveryLanguage) {
  const QString skin = qEnvironmentVariable("TARVIK_TEST_PROGRAM_SKIN") + '/';
  SkinSet set;
  // The test's skin set becomes the current one for DownloadCauseText and is put back at the end.
  SkinSet* previous = InstallSkinSetForTesting(&set);
  const DownloadCause causes[] = {
      DownloadCause::NotReachable,    DownloadCause::TimedOut,         DownloadCause::HttpStatus,
      DownloadCause::RedirectRefused, DownloadCause::SignatureRefused, DownloadCause::TooLarge,
      DownloadCause::CannotWrite,     DownloadCause::NoAnswer,
  };
  // The seventeen languages, 0 to 16, are loaded in turn into the same set.
  for (int language = 0; language < 17; ++language) {
    set.Load(skin, LanguageFolder(language), "960x540/");
    QStringList lines;
    for (const DownloadCause cause : causes) {
      // 418 is the status and catalog.example the host, so seeing either in the line proves it was
      // filled in.
      const QString line = DownloadCauseText({cause, 418, "catalog.example"});
      SCOPED_TRACE(
          QString("language %1, cause %2: %3").arg(language).arg(int(cause)).arg(line).toStdString());
      EXPECT_TRUE(line.contains("catalog.example"));
      EXPECT_FALSE(line.contains("%1") || line.contains("%2"));
      // Only the HTTP status cause carries the status number; every other cause must leave it out.
      EXPECT_EQ(line.contains("418"), cause == DownloadCause::HttpStatus);
      // Collecting the lines per language catches two causes that share one text.
      EXPECT_FALSE(lines.contains(line)) << "two causes read the same";
      lines << line;
    }
    // A default-constructed cause yields no text.
    EXPECT_TRUE(DownloadCauseText({}).isEmpty());
  }
  // For language 4 one line is checked word for word, with host "h" filled in.
  set.Load(skin, LanguageFolder(4), "960x540/");
  EXPECT_EQ(DownloadCauseText({DownloadCause::NotReachable, 0, "h"}),
            "h に接続できません。ネットワーク接続を確認してください。");
  InstallSkinSetForTesting(previous);
}

// In debug mode the catalog is not fetched, only the update information. With no catalog file in
// the data folder, no device is listed and no popup comes.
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

// The private query message is answered with 1 and leaves the dialog's result and settings menu as
// they were; another message number gets 0.
TEST_F(ConfigDlg, ThePrivateMessageIsAnsweredWithOneAndChangesNothing) {
  Serve(kCatalog, 200, kUpdateInfo, 200);
  auto dlg = Start();
  EXPECT_EQ(dlg->DefWindowProc(CConfigDlg::kPrivateQueryMessage, 0, 0), 1);
  EXPECT_EQ(dlg->DefWindowProc(0x0400, 0, 0), 0);
  EXPECT_EQ(dlg->result(), 0);
  EXPECT_EQ(dlg->SettingsMenu(), nullptr);
}

// A menu choice comes as a message with the command id in the upper 16 bits of the last argument,
// so kMenuIdUpdate << 16 chooses UPDATE.
TEST_F(ConfigDlg, MenuChoicesOpenTheirAddressesAndQuitEndsTheWindow) {
  Serve(kCatalog, 200, kUpdateInfo, 200);
  auto dlg = Start();
  dlg->DefWindowProc(kMenuChoiceMessage, 0, quint32(kMenuIdUpdate) << 16);
  dlg->DefWindowProc(kMenuChoiceMessage, 0, quint32(kMenuIdVisit) << 16);
  dlg->DefWindowProc(kMenuChoiceMessage, 0, quint32(kMenuIdLanguage) << 16);
  // UPDATE opens the catalog's address in place of the skin's; the launcher picks the browser.
  EXPECT_EQ(m_launcher.started.size(), 1)
      << "only the tray program: " << m_launcher.started.join('|').toStdString();
  // Two addresses were opened, for UPDATE and VISIT, while the language choice opened none.
  ASSERT_EQ(m_launcher.opened.size(), 2) << m_launcher.opened.join('|').toStdString();
  EXPECT_EQ(m_launcher.opened[0], "http://127.0.0.1:1/update ");
  EXPECT_TRUE(m_launcher.opened[1].startsWith("http")) << m_launcher.opened[1].toStdString();
  dlg->DefWindowProc(kMenuChoiceMessage, 0, quint32(kMenuIdQuit) << 16);
  // Quit ends the dialog with Accepted.
  EXPECT_EQ(dlg->result(), int(QDialog::Accepted));
}

TEST_F(ConfigDlg, AnUpdateAddressThatIsNoWebPageIsNotOpened) {
  // DownloadInfo.csv arrives over plain HTTP: whatever it names must not reach the
  // desktop's handler for local files or other schemes.
  for (const QByteArray address : {"file:///etc/passwd", "/usr/bin/xterm", "smb://server/share"}) {
    SCOPED_TRACE(address.constData());
    m_launcher.started.clear();
    m_launcher.opened.clear();
    // The update information's single line is the version, then the address, here the case's
    // address.
    Serve(kCatalog, 200, "1.2," + address + "\r\n", 200);
    auto dlg = Start();
    // The address is read and kept as it stands; only opening it is refused, so nothing reaches
    // the launcher.
    ASSERT_EQ(dlg->UpdateUrl(), QString::fromLatin1(address));
    dlg->DefWindowProc(kMenuChoiceMessage, 0, quint32(kMenuIdUpdate) << 16);
    EXPECT_EQ(m_launcher.started.size(), 1)
        << "only the tray program: " << m_launcher.started.join('|').toStdString();
    EXPECT_TRUE(m_launcher.opened.isEmpty()) << m_launcher.opened.join('|').toStdString();
  }
}

// The version popup uses up the queued answer, so nothing is left to take afterwards.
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
  // The rendering is compared with the plain background picture and the settings button picture
  // from the skin folder.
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
  // Every second column of the no-device text box is sampled. A pixel counts as changed when its
  // summed channel differences exceed 60, and more than 50 such pixels show that text was drawn.
  for (int y = 330; y < 426; ++y) {
    for (int x = 60; x < 820; x += 2) {
      const QColor a = shown.pixelColor(x, y);
      const QColor b = plain.pixelColor(x, y);
      changed += qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) > 60;
    }
  }
  EXPECT_GT(changed, 50);
}

// The settings button toggles the menu. A second click closes it, and so do a click on the
// background at (300, 250) and any menu-choice message, even id 0x7777, which names no item.
TEST_F(ConfigDlg, TheSettingsButtonOpensAndClosesTheMenuAndTheBackgroundClosesIt) {
  Serve(kCatalog, 200, kUpdateInfo, 200);
  auto dlg = Start();
  dlg->SettingButton().click();
  CBtnMenu* menu = dlg->SettingsMenu();
  ASSERT_NE(menu, nullptr);
  // The menu has five items, and the last is Quit.
  ASSERT_EQ(menu->Items().size(), 5u);
  EXPECT_EQ(menu->Items()[4].nCommandId, kMenuIdQuit);
  // Version 1.2 in the catalog is newer than the program's 1.0: UPDATE can be chosen.
  ASSERT_NE(menu->SlotButton(kUpdateItemSlot), nullptr);
  EXPECT_TRUE(menu->SlotButton(kUpdateItemSlot)->isEnabled());
  dlg->SettingButton().click();
  EXPECT_EQ(dlg->SettingsMenu(), nullptr) << "a second click closes the menu";

  dlg->SettingButton().click();
  ASSERT_NE(dlg->SettingsMenu(), nullptr);
  QTest::mouseClick(dlg.get(), Qt::LeftButton, {}, QPoint(300, 250));
  EXPECT_EQ(dlg->SettingsMenu(), nullptr) << "a click on the background closes it";

  dlg->SettingButton().click();
  dlg->DefWindowProc(kMenuChoiceMessage, 0, 0x7777u << 16);
  EXPECT_EQ(dlg->SettingsMenu(), nullptr) << "any choice closes it, known or not";
}

// The catalog's 1.0 matches the program's own version, so UPDATE is disabled while the first slot
// stays enabled.
TEST_F(ConfigDlg, UpdateIsGreyedWhenTheCatalogNamesNoNewerVersion) {
  Serve(kCatalog, 200, "1.0,http://127.0.0.1:1/update\r\n", 200);
  auto dlg = Start();
  dlg->OpenSettingsMenu();
  CBtnMenu* menu = dlg->SettingsMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(menu->SlotButton(kUpdateItemSlot), nullptr);
  EXPECT_FALSE(menu->SlotButton(kUpdateItemSlot)->isEnabled());
  EXPECT_TRUE(menu->SlotButton(0)->isEnabled());
  // The menu opens right under the settings button.
  EXPECT_EQ(menu->Anchor(), dlg->SettingButton().mapToGlobal(QPoint(0, dlg->SettingButton().height())));
  dlg->CloseSettingsMenu();
}

// The catalog lists the mouse (product 0027) and a keyboard (product 0041). Each step gives a
// device path and whether the device is present, then checks whether the panel was rebuilt and how
// many rows it has.
TEST_F(ConfigDlg, DeviceChangesRebuildThePanelOnlyWhenARecordChanged) {
  Serve(kCatalog + "Demo Keyboard,2516,0041,0,Keyboard,DemoKeyboard,1.0\r\n", 200, kUpdateInfo, 200);
  auto dlg = Start();
  CDeviceListDlg* panel = dlg->DevicePanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->RowCount(), 0);
  EXPECT_TRUE(panel->isHidden());
  QSignalSpy rebuilds(panel, &CDeviceListDlg::rowsChanged);
  const struct {
    const char* name;
    QString path;
    bool present;
    int rows;
    bool rebuilt;
  } steps[] = {
      {"the mouse arrives and the panel shows", "/dev/hidraw3 HID#VID_2516&PID_0027&MI_00", true, 1, true},
      {"its second interface changes nothing", "/dev/hidraw4 hid#vid_2516&pid_0027&mi_01", true, 1, false},
      {"a device not in the catalog changes nothing", "/dev/hidraw5 vid_1234&pid_0027", true, 1, false},
      {"the keyboard arrives", "/dev/hidraw6 vid_2516&pid_0041", true, 2, true},
      {"one interface of the mouse leaves", "/dev/hidraw4 vid_2516&pid_0027", false, 1, true},
      {"the keyboard leaves and the panel hides", "/dev/hidraw6 vid_2516&pid_0041", false, 0, true},
  };
  // The table shows that vendor and product ids match whatever their letter case. A second
  // interface of a device already listed, or a device not in the catalog, makes no rebuild, and
  // the panel hides exactly when no row is left.
  for (const auto& step : steps) {
    rebuilds.clear();
    dlg->OnDeviceChange(step.path, step.present);
    EXPECT_EQ(rebuilds.size(), step.rebuilt ? 1 : 0) << step.name;
    EXPECT_EQ(panel->RowCount(), step.rows) << step.name;
    EXPECT_EQ(panel->isHidden(), step.rows == 0) << step.name;
  }
}

TEST_F(ConfigDlg, UsingThePanelClosesTheSettingsMenu) {
  // In debug mode every catalog device is listed, and its firmware button can be used.
  SetDebugMode(true);
  // The catalog file already in the data folder carries a firmware address, and debug mode uses it
  // as it stands.
  ASSERT_TRUE(WriteTestFile(m_strData + "DeviceInfoList.csv",
                            "Demo Mouse,2516,0027,0,Mouse,DemoMouse,1.0,,,http://127.0.0.1:1/fw.zip\r\n"));
  Serve(kCatalog, 200, kUpdateInfo, 200);
  auto dlg = Start();
  CDeviceListDlg* panel = dlg->DevicePanel();
  ASSERT_EQ(panel->RowCount(), 1);

  dlg->OpenSettingsMenu();
  ASSERT_NE(dlg->SettingsMenu(), nullptr);
  SetNextPopupAnswer(2);  // the firmware question, answered No
  panel->ButtonAt(CDeviceListDlg::kFwUpdate).click();
  EXPECT_EQ(dlg->SettingsMenu(), nullptr) << "a panel button closes the menu";

  dlg->OpenSettingsMenu();
  ASSERT_NE(dlg->SettingsMenu(), nullptr);
  // Posting the row list's item-chosen message, with the first row's command id in the upper 16
  // bits, acts as choosing that row.
  emit panel->RowList()->messagePosted(kMenuItemChosen, 0, quint32(CDeviceListDlg::kRowCommandBase) << 16);
  EXPECT_EQ(dlg->SettingsMenu(), nullptr) << "choosing a row closes the menu";
}

// The failure popup carries the cause as a line of its own, between its message and the
// OK button, inside the popup.
TEST(DownloadFailurePopup, DrawsTheCauseBetweenTheMessageAndTheButton) {
  const QString skin = qEnvironmentVariable("TARVIK_TEST_PROGRAM_SKIN") + '/';
  SkinSet set;
  SkinSet* previous = InstallSkinSetForTesting(&set);
  set.Load(skin, LanguageFolder(0), "960x540/");
  // The same message is shown with and without a cause, so the only difference between the two
  // renderings is the cause line.
  DownloadFailurePopup plain;
  plain.SetExtraText(" Error #1 ");
  plain.InitDialog();
  DownloadFailurePopup withCause;
  withCause.SetExtraText(" Error #1 ");
  const QString causeText = DownloadCauseText({DownloadCause::TimedOut, 0, "catalog.example"});
  withCause.SetCauseText(causeText);
  withCause.InitDialog();
  // Screen readers hear the message, then the cause.
  EXPECT_TRUE(withCause.accessibleDescription().startsWith(plain.accessibleDescription() + '\n'))
      << withCause.accessibleDescription().toStdString();
  EXPECT_TRUE(withCause.accessibleDescription().endsWith(causeText));
  EXPECT_FALSE(plain.accessibleDescription().isEmpty());
  // The cause's rectangle lies inside the popup and ends above the OK button; without a cause it
  // is empty.
  const QRect cause = withCause.CauseRect();
  ASSERT_FALSE(cause.isEmpty());
  EXPECT_TRUE(withCause.rect().contains(cause));
  EXPECT_LE(cause.bottom(), withCause.m_btnOk.geometry().top());
  EXPECT_TRUE(plain.CauseRect().isEmpty());
  // Dark text pixels appear in the cause's place, and only with a cause.
  const QImage a = RenderWidget(plain);
  const QImage b = RenderWidget(withCause);
  // Pixels inside the cause rectangle whose grey levels differ by more than 60 are counted, and
  // more than 100 of them show text drawn there.
  int differing = 0;
  for (int y = cause.top(); y <= cause.bottom(); ++y) {
    for (int x = cause.left(); x <= cause.right(); ++x) {
      differing += qAbs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 60 ? 1 : 0;
    }
  }
  EXPECT_GT(differing, 100);
  InstallSkinSetForTesting(previous);
}

}  // namespace
