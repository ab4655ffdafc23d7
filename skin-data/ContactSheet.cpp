/*
 * Paints preview images of a generated skin. The pictures come from m_outDir, the captions from
 * m_texts and the fonts from m_faces, and the skin layouts place them. Mock-ups of the main
 * window, the installer's steps, the message popup, the busy popup and the uninstaller each start
 * from a window's state picture. Cut then copies control areas from other state pictures, and
 * DrawCaption writes the texts. Flow arranges images in labelled rows and Stack joins them into
 * one tall sheet. Write checks the language index, then saves the popups, the single mock-ups and
 * each resolution's sheet as PNG files.
 */
#include "skin-data/ContactSheet.h"

#include "skin/SkinKeys.h"

#include "skin-data/GeneratedDocuments.h"
#include "skin-data/Languages.h"
#include "skin-data/PicturePainter.h"
#include "skin-data/SkinLayout.h"
#include "skin-data/SkinPalette.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>

namespace skindata {

namespace {

// Width of each resolution's sheet. Sheet derives its two-column width from this value and kGap,
// the spacing around and between pictures.
constexpr int kSheetWidth = 1800;
constexpr int kGap = 24;

// Red is the low byte, green the next and blue the third; the top byte is ignored. For example,
// 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF.
QColor FromColorRef(quint32 color) {
  return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

// Pixel sizes below 1 are raised to 1, since QFont rejects them. The face's weight number is used
// unchanged as a QFont weight.
QFont MakeFont(const FontFace& face, int pixelSize) {
  QFont font(face.family);
  font.setPixelSize(std::max(1, pixelSize));
  font.setWeight(QFont::Weight(face.weight));
  return font;
}

// Draws a text the way the programs draw captions: one line cut with an ellipsis,
// or, with wrap, broken at words.
void DrawCaption(QPainter& painter, const QRect& rect, QString text, const QFont& font, QColor color,
                 int align = Qt::AlignCenter, bool wrap = false) {
  // Skin texts mark a line break as the four characters backslash, r, backslash, n. These become a
  // real newline before drawing.
  text.replace(QLatin1String("\\r\\n"), QLatin1String("\n"));
  painter.setFont(font);
  painter.setPen(color);
  if (wrap) {
    painter.drawText(rect, align | Qt::TextWordWrap, text);
    return;
  }
  // Without wrap, the text is cut to the rectangle's width with a trailing ellipsis and centred
  // vertically.
  const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width());
  painter.drawText(rect, align | Qt::AlignVCenter, shown);
}

// Places pictures left to right with a label under each, wrapping at the sheet width.
class Flow {
 public:
  explicit Flow(int width) : m_width(width) {}

  // Items keep their insertion order; nothing is placed until Render runs.
  void Add(const QImage& image, const QString& label) { m_items.append({image, label}); }

  // Works in two passes. The first pass gives every item its top-left corner, because the sheet's
  // height is known only after the last row is placed. The second pass paints.
  QImage Render(const QString& title) const {
    const int labelHeight = 22;
    QList<QPoint> places;
    int x = kGap;
    // Items start below the 56-pixel title band, with 8 more pixels of space.
    int y = 64;
    int rowHeight = 0;
    for (const auto& [image, label] : m_items) {
      // An item wraps when it would cross the right margin, but never when it is the first item of
      // a row. An item wider than the sheet therefore gets a row of its own and leaves no empty
      // row above it. With a width of 1800, two 864-wide items fit (24 + 864 + 24 + 864 = 1776 =
      // 1800 - 24), and a third item starts the next row.
      if (x > kGap && x + image.width() > m_width - kGap) {
        x = kGap;
        // Each row advances by its tallest picture, one label line and a gap.
        y += rowHeight + labelHeight + kGap;
        rowHeight = 0;
      }
      places.append(QPoint(x, y));
      x += image.width() + kGap;
      rowHeight = std::max(rowHeight, image.height());
    }
    // The height ends with the last row. An empty flow gives 64 + 0 + 22 + 24 = 110 pixels, with
    // only the title.
    QImage sheet(m_width, y + rowHeight + labelHeight + kGap, QImage::Format_RGB32);
    sheet.fill(QColor(0x3c, 0x40, 0x47));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont heading("Noto Sans");
    heading.setPixelSize(26);
    heading.setWeight(QFont::Bold);
    DrawCaption(painter, QRect(kGap, 0, m_width, 56), title, heading, Qt::white, Qt::AlignLeft);
    QFont small("Noto Sans");
    small.setPixelSize(13);
    for (int n = 0; n < m_items.size(); ++n) {
      const auto& [image, label] = m_items[n];
      painter.drawImage(places[n], image);
      // Labels are at least 160 pixels wide, so a small picture's label can extend past the
      // picture's right edge.
      DrawCaption(
          painter,
          QRect(places[n].x(), places[n].y() + image.height() + 2, std::max(image.width(), 160), labelHeight),
          label, small, QColor(0xd0, 0xd4, 0xda), Qt::AlignLeft);
    }
    return sheet;
  }

 private:
  int m_width;
  QList<QPair<QImage, QString>> m_items;
};

// Only shrinks. A picture that already fits in BOX is returned as it is; a larger one is scaled
// down, keeping its proportions.
QImage Fit(const QImage& image, QSize box) {
  if (image.width() <= box.width() && image.height() <= box.height()) {
    return image;
  }
  return image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Joins PARTS from top to bottom into one image that is kSheetWidth wide, with a height equal to
// the sum of theirs. Each part is drawn from the left edge.
QImage Stack(const QList<QImage>& parts) {
  int height = 0;
  for (const QImage& part : parts) {
    height += part.height();
  }
  QImage sheet(kSheetWidth, height, QImage::Format_RGB32);
  QPainter painter(&sheet);
  int y = 0;
  for (const QImage& part : parts) {
    painter.drawImage(0, y, part);
    y += part.height();
  }
  return sheet;
}

// Copies the part of a state picture under a control, the way a button cuts it.
void Cut(QPainter& painter, const QImage& state, const QRect& rect) {
  // State pictures cover the whole window, so a control's look in that state is the same
  // rectangle, copied back onto the same place.
  painter.drawImage(rect.topLeft(), state.copy(rect));
}

}  // namespace

// The face comes from the entry's font role and the language's script. The pixel size comes from
// CaptionSize, which receives this entry's caption text in this language together with SCALE.
QFont ContactSheet::ButtonFont(const char* document, QStringView section, const SkinEntry& entry,
                               int languageIndex, double scale) const {
  const Language& language = Languages()[languageIndex];
  const SkinDocuments documents(m_texts, m_faces, {}, {});
  const QString caption = m_texts.Text(QLatin1String(document), section, entry.key, languageIndex);
  return MakeFont(m_faces.Face(entry.font, language.script),
                  documents.CaptionSize(entry, caption, language, scale));
}

// Overlays, in this order, the panel background, the header buttons, three device rows, the
// selected device with its actions, and the open settings menu. Later drawing covers earlier
// drawing. Layout rectangles are scaled by SCALE to match the resolution's pictures.
QImage ContactSheet::MainMockup(const QString& resolution, double scale, int languageIndex) const {
  const Language& language = Languages()[languageIndex];
  const QString folder = m_outDir + "/program/Skins/" + resolution + "/";
  QImage image(folder + "MainNormal.jpg");
  const QImage mainOver(folder + "MainOver.jpg");
  const QImage panelNormal(folder + "PanelNormal.jpg");
  const QImage panelOver(folder + "PanelOver.jpg");
  const QImage panelDown(folder + "PanelDown.jpg");
  const QImage panelDisable(folder + "PanelDisable.jpg");
  const QImage panelBack(folder + "PanelBack.jpg");
  const SkinWindow main = MainWindowLayout();
  const SkinWindow panel = DevicePanelLayout();
  QPainter painter(&image);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Find's result is used without a check, so every key asked for must exist in that layout.
  auto rectOf = [&](const SkinWindow& window, QStringView key) {
    return EntryRect(*window.Find(key), scale);
  };
  auto fontOf = [&](const SkinWindow& window, QStringView key) {
    return ButtonFont("app", window.section, *window.Find(key), languageIndex, scale);
  };
  auto text = [&](QStringView section, QStringView key) {
    return m_texts.Text("app", section.toString(), key.toString(), languageIndex);
  };
  // The panel below the header, as the main window shows it.
  const int header = ScaleValue(kMainHeaderHeight, scale);
  // The panel picture is copied from the header's lower edge downwards, which leaves the main
  // picture's header visible above it.
  painter.drawImage(QPoint(0, header),
                    panelBack.copy(0, header, panelBack.width(), panelBack.height() - header));
  // Header: the store button hovered, the settings button with its picture.
  painter.drawImage(rectOf(main, skinkey::kButtonStore).topLeft(),
                    mainOver.copy(rectOf(main, skinkey::kButtonStore)));
  painter.drawImage(rectOf(main, skinkey::kPicSetting).topLeft(), QImage(folder + "SetNormal.jpg"));
  painter.drawImage(rectOf(main, skinkey::kPicStore).topLeft(), QImage(folder + "StoreOver.jpg"));
  DrawCaption(painter, rectOf(main, skinkey::kButtonSetting).adjusted(15, 0, 0, 0),
              text(skinkey::kSectionMain, skinkey::kButtonSetting), fontOf(main, skinkey::kButtonSetting),
              Qt::white);
  DrawCaption(painter, rectOf(main, skinkey::kButtonStore).adjusted(30, 0, 0, 0),
              text(skinkey::kSectionMain, skinkey::kButtonStore), fontOf(main, skinkey::kButtonStore),
              Qt::white);
  // Rows: a selected mouse, a keyboard, an empty slot.
  const SkinEntry* list = panel.Find(skinkey::kListLedMode);
  const QRect listRect = ScaleRect(list->rect, scale);
  const int rowHeight = ScaleValue(list->itemHeight, scale);
  const QImage link(folder + "LinkOver.jpg");
  const QImage linkOff(folder + "LinkNormal.jpg");
  const QStringList names{"Tarvik Vela M3", "Tarvik Orra K7 Pro", QString()};
  // The third row has no name and keeps only its row background.
  for (int row = 0; row < 3; ++row) {
    const QRect tile(listRect.left(), listRect.top() + row * rowHeight, listRect.width(), rowHeight);
    // Row 0 is cut from the pressed picture so that it looks selected.
    Cut(painter, row == 0 ? panelDown : panelNormal, tile);
    if (names[row].isEmpty()) {
      continue;
    }
    const QImage picture(m_outDir + (row == 0 ? "/program/Skins/mouse.png" : "/program/Skins/Keyboard.png"));
    // The picture area is inset 10 pixels at the left and top, 20 at the right and 30 at the
    // bottom. This leaves the bottom 30 pixels of the tile for the name.
    const QRect area = tile.adjusted(10, 10, -20, -30);
    const QImage shown = Fit(picture, area.size());
    painter.drawImage(area.center() - QPoint(shown.width() / 2, shown.height() / 2), shown);
    const int indent = EntryOffsetX(*list, scale);
    // The name starts 10 pixels left of the list's text indent and runs to the tile's right edge.
    DrawCaption(
        painter,
        QRect(tile.left() + indent - 10, tile.top() + tile.height() - 30, tile.width() - indent + 10, 30),
        names[row], ButtonFont("app", panel.section, *list, languageIndex, scale),
        row == 0 ? palette::kAccent : palette::kTextDark);
    // The layout's link rectangle is relative to a row, so it is moved by the tile's corner. The
    // marker picture is then centred on the link text's height.
    const QRect linkText = rectOf(panel, skinkey::kStrLinkRect).translated(tile.topLeft());
    const QImage& marker = row == 0 ? link : linkOff;
    painter.drawImage(QPoint(tile.left() + rectOf(panel, skinkey::kPicLinkRect).left(),
                             linkText.center().y() - marker.height() / 2),
                      marker);
    DrawCaption(painter, linkText, text(skinkey::kSectionDeviceList, skinkey::kStrLinkRect),
                fontOf(panel, skinkey::kStrLinkRect), row == 0 ? palette::kAccent : palette::kTextDark,
                Qt::AlignLeft);
  }
  // The selected device, big, and its buttons while its package downloads.
  const QRect stage = rectOf(panel, skinkey::kPicBigDevRect);
  const PicturePainter devices(m_faces);
  // The device drawing is as wide as 6/10 of the stage's height and as tall as 9/10 of it, then
  // centred on the stage. A 300-pixel stage gives 180 by 270.
  const QImage big =
      devices.Device(false, QSize(stage.height() * 6 / 10, stage.height() * 9 / 10), palette::kAccent);
  painter.drawImage(stage.center() - QPoint(big.width() / 2, big.height() / 2), big);
  const QRect slider = rectOf(panel, skinkey::kSliderProgress);
  // The slider appears 60 % full: the left 6/10 of its rectangle comes from the pressed picture.
  Cut(painter, panelDown, QRect(slider.left(), slider.top(), slider.width() * 6 / 10, slider.height()));
  const QStringView buttons[] = {skinkey::kButtonInstall, skinkey::kButtonStart, skinkey::kButtonUpdate,
                                 skinkey::kButtonUninstall, skinkey::kButtonFwUpdate};
  // One button is shown in each state: Install disabled, Update hovered, Uninstall pressed, and
  // Start and firmware update at rest. Only the disabled button gets the disabled text colour.
  for (int n = 0; n < 5; ++n) {
    const QRect rect = rectOf(panel, buttons[n]);
    const bool disabled = n == 0;
    const bool hover = n == 2;
    const bool pressed = n == 3;
    Cut(painter, disabled ? panelDisable : hover ? panelOver : pressed ? panelDown : panelNormal, rect);
    DrawCaption(painter, rect, text(skinkey::kSectionDeviceList, buttons[n]), fontOf(panel, buttons[n]),
                disabled ? palette::kTextDisabled : palette::kTextWhite);
  }
  DrawCaption(painter, rectOf(panel, skinkey::kButtonDownloadProcess),
              text(skinkey::kSectionDeviceList, skinkey::kButtonDownloadProcess),
              fontOf(panel, skinkey::kButtonDownloadProcess), Qt::white);
  for (const QStringView key : {skinkey::kButtonDownloadAgain, skinkey::kButtonAbort}) {
    Cut(painter, panelNormal, rectOf(panel, key));
    DrawCaption(painter, rectOf(panel, key), text(skinkey::kSectionDeviceList, key), fontOf(panel, key),
                Qt::white);
  }
  // The settings menu, open under its button.
  const SkinEntry* menu = main.Find(skinkey::kListSubMode);
  const QImage menuPicture(folder + "MenuNormal.jpg");
  const QRect setting = rectOf(main, skinkey::kButtonSetting);
  // The menu hangs one pixel below the settings button. It is pulled left so that it ends at least
  // 4 pixels before the window's right edge. For example, a 960-wide window, a 200-wide menu and a
  // button at 800 give min(800, 756) = 756.
  const QPoint anchor(std::min(setting.left(), image.width() - menuPicture.width() - 4),
                      setting.bottom() + 1);
  painter.drawImage(anchor, menuPicture);
  const QStringView items[] = {skinkey::kSwVersion, skinkey::kUpdate, skinkey::kRegister, skinkey::kVisit,
                               skinkey::kQuit};
  const int itemHeight = ScaleValue(menu->itemHeight, scale);
  for (int n = 0; n < 5; ++n) {
    // Each item sits inside the menu's 1-pixel border and after the list's scaled text offset. The
    // second item, the update entry, is drawn in the accent colour, as if under the mouse.
    DrawCaption(painter,
                QRect(anchor.x() + 1 + ScaleValue(menu->offsetX, scale), anchor.y() + 1 + n * itemHeight,
                      menuPicture.width() - 2 - ScaleValue(menu->offsetX, scale), itemHeight),
                text(skinkey::kSectionFuncList, items[n]),
                MakeFont(m_faces.Face(FontRole::Caption, language.script), ScaleValue(menu->size, scale)),
                n == 1 ? palette::kAccent : palette::kTextDark, Qt::AlignLeft);
  }
  return image;
}

// Walks the first step's layout entries; each key decides its background state and its text
// colour. Captions come from the setup texts' main section, except the selector's, which shows the
// language's own name.
QImage ContactSheet::SetupMockup(const QString& resolution, double scale, int languageIndex) const {
  // The first step with Next under the mouse, Quit pressed and the language list open.
  const Language& language = Languages()[languageIndex];
  const QString folder = m_outDir + "/setup/Skins/" + resolution + "/";
  const QList<SkinWindow> steps = SetupStepLayouts();
  QImage image(folder + "SetupMainNormal.jpg");
  const QImage down(folder + "SetupMainDown.jpg");
  const QImage disable(folder + "SetupMainDisable.jpg");
  const QImage over(folder + "SetupMainOver.jpg");
  QPainter painter(&image);
  auto font = [&](const SkinEntry& entry) {
    return ButtonFont("setup", skinkey::kSectionMain, entry, languageIndex, scale);
  };
  for (const SkinEntry& entry : steps[0].entries) {
    const QRect rect = ScaleRect(entry.rect, scale);
    QString caption = m_texts.Text("setup", skinkey::kSectionMain, entry.key, languageIndex);
    QColor color = palette::kTextWhite;
    if (entry.key.startsWith(skinkey::kStepPrefix)) {
      // On the first step only STEP1 counts as reached; the other step marks use the disabled
      // picture.
      const bool reached = entry.key == "STEP1";
      Cut(painter, reached ? down : disable, rect);
      color = reached ? palette::kAccent : palette::kTextDisabled;
    } else if (entry.key == skinkey::kButtonNext) {
      Cut(painter, over, rect);
      color = palette::kAccent;
    } else if (entry.key == skinkey::kButtonQuit) {
      Cut(painter, down, rect);
      color = palette::kAccent;
    } else if (entry.key == skinkey::kButtonSel) {
      caption = QString::fromUtf8(language.endonym);
      // The selector's caption is drawn 20 pixels in and left-aligned, and the shared drawing
      // below is skipped.
      DrawCaption(painter, rect.adjusted(20, 0, 0, 0), caption, font(entry), color, Qt::AlignLeft);
      continue;
    } else if (entry.key.startsWith(skinkey::kTextContentPrefix)) {
      color = palette::kTextMuted;
    }
    DrawCaption(painter, rect, caption, font(entry), color,
                entry.key == skinkey::kTextSel ? Qt::AlignLeft : Qt::AlignHCenter);
  }
  // The language list, open under the selector, in the installer's item order; the
  // third item under the mouse.
  const SkinEntry* selectorEntry = steps[0].Find(skinkey::kButtonSel);
  const QRect selector = ScaleRect(selectorEntry->rect, scale);
  const QImage list(folder + "SubMenu.jpg");
  // QRect::bottom() is the last row inside the rectangle, so the list starts over the selector's
  // last two rows.
  const QPoint anchor(selector.left(), selector.bottom() - 1);
  painter.drawImage(anchor, list);
  // Rows are 4 pixels lower than the selector; a 40-pixel selector gives 36-pixel rows.
  const int itemHeight = selector.height() - 4;
  // This is the installer's list order: index order, with 16 placed right after 10.
  const int order[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 16, 11, 12, 13, 14, 15};
  // Only the first kLanguageListRows entries of that order are painted, and the third one is in
  // the hover colour.
  for (int n = 0; n < kLanguageListRows; ++n) {
    DrawCaption(painter,
                QRect(anchor.x() + 20, anchor.y() + 1 + n * itemHeight, list.width() - 20, itemHeight),
                QString::fromUtf8(Languages()[order[n]].endonym), font(*selectorEntry),
                n == 2 ? palette::kTextListHover : palette::kTextList, Qt::AlignLeft);
  }
  return image;
}

// STEP picks the pictures through names[STEP], so only 0 to 3 are valid, and steps[STEP] must
// exist. The first step's marks and buttons are drawn first, then the step's own controls.
QImage ContactSheet::SetupStepMockup(const QString& resolution, double scale, int languageIndex,
                                     int step) const {
  // Steps 1 to 3 as the installer shows them: the step's background, the step
  // indicators and Next/Quit from the first step's pictures, the step's own controls.
  const QString folder = m_outDir + "/setup/Skins/" + resolution + "/";
  const QList<SkinWindow> steps = SetupStepLayouts();
  const QStringList names{"Main", "Folder", "Install", "Finish"};
  QImage image(folder + "Setup" + names[step] + "Normal.jpg");
  const QImage mainNormal(folder + "SetupMainNormal.jpg");
  const QImage mainDown(folder + "SetupMainDown.jpg");
  const QImage mainDisable(folder + "SetupMainDisable.jpg");
  const QImage stepDown(folder + "Setup" + names[step] + "Down.jpg");
  const QImage stepOver(folder + "Setup" + names[step] + "Over.jpg");
  QPainter painter(&image);
  auto font = [&](QStringView section, const SkinEntry& entry) {
    return ButtonFont("setup", section, entry, languageIndex, scale);
  };
  for (const SkinEntry& entry : steps[0].entries) {
    const QRect rect = EntryRect(entry, scale);
    const QString caption = m_texts.Text("setup", skinkey::kSectionMain, entry.key, languageIndex);
    if (entry.key.startsWith(skinkey::kStepPrefix)) {
      // STEPn counts as reached when n - 1 ≤ STEP. For STEP 1, "STEP2".mid(4) is 2, and 2 - 1 = 1
      // ≤ 1, so STEP1 and STEP2 show as reached while STEP3 and STEP4 do not.
      const bool reached = entry.key.mid(4).toInt() - 1 <= step;
      Cut(painter, reached ? mainDown : mainDisable, rect);
      DrawCaption(painter, rect, caption, font(skinkey::kSectionMain, entry),
                  reached ? palette::kAccent : palette::kTextDisabled);
    } else if ((entry.key == skinkey::kButtonQuit && step < 3) ||
               (entry.key == skinkey::kButtonNext && step < 2)) {
      Cut(painter, mainNormal, rect);
      DrawCaption(painter, rect, caption, font(skinkey::kSectionMain, entry), palette::kTextWhite);
    }
  }
  // A second, untouched load of the step's normal picture. Cut takes from it, so each control's
  // area gets the clean background even where IMAGE has already been painted on.
  const QImage own(folder + "Setup" + names[step] + "Normal.jpg");
  for (const SkinEntry& entry : steps[step].entries) {
    const QRect rect = EntryRect(entry, scale);
    QString caption = m_texts.Text("setup", steps[step].section, entry.key, languageIndex);
    QColor color =
        entry.key.startsWith(skinkey::kTextContentPrefix) ? palette::kTextMuted : palette::kTextWhite;
    if (entry.key == skinkey::kButtonProgress) {
      // The progress bar appears 40 % full and has no caption.
      Cut(painter, stepDown, QRect(rect.left(), rect.top(), rect.width() * 4 / 10, rect.height()));
      continue;
    }
    if (entry.key == skinkey::kButtonPath) {
      // The path field shows a fixed sample folder in the muted colour.
      caption = QStringLiteral("/opt/Tarvik/Tarvik Wenlo");
      color = palette::kTextMuted;
    }
    // Back and Done under the mouse: their captions turn to the accent.
    const bool hover = entry.key == skinkey::kButtonBack || entry.key == skinkey::kButtonDone;
    Cut(painter, hover ? stepOver : own, rect);
    DrawCaption(painter, rect, caption, font(steps[step].section, entry), hover ? palette::kAccent : color);
  }
  return image;
}

// The firmware-update texts go to their layout rectangles without scaling, because the popup
// pictures are shared by all resolutions. Each entry's colour is dereferenced, so every text entry
// must carry one.
QImage ContactSheet::PopupMockup(int languageIndex) const {
  const Language& language = Languages()[languageIndex];
  const QString folder = m_outDir + "/program/Skins/PopDlg/";
  QImage image(folder + "WarnNormal.jpg");
  const QImage over(folder + "WarnOver.jpg");
  QPainter painter(&image);
  const SkinWindow texts = PopupTextLayout(skinkey::kSectionFwUpdates);
  for (const SkinEntry& entry : texts.entries) {
    QString text = m_texts.Text("app", skinkey::kSectionFwUpdates, entry.key, languageIndex);
    if (entry.key == skinkey::kStrWarn) {
      text += " (v2.04)";
    }
    DrawCaption(painter, entry.rect, text, MakeFont(m_faces.Face(entry.font, language.script), entry.size),
                FromColorRef(*entry.color));
  }
  // Cancel is drawn hovered and OK at rest.
  DrawPopupButtons(painter, WarnPopupLayout(true), over, {skinkey::kButtonOk, skinkey::kButtonCancel},
                   skinkey::kButtonCancel, "app", skinkey::kSectionWarnDlg, languageIndex);
  return image;
}

QImage ContactSheet::LoadingMockup(int percent) const {
  // The busy popup paints its bar picture's band from row 558 over its background.
  const QString folder = m_outDir + "/program/Skins/PopDlg/";
  QImage image(folder + "LoadNormal.jpg");
  const QImage bar(folder + "LoadBar.jpg");
  QPainter painter(&image);
  // The band's width is PERCENT of the picture's width, and the band reaches from kLoadingBarTop
  // to the bottom. At 60 %, a 400-wide picture gives a 240-pixel band.
  const QRect band(0, kLoadingBarTop, image.width() * percent / 100, image.height() - kLoadingBarTop);
  painter.drawImage(band.topLeft(), bar.copy(band));
  return image;
}

// The uninstaller's strings "2" and "1" go to its TITLE and MAIN places. They are broken at words
// and drawn in the entries' own colours, and YES is drawn hovered.
QImage ContactSheet::UninstallMockup(int languageIndex) const {
  const Language& language = Languages()[languageIndex];
  QImage image(m_outDir + "/resources/Uninstall133.bmp");
  const QImage over(m_outDir + "/resources/Uninstall132.bmp");
  QPainter painter(&image);
  const SkinWindow window = UninstallLayout();
  const QStringList keys{"2", "1"};
  const QStringView places[] = {u"TITLE", u"MAIN"};
  for (int n = 0; n < 2; ++n) {
    const SkinEntry* entry = window.Find(places[n]);
    DrawCaption(painter, entry->rect, m_texts.Text("unins", u"STRING", keys[n], languageIndex),
                MakeFont(m_faces.Face(entry->font, language.script), entry->size),
                FromColorRef(*entry->color), Qt::AlignCenter, true);
  }
  DrawPopupButtons(painter, window, over, {u"YES", u"NO"}, u"YES", "unins", u"STRING", languageIndex);
  return image;
}

// Only the hovered key gets the over picture behind it and a white caption; the other keys keep
// the background and get an accent caption. Fonts use scale 1.0 because these layouts are used
// unscaled.
void ContactSheet::DrawPopupButtons(QPainter& painter, const SkinWindow& window, const QImage& over,
                                    std::initializer_list<QStringView> keys, QStringView hovered,
                                    const char* document, QStringView section, int languageIndex) const {
  for (const QStringView key : keys) {
    const SkinEntry* entry = window.Find(key);
    const bool hover = key == hovered;
    if (hover) {
      Cut(painter, over, entry->rect);
    }
    DrawCaption(painter, entry->rect,
                m_texts.Text(QLatin1String(document), section.toString(), key.toString(), languageIndex),
                ButtonFont(document, section.toString(), *entry, languageIndex, 1.0),
                hover ? palette::kTextWhite : palette::kAccent);
  }
}

// The height gives 60 pixels to the heading plus one 34-pixel line per language. Each row is
// placed by its language's index, so indices 0 to size - 1 fill the image.
QImage ContactSheet::Specimen(int width) const {
  const int line = 34;
  QImage image(width, 60 + int(Languages().size()) * line, QImage::Format_RGB32);
  image.fill(palette::kCard);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing);
  QFont heading("Noto Sans");
  heading.setPixelSize(22);
  heading.setWeight(QFont::Bold);
  DrawCaption(painter, QRect(16, 0, width, 50), "Every language in the faces its files name", heading,
              QColor(0x33, 0x33, 0x33), Qt::AlignLeft);
  for (const Language& language : Languages()) {
    const int y = 50 + language.index * line;
    const QFont caption = MakeFont(m_faces.Face(FontRole::Caption, language.script), 18);
    const QFont body = MakeFont(m_faces.Face(FontRole::Body, language.script), 16);
    DrawCaption(painter, QRect(16, y, 220, line), QString::fromUtf8(language.endonym), caption,
                palette::kAccent, Qt::AlignLeft);
    // The middle column samples the caption face with a setup text and a program text. The right
    // column samples the body face with a warning text.
    DrawCaption(painter, QRect(240, y, 560, line),
                m_texts.Text("setup", skinkey::kSectionMain, skinkey::kTextWelcome, language.index) +
                    "  ·  " +
                    m_texts.Text("app", skinkey::kSectionDeviceList, skinkey::kButtonInstall, language.index),
                caption, QColor(0x33, 0x33, 0x33), Qt::AlignLeft);
    DrawCaption(painter, QRect(810, y, width - 826, line),
                m_texts.Text("app", skinkey::kSectionNoFile, skinkey::kStrWarn, language.index), body,
                QColor(0x56, 0x56, 0x56), Qt::AlignLeft);
  }
  return image;
}

QImage ContactSheet::Sheet(const QString& resolution, double scale, const QStringList& files,
                           int languageIndex) const {
  Flow mockups(kSheetWidth);
  // Two mock-ups fit side by side, each (1800 - 3 * 24) / 2 = 864 pixels wide. Their height is
  // bounded at 2000.
  const QSize half((kSheetWidth - 3 * kGap) / 2, 2000);
  mockups.Add(Fit(MainMockup(resolution, scale, languageIndex), half),
              "Main window with the device panel and the menu");
  mockups.Add(Fit(SetupMockup(resolution, scale, languageIndex), half),
              "Installer, first step, language list open");
  for (int step = 1; step < 4; ++step) {
    mockups.Add(Fit(SetupStepMockup(resolution, scale, languageIndex, step), half),
                QStringLiteral("Installer, step %1").arg(step + 1));
  }
  mockups.Add(PopupMockup(languageIndex), "Message popup");
  mockups.Add(LoadingMockup(60), "Busy popup at 60 %");
  mockups.Add(UninstallMockup(languageIndex), "Uninstaller");
  Flow pictures(kSheetWidth);
  for (const QString& file : files) {
    // A file belongs on this sheet when its path has the resolution as a folder, such as
    // "/960x540/", or when it is one of the shared pictures. Files with other suffixes are
    // skipped.
    const bool ofResolution = file.contains("/" + resolution + "/");
    const bool shared = file.contains("/PopDlg/") || file.startsWith("resources/") ||
                        file.endsWith("mouse.png") || file.endsWith("Keyboard.png");
    const QString suffix = QFileInfo(file).suffix();
    if (!(ofResolution || shared) || !(suffix == "jpg" || suffix == "bmp" || suffix == "png")) {
      continue;
    }
    const QImage picture(m_outDir + '/' + file);
    // Pictures are shrunk to at most 340 by 220 and labelled with their file name and original
    // size.
    pictures.Add(Fit(picture, QSize(340, 220)), QStringLiteral("%1  %2x%3")
                                                    .arg(QFileInfo(file).fileName())
                                                    .arg(picture.width())
                                                    .arg(picture.height()));
  }
  // The sheet stacks the mock-ups, then the language specimen, then the resolution's picture
  // files.
  return Stack({mockups.Render(QStringLiteral("Tarvik Wenlo skin, %1, language %2")
                                   .arg(resolution, QLatin1String(Languages()[languageIndex].folder))),
                Specimen(kSheetWidth),
                pictures.Render(QStringLiteral("Every picture of %1").arg(resolution))});
}

// ERROR must be non-null whenever false can be returned. An index outside the language list stops
// the run before anything is written.
bool ContactSheet::Write(const QString& prefix, const QStringList& files, int languageIndex,
                         QString* error) const {
  if (languageIndex < 0 || languageIndex >= int(Languages().size())) {
    *error = QStringLiteral("no language with index %1").arg(languageIndex);
    return false;
  }
  // The popups and the uninstaller, whose pictures do not follow the resolution.
  Flow popups(1500);
  popups.Add(PopupMockup(languageIndex), "Message popup");
  popups.Add(LoadingMockup(60), "Busy popup at 60 %");
  popups.Add(UninstallMockup(languageIndex), "Uninstaller");
  // The prefix may name a folder that does not exist yet, so the folder is made before the first
  // save.
  QDir().mkpath(QFileInfo(prefix).absolutePath());
  popups.Render(QStringLiteral("Popups")).save(prefix + "-popups.png");
  for (const Resolution& resolution : Resolutions()) {
    const QString path = prefix + '-' + QLatin1String(resolution.folder) + ".png";
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The window mock-ups also alone, at their real size.
    const QString base = prefix + '-' + QLatin1String(resolution.folder);
    MainMockup(QLatin1String(resolution.folder), resolution.scale, languageIndex).save(base + "-main.png");
    SetupMockup(QLatin1String(resolution.folder), resolution.scale, languageIndex).save(base + "-setup.png");
    for (int step = 1; step < 4; ++step) {
      SetupStepMockup(QLatin1String(resolution.folder), resolution.scale, languageIndex, step)
          .save(base + QStringLiteral("-setup%1.png").arg(step + 1));
    }
    // A sheet that cannot be saved ends the run with its path in ERROR, and the resolutions after
    // it are not written.
    if (!Sheet(QLatin1String(resolution.folder), resolution.scale, files, languageIndex).save(path)) {
      *error = QStringLiteral("cannot write %1").arg(path);
      return false;
    }
  }
  return true;
}

}  // namespace skindata
