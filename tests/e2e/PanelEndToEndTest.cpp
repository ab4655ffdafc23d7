// The main program's device panel as the user meets it: the real program on a private
// X server and session bus, the demo site on loopback, a fake USB mouse of the demo
// catalog (umockdev) that the program inherits from this test, and mouse clicks on the
// panel's buttons at the places the skin gives them.
//
// glib's headers use "signals" as a name: they come before any Qt header.
#include <umockdev.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#include "common/platform/RegistryStore.h"
#include "common/platform/bus/BroadcastListener.h"
#include "common/platform/bus/BroadcastMessages.h"
#include "common/platform/bus/WindowDirectory.h"
#include "skin/SkinLookup.h"
#include "skin/SkinSet.h"
#include "tests/e2e/DemoSite.h"
#include "tests/e2e/E2eSandbox.h"
#include "tests/e2e/SkinControls.h"

namespace {

constexpr int kWaitMs = 20000;
// How long a download may receive nothing before it ends.
constexpr int kStallMs = 30000;
const QString kMainTitle = QStringLiteral("Tarvik Wenlo");
// Listed in the window directory while the main program's start runs.
const QString kStartingTitle = QStringLiteral("Tarvik BUSY_DLG");
const QString kUninstallRoot = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\");
const QString kUninstallKey = kUninstallRoot + QStringLiteral("TarvikVelaM3");
// The demo catalog's Tarvik Vela M3: vendor 0x2516, product 0x0027.
constexpr quint32 kVelaIds = 0x2516u | (0x0027u << 16);

// The fake /sys of this process and of every program it starts.
class FakeSys {
 public:
  FakeSys() : m_testbed(umockdev_testbed_new()) {}
  ~FakeSys() { g_object_unref(m_testbed); }
  FakeSys(const FakeSys&) = delete;
  FakeSys& operator=(const FakeSys&) = delete;

  // Adds a HID interface with VENDOR and PRODUCT; returns its sys path. A program
  // started afterwards finds it present; one already running hears of it by Uevent.
  QString Plug(const char* name, quint32 vendor, quint32 product) {
    const QByteArray hidId = QStringLiteral("0003:%1:%2")
                                 .arg(vendor, 8, 16, QLatin1Char('0'))
                                 .arg(product, 8, 16, QLatin1Char('0'))
                                 .toUpper()
                                 .toLatin1();
    gchar* syspath = umockdev_testbed_add_device(m_testbed, "hid", name, nullptr, nullptr, "HID_ID",
                                                 hidId.constData(), "HID_NAME", "Fake Tarvik mouse", nullptr);
    const QString path = QString::fromLocal8Bit(syspath);
    g_free(syspath);
    return path;
  }
  void Uevent(const QString& syspath, const char* action) {
    umockdev_testbed_uevent(m_testbed, syspath.toLocal8Bit().constData(), action);
  }

 private:
  UMockdevTestbed* m_testbed;
};

// Mean difference per colour channel between SHOT inside RECT and REFERENCE from
// FROM on (0: the same pixels).
double Difference(const QImage& shot, const QRect& rect, const QImage& reference, QPoint from) {
  const QRect there(from, rect.size());
  if (shot.isNull() || reference.isNull() || rect.isEmpty() || !shot.rect().contains(rect) ||
      !reference.rect().contains(there)) {
    return 1e9;
  }
  double sum = 0;
  for (int y = 0; y < rect.height(); ++y) {
    for (int x = 0; x < rect.width(); ++x) {
      const QRgb p = shot.pixel(rect.left() + x, rect.top() + y);
      const QRgb q = reference.pixel(from.x() + x, from.y() + y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  }
  return sum / (3.0 * rect.width() * rect.height());
}
double Difference(const QImage& shot, const QRect& rect, const QImage& reference) {
  return Difference(shot, rect, reference, rect.topLeft());
}

// Pixels of the failure caption's red inside RECT.
int RedPixels(const QImage& shot, const QRect& rect) {
  int count = 0;
  for (int y = rect.top(); y <= rect.bottom() && y < shot.height(); ++y) {
    for (int x = rect.left(); x <= rect.right() && x < shot.width(); ++x) {
      const QRgb p = shot.pixel(x, y);
      count += qRed(p) > 200 && qGreen(p) < 140 && qBlue(p) < 140 && qRed(p) - qGreen(p) > 90 ? 1 : 0;
    }
  }
  return count;
}

// Pixels of a light caption inside RECT.
int LightPixels(const QImage& shot, const QRect& rect) {
  int count = 0;
  for (int y = rect.top(); y <= rect.bottom() && y < shot.height(); ++y) {
    for (int x = rect.left(); x <= rect.right() && x < shot.width(); ++x) {
      count += qGray(shot.pixel(x, y)) > 170 ? 1 : 0;
    }
  }
  return count;
}

class PanelEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(umockdev_in_mock_environment()) << "run under umockdev-wrapper";
    ASSERT_TRUE(m_sandbox.Start()) << m_sandbox.ErrorString().toStdString();
    ASSERT_TRUE(m_site.StartFor(m_sandbox)) << "cannot serve the demo site (build program-folder demo-site)";
    // The demo packages' scripts reach the registry store through the wenlo tool.
    qputenv("WENLO", qgetenv("TARVIK_WENLO"));
    LoadSkin();
    m_syncId = platform::RegisterMessage(QStringLiteral("TARVIK_DEV_SYNC"));
    QObject::connect(&m_listener, &platform::BroadcastListener::messageReceived,
                     [this](quint32 id, quint32 wParam, quint32 lParam) {
                       if (id == m_syncId) {
                         m_sync.append({wParam, lParam});
                       }
                     });
  }

  void LoadSkin() {
    // A 1366 pixels wide screen takes the 960x540 skin.
    const QString skins = m_sandbox.ProgramFolder() + QStringLiteral("Skins/960x540/");
    ASSERT_TRUE(m_normal.load(skins + "PanelNormal.jpg"));
    ASSERT_TRUE(m_over.load(skins + "PanelOver.jpg"));
    ASSERT_TRUE(m_disable.load(skins + "PanelDisable.jpg"));
    ASSERT_TRUE(m_back.load(skins + "PanelBack.jpg"));
    ASSERT_TRUE(m_main.load(skins + "MainNormal.jpg"));
    ASSERT_TRUE(m_linkOn.load(skins + "LinkOver.jpg"));
    ASSERT_TRUE(m_linkOff.load(skins + "LinkNormal.jpg"));
    ASSERT_TRUE(m_linkUnknown.load(skins + "LinkDisable.jpg"));
    ASSERT_TRUE(LoadSkinDocument(m_buttons, m_sandbox.ProgramFolder() + "Lang/EN/Skins/960x540/Buttons.xml"));
    bool ok = false;
    m_rowHeight = SkinAttribute(m_buttons, u"DEVICE_LIST_DLG", u"LIST_LED_MODE", u"ITEM_HEIGHT").toInt(&ok);
    ASSERT_TRUE(ok && m_rowHeight > 0);
  }

  // A control's rectangle in the panel, which lies at 0,0 of the main window.
  QRect Rect(const QString& key) const { return ControlRect(m_buttons, u"DEVICE_LIST_DLG", key); }
  QRect RowSlot(int slot) const {
    const QRect list = Rect(QStringLiteral("LIST_LED_MODE"));
    return QRect(list.left(), list.top() + slot * m_rowHeight, list.width(), m_rowHeight);
  }

  void StartMain() {
    QProcess* main = m_sandbox.StartProgram(m_sandbox.ProgramFolder() + kMainTitle);
    ASSERT_TRUE(m_sandbox.WaitForFirstPaint(*main, kWaitMs)) << "the main window did not paint";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !MainWindow().isEmpty(); }, kWaitMs)) << "no main window";
    // The window paints before its start (downloads, catalog, panel) has run. Its end is
    // waited for through the window directory, not through screenshots: each shot grabs
    // the X server, and a tight loop of them starves the program's own drawing.
    ASSERT_TRUE(QTest::qWaitFor([] { return !platform::WindowExists(kStartingTitle); }, kWaitMs))
        << "the main program's start did not end";
  }

  QString MainWindow() const {
    return QString::fromUtf8(m_sandbox.RunOnDisplay(
                                 "xdotool", {"search", "--onlyvisible", "--name", "^" + kMainTitle + "$"}))
        .trimmed()
        .section('\n', 0, 0);
  }
  // The main window's client area as the X server shows it.
  QImage Shot() const {
    const QByteArray png = m_sandbox.RunOnDisplay("import", {"-window", MainWindow(), "png:-"});
    return QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
  }
  void Click(const QString& key) {
    ClickAt(Rect(key).center());
    RestPointer();
  }
  void ClickAt(QPoint at) {
    m_sandbox.RunOnDisplay("xdotool", {"mousemove", "--window", MainWindow(), QString::number(at.x()),
                                       QString::number(at.y()), "click", "1"});
  }
  // The pointer rests over the big picture, away from every control, and moves a
  // little there before each look, as a hand on the mouse does: a button that was
  // disabled under the pointer keeps its hover look until the pointer moves again.
  void RestPointer() {
    const QPoint rest = Rect(QStringLiteral("PIC_BIG_DEV_RECT")).center() + QPoint(m_nudge, 0);
    m_nudge = m_nudge == 0 ? 1 : 0;
    m_sandbox.RunOnDisplay("xdotool", {"mousemove", "--window", MainWindow(), QString::number(rest.x()),
                                       QString::number(rest.y())});
  }

  // Which look of the skin the button KEY has: the nearest of its pictures.
  QString LookOf(const QImage& shot, const QString& key) const {
    const QRect r = Rect(key);
    const double enabled = std::min(Difference(shot, r, m_normal), Difference(shot, r, m_over));
    const double disabled = Difference(shot, r, m_disable);
    const double hidden = Difference(shot, r, m_back);
    if (enabled <= disabled && enabled <= hidden) {
      return QStringLiteral("enabled");
    }
    return disabled <= hidden ? QStringLiteral("disabled") : QStringLiteral("hidden");
  }
  // The link marker of the first row: the nearest of the three link pictures.
  QString LinkOf(const QImage& shot) const {
    const QRect marker = LinkMarker();
    const double on = Difference(shot, marker, m_linkOn, {});
    const double off = Difference(shot, marker, m_linkOff, {});
    const double unknown = Difference(shot, marker, m_linkUnknown, {});
    if (unknown <= on && unknown <= off) {
      return QStringLiteral("unknown");
    }
    return on < off ? QStringLiteral("on") : QStringLiteral("off");
  }
  // What the panel shows, as words such as "panel=shown", "rows=1", "INSTALL=enabled",
  // "DOWNLOAD_FAIL=shown" or "link=unknown".
  QStringList Describe(const QImage& shot) const {
    // The strip between the row list and the picture is the panel's dark background
    // while the panel shows, and the main window's light card otherwise.
    const QRect list = Rect(QStringLiteral("LIST_LED_MODE"));
    const QRect strip(list.right() + 6, list.top() + 20, 10, list.height() - 40);
    if (Difference(shot, strip, m_back) >= Difference(shot, strip, m_main)) {
      return {QStringLiteral("panel=hidden")};
    }
    QStringList words{QStringLiteral("panel=shown")};
    int rows = 0;
    while (rows < 3 && Difference(shot, RowSlot(rows), m_back) > kEmptyRowDifference) {
      ++rows;
    }
    words << QStringLiteral("rows=%1").arg(rows);
    for (const char* key :
         {"INSTALL", "START", "UPDATE", "UNINSTALL", "FW_UPDATE", "DOWNLOAD_AGAIN", "ABORT"}) {
      const QString name = QString::fromLatin1(key);
      words << name + '=' + LookOf(shot, "BUTTON_" + name);
    }
    // The failure caption stands in the progress caption's place on the dark strip, in
    // a light red; the status line and the failure's cause there are a quiet grey.
    words << QStringLiteral("DOWNLOAD_FAIL=%1")
                 .arg(RedPixels(shot, Rect(QStringLiteral("BUTTON_DOWNLOAD_PROCESS"))) > 20 ? "shown"
                                                                                            : "hidden");
    // Its place on the dark bar looks alike in every state picture: its light caption
    // tells whether it shows.
    words << QStringLiteral("DOWNLOAD_PROCESS=%1")
                 .arg(LightPixels(shot, Rect(QStringLiteral("BUTTON_DOWNLOAD_PROCESS"))) > 20 ? "shown"
                                                                                              : "hidden");
    const int tenths = SliderTenths(shot);
    words << (tenths == 0    ? QStringLiteral("slider=empty")
              : tenths == 10 ? QStringLiteral("slider=full")
                             : QStringLiteral("slider=part"));
    if (rows > 0) {
      words << "link=" + LinkOf(shot);
    }
    return words;
  }
  // How far the progress slider is filled, in tenths (rounded down): the share of its
  // columns that no longer look like the empty track.
  int SliderTenths(const QImage& shot) const {
    const QRect track = Rect(QStringLiteral("SLIDER_PROGRESS"));
    int filled = 0;
    for (int x = track.left(); x <= track.right(); ++x) {
      filled += Difference(shot, QRect(x, track.top(), 1, track.height()), m_back) > 40 ? 1 : 0;
    }
    return filled * 10 / track.width();
  }
  // Waits until the panel shows every word of WANTED (see Describe).
  ::testing::AssertionResult WaitForPanel(const QStringList& wanted, int timeoutMs = kWaitMs) {
    QStringList seen;
    const bool ok = QTest::qWaitFor(
        [&] {
          RestPointer();
          seen = Describe(Shot());
          return std::all_of(wanted.begin(), wanted.end(),
                             [&](const QString& w) { return seen.contains(w); });
        },
        timeoutMs);
    if (ok) {
      return ::testing::AssertionSuccess();
    }
    // Beside the test program: the sandbox goes with the test.
    const QString file = QDir::currentPath() + QStringLiteral("/tarvik_e2e_panel_test-failed.png");
    Shot().save(file);
    return ::testing::AssertionFailure()
           << "wanted " << wanted.join(' ').toStdString() << "\n  shown " << seen.join(' ').toStdString()
           << "\n  screenshot " << file.toStdString();
  }

  // The visible message popup of the main program, or an empty text.
  QString Popup() const {
    return QString::fromUtf8(m_sandbox.RunOnDisplay("xdotool", {"search", "--onlyvisible", "--name",
                                                                QStringLiteral("^Tarvik WARN_DLG$")}))
        .trimmed()
        .section('\n', 0, 0);
  }
  // Clicks the popup's button KEY where the skin puts it for the popup's SECTION.
  void ClickInPopup(const QString& section, const QString& key) {
    const QPoint at = ControlCentre(m_buttons, section, key);
    m_sandbox.RunOnDisplay("xdotool", {"mousemove", "--window", Popup(), QString::number(at.x()),
                                       QString::number(at.y()), "click", "1"});
  }

  // Waits until the program has broadcast TARVIK_DEV_SYNC with these values.
  bool WaitForSync(quint32 wParam, quint32 lParam) {
    return QTest::qWaitFor([&] { return m_sync.contains({wParam, lParam}); }, kWaitMs);
  }
  QRect LinkMarker() const {
    return QRect(RowSlot(0).topLeft() + Rect(QStringLiteral("PIC_LINK_RECT")).topLeft(), m_linkOff.size());
  }

  QString Registered(const QString& name) const {
    platform::RegistryStore store;
    platform::RegValue value;
    return store.QueryValue(platform::RegRoot::LocalMachine, kUninstallKey, name, &value).Ok()
               ? value.stringData
               : QString();
  }
  bool Installed() const {
    platform::RegistryStore store;
    return store.KeyExists(platform::RegRoot::LocalMachine, kUninstallKey).Ok();
  }
  // The private folder the panel downloads DEVICE's packages into.
  static QString PackageFolder(const QString& device = QStringLiteral("Tarvik Vela M3")) {
    return qEnvironmentVariable("TMPDIR") + QStringLiteral("/tarvik-packages-%1/").arg(::getuid()) + device;
  }

  // A row slot whose pixels differ less than this from the empty list shows no row.
  static constexpr double kEmptyRowDifference = 3.0;

  FakeSys m_sys;
  E2eSandbox m_sandbox;
  DemoSite m_site;
  mutable XmlTree m_buttons;  // lookups move its cursor
  int m_rowHeight = 0;
  int m_nudge = 0;
  QImage m_normal, m_over, m_disable, m_back, m_main;
  QImage m_linkOn, m_linkOff, m_linkUnknown;
  platform::BroadcastListener m_listener;
  quint32 m_syncId = 0;
  QList<QPair<quint32, quint32>> m_sync;
};

TEST_F(PanelEndToEndTest, InstallStartUpdateAndUninstallThePluggedMouse) {
  const QString mouse = m_sys.Plug("0003:2516:0027.0001", 0x2516, 0x27);
  // A device of another maker is not listed.
  m_sys.Plug("0003:046D:C077.0002", 0x046D, 0xC077);
  StartMain();
  ASSERT_TRUE(WaitForPanel({"panel=shown", "rows=1", "INSTALL=enabled", "START=disabled", "UPDATE=disabled",
                            "UNINSTALL=disabled", "FW_UPDATE=enabled", "DOWNLOAD_AGAIN=hidden",
                            "ABORT=hidden", "DOWNLOAD_FAIL=hidden", "link=unknown"}));
  // The list was built and its one row selected.
  EXPECT_TRUE(WaitForSync(0, 0));
  EXPECT_TRUE(WaitForSync(0, kVelaIds));
  EXPECT_FALSE(Installed());

  // The demo installer registers the release before the catalog's, so UPDATE has work.
  Click(QStringLiteral("BUTTON_INSTALL"));
  ASSERT_TRUE(WaitForPanel({"rows=1", "INSTALL=disabled", "START=enabled", "UPDATE=enabled",
                            "UNINSTALL=enabled", "FW_UPDATE=enabled", "DOWNLOAD_FAIL=hidden"}));
  EXPECT_EQ(Registered("DisplayVersion"), "1.1.0");
  const QString location = Registered("InstallLocation");
  ASSERT_TRUE(location.startsWith(qEnvironmentVariable("TARVIK_ROOT"))) << location.toStdString();
  EXPECT_TRUE(QTest::qWaitFor([] { return !QFileInfo::exists(PackageFolder()); }, kWaitMs))
      << "the package folder stays behind";

  // The device program starts with its link on and says so; a click on the row's
  // marker asks it to switch, and its answer switches the marker.
  Click(QStringLiteral("BUTTON_START"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(location + "started.log"); }, kWaitMs))
      << "the device program did not start";
  EXPECT_TRUE(WaitForSync(1 | (1u << 16), kVelaIds));
  ASSERT_TRUE(WaitForPanel({"link=on"}));
  ClickAt(LinkMarker().center());
  EXPECT_TRUE(WaitForSync(2, kVelaIds));
  EXPECT_TRUE(WaitForSync(1, kVelaIds));
  ASSERT_TRUE(WaitForPanel({"link=off"}));
  ClickAt(LinkMarker().center());
  ASSERT_TRUE(WaitForPanel({"link=on"}));

  // Updated while its program runs.
  Click(QStringLiteral("BUTTON_UPDATE"));
  ASSERT_TRUE(WaitForPanel({"INSTALL=disabled", "START=enabled", "UPDATE=disabled", "UNINSTALL=enabled"}));
  EXPECT_EQ(Registered("DisplayVersion"), "1.2.0");

  // Unplugged, the installed mouse stays listed; its firmware needs it plugged in.
  m_sync.clear();
  m_sys.Uevent(mouse, "remove");
  ASSERT_TRUE(WaitForSync(0, 0)) << "no rebuild after the removal";
  ASSERT_TRUE(WaitForPanel({"rows=1", "START=enabled", "UNINSTALL=enabled", "FW_UPDATE=disabled"}));

  // Uninstalled while unplugged, it drops out and the panel hides; the demo
  // uninstaller closes the running device program first.
  Click(QStringLiteral("BUTTON_UNINSTALL"));
  ASSERT_TRUE(WaitForPanel({"panel=hidden"}));
  EXPECT_FALSE(Installed());
  EXPECT_FALSE(QFileInfo::exists(location));
  EXPECT_FALSE(platform::WindowExists(QStringLiteral("Tarvik Vela M3"))) << "the device program still runs";

  m_sys.Uevent(mouse, "add");
  ASSERT_TRUE(WaitForPanel(
      {"panel=shown", "rows=1", "INSTALL=enabled", "START=disabled", "FW_UPDATE=enabled", "link=unknown"}));
}

TEST_F(PanelEndToEndTest, PluggingInAndOutRebuildsTheList) {
  StartMain();
  // Nothing of the maker's plugged in and nothing installed: no rows, and the
  // broadcast of the rebuild still goes out.
  ASSERT_TRUE(WaitForSync(0, 0));
  ASSERT_TRUE(WaitForPanel({"panel=hidden"}));

  const QString mouse = m_sys.Plug("0003:2516:0027.0001", 0x2516, 0x27);
  m_sys.Uevent(mouse, "add");
  ASSERT_TRUE(WaitForPanel({"panel=shown", "rows=1", "INSTALL=enabled", "FW_UPDATE=enabled"}));
  EXPECT_TRUE(WaitForSync(0, kVelaIds));

  m_sys.Uevent(mouse, "remove");
  ASSERT_TRUE(WaitForPanel({"panel=hidden"}));
  m_sys.Uevent(mouse, "add");
  ASSERT_TRUE(WaitForPanel({"panel=shown", "rows=1", "INSTALL=enabled"}));
}

TEST_F(PanelEndToEndTest, APackageDownloadCanBeCancelledWithAbort) {
  m_sys.Plug("0003:2516:0027.0001", 0x2516, 0x27);
  HttpReply stalled;
  stalled.body = m_site.Body("/packages/VelaM3.zip");
  stalled.stallAfter = stalled.body.size() / 2;
  m_site.Answer("/packages/VelaM3.zip", stalled);
  StartMain();
  ASSERT_TRUE(WaitForPanel({"rows=1", "INSTALL=enabled", "ABORT=hidden"}));

  Click(QStringLiteral("BUTTON_INSTALL"));
  ASSERT_TRUE(WaitForPanel({"INSTALL=disabled", "DOWNLOAD_PROCESS=shown", "ABORT=enabled", "slider=part"}));
  // A real click reaches ABORT while the download runs; nothing else of the window does.
  Click(QStringLiteral("BUTTON_ABORT"));
  ASSERT_TRUE(
      WaitForPanel({"INSTALL=enabled", "FW_UPDATE=enabled", "DOWNLOAD_PROCESS=hidden", "DOWNLOAD_FAIL=hidden",
                    "DOWNLOAD_AGAIN=hidden", "ABORT=hidden", "slider=empty"}));
  EXPECT_FALSE(Installed());
  EXPECT_FALSE(QFileInfo::exists(PackageFolder())) << "the cancelled package is not kept";
}

TEST_F(PanelEndToEndTest, AFailedDownloadOffersRetryAndCancel) {
  m_sys.Plug("0003:2516:0027.0001", 0x2516, 0x27);
  // The server goes silent half-way through the package.
  HttpReply stalled;
  stalled.body = m_site.Body("/packages/VelaM3.zip");
  stalled.stallAfter = stalled.body.size() / 2;
  m_site.Answer("/packages/VelaM3.zip", stalled);
  StartMain();
  ASSERT_TRUE(WaitForPanel({"rows=1", "INSTALL=enabled", "DOWNLOAD_PROCESS=hidden", "slider=empty"}));

  Click(QStringLiteral("BUTTON_INSTALL"));
  ASSERT_TRUE(WaitForPanel({"INSTALL=disabled", "START=disabled", "FW_UPDATE=disabled",
                            "DOWNLOAD_PROCESS=shown", "DOWNLOAD_FAIL=hidden", "slider=part"}));
  // A transfer that receives nothing for 30 s ends.
  ASSERT_TRUE(WaitForPanel({"rows=1", "INSTALL=disabled", "START=disabled", "UPDATE=disabled",
                            "UNINSTALL=disabled", "FW_UPDATE=disabled", "DOWNLOAD_PROCESS=hidden",
                            "DOWNLOAD_FAIL=shown", "DOWNLOAD_AGAIN=enabled", "ABORT=enabled"},
                           kStallMs + kWaitMs));
  Click(QStringLiteral("BUTTON_ABORT"));
  ASSERT_TRUE(WaitForPanel({"INSTALL=enabled", "FW_UPDATE=enabled", "DOWNLOAD_FAIL=hidden",
                            "DOWNLOAD_AGAIN=hidden", "ABORT=hidden"}));
  EXPECT_FALSE(Installed());

  // Retry repeats the install once the package is there.
  HttpReply missing;
  missing.status = 404;
  m_site.Answer("/packages/VelaM3.zip", missing);
  Click(QStringLiteral("BUTTON_INSTALL"));
  ASSERT_TRUE(WaitForPanel({"DOWNLOAD_FAIL=shown", "DOWNLOAD_AGAIN=enabled"}));
  m_site.Restore("/packages/VelaM3.zip");
  Click(QStringLiteral("BUTTON_DOWNLOAD_AGAIN"));
  ASSERT_TRUE(WaitForPanel({"INSTALL=disabled", "START=enabled", "UNINSTALL=enabled", "DOWNLOAD_FAIL=hidden",
                            "DOWNLOAD_AGAIN=hidden", "ABORT=hidden"}));
  EXPECT_EQ(Registered("DisplayVersion"), "1.1.0");

  // Uninstalled while still plugged in, the row stays, ready to install again.
  Click(QStringLiteral("BUTTON_UNINSTALL"));
  ASSERT_TRUE(
      WaitForPanel({"panel=shown", "rows=1", "INSTALL=enabled", "START=disabled", "UNINSTALL=disabled"}));
  EXPECT_FALSE(Installed());
}

TEST_F(PanelEndToEndTest, AFirmwareUpdateRunsOnlyWhenConfirmed) {
  m_sys.Plug("0003:2516:0027.0001", 0x2516, 0x27);
  StartMain();
  ASSERT_TRUE(WaitForPanel({"rows=1", "INSTALL=enabled", "FW_UPDATE=enabled"}));
  // Where the demo firmware updater notes the firmware it wrote.
  const QString written =
      qEnvironmentVariable("TARVIK_ROOT") + QStringLiteral("/TarvikDevices/TarvikVelaM3/firmware");
  const auto fetched = [&] { return m_site.Requests().join().count("GET /packages/VelaM3-firmware.zip"); };

  Click(QStringLiteral("BUTTON_FW_UPDATE"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Popup().isEmpty(); }, kWaitMs)) << "no question";
  ClickInPopup(QStringLiteral("WarnDlg"), QStringLiteral("BUTTON_CANCEL"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Popup().isEmpty(); }, kWaitMs));
  ASSERT_TRUE(WaitForPanel({"INSTALL=enabled", "FW_UPDATE=enabled", "DOWNLOAD_FAIL=hidden"}));
  EXPECT_EQ(fetched(), 0);

  Click(QStringLiteral("BUTTON_FW_UPDATE"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Popup().isEmpty(); }, kWaitMs)) << "no question";
  ClickInPopup(QStringLiteral("WarnDlg"), QStringLiteral("BUTTON_OK"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return ReadTestFile(written).trimmed() == "v2.04"; }, kWaitMs))
      << "the firmware updater did not run";
  // The firmware leaves the software as it was.
  ASSERT_TRUE(
      WaitForPanel({"INSTALL=enabled", "START=disabled", "FW_UPDATE=enabled", "DOWNLOAD_FAIL=hidden"}));
  EXPECT_EQ(fetched(), 1);
  EXPECT_FALSE(Installed());
}

// The demo catalog gives the Orra K5's software package a wrong SHA-256 on purpose.
TEST_F(PanelEndToEndTest, APackageWithAWrongDigestIsNeverRun) {
  m_sys.Plug("0003:2516:0043.0001", 0x2516, 0x43);
  StartMain();
  ASSERT_TRUE(WaitForPanel({"rows=1", "INSTALL=enabled"}));
  Click(QStringLiteral("BUTTON_INSTALL"));
  ASSERT_TRUE(
      WaitForPanel({"INSTALL=disabled", "DOWNLOAD_FAIL=shown", "DOWNLOAD_AGAIN=enabled", "ABORT=enabled"}));
  EXPECT_TRUE(m_site.Requests().join().contains("GET /packages/OrraK5.zip"));
  platform::RegistryStore store;
  EXPECT_FALSE(store.KeyExists(platform::RegRoot::LocalMachine, kUninstallRoot + "TarvikOrraK5").Ok());
  EXPECT_TRUE(QDir(PackageFolder("Tarvik Orra K5")).isEmpty()) << "the package was kept or unpacked";
}

}  // namespace
