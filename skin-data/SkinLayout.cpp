#include "skin-data/SkinLayout.h"

#include "skin/SkinKeys.h"

#include <cmath>

namespace skindata {

namespace {

constexpr Resolution kResolutions[] = {
    {"960x540", 1.0, 133},
    {"1366x768", 1.4, 134},
    {"1920x1080", 2.0, 131},
};

SkinEntry Entry(QStringView key, QRect rect, Look look = Look::None, FontRole font = FontRole::None,
                int size = 0, std::optional<quint32> color = std::nullopt) {
  SkinEntry entry;
  entry.key = key.toString();
  entry.rect = rect;
  entry.look = look;
  entry.font = font;
  entry.size = size;
  entry.color = color;
  return entry;
}

SkinEntry Position(QStringView key, QRect rect) { return Entry(key, rect); }

// A numbered key: the prefix and the number (STEP1, TEXT_CONTENT2, ...).
QString Numbered(QStringView prefix, int number) { return prefix.toString() + QString::number(number); }

}  // namespace

std::span<const Resolution> Resolutions() { return kResolutions; }

const SkinEntry* SkinWindow::Find(QStringView key) const {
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
  const int height = ScaleValue(kDeviceRowHeight, Resolutions().back().scale) - 40;
  return QSize(bKeyboard ? 2 * height : height, height);
}

int CaptionMargin(const QRect& button) { return std::max(4, button.height() / 4); }

QSize LanguageListSize(double scale) {
  const QRect selector = ScaleRect(SetupStepLayouts().front().Find(skinkey::kButtonSel)->rect, scale);
  return QSize(selector.width(), kLanguageListRows * (selector.height() - 4) + 2);
}

QRect EntryRect(const SkinEntry& entry, double scale) {
  if (!entry.rowBand || entry.itemNum > 0) {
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
  return ScaleValue(entry.size, entry.rowBand ? RowBandScale(scale) : scale);
}

int EntryOffsetX(const SkinEntry& entry, double scale) {
  return ScaleValue(entry.offsetX, entry.rowBand ? RowBandScale(scale) : scale);
}

SkinWindow MainWindowLayout() {
  SkinWindow window{skinkey::kSectionMain.toString(), QSize(880, 500), true, {}};
  SkinEntry store = Entry(skinkey::kButtonStore, {532, 12, 120, 32}, Look::Pill, FontRole::Caption, 14);
  store.captionIndent = 30;  // the store picture
  SkinEntry setting = Entry(skinkey::kButtonSetting, {660, 12, 132, 32}, Look::Pill, FontRole::Caption, 14);
  setting.captionIndent = 15;  // the settings picture
  window.entries = {
      store,
      Position(skinkey::kPicStore, {546, 20, 16, 16}),
      setting,
      Position(skinkey::kPicSetting, {672, 20, 16, 16}),
      Entry(skinkey::kButtonMin, {800, 12, 36, 32}, Look::Minimise, FontRole::Caption, 14),
      Entry(skinkey::kButtonClose, {838, 12, 36, 32}, Look::Close, FontRole::Caption, 14),
      Entry(skinkey::kStrNoDevice, {60, 330, 760, 96}, Look::None, FontRole::Body, 16, kColorBodyGrey),
  };
  SkinEntry menu = Position(skinkey::kListSubMode, {0, 0, 200, 162});
  menu.font = FontRole::Caption;
  menu.size = 15;
  menu.itemNum = 5;
  menu.itemHeight = 32;
  menu.offsetX = 16;
  window.entries.append(menu);
  return window;
}

SkinWindow MenuLayout() { return SkinWindow{"MENU", QSize(200, 162), true, {}}; }

SkinWindow DevicePanelLayout() {
  SkinWindow window{skinkey::kSectionDeviceList.toString(), QSize(880, 500), true, {}};
  SkinEntry list = Entry(skinkey::kListLedMode, {16, 68, 280, 420}, Look::Tiles, FontRole::Caption, 15);
  list.itemNum = 3;
  list.itemHeight = kDeviceRowHeight;
  list.offsetX = 120;   // the device name stays right of the link marker and caption
  list.rowBand = true;  // its caption font and indent; its place follows the window
  SkinEntry linkPicture = Position(skinkey::kPicLinkRect, {16, 7, 30, 16});
  linkPicture.rowBand = true;
  SkinEntry linkText = Entry(skinkey::kStrLinkRect, {52, 3, 56, 22}, Look::None, FontRole::Caption, 13);
  linkText.rowBand = true;
  window.entries = {
      list,
      Position(skinkey::kPicBigDevRect, {328, 84, 528, 232}),
      Entry(skinkey::kSliderProgress, {328, 332, 528, 6}, Look::Track),
      Entry(skinkey::kButtonInstall, {328, 352, 100, 40}, Look::Dark, FontRole::Caption, 15),
      Entry(skinkey::kButtonStart, {435, 352, 100, 40}, Look::Dark, FontRole::Caption, 15),
      Entry(skinkey::kButtonUpdate, {542, 352, 100, 40}, Look::Dark, FontRole::Caption, 15),
      Entry(skinkey::kButtonUninstall, {649, 352, 100, 40}, Look::Dark, FontRole::Caption, 15),
      Entry(skinkey::kButtonFwUpdate, {756, 352, 100, 40}, Look::Dark, FontRole::Caption, 15),
      Entry(skinkey::kButtonDownloadAgain, {632, 412, 104, 28}, Look::Strip, FontRole::Caption, 14),
      Entry(skinkey::kButtonAbort, {744, 412, 104, 28}, Look::Strip, FontRole::Caption, 14),
      // The failure caption is red: it sits on the light card under the dark strip,
      // where the accent reads, not in the strip with the white progress caption.
      Entry(skinkey::kButtonDownloadFail, {328, 448, 304, 32}, Look::None, FontRole::Caption, 15),
      Entry(skinkey::kButtonDownloadProcess, {344, 408, 272, 36}, Look::None, FontRole::Caption, 15),
      // Inside one row of the list.
      linkPicture,
      linkText,
  };
  return window;
}

SkinWindow WarnPopupLayout(bool bWithCancel) {
  SkinWindow window{(bWithCancel ? skinkey::kSectionWarnDlg : skinkey::kSectionWarnDlgOk).toString(),
                    QSize(600, 300),
                    true,
                    {}};
  window.entries.append(Entry(skinkey::kButtonClose, {552, 14, 36, 36}, Look::Close, FontRole::Caption, 17));
  SkinEntry ok = Entry(skinkey::kButtonOk, {bWithCancel ? 180 : 244, 228, 112, 44}, Look::Outline,
                       FontRole::Caption, 17);
  ok.primary = true;
  window.entries.append(ok);
  if (bWithCancel) {
    window.entries.append(
        Entry(skinkey::kButtonCancel, {308, 228, 112, 44}, Look::Outline, FontRole::Caption, 17));
  }
  return window;
}

QStringList PopupTextSections() {
  return {skinkey::kSectionDownloadErrorDlg.toString(), skinkey::kSectionInfoDlg.toString(),
          skinkey::kSectionFwUpdates.toString(), skinkey::kSectionNoFile.toString()};
}

SkinWindow PopupTextLayout(QStringView section) {
  SkinWindow window{section.toString(), QSize(600, 300), true, {}};
  window.entries = {
      Entry(skinkey::kStrTitle, {64, 0, 472, 64}, Look::None, FontRole::Title, 22, kColorWhite),
      Entry(skinkey::kStrWarn, {24, 96, 552, 100}, Look::None, FontRole::Body, 17, kColorBodyGrey),
  };
  return window;
}

SkinWindow LoadingPopupLayout() {
  return SkinWindow{skinkey::kSectionLoadKeyboard.toString(), QSize(480, 580), true, {}};
}

QList<SkinWindow> SetupStepLayouts() {
  const QSize size(720, 440);
  auto primary = [](SkinEntry entry) {
    entry.primary = true;
    return entry;
  };
  SkinWindow main{skinkey::kSectionMain.toString(), size, true, {}};
  for (int n = 0; n < 4; ++n) {
    main.entries.append(Entry(Numbered(skinkey::kStepPrefix, n + 1),
                              QRect(24 + n * 171, kSetupStepTop, 159, kSetupStepHeight), Look::Step,
                              FontRole::Caption, 14));
  }
  // The selector sits high enough that its list, which opens under it, ends inside
  // the card; the card's own entry tells the installer where that is.
  main.entries += {
      Entry(u"CARD", kSetupCard, Look::None),
      primary(Entry(skinkey::kButtonNext, {576, 388, 120, 36}, Look::Installer, FontRole::Caption, 16)),
      Entry(skinkey::kButtonQuit, {24, 388, 120, 36}, Look::Installer, FontRole::Caption, 16),
      Entry(skinkey::kButtonSel, {228, 226, 300, 30}, Look::Selector, FontRole::Caption, 16),
      Entry(skinkey::kTextWelcome, {40, 106, 640, 40}, Look::None, FontRole::SetupTitle, 26),
      Entry(Numbered(skinkey::kTextContentPrefix, 1), {40, 148, 640, 24}, Look::None, FontRole::Body, 15),
      Entry(Numbered(skinkey::kTextContentPrefix, 2), {40, 172, 640, 24}, Look::None, FontRole::Body, 15),
      Entry(Numbered(skinkey::kTextContentPrefix, 3), {40, 196, 640, 24}, Look::None, FontRole::Body, 15),
      Entry(skinkey::kTextSel, {40, 226, 180, 30}, Look::None, FontRole::Caption, 16),
  };
  SkinWindow folder{skinkey::kSectionFolder.toString(), size, true, {}};
  folder.entries = {
      Entry(skinkey::kButtonBack, {440, 388, 120, 36}, Look::Installer, FontRole::Caption, 16),
      // Browse keeps a white caption in every state: the dark button of the panels.
      Entry(skinkey::kButtonBrowse, {572, 260, 108, 40}, Look::Dark, FontRole::Caption, 16),
      Entry(skinkey::kButtonPath, {40, 260, 520, 40}, Look::Field, FontRole::Body, 14),
      Entry(skinkey::kTextDestination, {40, 116, 640, 44}, Look::None, FontRole::SetupTitle, 26),
      Entry(Numbered(skinkey::kTextContentPrefix, 1), {40, 168, 640, 26}, Look::None, FontRole::Body, 15),
      Entry(Numbered(skinkey::kTextContentPrefix, 2), {40, 196, 640, 26}, Look::None, FontRole::Body, 15),
  };
  SkinWindow install{skinkey::kSectionInstall.toString(), size, true, {}};
  install.entries = {
      Entry(skinkey::kTextInstallation, {40, 116, 640, 44}, Look::None, FontRole::SetupTitle, 26),
      Entry(Numbered(skinkey::kTextContentPrefix, 1), {40, 168, 640, 26}, Look::None, FontRole::Body, 15),
      Entry(skinkey::kButtonProgress, {40, 300, 640, 12}, Look::Track),
  };
  SkinWindow finish{skinkey::kSectionFinish.toString(), size, true, {}};
  finish.entries = {
      primary(Entry(skinkey::kButtonDone, {576, 388, 120, 36}, Look::Installer, FontRole::Caption, 16)),
      Entry(skinkey::kTextReady, {40, 116, 640, 44}, Look::None, FontRole::SetupTitle, 26),
      Entry(Numbered(skinkey::kTextContentPrefix, 1), {40, 168, 640, 26}, Look::None, FontRole::Body, 15),
  };
  return {main, folder, install, finish};
}

SkinWindow UninstallLayout() {
  SkinWindow window{"BUTTONPOS", QSize(800, 394), false, {}};
  // The ring of the default choice sits on the safe one (No, captioned "Cancel"),
  // never on the removal. The buttons are wide enough for "Uninstall" in every
  // language at a readable size.
  auto safeNo = [] {
    SkinEntry no = Entry(u"NO", {408, 306, 150, 44}, Look::Outline, FontRole::Caption, 19);
    no.primary = true;
    return no;
  };
  window.entries = {
      Entry(u"TITLE", {40, 12, 680, 48}, Look::None, FontRole::Title, 26, kColorWhite),
      Entry(u"MAIN", {60, 100, 680, 170}, Look::None, FontRole::Body, 19, 0x565656),
      Entry(u"CLOSE", {750, 18, 36, 36}, Look::Close),
      Entry(u"YES", {242, 306, 150, 44}, Look::Outline, FontRole::Caption, 19),
      safeNo(),
  };
  return window;
}

}  // namespace skindata
