#include "tests/e2e/WestonScreen.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>

#include "tests/e2e/E2eSandbox.h"

namespace {

constexpr int kWaitMs = 30000;
const QString kSocket = QStringLiteral("wl-tarvik");
// Rows of the X screen below weston's window, where the pointer leaves it.
constexpr int kStripRows = 16;
const QPoint kOutsideOutput(WestonScreen::kOutput.width() / 2,
                            WestonScreen::kOutput.height() + kStripRows / 2);
// JPEG pictures and scaling leave colours this far off.
constexpr int kTolerance = 40;
// weston's pointer is narrower than this; rows and columns with fewer other pixels are
// not a window.
constexpr int kMoreThanPointer = 40;

QString WestonProgram() { return QStandardPaths::findExecutable(QStringLiteral("weston")); }

// The index of the first and of the last count above the pointer's width (first > last
// when there is none).
std::pair<int, int> Span(const QList<int>& counts) {
  const auto wide = [](int n) { return n > kMoreThanPointer; };
  const int first = int(std::find_if(counts.begin(), counts.end(), wide) - counts.begin());
  const int last = int(counts.rend() - std::find_if(counts.rbegin(), counts.rend(), wide)) - 1;
  return {first, last};
}

}  // namespace

bool NearColour(QColor a, QColor b) {
  return qAbs(a.red() - b.red()) <= kTolerance && qAbs(a.green() - b.green()) <= kTolerance &&
         qAbs(a.blue() - b.blue()) <= kTolerance;
}

double ShareLike(const QImage& shown, const QImage& picture) {
  if (picture.isNull() || shown.width() < picture.width() || shown.height() < picture.height()) {
    return 0;
  }
  qint64 alike = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      alike += NearColour(shown.pixelColor(x, y), picture.pixelColor(x, y)) ? 1 : 0;
    }
  }
  return double(alike) / (double(picture.width()) * picture.height());
}

QString WestonScreen::XScreen() {
  return QStringLiteral("%1x%2x24").arg(kOutput.width()).arg(kOutput.height() + kStripRows);
}

bool WestonScreen::Available() { return !WestonProgram().isEmpty(); }

bool WestonScreen::Start() {
  const QString config = m_sandbox.Root() + QStringLiteral("weston.ini");
  QFile ini(config);
  if (!ini.open(QIODevice::WriteOnly)) {
    m_error = QStringLiteral("cannot write ") + config;
    return false;
  }
  ini.write(QStringLiteral("[shell]\nbackground-color=0xff%1\npanel-position=none\n")
                .arg(kDesktop.rgb() & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                .toLatin1());
  ini.close();
  m_compositor = m_sandbox.StartProgram(
      WestonProgram(),
      {QStringLiteral("--backend=x11-backend.so"), QStringLiteral("--width=%1").arg(kOutput.width()),
       QStringLiteral("--height=%1").arg(kOutput.height()), QStringLiteral("--socket=") + kSocket,
       QStringLiteral("--idle-time=0"), QStringLiteral("--config=") + config});
  const QString socket = qEnvironmentVariable("XDG_RUNTIME_DIR") + '/' + kSocket;
  if (!QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, kWaitMs)) {
    m_error = QStringLiteral("weston did not start:\n") + QString::fromUtf8(m_sandbox.Output(*m_compositor));
    return false;
  }
  // The desktop's background is a client of weston's own that starts after the socket.
  if (!QTest::qWaitFor([&] { return !Windows(Grab()).isValid(); }, kWaitMs)) {
    m_error = QStringLiteral("weston did not draw its desktop");
    return false;
  }
  m_sandbox.UseWayland(kSocket);
  return true;
}

QImage WestonScreen::Grab() const {
  const QImage screen = QImage::fromData(
      m_sandbox.RunOnDisplay(QStringLiteral("import"),
                             {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")}));
  return screen.isNull() ? QImage()
                         : screen.convertToFormat(QImage::Format_RGB32).copy(QRect(QPoint(0, 0), kOutput));
}

QRect WestonScreen::Windows(const QImage& screen) {
  if (screen.isNull()) {
    return {};
  }
  QList<int> rows(screen.height(), 0);
  QList<int> columns(screen.width(), 0);
  for (int y = 0; y < screen.height(); ++y) {
    for (int x = 0; x < screen.width(); ++x) {
      if (!NearColour(screen.pixelColor(x, y), kDesktop)) {
        ++rows[y];
        ++columns[x];
      }
    }
  }
  const auto [left, right] = Span(columns);
  const auto [top, bottom] = Span(rows);
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

QRect WestonScreen::SettledWindows() const {
  QRect place;
  const bool settled = QTest::qWaitFor(
      [&] {
        const QRect now = Windows(Grab());
        const bool same = now.isValid() && now == place;
        place = now;
        return same;
      },
      kWaitMs);
  return settled ? place : QRect();
}

void WestonScreen::PointAt(QPoint at) const {
  // In again a pixel beside AT and on by that pixel: when weston's leave and enter fall on
  // the same window, Qt hands the enter to the window itself, and only a motion inside it
  // tells the control under the pointer.
  const QPoint beside = at - QPoint(1, 0);
  const auto move = [](QPoint to) {
    return QStringList{QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(to.x()),
                       QString::number(to.y())};
  };
  m_sandbox.RunOnDisplay(QStringLiteral("xdotool"), move(kOutsideOutput) + move(beside) + move(at));
}

void WestonScreen::Press() const {
  m_sandbox.RunOnDisplay(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
}
