#pragma once

#include "skin-data/FontFaces.h"
#include "skin-data/SkinLayout.h"

#include <QByteArray>
#include <QColor>
#include <QImage>

class QPainter;

namespace skindata {

// The four full-window pictures of a skinned window.
enum class State { Normal, Over, Down, Disable };

// Draws every picture of the skin. Pictures are made at the size of the window for
// the given scale; masks are black where the window is and pure white elsewhere,
// without anti-aliasing, so that no stray pixel joins the window region.
class PicturePainter {
 public:
  // DENSITY 2 draws every picture with twice the pixels each way (the high-density
  // pictures, "Name@2x"); the drawing and its coordinates stay those of density 1.
  explicit PicturePainter(const FontFaces& faces, int density = 1);

  // Main window and its parts.
  QImage MainWindow(State state, double scale) const;
  QImage MainMask(double scale) const;
  QImage SettingIcon(State state, QSize size) const;
  QImage StoreIcon(bool hover, QSize size) const;
  QImage Menu(double scale) const;

  // Device panel: the state pictures, the background that replaces the normal one
  // after the controls have cut their pictures, and the link markers of a row.
  QImage Panel(State state, double scale) const;
  QImage PanelBack(double scale) const;
  QImage PanelMask(double scale) const;
  QImage LinkMarker(State state, QSize size) const;  // Normal off, Over on, Disable unknown

  // Popups, at a scale of their 960x540 size (the size SIZE of a mask).
  QImage WarnPopup(State state, bool bWithCancel, double scale = 1.0) const;
  QImage PopupMask(QSize size, double scale = 1.0) const;
  QImage LoadingPopup(bool bBar, double scale = 1.0) const;

  // Substitute pictures of a device without a picture of its own.
  QImage Device(bool bKeyboard, QSize size, QColor accent) const;

  // Installer.
  QImage SetupStep(const SkinWindow& step, State state, double scale) const;
  // The installer's language list; BCURRENT: the look of the current language's row.
  QImage LanguageList(double scale, bool bCurrent = false) const;

  // Uninstaller pictures by resource id (130 to 133) and scroll-bar strips by tile size,
  // light for the light lists and dark for the installer's dark language list.
  enum class StripTone { kLight, kDark };
  QImage UninstallPage(int resourceId) const;
  QImage ScrollStrip(int tile, StripTone tone = StripTone::kLight) const;

  // The product's icon: a red T on the dark frame colour, as a picture and as the same
  // drawing in SVG for the desktop's icon theme.
  QImage ProductIcon(int size) const;
  static QByteArray ProductIconSvg();

 private:
  void DrawHeader(QPainter& painter, int width, int height, double scale) const;
  void DrawLook(QPainter& painter, const SkinEntry& entry, State state, double scale, bool bOnDark) const;
  void DrawTiles(QPainter& painter, const SkinEntry& entry, State state, double scale) const;
  void DrawPanelBackground(QPainter& painter, double scale) const;
  // CORNER_RADIUS is that of the window's shape (0 for a rectangular window), so that the
  // rim follows the edge the user sees.
  void DrawWarnBackground(QPainter& painter, QSize size, int headerHeight, double cornerRadius) const;

  const FontFaces& m_faces;
  int m_density = 1;
};

}  // namespace skindata
