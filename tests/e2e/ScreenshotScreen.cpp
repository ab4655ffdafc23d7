/*
 * Drives the sandbox's X display through xdotool and ImageMagick import to find windows by exact
 * title, click and move the pointer, and grab the screen. SteadyScreenOtherThan repeats Grab,
 * spaced by kGrabGapMs, until several grabs in a row nearly agree, measured by DifferingShare. It
 * can also require those grabs to differ from an earlier image. ShowOnly narrows later grabs to a
 * rectangle. Save writes a PNG under the out folder and prints its path.
 */
#include "tests/e2e/ScreenshotScreen.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

#include <cstdio>

#include "tests/e2e/E2eSandbox.h"

namespace {

constexpr int kWaitMs = 30000;
// Between two grabs: a grab holds the X server, and grabbing in a tight loop starves the
// programs' own drawing.
constexpr int kGrabGapMs = 150;
// Grabs in a row that must agree before the screen counts as at rest.
constexpr int kAgreeingGrabs = 3;
// Below this share of changed pixels two grabs agree: a busy band or a blinking caret
// moves, the window around it is drawn.
constexpr double kRestingShare = 0.002;

}  // namespace

double DifferingShare(const QImage& a, const QImage& b) {
  // A null image or a size mismatch counts as fully different, so the first grab never agrees with
  // the empty "last".
  if (a.size() != b.size() || a.isNull()) {
    return 1.0;
  }
  // Both sides are converted to one 32-bit format, so pixels can be compared as whole QRgb values.
  const QImage left = a.convertToFormat(QImage::Format_RGB32);
  const QImage right = b.convertToFormat(QImage::Format_RGB32);
  qint64 differing = 0;
  for (int y = 0; y < left.height(); ++y) {
    const auto* p = reinterpret_cast<const QRgb*>(left.constScanLine(y));
    const auto* q = reinterpret_cast<const QRgb*>(right.constScanLine(y));
    for (int x = 0; x < left.width(); ++x) {
      differing += p[x] != q[x] ? 1 : 0;
    }
  }
  // On a 1366x768 grab of 1,049,088 pixels, kRestingShare 0.002 allows about 2,098 changed pixels.
  return static_cast<double>(differing) / (static_cast<double>(left.width()) * left.height());
}

ScreenshotScreen::ScreenshotScreen(const E2eSandbox& sandbox, const QString& outFolder)
    : m_sandbox(sandbox), m_outFolder(outFolder) {
  QDir().mkpath(m_outFolder);
}

QString ScreenshotScreen::Window(const QString& title) const {
  // Anchored and escaped, so a title that is a prefix of another, or holds regex characters,
  // matches only itself.
  const QString pattern = '^' + QRegularExpression::escape(title) + '$';
  // When several windows match, the first id printed is used.
  return QString::fromUtf8(m_sandbox.RunOnDisplay(QStringLiteral("xdotool"),
                                                  {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                   QStringLiteral("--name"), pattern}))
      .trimmed()
      .section('\n', 0, 0);
}

bool ScreenshotScreen::WaitForWindow(const QString& title) const {
  return QTest::qWaitFor([&] { return !Window(title).isEmpty(); }, kWaitMs);
}

bool ScreenshotScreen::WaitForNoWindow(const QString& title) const {
  return QTest::qWaitFor([&] { return Window(title).isEmpty(); }, kWaitMs);
}

int ScreenshotScreen::WindowWidth(const QString& title) const {
  const QString shell = QString::fromUtf8(m_sandbox.RunOnDisplay(
      QStringLiteral("xdotool"),
      {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), Window(title)}));
  // 0 when no window matches or the geometry output has no WIDTH line.
  return QRegularExpression(QStringLiteral("WIDTH=(\\d+)")).match(shell).captured(1).toInt();
}

void ScreenshotScreen::ClickIn(const QString& title, QPoint at) const {
  m_sandbox.RunOnDisplay(
      QStringLiteral("xdotool"),
      {QStringLiteral("mousemove"), QStringLiteral("--window"), Window(title), QString::number(at.x()),
       QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
}

void ScreenshotScreen::MovePointer(QPoint at) const {
  m_sandbox.RunOnDisplay(QStringLiteral("xdotool"),
                         {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
}

QImage ScreenshotScreen::Grab() const {
  // import draws override-redirect popups (the settings menu) that xwd shows black.
  const QByteArray png = m_sandbox.RunOnDisplay(
      QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
  const QImage screen = QImage::fromData(png, "PNG");
  // The area is applied only to a successful grab, so a failed grab stays null.
  return m_area.isValid() && !screen.isNull() ? screen.copy(m_area) : screen;
}

QImage ScreenshotScreen::SteadyScreen() const { return SteadyScreenOtherThan(QImage()); }

QImage ScreenshotScreen::SteadyScreenOtherThan(const QImage& before) const {
  QImage last;
  int agreeing = 0;
  QElapsedTimer sinceGrab;
  const bool steady = QTest::qWaitFor(
      [&] {
        // qWaitFor polls far more often than this, so calls that come within the gap only return
        // without grabbing.
        if (sinceGrab.isValid() && sinceGrab.elapsed() < kGrabGapMs) {
          return false;
        }
        sinceGrab.start();
        const QImage now = Grab();
        const bool changed = before.isNull() || DifferingShare(now, before) > kRestingShare;
        // A grab counts only when it differs from BEFORE and nearly matches the previous grab; any
        // other grab resets the run to zero. With kAgreeingGrabs 3, the second and third grabs
        // must each agree: agreeing goes 0, 1, 2, and 2 + 1 >= 3 ends the wait.
        agreeing = changed && DifferingShare(now, last) <= kRestingShare ? agreeing + 1 : 0;
        last = now;
        return agreeing + 1 >= kAgreeingGrabs;
      },
      kWaitMs);
  // On time-out the result is null, and Save then returns false.
  return steady ? last : QImage();
}

bool ScreenshotScreen::Save(const QImage& image, const QString& name) const {
  const QString path = m_outFolder + '/' + name + QStringLiteral(".png");
  if (image.isNull() || !image.save(path, "PNG")) {
    return false;
  }
  // The path is flushed at once, so a reader of stdout sees each shot as it is written.
  std::printf("%s\n", qPrintable(path));
  std::fflush(stdout);
  return true;
}

bool ScreenshotScreen::Shoot(const QString& name) const { return Save(SteadyScreen(), name); }
