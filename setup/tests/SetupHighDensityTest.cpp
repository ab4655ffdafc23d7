// The installer on a desktop at 200 %: runs at QT_SCALE_FACTOR=2.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImageReader>

#include "common/platform/RegistryStore.h"
#include "setup/CQX5_SetupDlg.h"
#include "skin/SkinFolders.h"
#include "tests/support/TestEnvironment.h"

namespace {

// True when the red, green and blue channels of A and B each differ by at most TOLERANCE.
bool Near(QRgb a, QRgb b, int tolerance) {
  return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
         qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

TEST_F(IsolatedTest, WizardShowsItsDensePicturesAtThePlainSize) {
  ASSERT_GE(qApp->devicePixelRatio(), 2.0) << "run with QT_SCALE_FACTOR=2";
  const QString folder = QStringLiteral(TARVIK_SETUP_PACKAGE) + "Skins/960x540/";
  const QString plainPath = folder + "SetupMainNormal.jpg";
  ASSERT_TRUE(QFileInfo::exists(HighDensityPicturePath(plainPath))) << "build the program-folder target";
  platform::RegistryStore store;
  CQX5_SetupDlg wizard(QStringLiteral(TARVIK_SETUP_PACKAGE), QStringLiteral("960x540/"), false, store);
  const QImage plain = QImageReader(plainPath).read().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(wizard.size(), plain.size()) << "no rectangle of the skin changes";

  // Where the dense picture has detail that the plain one, blown up, lacks (edges,
  // letters), the window must show the dense picture's pixels; the controls drawn over
  // the picture are left out.
  const QImage dense =
      QImageReader(HighDensityPicturePath(plainPath)).read().convertToFormat(QImage::Format_RGB32);
  // The plain picture is enlarged to the dense size without smoothing. This is what mere
  // enlargement would show, so it serves as the reference to compare against.
  const QImage blownUp = plain.scaled(dense.size());
  const QImage shown = wizard.grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.size(), dense.size());
  QRegion controls;
  for (const QWidget* child : wizard.findChildren<QWidget*>()) {
    if (child->isVisible()) {
      const QRect place(child->mapTo(&wizard, QPoint(0, 0)), child->size());
      // Control rectangles are in logical pixels, and the grab at a ratio of 2 has twice as many
      // pixels per side, so corner and size are doubled.
      controls += QRect(place.topLeft() * 2, place.size() * 2);
    }
  }
  int detail = 0;
  int sharp = 0;
  for (int y = 0; y < dense.height(); ++y) {
    for (int x = 0; x < dense.width(); ++x) {
      // A pixel counts as detail only where the dense picture differs from the enlarged plain one
      // by more than 48 in some channel, and no control covers it.
      if (Near(dense.pixel(x, y), blownUp.pixel(x, y), 48) || controls.contains(QPoint(x, y))) {
        continue;
      }
      ++detail;
      sharp += Near(shown.pixel(x, y), dense.pixel(x, y), 12) ? 1 : 0;
    }
  }
  ASSERT_GT(detail, 100) << "the picture has edges to compare";
  // More than 90 % of the detail pixels must match the dense picture within 12 per channel. For
  // example, 1000 detail pixels need more than 900 sharp ones.
  EXPECT_GT(sharp, detail * 9 / 10) << sharp << " of " << detail << " detail pixels are the dense picture's";
}

}  // namespace
