// Measures, on the generated default skin at 1920x1080:
//  - building the main window's region from its mask picture (RegionFromMask) against
//    Qt's QRegion(QBitmap) of the same picture;
//  - the skin initialisation of the main window (pictures decoded, buttons cut);
//  - the first paint (show until painted) of that skinned window with its four buttons
//    against an unskinned QDialog of the same size with four QPushButtons.
// Prints the median and best of each over several rounds. Run it with
// QT_QPA_PLATFORM=offscreen (the default here) or under xvfb-run with
// QT_QPA_PLATFORM=xcb to include the X server.

#include <QApplication>
#include <QBitmap>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench/skin/SkinnedMain.h"
#include "bench/support/MachineLoad.h"
#include "skin/SkinFolders.h"
#include "skin/SkinKeys.h"
#include "skin/SkinSet.h"
#include "skin/widgets/CBaseDlg.h"
#include "skin/widgets/CBitmapBtn.h"
#include "skin/widgets/SkinFonts.h"
#include "skin/widgets/SkinPictures.h"

namespace {

constexpr int kRounds = 15;

struct Figures {
  double median = 0;
  double best = 0;
};

Figures Measure(const std::function<void()>& run) {
  std::vector<double> times;
  for (int i = 0; i < kRounds; ++i) {
    QElapsedTimer timer;
    timer.start();
    run();
    times.push_back(double(timer.nsecsElapsed()) / 1e6);
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times.front()};
}

void Print(const char* what, Figures figures) {
  std::printf("%-58s median %8.2f ms   best %8.2f ms\n", what, figures.median, figures.best);
}

// Shows WINDOW and returns once it has painted (the show's paint and one repaint).
void ShowAndPaint(QWidget& window) {
  window.show();
  QApplication::processEvents();
  window.repaint();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  const QString program = QStringLiteral(TARVIK_SKIN_DIR) + QStringLiteral("/program/");
  const QString resolution = QStringLiteral("1920x1080/");
  CurrentSkinSet().Load(program, LanguageFolder(0), resolution);
  // The main window registers the skin's fonts before it creates its buttons.
  AddSkinFonts();

  QImage mask;
  if (!LoadSkinPicture(CurrentSkinSet().PictureFolder(resolution) + QStringLiteral("MainMask.bmp"), mask)) {
    std::fprintf(stderr, "no MainMask.bmp in %s: build the target 'skin' first\n", qPrintable(program));
    return 1;
  }
  PrintMachineLoad("before");
  std::printf("main window mask %dx%d, platform %s\n", mask.width(), mask.height(),
              qPrintable(QGuiApplication::platformName()));
  QRegion ours;
  Print("region: RegionFromMask", Measure([&] { ours = RegionFromMask(mask); }));
  QRegion qts;
  Print("region: QRegion(QBitmap::fromImage)", Measure([&] { qts = QRegion(QBitmap::fromImage(mask)); }));
  std::printf("  (%d rectangles; both regions %s)\n", int(ours.rectCount()),
              ours == qts ? "equal" : "DIFFER");

  Print("skinned main window: construct and initialise", Measure([&] {
          SkinnedMain window(resolution);
          window.InitDialog();
        }));

  const QSize size = [&] {
    SkinnedMain window(resolution);
    window.InitDialog();
    return window.size();
  }();
  std::vector<double> paintTimes;
  for (int i = 0; i < kRounds; ++i) {
    SkinnedMain window(resolution);
    window.InitDialog();
    QElapsedTimer timer;
    timer.start();
    ShowAndPaint(window);
    paintTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
  }
  std::sort(paintTimes.begin(), paintTimes.end());
  const Figures skinnedPaint{paintTimes[paintTimes.size() / 2], paintTimes.front()};
  Print("skinned main window + 4 buttons: first paint", skinnedPaint);

  const Figures plain = Measure([&] {
    QDialog dialog;
    dialog.setFixedSize(size);
    QPushButton buttons[4];
    for (int i = 0; i < 4; ++i) {
      buttons[i].setParent(&dialog);
      buttons[i].setText(QStringLiteral("Button"));
      buttons[i].setGeometry(100 + 200 * i, 20, 180, 60);
    }
    ShowAndPaint(dialog);
  });
  Print("unskinned QDialog + 4 QPushButtons: construct and first paint", plain);
  std::printf("first paint ratio skinned / unskinned (median): %.2f\n", skinnedPaint.median / plain.median);
  PrintMachineLoad("after");
  return 0;
}
