#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QStringView>

class QPainter;
class XmlTree;
class QWidget;

// Pictures of the skin: loading, window shapes from mask pictures, and the control
// pictures cut from a window's full-window pictures.

// Reads the whole file and decodes it (BMP, JPEG, GIF and PNG, recognised by their
// content). On success PICTURE becomes the decoded picture (32 bits per pixel) and
// SIZE, when given, its size. A file that cannot be read or decoded, or one larger
// than the skin's picture cap, leaves PICTURE and SIZE unchanged and gives false.
//
// With a DEVICEPIXELRATIO of 1.5 or more the picture's high-density version
// (HighDensityPicturePath) is taken when it decodes at exactly twice the size; it
// carries a device pixel ratio of 2, so it paints at the size of the plain picture and
// SIZE is that size. Without a fitting high-density file the plain picture is read.
bool LoadSkinPicture(const QString& path, QImage& picture, QSize* size = nullptr,
                     qreal devicePixelRatio = 1.0);

// Reads only the part of the picture from its top-left corner to PART's far corner
// (PART in the plain picture's size), with the same choice of file as LoadSkinPicture.
// The part keeps the whole picture's coordinates; what lies beyond it is not there, and
// CutPicture gives black for it. Decoding stops at PART's last row, so a part near the
// top costs a fraction of the whole. False, and PICTURE unchanged, when PART is empty
// or the file cannot be read.
bool LoadSkinPicturePart(const QString& path, const QRect& part, QImage& picture,
                         qreal devicePixelRatio = 1.0);

// The part of a window's hover, pressed and disabled pictures that its buttons and
// sliders are cut from: from the top-left corner to the far corner of every BUTTON_ and
// SLIDER_ entry of SECTION in the buttons document, including the section's nested
// section of the same name. An empty rectangle when it has none.
QRect ControlArea(XmlTree& buttons, QStringView section);

// The size a picture paints at: its pixels divided by its device pixel ratio.
QSize LogicalSize(const QImage& picture);

// The shape of a mask picture: every pixel that is not pure white (any of red,
// green or blue below 255) is inside. Built from the horizontal runs of each row in
// one pass. An all-white or empty picture gives an empty region.
QRegion RegionFromMask(const QImage& mask);

// The part RECT of SOURCE as a picture of its own (32 bits per pixel). Parts of
// RECT outside SOURCE stay black; an empty SOURCE gives an empty picture. RECT is in
// the picture's painting size: a high-density SOURCE gives a high-density part.
QImage CutPicture(const QImage& source, const QRect& rect);

// Draws the part RECT of PICTURE at RECT, both in the picture's painting size: the
// source is taken in the picture's own pixels, twice as many in a high-density one.
void DrawPicturePart(QPainter& painter, const QImage& picture, const QRect& rect);

// Windows shaped by a mask picture. The mask alone shapes a window on X11 only (and
// there its input too); a Wayland compositor, and an X11 one, show what the window
// paints, so a shaped window also paints transparent pixels outside its shape.

// Gives WINDOW the shape REGION. A top-level window that has no native window yet
// becomes translucent (the format is fixed when the native window is made); without
// a compositor on X11 the mask still cuts the window.
void ShapeWindow(QWidget& window, const QRegion& region);

// Paints BACKGROUND at WIDGET's top-left corner inside its shape, clears the rest to
// transparent and leaves PAINTER clipped to the shape for what is drawn over it; a
// widget without a shape or without translucency just gets the picture.
void PaintShaped(QPainter& painter, const QWidget& widget, const QImage& background);
