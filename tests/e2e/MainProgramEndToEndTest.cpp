// The main program as a user starts it: the real program on a private X server and
// session bus, the demo site on a loopback server of this test, everything in a fresh
// sandbox. It downloads and accepts the signed catalog, starts the tray program, keeps
// a second copy from starting, ends on a Close over the bus, refuses a catalog that
// was changed or is older than the accepted one, and keeps the earlier catalog when
// the site is gone.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include "common/DataFolderPath.h"
#include "common/ProgramNames.h"
#include "common/platform/bus/WindowDirectory.h"
#include "tests/e2e/DemoSite.h"
#include "tests/e2e/E2eSandbox.h"
#include "tests/support/QtPrinters.h"

namespace {

constexpr int kWaitMs = 30000;
// The start (downloads, catalog, panel) after the first paint may take this long.
constexpr int kStartMs = 60000;
// A second copy that found the first ends well within this.
constexpr int kSecondCopyMs = 10000;
const QString kPopupTitle = QStringLiteral("Tarvik WARN_DLG");
// Listed in the window directory while the main program's start runs.
const QString kStartingTitle = QStringLiteral("Tarvik BUSY_DLG");
const QByteArray kCatalog = "/DeviceInfoList.csv";

class MainProgramEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_sandbox.Start()) << m_sandbox.ErrorString().toStdString();
    ASSERT_TRUE(m_site.StartFor(m_sandbox)) << "cannot serve the demo site (build program-folder demo-site)";
  }

  static QString MainTitle() { return kMainWindowTitle.toString(); }
  static QString DataFile(const QString& name) { return DataFolderPath() + name; }

  void StartMain() { m_main = m_sandbox.StartProgram(m_sandbox.ProgramFolder() + MainTitle()); }
  // Waits until the main window has painted and the start that follows the paint has
  // ended. A failure popup holds the start: answer it before waiting here.
  ::testing::AssertionResult WaitPainted() {
    if (!m_sandbox.WaitForFirstPaint(*m_main, kWaitMs)) {
      return ::testing::AssertionFailure() << "the main window did not paint";
    }
    if (!WaitForWindow(kStartingTitle, false, kStartMs)) {
      return ::testing::AssertionFailure() << "the main program's start did not end";
    }
    return ::testing::AssertionSuccess();
  }
  bool Running() const { return m_main != nullptr && m_main->state() != QProcess::NotRunning; }
  // Waits until a window titled TITLE is listed in the window directory (or, when not
  // THERE, until none is).
  static bool WaitForWindow(const QString& title, bool there = true, int timeoutMs = kWaitMs) {
    return QTest::qWaitFor([&] { return platform::WindowExists(title) == there; }, timeoutMs);
  }
  // Asks the window TITLE to close over the bus.
  static bool Close(const QString& title) { return platform::PostWindowClose(title); }
  // Closes the main window and waits until the program has ended.
  bool CloseMain() { return Close(MainTitle()) && m_main->waitForFinished(kWaitMs); }
  // Whether the X server has a window titled TITLE, shown or not.
  bool XWindowExists(const QString& title) const {
    return !m_sandbox.RunOnDisplay(QStringLiteral("xdotool"), {"search", "--name", '^' + title + '$'})
                .trimmed()
                .isEmpty();
  }

  // Starts the main program on the served site and ends it once the start is over, so
  // that a catalog is accepted and recorded.
  void AcceptServedCatalog() {
    StartMain();
    ASSERT_TRUE(WaitPainted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(DataFile("CatalogState.txt")); }, kWaitMs));
    ASSERT_TRUE(CloseMain());
  }

  E2eSandbox m_sandbox;
  DemoSite m_site;
  QProcess* m_main = nullptr;
};

// The processes whose command line starts with PROGRAM.
int ProcessesOf(const QString& program) {
  int count = 0;
  for (const QString& pid : QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs)) {
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (cmdline.open(QIODevice::ReadOnly) && QFile::decodeName(cmdline.readAll()).startsWith(program)) {
      ++count;
    }
  }
  return count;
}

TEST_F(MainProgramEndToEndTest, DownloadsTheSignedCatalogKeepsOneCopyAndEndsOnClose) {
  StartMain();
  ASSERT_TRUE(WaitPainted());
  EXPECT_EQ(ReadTestFile(DataFile("DeviceInfoList.csv")), m_site.Body(kCatalog))
      << "the catalog is not downloaded into the data folder";
  EXPECT_EQ(ReadTestFile(DataFile("DownloadInfo.csv")), m_site.Body("/DownloadInfo.csv"))
      << "the update information is not downloaded";
  EXPECT_GT(QFileInfo(m_sandbox.ProgramFolder() + "Keys/catalog-keys.txt").size(), 0)
      << "the program folder holds no key of the maker";
  const QList<QByteArray> state = ReadTestFile(DataFile("CatalogState.txt")).split('\n');
  EXPECT_TRUE(std::any_of(state.begin(), state.end(), [](const QByteArray& line) {
    return line.endsWith(" DeviceInfoList.csv");
  })) << "the accepted catalog's serial is not recorded";
  EXPECT_TRUE(platform::WindowExists(MainTitle())) << "the window is not published as \"Tarvik Wenlo\"";
  EXPECT_FALSE(XWindowExists(kPopupTitle)) << "a failure popup came";
  const QString tray = m_sandbox.ProgramFolder() + "glimmet";
  if (QFileInfo(tray).isExecutable()) {
    EXPECT_TRUE(WaitForWindow(kTrayWindowTitle.toString())) << "the tray program does not run";
    EXPECT_EQ(ProcessesOf(tray), 1) << "the tray program was not started once";
  }

  // A second copy ends at once, without opening the display.
  QProcess second;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("DISPLAY"));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  second.setProcessEnvironment(environment);
  second.setProcessChannelMode(QProcess::MergedChannels);
  second.start(m_sandbox.ProgramFolder() + MainTitle());
  const bool secondEnded = second.waitForFinished(kSecondCopyMs);
  if (!secondEnded) {
    second.kill();
    second.waitForFinished();
  }
  ASSERT_TRUE(secondEnded) << "the second copy still runs";
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(second.readAll(), QByteArray()) << "the second copy said something";
  EXPECT_TRUE(Running()) << "the first copy ended";

  // A Close over the bus ends it.
  ASSERT_TRUE(CloseMain()) << "the program did not end after Close";
  EXPECT_EQ(m_main->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(m_main->exitCode(), 0);
  EXPECT_TRUE(WaitForWindow(MainTitle(), false)) << "its title is still listed";
}

// A catalog that the signature check must refuse: one popup, the earlier catalog and
// the recorded serials kept byte for byte, and nothing the refused catalog names fetched.
TEST_F(MainProgramEndToEndTest, RefusesACatalogChangedAfterSigningOrOlderThanTheAcceptedOne) {
  ASSERT_NO_FATAL_FAILURE(AcceptServedCatalog());
  const QByteArray served = m_site.Body(kCatalog);
  const QByteArray servedSignature = m_site.Body(kCatalog + ".sig");
  // The attacker's row names a package of its own for a device of the maker.
  const QByteArray refusedRow = "Refused,2516,7777,0,Mouse,RefusedKey,9.9," + m_site.Address() +
                                "packages/Refused.zip,,,,,,install,update,,,,\r\n";
  struct Case {
    const char* name;
    QByteArray catalog;
    qint64 serial;  // -1: the signature of the catalog as first served stays
    const char* reason;
  };
  const Case cases[] = {
      {"changed after signing", served + refusedRow, -1, "the file has"},
      // An earlier publication: signed by the maker, but with a lower serial.
      {"older, validly signed", served.left(served.indexOf('\n') + 1) + refusedRow, 1, "serial 1 is lower"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.serial < 0) {
      m_site.Serve(kCatalog, c.catalog);
      m_site.Serve(kCatalog + ".sig", servedSignature);
    } else {
      ASSERT_TRUE(m_site.ServeSigned(kCatalog, c.catalog, c.serial));
    }
    const QByteArray catalogBefore = ReadTestFile(DataFile("DeviceInfoList.csv"));
    const QByteArray stateBefore = ReadTestFile(DataFile("CatalogState.txt"));
    const qsizetype requestsBefore = m_site.Requests().size();

    StartMain();
    ASSERT_TRUE(WaitForWindow(kPopupTitle)) << "no failure popup";
    ASSERT_TRUE(Close(kPopupTitle));
    ASSERT_TRUE(WaitPainted());
    EXPECT_TRUE(m_sandbox.Output(*m_main).contains("DeviceInfoList.csv refused: " + QByteArray(c.reason)))
        << "the program does not say why";
    EXPECT_EQ(ReadTestFile(DataFile("DeviceInfoList.csv")), catalogBefore)
        << "the earlier catalog is not kept";
    EXPECT_EQ(ReadTestFile(DataFile("CatalogState.txt")), stateBefore) << "the recorded serials changed";
    for (const QByteArray& request : m_site.Requests().mid(requestsBefore)) {
      EXPECT_FALSE(request.startsWith("GET /packages/Refused"))
          << "fetched what it names: " << request.data();
    }
    const QStringList left =
        QDir(DataFile({})).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    EXPECT_TRUE(left.filter(QStringLiteral("unverified")).isEmpty())
        << "left beside the catalog: " << left.join(' ').toStdString();
    ASSERT_TRUE(CloseMain());
  }
}

// Without the site: one failure popup over the window, the earlier catalog kept; and a
// Close of the main window while that popup is open ends the program, popup first.
TEST_F(MainProgramEndToEndTest, WithoutTheSiteKeepsTheEarlierCatalogAndEndsUnderItsPopup) {
  ASSERT_NO_FATAL_FAILURE(AcceptServedCatalog());
  m_site.Stop();
  const QByteArray catalogBefore = ReadTestFile(DataFile("DeviceInfoList.csv"));

  StartMain();
  ASSERT_TRUE(WaitForWindow(kPopupTitle)) << "no failure popup";
  ASSERT_TRUE(Close(kPopupTitle));
  ASSERT_TRUE(WaitPainted());
  EXPECT_FALSE(XWindowExists(kPopupTitle)) << "the popup was not the only one";
  EXPECT_EQ(ReadTestFile(DataFile("DeviceInfoList.csv")), catalogBefore) << "the earlier catalog is not kept";
  ASSERT_TRUE(CloseMain());

  StartMain();
  ASSERT_TRUE(WaitForWindow(kPopupTitle)) << "no failure popup";
  ASSERT_TRUE(Close(MainTitle()));
  EXPECT_TRUE(m_main->waitForFinished(kWaitMs)) << "the program did not end under its popup";
  EXPECT_TRUE(WaitForWindow(kPopupTitle, false)) << "a popup is left";
}

}  // namespace
