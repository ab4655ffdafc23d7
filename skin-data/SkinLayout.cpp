#include "skin-data/SkinLayout.h"

#include <cmath>

namespace skindata {

namespace {

constexpr Resolution kResolutions[] = {
    {"960x540", 1.0, 133},
    {"1366x768", 1.4, 134},
    {"1920x1080", 2.0, 131},
};

SkinEntry Entry(const char* key, QRect rect, Look look = Look::None, FontRole font = FontRole::None,
                int size = 0, std::optional<quint32> color = std::nullopt) {
  SkinEntry entry;
  entry.key = QLatin1String(key);
  entry.rect = rect;
  entry.look = look;
  entry.font = font;
  entry.nSize = size;
  entry.color = color;
  return entry;
}

SkinEntry Position(const char* key, QRect rect) { return Entry(key, rect); }

}  // namespace

std::span<const Resolution> Resolutions() { return kResolutions; }

const SkinEntry* SkinWindow::Find(const QString& key) const {
  for (const SkinEntry& entry : entries) {
    if (entry.key == key) {
      return &entry;
    }
  }
  return nullptr;
}

int ScaleValue(int value, double scale) { return int(std::lround(value * scale)); }

QRect ScaleRect(const QRect& rect, double scale) {
  // Scale the edges, not the size, so that neighbouring rectangles stay adjacent.
  const int left = ScaleValue(rect.left(), scale);
  const int top = ScaleValue(rect.top(), scale);
  const int right = ScaleValue(rect.left() + rect.width(), scale);
  const int bottom = ScaleValue(rect.top() + rect.height(), scale);
  return QRect(left, top, right - left, bottom - top);
}

double RowBandScale(double scale) { return std::min(scale, kRowBandMaxScale); }

QRectF DeviceTileRect(const QRect& row, double scale) {
  // The tile frames the device picture and ends above the bottom band, so that no
  // outline ever comes near the link toggle, its caption or the device name. When
  // the list scrolls, its bar takes the rows' right edge (one tile of the
  // resolution's strip: 13 pixels at 960x540) and the rows are cut narrower; the
  // tiles leave that room so that they keep their right edge.
  const double scrollBar = ScaleValue(13, scale);
  const double bandTop = row.top() + row.height() - kRowBandHeight;
  return QRectF(row.left() + 4 * scale, row.top() + 4 * scale,
                row.width() - 4 * scale - scrollBar - 3 * scale,
                bandTop - 4 - 2 * scale - (row.top() + 4 * scale));
}

QRectF SelectionBarRect(const QRect& row, double scale) {
  const QRectF tile = DeviceTileRect(row, scale);
  const double inset = TileOutlineWidth(scale) + 3 * scale;
  return QRectF(tile.left() + inset, tile.top() + 12 * scale, 4 * scale, tile.height() - 24 * scale);
}

double TileOutlineWidth(double scale) { return std::max(2.0, std::round(1.5 * scale)); }

QSize SubstitutePictureSize(bool bKeyboard) {
  // The row drawing keeps 40 pixels of a row's height for margins and the band.
  const int height = ScaleValue(kDeviceRowHeight, Resolutions().back().dScale) - 40;
  return QSize(bKeyboard ? 2 * height : height, height);
}

int CaptionMargin(const QRect& button) { return std::max(4, button.height() / 4); }

QSize LanguageListSize(double scale) {
  const QRect selector = ScaleRect(SetupStepLayouts().front().Find("BUTTON_SEL")->rect, scale);
  return QSize(selector.width(), kLanguageListRows * (selector.height() - 4) + 2);
}

QRect EntryRect(const SkinEntry& entry, double scale) {
  if (!entry.bRowBand || entry.nItemNum > 0) {
    return ScaleRect(entry.rect, scale);
  }
  // Across the band as the band scale gives it; up and down centred in the band,
  // as high as the band scale gives it but no higher than the band.
  const double band = RowBandScale(scale);
  const QRect across = ScaleRect(entry.rect, band);
  const int height = std::min(across.height(), kRowBandHeight);
  const int top = ScaleValue(kDeviceRowHeight, scale) - kRowBandHeight + (kRowBandHeight - height) / 2;
  return QRect(across.left(), top, across.width(), height);
}

int EntrySize(const SkinEntry& entry, double scale) {
  return ScaleValue(entry.nSize, entry.bRowBand ? RowBandScale(scale) : scale);
}

int EntryOffsetX(const SkinEntry& entry, double scale) {
  return ScaleValue(entry.nOffsetX, entry.bRowBand ? RowBandScale(scale) : scale);
}

SkinWindow MainWindowLayout() {
  SkinWindow window{"MAIN", QSize(880, 500), true, {}};
  SkinEntry store = Entry("BUTTON_STORE", {532, 12, 120, 32}, Look::Pill, FontRole::Caption, 14);
  store.nCaptionIndent = 30;  // the store picture
  SkinEntry setting = Entry("BUTTON_SETTING", {660, 12, 132, 32}, Look::Pill, FontRole::Caption, 14);
  setting.nCaptionIndent = 15;  // the settings picture
  window.entries = {
      store,
      Position("PIC_STORE", {546, 20, 16, 16}),
      setting,
      Position("PIC_SETTING", {672, 20, 16, 16}),
      Entry("BUTTON_MIN", {800, 12, 36, 32}, Look::Minimise, FontRole::Caption, 14),
      Entry("BUTTON_CLOSE", {838, 12, 36, 32}, Look::Close, FontRole::Caption, 14),
      Entry("STR_NO_DEVICE", {60, 330, 760, 96}, Look::None, FontRole::Body, 16, kColorBodyGrey),
  };
  SkinEntry menu = Position("LIST_SUB_MODE", {0, 0, 200, 162});
  menu.font = FontRole::Caption;
  menu.nSize = 15;
  menu.nItemNum = 5;
  menu.nItemHeight = 32;
  menu.nOffsetX = 16;
  window.entries.append(menu);
  return window;
}

SkinWindow MenuLayout() { return SkinWindow{"MENU", QSize(200, 162), true, {}}; }

SkinWindow DevicePanelLayout() {
  SkinWindow window{"DEVICE_LIST_DLG", QSize(880, 500), true, {}};
  SkinEntry list = Entry("LIST_LED_MODE", {16, 68, 280, 420}, Look::Tiles, FontRole::Caption, 15);
  list.nItemNum = 3;
  list.nItemHeight = kDeviceRowHeight;
  list.nOffsetX = 120;   // the device name stays right of the link marker and caption
  list.bRowBand = true;  // its caption font and indent; its place follows the window
  SkinEntry linkPicture = Position("PIC_LINK_RECT", {16, 7, 30, 16});
  linkPicture.bRowBand = true;
  SkinEntry linkText = Entry("STR_LINK_RECT", {52, 3, 56, 22}, Look::None, FontRole::Caption, 13);
  linkText.bRowBand = true;
  window.entries = {
      list,
      Position("PIC_BIG_DEV_RECT", {328, 84, 528, 232}),
      Entry("SLIDER_PROGRESS", {328, 332, 528, 6}, Look::Track),
      Entry("BUTTON_INSTALL", {328, 352, 100, 40}, Look::Dark, FontRole::Caption, 15),
      Entry("BUTTON_START", {435, 352, 100, 40}, Look::Dark, FontRole::Caption, 15),
      Entry("BUTTON_UPDATE", {542, 352, 100, 40}, Look::Dark, FontRole::Caption, 15),
      Entry("BUTTON_UNINSTALL", {649, 352, 100, 40}, Look::Dark, FontRole::Caption, 15),
      Entry("BUTTON_FW_UPDATE", {756, 352, 100, 40}, Look::Dark, FontRole::Caption, 15),
      Entry("BUTTON_DOWNLOAD_AGAIN", {632, 412, 104, 28}, Look::Strip, FontRole::Caption, 14),
      Entry("BUTTON_ABORT", {744, 412, 104, 28}, Look::Strip, FontRole::Caption, 14),
      // The failure caption is red: it sits on the light card under the dark strip,
      // where the accent reads, not in the strip with the white progress caption.
      Entry("BUTTON_DOWNLOAD_FAIL", {328, 448, 304, 32}, Look::None, FontRole::Caption, 15),
      Entry("BUTTON_DOWNLOAD_PROCESS", {344, 408, 272, 36}, Look::None, FontRole::Caption, 15),
      // Inside one row of the list.
      linkPicture,
      linkText,
  };
  return window;
}

SkinWindow WarnPopupLayout(bool bWithCancel) {
  SkinWindow window{bWithCancel ? "WarnDlg" : "WarnDlg_OK", QSize(600, 300), false, {}};
  window.entries.append(Entry("BUTTON_CLOSE", {552, 14, 36, 36}, Look::Close, FontRole::Caption, 17));
  SkinEntry ok =
      Entry("BUTTON_OK", {bWithCancel ? 180 : 244, 228, 112, 44}, Look::Outline, FontRole::Caption, 17);
  ok.bPrimary = true;
  window.entries.append(ok);
  if (bWithCancel) {
    window.entries.append(Entry("BUTTON_CANCEL", {308, 228, 112, 44}, Look::Outline, FontRole::Caption, 17));
  }
  return window;
}

QStringList PopupTextSections() { return {"DownloadErrorDlg", "InfoDlg", "FW_UPDATES", "NO_FILE"}; }

SkinWindow PopupTextLayout(const QString& section) {
  SkinWindow window{section, QSize(600, 300), false, {}};
  window.entries = {
      Entry("STR_TITLE", {64, 0, 472, 64}, Look::None, FontRole::Title, 22, kColorWhite),
      Entry("STR_WARN", {24, 96, 552, 100}, Look::None, FontRole::Body, 17, kColorBodyGrey),
  };
  return window;
}

SkinWindow LoadingPopupLayout() { return SkinWindow{"LOAD_KEYBOARD", QSize(480, 580), false, {}}; }

QList<SkinWindow> SetupStepLayouts() {
  const QSize size(720, 440);
  auto primary = [](SkinEntry entry) {
    entry.bPrimary = true;
    return entry;
  };
  SkinWindow main{"MAIN", size, true, {}};
  const char* steps[] = {"STEP1", "STEP2", "STEP3", "STEP4"};
  for (int n = 0; n < 4; ++n) {
    main.entries.append(Entry(steps[n], QRect(24 + n * 171, kSetupStepTop, 159, kSetupStepHeight), Look::Step,
                              FontRole::Caption, 14));
  }
  // The selector sits high enough that its list of six languages, which opens under
  // it, ends inside the window.
  main.entries += {
      primary(Entry("BUTTON_NEXT", {576, 388, 120, 36}, Look::Installer, FontRole::Caption, 16)),
      Entry("BUTTON_QUIT", {24, 388, 120, 36}, Look::Installer, FontRole::Caption, 16),
      Entry("BUTTON_SEL", {228, 226, 300, 30}, Look::Selector, FontRole::Caption, 16),
      Entry("TEXT_WELCOME", {40, 106, 640, 40}, Look::None, FontRole::SetupTitle, 26),
      Entry("TEXT_CONTENT1", {40, 148, 640, 24}, Look::None, FontRole::Body, 15),
      Entry("TEXT_CONTENT2", {40, 172, 640, 24}, Look::None, FontRole::Body, 15),
      Entry("TEXT_CONTENT3", {40, 196, 640, 24}, Look::None, FontRole::Body, 15),
      Entry("TEXT_SEL", {40, 226, 180, 30}, Look::None, FontRole::Caption, 16),
  };
  SkinWindow folder{"FOLDER", size, true, {}};
  folder.entries = {
      Entry("BUTTON_BACK", {440, 388, 120, 36}, Look::Installer, FontRole::Caption, 16),
      // Browse keeps a white caption in every state: the dark button of the panels.
      Entry("BUTTON_BROWSE", {572, 260, 108, 40}, Look::Dark, FontRole::Caption, 16),
      Entry("BUTTON_PATH", {40, 260, 520, 40}, Look::Field, FontRole::Body, 14),
      Entry("TEXT_DESTINATION", {40, 116, 640, 44}, Look::None, FontRole::SetupTitle, 26),
      Entry("TEXT_CONTENT1", {40, 168, 640, 26}, Look::None, FontRole::Body, 15),
      Entry("TEXT_CONTENT2", {40, 196, 640, 26}, Look::None, FontRole::Body, 15),
  };
  SkinWindow install{"INSTALL", size, true, {}};
  install.entries = {
      Entry("TEXT_INSTALLATION", {40, 116, 640, 44}, Look::None, FontRole::SetupTitle, 26),
      Entry("TEXT_CONTENT1", {40, 168, 640, 26}, Look::None, FontRole::Body, 15),
      Entry("BUTTON_PROGRESS", {40, 300, 640, 12}, Look::Track),
  };
  SkinWindow finish{"FINISH", size, true, {}};
  finish.entries = {
      primary(Entry("BUTTON_DONE", {576, 388, 120, 36}, Look::Installer, FontRole::Caption, 16)),
      Entry("TEXT_READY", {40, 116, 640, 44}, Look::None, FontRole::SetupTitle, 26),
      Entry("TEXT_CONTENT1", {40, 168, 640, 26}, Look::None, FontRole::Body, 15),
  };
  return {main, folder, install, finish};
}

SkinWindow UninstallLayout() {
  SkinWindow window{"BUTTONPOS", QSize(800, 394), false, {}};
  auto primaryYes = [] {
    SkinEntry yes = Entry("YES", {268, 306, 120, 44}, Look::Outline, FontRole::Caption, 19);
    yes.bPrimary = true;
    return yes;
  };
  window.entries = {
      Entry("TITLE", {40, 12, 680, 48}, Look::None, FontRole::Title, 26, kColorWhite),
      Entry("MAIN", {60, 100, 680, 170}, Look::None, FontRole::Body, 19, 0x565656),
      Entry("CLOSE", {750, 18, 36, 36}, Look::Close),
      primaryYes(),
      Entry("NO", {412, 306, 120, 44}, Look::Outline, FontRole::Caption, 19),
  };
  return window;
}

}  // namespace skindata
