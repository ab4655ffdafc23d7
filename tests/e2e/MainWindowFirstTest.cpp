// The main program's start as a user meets it on a slow or broken network: the real
// program on a private X server and session bus, its catalog addresses pointed at a
// loopback server that holds every answer, answers with an error, or is not there.
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include "common/platform/bus/WindowDirectory.h"
#include "tests/e2e/E2eSandbox.h"
#include "tests/http/LoopbackHttpServer.h"

namespace {

constexpr int kWaitMs = 20000;
// Generous bounds, far below the 30 s a silent download waits before it gives up: they
// tell "did not wait for the stall" from "waited for it", nothing finer.
constexpr qint64 kNoStallMs = 10000;
const QString kMainTitle = QStringLiteral("Tarvik Wenlo");
const QString kStartingTitle = QStringLiteral("Tarvik BUSY_DLG");
const QString kPopupTitle = QStringLiteral("Tarvik WARN_DLG");

// Mean grey level of RECT in IMAGE.
double MeanGrey(const QImage& image, const QRect& rect) {
  double sum = 0;
  int count = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      sum += qGray(image.pixel(x, y));
      ++count;
    }
  }
  return count > 0 ? sum / count : -1;
}

class MainWindowFirstTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_sandbox.Start()) << m_sandbox.ErrorString().toStdString();
    ASSERT_TRUE(m_server.Start());
    ASSERT_TRUE(m_sandbox.CopyIntoProgramFolder(qEnvironmentVariable("TARVIK_PROGRAM_FOLDER")));
    PointProgramAt(m_server.Url(QStringLiteral("/")).toUtf8());
    // A 1366 pixels wide screen takes the 960x540 skin.
    ASSERT_TRUE(m_background.load(m_sandbox.ProgramFolder() + "Skins/960x540/MainNormal.jpg"));
    m_background = m_background.convertToFormat(QImage::Format_RGB32);
  }

  // Every catalog address of the skin's texts goes to ADDRESS ("http://host:port/").
  void PointProgramAt(const QByteArray& address) {
    QByteArray site = qgetenv("TARVIK_SKIN_SITE");
    if (!site.endsWith('/')) {
      site += '/';
    }
    QDirIterator files(m_sandbox.ProgramFolder(), {QStringLiteral("Strings.xml")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
      const QString file = files.next();
      QByteArray text = ReadFile(file);
      text.replace(site, address);
      QFile out(file);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(text) == text.size());
    }
  }
  static QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Starts the main program; true once its window has painted.
  bool StartMain() {
    m_clock.start();
    m_main = m_sandbox.StartProgram(m_sandbox.ProgramFolder() + kMainTitle);
    return m_sandbox.WaitForFirstPaint(*m_main, kWaitMs);
  }
  int CatalogRequests() const {
    int n = 0;
    for (const QByteArray& request : m_server.Requests()) {
      n += request.startsWith("GET /DeviceInfoList.csv ") ? 1 : 0;
    }
    return n;
  }
  QString VisibleWindow(const QString& title) const {
    return QString::fromUtf8(
               m_sandbox.RunOnDisplay("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"}))
        .trimmed()
        .section('\n', 0, 0);
  }
  QRect Geometry(const QString& window) const {
    const QByteArray shell = m_sandbox.RunOnDisplay("xdotool", {"getwindowgeometry", "--shell", window});
    QMap<QString, int> values;
    for (const QString& line : QString::fromUtf8(shell).split('\n')) {
      values.insert(line.section('=', 0, 0), line.section('=', 1).toInt());
    }
    return QRect(values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]);
  }
  QImage Shot(const QString& window) const {
    const QByteArray png = m_sandbox.RunOnDisplay("import", {"-window", window, "png:-"});
    return QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
  }
  // Asks the main window to close over the bus; the milliseconds until the program ended.
  qint64 CloseMain() {
    QElapsedTimer closing;
    closing.start();
    EXPECT_TRUE(platform::PostWindowClose(kMainTitle));
    EXPECT_TRUE(m_main->waitForFinished(kWaitMs)) << "the program did not end";
    EXPECT_EQ(m_main->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_main->exitCode(), 0);
    return closing.elapsed();
  }

  E2eSandbox m_sandbox;
  LoopbackHttpServer m_server;
  QImage m_background;
  QElapsedTimer m_clock;
  QProcess* m_main = nullptr;
};

// A catalog server that takes the connection and never answers: the window is on screen
// at once, dimmed under the busy card while the download waits, and a Close ends the
// program without waiting for the download to give up.
TEST_F(MainWindowFirstTest, ASilentServerShowsTheBusyWindowAndACloseEndsItAtOnce) {
  HttpReply silent;
  silent.stallBeforeHeaders = true;
  m_server.SetReply("/DeviceInfoList.csv", silent);
  m_server.SetReply("/DownloadInfo.csv", silent);

  ASSERT_TRUE(StartMain()) << "the main window did not paint";
  EXPECT_LT(m_clock.elapsed(), kNoStallMs) << "the window waited for the download";
  EXPECT_TRUE(platform::WindowExists(kStartingTitle)) << "the start ended before the silent download";
  ASSERT_TRUE(QTest::qWaitFor([&] { return CatalogRequests() > 0; }, kWaitMs)) << "no catalog download";
  const QString main = VisibleWindow(kMainTitle);
  ASSERT_FALSE(main.isEmpty()) << "no visible main window";
  EXPECT_TRUE(VisibleWindow(kPopupTitle).isEmpty()) << "a popup came while the download waits";

  // The busy indicator lies over the window: its background dimmed, the light card in the
  // middle (56 % x 24 % of the 880 x 500 window).
  const QImage shot = Shot(main);
  ASSERT_EQ(shot.size(), m_background.size());
  const QRect corner(20, 420, 120, 60);
  EXPECT_LT(MeanGrey(shot, corner), 0.6 * MeanGrey(m_background, corner)) << "the window is not dimmed";
  const QRect cardEdge(200, 196, 30, 10);
  EXPECT_GT(MeanGrey(shot, cardEdge), 235) << "no light card in the middle";

  EXPECT_LT(CloseMain(), kNoStallMs) << "the close waited for the download";
  EXPECT_EQ(CatalogRequests(), 1);
}

// A catalog server that answers with an error, or none that listens: the window paints
// first, and the one failure popup stands over it; a Close while it is open ends the
// program.
TEST_F(MainWindowFirstTest, AFailedDownloadShowsOnePopupOverThePaintedWindow) {
  LoopbackHttpServer gone;
  ASSERT_TRUE(gone.Start());
  const QByteArray closedPort = gone.Url(QStringLiteral("/")).toUtf8();
  gone.Stop();
  m_server.SetReply("/DeviceInfoList.csv", HttpReply{503, {}, "busy"});
  m_server.SetReply("/DownloadInfo.csv", HttpReply{503, {}, "busy"});
  for (const char* server : {"answers 503", "is not listening"}) {
    SCOPED_TRACE(server);
    if (QByteArray(server) == "is not listening") {
      PointProgramAt(closedPort);
    }
    ASSERT_TRUE(StartMain()) << "the main window did not paint";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !VisibleWindow(kPopupTitle).isEmpty(); }, kWaitMs))
        << "no failure popup";
    const QString main = VisibleWindow(kMainTitle);
    ASSERT_FALSE(main.isEmpty()) << "the main window is not on screen under the popup";
    const QRect mainRect = Geometry(main);
    const QRect popupRect = Geometry(VisibleWindow(kPopupTitle));
    EXPECT_TRUE(mainRect.contains(popupRect.center()))
        << "the popup is not over the window: " << popupRect.x() << "," << popupRect.y();
    EXPECT_LT(CloseMain(), kNoStallMs);
    EXPECT_FALSE(platform::WindowExists(kPopupTitle));
  }
}

}  // namespace
