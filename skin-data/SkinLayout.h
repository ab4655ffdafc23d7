#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <optional>
#include <span>

namespace skindata {

// How a control looks in its window's state pictures. Labels (None) look the same
// in every state, so a label cut from the hover picture does not flicker.
enum class Look {
  None,       // label or text: nothing but the window background
  Pill,       // header button with an icon (settings, store)
  Minimise,   // header icon button
  Close,      // header close cross, red on hover
  Dark,       // action button on a light card
  Strip,      // button inside the dark status strip
  Outline,    // popup button: light; its caption turns from accent to white on hover
  Installer,  // installer button: dark; its caption turns from white to accent on hover
  Step,       // installer step indicator: light when reached, dark when ahead
  Field,      // read-only input field
  Selector,   // drop-down selector with a chevron
  Track,      // progress track: grey in the normal picture, red in the down picture
  Tiles,      // list of device tiles, one per visible row
};

// One rule for the buttons of all four programs: hover puts an accent ring on the
// button, pressed keeps the ring and sinks the surface (one step darker, a shadow
// along the top edge); the primary action of a window carries the accent line in its
// normal look too. The surface under a caption is light or dark as the caption colour
// the program uses in that state needs, never the accent under an accent caption.

// Font of a text entry; the face depends on the language's script.
enum class FontRole { None, Caption, Title, Body, SetupTitle };

// One resolution folder: its name, the factor applied to the base layout, and the
// scroll-bar strip that suits it.
struct Resolution {
  const char* folder;
  double scale;
  int scrollBarId;
};
std::span<const Resolution> Resolutions();

// COLORREF values (0x00BBGGRR) of the skin's text colours.
inline constexpr quint32 kColorWhite = 0xFFFFFF;
inline constexpr quint32 kColorBodyGrey = 0x565656;
inline constexpr quint32 kColorRed = 0x0000FF;

// One entry of a buttons-document section.
struct SkinEntry {
  QString key;
  QRect rect;  // base units (scaled per resolution) or pixels of a fixed-size window
  Look look = Look::None;
  FontRole font = FontRole::None;
  int size = 0;  // font height in the same units as rect
  std::optional<quint32> color;
  bool textOnly = false;  // its text content is `text`, not a position
  QString text;
  int itemNum = 0;  // list entries: visible rows, row height, caption indent
  int itemHeight = 0;
  int offsetX = 0;
  // Drawn in the 30-pixel band at the bottom of a device row, whose height the
  // row drawing fixes in pixels: the entry's y counts from the band's top and its
  // sizes grow with the resolution only as far as the band allows.
  bool rowBand = false;
  bool primary = false;   // the window's primary action (see the button rule above)
  int captionIndent = 0;  // room the program keeps left of the caption (an icon), base units
};

// One skinned window: its section, the size of its pictures and its entries.
struct SkinWindow {
  QString section;
  QSize size;
  bool scaled = true;  // false for windows whose pictures do not follow the resolution (the uninstaller)
  QList<SkinEntry> entries;

  const SkinEntry* Find(QStringView key) const;
};

QRect ScaleRect(const QRect& rect, double scale);
int ScaleValue(int value, double scale);

// An entry's place, font height and caption indent in pixels at a scale.
QRect EntryRect(const SkinEntry& entry, double scale);
int EntrySize(const SkinEntry& entry, double scale);
int EntryOffsetX(const SkinEntry& entry, double scale);

// A device row is this high at the 960x540 scale; its bottom band, where the row
// drawing puts the device name, is kRowBandHeight pixels at every scale. What sits
// in the band grows with the resolution up to kRowBandMaxScale, the most the band
// holds.
inline constexpr int kDeviceRowHeight = 140;
inline constexpr int kRowBandHeight = 30;
inline constexpr double kRowBandMaxScale = 1.6;
double RowBandScale(double scale);

// The parts of a device row's pictures, in pixels of the row at a scale: the tile
// (hover and selection draw around it), the selection bar at its left edge (clear
// of the bottom band) and the width of the tile's outline.
QRectF DeviceTileRect(const QRect& row, double scale);
QRectF SelectionBarRect(const QRect& row, double scale);
double TileOutlineWidth(double scale);

// The substitute pictures of a mouse and a keyboard (one file for every resolution)
// fill a device row's picture area at the largest resolution; the rows shrink them,
// never enlarge them, so they grow with the window.
QSize SubstitutePictureSize(bool bKeyboard);

// A caption inside a button keeps this much room on either side (pixels).
int CaptionMargin(const QRect& button);

// The windows of the main program.
SkinWindow MainWindowLayout();
SkinWindow DevicePanelLayout();
SkinWindow MenuLayout();                          // the settings menu picture; entries unused
SkinWindow WarnPopupLayout(bool bWithCancel);     // "WarnDlg" or "WarnDlg_OK"
SkinWindow PopupTextLayout(QStringView section);  // title and message rectangles
SkinWindow LoadingPopupLayout();

// Sections of the popups' texts, each with a title and a message.
QStringList PopupTextSections();

// The installer's four steps, in step order.
QList<SkinWindow> SetupStepLayouts();
// The language list opens under the selector: four rows of the selector's height
// less 4 pixels and a 1-pixel margin above and below, as wide as the selector. Four
// rows are what fits between the selector and the bottom of the installer's card at
// every resolution; the list scrolls through the rest.
inline constexpr int kLanguageListRows = 4;
QSize LanguageListSize(double scale);  // the size of "SubMenu.jpg" and "SubMenuCurrent.jpg"
// The installer's card, the panel under the step indicators that holds each step's
// texts and controls (entry "CARD" of the first step); the language list stays inside it.
inline constexpr QRect kSetupCard(24, 100, 672, 272);

// The uninstaller's window (fixed size) and its positions.
SkinWindow UninstallLayout();

// Fixed geometry of the picture helpers.
inline constexpr int kLoadingBarTop = 558;  // the busy popup draws its bar from this row
// The busy popup of a resolution folder against its 960x540 design (480 x 580, which
// is taller than the main window): three quarters, so that it stays inside the window
// it dims at every resolution.
inline constexpr double kLoadingPopupScale = 0.75;
inline constexpr int kMainHeaderHeight = 56;
// The installer's step indicators: the background of each step marks its own
// indicator under this band.
inline constexpr int kSetupStepTop = 62;
inline constexpr int kSetupStepHeight = 28;

}  // namespace skindata
