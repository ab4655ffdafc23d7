// Measures the cost of the high-density pictures on the generated default skin at
// 1920x1080: the skin initialisation and first paint of the main window (its pictures
// and four buttons) at the screen's device pixel ratio, once with the skin as generated
// (Name@2x pictures beside the plain ones) and once with a copy of it without them.
// Run it with QT_SCALE_FACTOR=2 (a desktop at 200 %), where the first takes the @2x
// pictures; at 1 both read the same files. Prints the median and best of each and their
// ratio, in wall time and in the process's CPU time (all its threads): on a machine that
// others share, the CPU time moves less with their load.
//
// Two ways: many windows in one process after a warm-up round, and the first window of a
// fresh process each round, as at a program's start. In one process the memory of the
// last round comes back: the plain round's pictures and back buffer fit in what the heap
// keeps, while the @2x round's do not and touch fresh pages again, which a program's
// first window does at either density.

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <utility>
#include <vector>

#include "bench/skin/SkinnedMain.h"
#include "bench/support/MachineLoad.h"
#include "skin/SkinFolders.h"
#include "skin/SkinKeys.h"
#include "skin/SkinSet.h"
#include "skin/widgets/CBaseDlg.h"
#include "skin/widgets/CBitmapBtn.h"
#include "skin/widgets/SkinFonts.h"

namespace {

constexpr int kRounds = 15;
const QString kResolution = QStringLiteral("1920x1080/");

struct Figures {
  double median = 0;
  double best = 0;
  double cpuMedian = 0;
  double cpuBest = 0;
};

// The CPU time of every thread of this process so far, in milliseconds.
double ProcessCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct PaintTime {
  double wallMs = 0;
  double cpuMs = 0;
};

// Initialisation (pictures read, buttons cut) and the first paint of one main window of
// the loaded skin.
PaintTime TimeOneWindow() {
  QElapsedTimer timer;
  timer.start();
  const double cpuStart = ProcessCpuMs();
  SkinnedMain window(kResolution);
  window.show();
  QApplication::processEvents();
  window.repaint();
  return {double(timer.nsecsElapsed()) / 1e6, ProcessCpuMs() - cpuStart};
}

// The main window of the skin in PROGRAM, made and painted kRounds times in this process.
Figures FirstPaint(const QString& program) {
  CurrentSkinSet().Load(program, LanguageFolder(0), kResolution);
  std::vector<double> times;
  std::vector<double> cpuTimes;
  for (int i = 0; i < kRounds; ++i) {
    const PaintTime round = TimeOneWindow();
    times.push_back(round.wallMs);
    cpuTimes.push_back(round.cpuMs);
  }
  std::sort(times.begin(), times.end());
  std::sort(cpuTimes.begin(), cpuTimes.end());
  return {times[times.size() / 2], times.front(), cpuTimes[cpuTimes.size() / 2], cpuTimes.front()};
}

// Copies the skin in SOURCE to TARGET without its high-density pictures.
bool CopyWithoutHighDensity(const QString& source, const QString& target) {
  for (QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
    const QString file = it.next();
    if (file.contains(QStringLiteral("@2x."))) {
      continue;
    }
    const QString copy = target + file.mid(source.size());
    if (!QDir().mkpath(QFileInfo(copy).path()) || !QFile::copy(file, copy)) {
      return false;
    }
  }
  return true;
}

// The first window of this process: initialisation and first paint, wall and CPU
// milliseconds on one line of standard output.
int OneFirstPaint(const QString& program) {
  CurrentSkinSet().Load(program, LanguageFolder(0), kResolution);
  AddSkinFonts();
  const PaintTime first = TimeOneWindow();
  std::printf("%.3f %.3f\n", first.wallMs, first.cpuMs);
  return 0;
}

// The first window of a fresh process each round, with the plain and the @2x skin in turn
// so that both meet the same load.
std::pair<Figures, Figures> FreshProcessFirstPaints(const QString& plain, const QString& dense) {
  std::vector<double> times[2];
  std::vector<double> cpuTimes[2];
  const QString skins[2] = {plain, dense};
  for (int i = 0; i < kRounds; ++i) {
    for (int which = 0; which < 2; ++which) {
      QProcess child;
      child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--first-window"), skins[which]});
      if (!child.waitForFinished(60000) || child.exitCode() != 0) {
        std::fprintf(stderr, "a measuring child failed: %s\n", child.readAllStandardError().constData());
        return {};
      }
      const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
      if (fields.size() == 2) {
        times[which].push_back(fields[0].toDouble());
        cpuTimes[which].push_back(fields[1].toDouble());
      }
    }
  }
  Figures figures[2];
  for (int which = 0; which < 2; ++which) {
    if (times[which].empty()) {
      return {};
    }
    std::sort(times[which].begin(), times[which].end());
    std::sort(cpuTimes[which].begin(), cpuTimes[which].end());
    figures[which] = {times[which][times[which].size() / 2], times[which].front(),
                      cpuTimes[which][cpuTimes[which].size() / 2], cpuTimes[which].front()};
  }
  return {figures[0], figures[1]};
}

void Print(const char* what, Figures figures) {
  std::printf("%-52s median %8.2f ms   best %8.2f ms   CPU median %8.2f ms   best %8.2f ms\n", what,
              figures.median, figures.best, figures.cpuMedian, figures.cpuBest);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  if (argc == 3 && QByteArray(argv[1]) == "--first-window") {
    return OneFirstPaint(QString::fromLocal8Bit(argv[2]));
  }
  const QString program = QStringLiteral(TARVIK_SKIN_DIR) + QStringLiteral("/program/");
  QTemporaryDir plainCopy;
  const QString plain = plainCopy.path() + QStringLiteral("/program/");
  if (!QFileInfo::exists(program + QStringLiteral("Skins/") + kResolution +
                         QStringLiteral("MainNormal@2x.jpg")) ||
      !CopyWithoutHighDensity(program, plain)) {
    std::fprintf(stderr, "no high-density skin in %s: build the target 'skin' first\n", qPrintable(program));
    return 1;
  }
  CurrentSkinSet().Load(program, LanguageFolder(0), kResolution);
  AddSkinFonts();
  PrintMachineLoad("before");
  std::printf("platform %s, device pixel ratio %.2f\n", qPrintable(QGuiApplication::platformName()),
              qApp->devicePixelRatio());
  // One round each first, so that neither pays for the fonts and the caches.
  FirstPaint(plain);
  FirstPaint(program);
  const Figures withPlain = FirstPaint(plain);
  const Figures withDense = FirstPaint(program);
  std::printf("%d windows in one process:\n", kRounds);
  Print("main window, plain pictures: initialise + first paint", withPlain);
  Print("main window, @2x pictures: initialise + first paint", withDense);
  std::printf("first paint ratio @2x / plain (median): %.2f\n", withDense.median / withPlain.median);
  std::printf("first paint CPU time ratio @2x / plain (median): %.2f\n",
              withDense.cpuMedian / withPlain.cpuMedian);
  const auto [freshPlain, freshDense] = FreshProcessFirstPaints(plain, program);
  if (freshPlain.median <= 0) {
    return 1;
  }
  std::printf("the first window of a fresh process, %d rounds each:\n", kRounds);
  Print("main window, plain pictures: initialise + first paint", freshPlain);
  Print("main window, @2x pictures: initialise + first paint", freshDense);
  std::printf("first window's first paint ratio @2x / plain (median): %.2f\n",
              freshDense.median / freshPlain.median);
  std::printf("first window's first paint CPU time ratio @2x / plain (median): %.2f\n",
              freshDense.cpuMedian / freshPlain.cpuMedian);
  PrintMachineLoad("after");
  return 0;
}
