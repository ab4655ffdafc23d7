#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/core/InstallState.h"
#include "app/ui/CDeviceListDlg.h"
#include "app/ui/tests/ConfigDlgFixture.h"
#include "common/platform/RegistryStore.h"
#include "common/platform/bus/BroadcastListener.h"
#include "common/platform/bus/BroadcastMessages.h"
#include "common/platform/bus/BusWindow.h"
#include "common/platform/bus/tests/BusTestSupport.h"
#include "skin/SkinKeys.h"
#include "skin/SkinLookup.h"
#include "skin/SkinRect.h"
#include "skin/widgets/CBitmapListBtn.h"
#include "skin/widgets/CBtnMenu.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/QtPrinters.h"

namespace {

constexpr int kWaitMs = 10000;
// The catalog's mouse: vendor 0x2516, product 0x0027, as one lParam.
constexpr quint32 kMouse = 0x2516u | (0x0027u << 16);
constexpr char kReady[] = "Device Program Ready";

}  // namespace

// A device program: prints every TARVIK_DEV_SYNC message it hears as "wParam lParam";
// when the panel first selects device args[0] it reports its link as on, and it ends
// once the panel asks it to change the link of that device.
TARVIK_TEST_CHILD(DeviceProgram) {
  const quint32 id = platform::RegisterMessage("TARVIK_DEV_SYNC");
  const quint32 device = args.value(0).toUInt();
  platform::BroadcastListener listener;
  bool reported = false;
  QObject::connect(&listener, &platform::BroadcastListener::messageReceived,
                   [id, device, &reported](quint32 got, quint32 w, quint32 l) {
                     if (got != id) {
                       return;
                     }
                     printf("%u %u\n", w, l);
                     fflush(stdout);
                     if (w == 0 && l == device && !reported) {
                       reported = true;
                       platform::Broadcast(id, 1 | (1u << 16), device);
                     } else if ((w & 0xFFFF) == 2 && l == device) {
                       QCoreApplication::exit(0);
                     }
                   });
  platform::BusWindow ready(args.value(1));
  QTimer::singleShot(30000, [] { QCoreApplication::exit(1); });
  return QCoreApplication::exec();
}

namespace {

TEST_F(ConfigDlg, ADeviceProgramsLinkReportReachesThePanelAndItsLinkClickReachesTheProgram) {
  // The mouse's software is installed, so it is listed without being plugged in.
  ASSERT_TRUE(platform::RegistryStore()
                  .SetString(platform::RegRoot::LocalMachine,
                             QString::fromUtf16(kUninstallKey) + "\\DemoMouse", "DisplayVersion", "1.0")
                  .Ok());
  Serve(kCatalog, 200, kUpdateInfo, 200);
  QProcess program;
  program.setProcessChannelMode(QProcess::SeparateChannels);
  StartTestChild(program, "DeviceProgram", {QString::number(kMouse), kReady});
  ASSERT_TRUE(WaitForBusWindow(kReady));

  auto dlg = Start();
  CDeviceListDlg* panel = dlg->DevicePanel();
  ASSERT_EQ(panel->RowCount(), 1);
  DEVICE_INFO* mouse = panel->RowRecord(0);
  // The panel's selection reaches the program, whose report comes back through the
  // main window to the panel.
  ASSERT_TRUE(QTest::qWaitFor([&] { return mouse->bLinkKnown != 0 && mouse->bLinkOn != 0; }, kWaitMs));

  // A click on the row's link caption turns the link off and tells the program.
  const SkinRect caption =
      ParseSkinRect(SkinText(CurrentSkinSet().Buttons(), skinkey::kSectionDeviceList, skinkey::kStrLinkRect));
  CBitmapListBtn* row = panel->RowList()->SlotButton(0);
  ASSERT_NE(row, nullptr);
  const QPoint inCaption((caption.left + caption.right) / 2, (caption.top + caption.bottom) / 2);
  QTest::mouseClick(row, Qt::LeftButton, {}, inCaption);
  // The row list posts its message: the event loop runs while the program is waited for.
  ASSERT_TRUE(QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, kWaitMs))
      << program.readAllStandardOutput().toStdString();
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_EQ(mouse->bLinkOn, 0);

  const QStringList heard =
      QString::fromLatin1(program.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  const QString selected = QString("0 %1").arg(kMouse);
  const QString report = QString("%1 %2").arg(1 | (1u << 16)).arg(kMouse);
  const QString toggle = QString("2 %1").arg(kMouse);
  EXPECT_TRUE(heard.contains("0 0")) << "the rebuild is announced: " << heard.join('|').toStdString();
  ASSERT_TRUE(heard.contains(selected)) << heard.join('|').toStdString();
  EXPECT_LT(heard.indexOf(selected), heard.indexOf(report));
  EXPECT_LT(heard.indexOf(report), heard.indexOf(toggle));
}

TEST_F(ConfigDlg, LinkReportsForOtherDevicesOrWithOtherCodesChangeNothing) {
  ASSERT_TRUE(platform::RegistryStore()
                  .SetString(platform::RegRoot::LocalMachine,
                             QString::fromUtf16(kUninstallKey) + "\\DemoMouse", "DisplayVersion", "1.0")
                  .Ok());
  // A second catalog device, not listed, whose report marks the end of the messages.
  constexpr quint32 kPad = 0x2516u | (0x0030u << 16);
  Serve(kCatalog + "Demo Pad,2516,0030,0,Mouse,DemoPad,1.0\r\n", 200, kUpdateInfo, 200);
  auto dlg = Start();
  CDeviceListDlg* panel = dlg->DevicePanel();
  DEVICE_INFO* mouse = panel->RowRecord(0);
  ASSERT_NE(mouse, nullptr);
  const DEVICE_INFO* pad = nullptr;
  for (const auto& d : panel->Devices()) {
    pad = d->nPid == 0x0030 ? d.get() : pad;
  }
  ASSERT_NE(pad, nullptr);
  const quint32 id = platform::RegisterMessage("TARVIK_DEV_SYNC");
  ASSERT_TRUE(platform::Broadcast(id, 1 | (1u << 16), kMouse));  // link on
  ASSERT_TRUE(QTest::qWaitFor([&] { return mouse->bLinkKnown != 0 && mouse->bLinkOn != 0; }, kWaitMs));

  // Each of these would turn the mouse's link off if it counted.
  ASSERT_TRUE(platform::Broadcast(id, 1, 0x2516u | (0x0028u << 16)));  // another device
  ASSERT_TRUE(platform::Broadcast(id, 2, kMouse));                     // the panel's own toggle
  ASSERT_TRUE(platform::Broadcast(id, 3, kMouse));                     // an unknown code
  ASSERT_TRUE(platform::Broadcast(platform::RegisterMessage("TARVIK_OTHER"), 1, kMouse));
  // The bus keeps the order of one sender's signals: once the pad's report arrived,
  // all of the above have been handled.
  ASSERT_TRUE(platform::Broadcast(id, 1 | (1u << 16), kPad));
  ASSERT_TRUE(QTest::qWaitFor([&] { return pad->bLinkKnown != 0; }, kWaitMs));
  EXPECT_EQ(mouse->bLinkOn, 1);
}

}  // namespace
