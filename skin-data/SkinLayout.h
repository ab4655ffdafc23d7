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
  Outline,    // popup button: white with a red outline, red when hovered
  Installer,  // installer button: dark, red outline when hovered
  Step,       // installer step indicator: light when done or current, dark when ahead
  Field,      // read-only input field
  Selector,   // drop-down selector with a chevron
  Track,      // progress track: grey in the normal picture, red in the down picture
  Tiles,      // list of device tiles, one per visible row
};

// Font of a text entry; the face depends on the language's script.
enum class FontRole { None, Caption, Title, Body, SetupTitle };

// One resolution folder: its name, the factor applied to the base layout, and the
// scroll-bar strip that suits it.
struct Resolution {
  const char* szFolder;
  double dScale;
  int nScrollBarId;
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
  int nSize = 0;  // font height in the same units as rect
  std::optional<quint32> color;
  bool bTextOnly = false;  // its text content is `text`, not a position
  QString text;
  int nItemNum = 0;  // list entries: visible rows, row height, caption indent
  int nItemHeight = 0;
  int nOffsetX = 0;
  // Drawn in the 30-pixel band at the bottom of a device row, whose height the
  // row drawing fixes in pixels: the entry's y counts from the band's top and its
  // sizes grow with the resolution only as far as the band allows.
  bool bRowBand = false;
};

// One skinned window: its section, the size of its pictures and its entries.
struct SkinWindow {
  QString section;
  QSize size;
  bool bScaled = true;  // false for windows whose pictures do not follow the resolution
  QList<SkinEntry> entries;

  const SkinEntry* Find(const QString& key) const;
};

QRect ScaleRect(const QRect& rect, double scale);
int ScaleValue(int value, double scale);

// An entry's place, font height and caption indent in pixels at a scale.
QRect EntryRect(const SkinEntry& entry, double scale);
int EntrySize(const SkinEntry& entry, double scale);
int EntryOffsetX(const SkinEntry& entry, double scale);

// A device row is this high at the 960x540 scale; its bottom band, where the row
// drawing puts the device name, is kRowBandHeight pixels at every scale.
inline constexpr int kDeviceRowHeight = 140;
inline constexpr int kRowBandHeight = 30;

// The windows of the main program.
SkinWindow MainWindowLayout();
SkinWindow DevicePanelLayout();
SkinWindow MenuLayout();                             // the settings menu picture; entries unused
SkinWindow WarnPopupLayout(bool bWithCancel);        // "WarnDlg" or "WarnDlg_OK"
SkinWindow PopupTextLayout(const QString& section);  // title and message rectangles
SkinWindow LoadingPopupLayout();

// Sections of the popups' texts, each with a title and a message.
QStringList PopupTextSections();

// The installer's four steps, in step order.
QList<SkinWindow> SetupStepLayouts();
SkinWindow LanguageListLayout();  // the size of "SubMenu.jpg"

// The uninstaller's window (fixed size) and its positions.
SkinWindow UninstallLayout();

// Fixed geometry of the picture helpers.
inline constexpr int kLoadingBarTop = 558;  // the busy popup draws its bar from this row
inline constexpr int kMainHeaderHeight = 56;

}  // namespace skindata
