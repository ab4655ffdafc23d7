/*
 * Builds the sections of the generated skin documents in the forms XmlDocumentBytes and IniBytes
 * take. The picture lists do not depend on the language. The text documents take their texts from
 * TextTable for one language. The button documents place each layout entry's scaled rectangle and
 * fitted caption font for one language and resolution. The uninstall list is an INI with strings
 * and button positions. The layouts come from the SkinLayout functions, and the faces come from
 * FontFaces, so Load must have succeeded before any document is built.
 */
#include "skin-data/GeneratedDocuments.h"

#include "skin/SkinKeys.h"

#include <QFont>
#include <QFontMetrics>

namespace skindata {

namespace {

// Each (key, file) pair becomes an entry whose text is the file name, with no attributes.
XmlSection PictureSection(const PictureSet& set) {
  XmlSection section{set.section, {}};
  for (const auto& [key, file] : set.files) {
    section.entries.append({key, file, {}});
  }
  return section;
}

// The order is fixed: Mask (when asked for), then Normal, Over, Down, Disable. SetupPictures
// relies on Disable being last. For example, prefix "Main" gives MainNormal.jpg through
// MainDisable.jpg.
QList<QPair<QString, QString>> StatePictures(const QString& prefix, bool withMask, const QString& mask) {
  QList<QPair<QString, QString>> files;
  if (withMask) {
    files.append(qMakePair(skinkey::kMask.toString(), mask));
  }
  files += {{skinkey::kNormal.toString(), prefix + "Normal.jpg"},
            {skinkey::kOver.toString(), prefix + "Over.jpg"},
            {skinkey::kDown.toString(), prefix + "Down.jpg"},
            {skinkey::kDisable.toString(), prefix + "Disable.jpg"}};
  return files;
}

}  // namespace

SkinDocuments::SkinDocuments(const TextTable& texts, const FontFaces& faces, SkinLinks links, QString version)
    : m_texts(texts), m_faces(faces), m_links(std::move(links)), m_version(std::move(version)) {}

QList<PictureSet> SkinDocuments::AppPictures() {
  PictureSet panel{skinkey::kSectionDeviceList.toString(), PictureFolder::Resolution,
                   StatePictures("Panel", true, "PanelMask.bmp")};
  // The panel adds a background picture after its four state pictures.
  panel.files.append(qMakePair(skinkey::kNormal2.toString(), QStringLiteral("PanelBack.jpg")));
  return {
      {skinkey::kSectionMain.toString(), PictureFolder::Resolution,
       StatePictures("Main", true, "MainMask.bmp")},
      panel,
      {skinkey::kSectionWarnDlg.toString(), PictureFolder::PopDlg,
       StatePictures("Warn", true, "WarnMask.bmp")},
      {skinkey::kSectionWarnDlgOk.toString(), PictureFolder::PopDlg,
       StatePictures("WarnOk", true, "WarnMask.bmp")},
      {skinkey::kSectionLoadKeyboard.toString(),
       PictureFolder::PopDlg,
       {{skinkey::kMask.toString(), "LoadMask.bmp"},
        {skinkey::kNormal.toString(), "LoadNormal.jpg"},
        {skinkey::kOver.toString(), "LoadBar.jpg"}}},
  };
}

QList<PictureSet> SkinDocuments::SetupPictures() {
  QList<PictureSet> sets;
  for (const SkinWindow& step : SetupStepLayouts()) {
    // The first letter of the section is kept and the rest is lower-cased, so a section "FOLDER"
    // gives the prefix "SetupFolder".
    const QString prefix = "Setup" + step.section.left(1) + step.section.mid(1).toLower();
    QList<QPair<QString, QString>> files = StatePictures(prefix, false, {});
    // Setup pictures have no mask, so removeLast drops the Disable entry.
    if (step.section != skinkey::kSectionMain.toString()) {
      files.removeLast();  // only the first step has a disabled look
    }
    sets.append({step.section, PictureFolder::Resolution, files});
  }
  return sets;
}

QList<XmlSection> SkinDocuments::AppSkins() const {
  QList<XmlSection> sections{
      {skinkey::kSectionInfo.toString(), {{skinkey::kSwVersion.toString(), m_version, {}}}}};
  for (const PictureSet& set : AppPictures()) {
    sections.append(PictureSection(set));
  }
  return sections;
}

QList<XmlSection> SkinDocuments::SetupSkins() const {
  QList<XmlSection> sections;
  for (const PictureSet& set : SetupPictures()) {
    sections.append(PictureSection(set));
  }
  return sections;
}

XmlSection SkinDocuments::TextSection(const QString& document, const QString& section,
                                      const Language& language) const {
  XmlSection result{section, {}};
  // Entries follow the order in which the table lists the keys, with each text taken for this
  // language's index.
  for (const QString& key : m_texts.Keys(document, section)) {
    result.entries.append({key, m_texts.Text(document, section, key, language.index), {}});
  }
  return result;
}

QList<XmlSection> SkinDocuments::AppStrings(const Language& language) const {
  const FontFace caption = m_faces.Face(FontRole::Caption, language.script);
  XmlSection main = TextSection("app", skinkey::kSectionMain.toString(), language);
  // Min and Close get entries with empty text, and the link entries carry the addresses held in
  // m_links.
  main.entries += {{skinkey::kButtonMin.toString(), {}, {}},
                   {skinkey::kButtonClose.toString(), {}, {}},
                   {skinkey::kCsvLink.toString(), m_links.catalog, {}},
                   {skinkey::kCsvUpdateLink.toString(), m_links.updateInfo, {}},
                   {skinkey::kStrTkStore.toString(), m_links.store, {}},
                   {skinkey::kStrUpdate.toString(), m_links.update, {}},
                   {skinkey::kStrRegister.toString(), m_links.registerPage, {}},
                   {skinkey::kStrTarvik.toString(), m_links.home, {}}};
  XmlSection warn = TextSection("app", skinkey::kSectionWarnDlg.toString(), language);
  warn.entries.append({skinkey::kButtonClose.toString(), {}, {}});
  XmlSection warnOk = TextSection("app", skinkey::kSectionWarnDlgOk.toString(), language);
  warnOk.entries.append({skinkey::kButtonClose.toString(), {}, {}});
  XmlSection tray = TextSection("app", skinkey::kSectionGlimmet.toString(), language);
  tray.entries.prepend({skinkey::kName.toString(), "Tarvik Wenlo", {}});

  QList<XmlSection> sections{
      {skinkey::kSectionGlobal.toString(),
       {{skinkey::kFont.toString(), caption.family, {}}, {skinkey::kFontSize.toString(), "15", {}}}},
      main,
      TextSection("app", skinkey::kSectionFuncList.toString(), language),
      TextSection("app", skinkey::kSectionDeviceList.toString(), language),
      warn,
      warnOk,
  };
  for (const QString& section : PopupTextSections()) {
    sections.append(TextSection("app", section, language));
  }
  sections.append(tray);
  // Names for screen readers of the controls that show no caption.
  sections.append(TextSection("app", skinkey::kSectionAccessible.toString(), language));
  return sections;
}

int SkinDocuments::CaptionSize(const SkinEntry& entry, const QString& caption, const Language& language,
                               double scale) const {
  // The caption starts at the entry's scaled size and shrinks one pixel at a time. The floor is
  // size*7/10 in integer arithmetic, and it is returned untested when no larger size fits. For
  // example, size 20 tries 20 down to 15 and otherwise returns 14.
  const int size = EntrySize(entry, scale);
  const FontFace face = m_faces.Face(entry.font, language.script);
  QFont font(face.family);
  font.setWeight(QFont::Weight(face.weight));
  // In a device row's bottom band, the fit is against the line height of the face rather than the
  // caption's width.
  if (entry.rowBand) {
    // Texts of a device row's bottom band: as large as the band holds the face.
    int fitted = size;
    for (; fitted > size * 7 / 10; --fitted) {
      font.setPixelSize(fitted);
      if (QFontMetrics(font).height() <= kRowBandHeight) {
        break;
      }
    }
    return fitted;
  }
  const QList<Look> buttons{Look::Pill, Look::Dark, Look::Strip, Look::Outline, Look::Installer, Look::Step};
  // Entries with no caption in this language, and looks other than the button looks listed here,
  // keep their full size.
  if (caption.isEmpty() || !buttons.contains(entry.look)) {
    return size;
  }
  const QRect rect = EntryRect(entry, scale);
  // The room is the rectangle's width less the caption margin on both sides and the scaled caption
  // indent.
  const int room = rect.width() - 2 * CaptionMargin(rect) - ScaleValue(entry.captionIndent, scale);
  int fitted = size;
  for (; fitted > size * 7 / 10; --fitted) {
    font.setPixelSize(fitted);
    if (QFontMetrics(font).horizontalAdvance(caption) <= room) {
      break;
    }
  }
  return fitted;
}

XmlEntry SkinDocuments::ButtonEntry(const QString& document, const QString& section, const SkinEntry& entry,
                                    const Language& language, double scale) const {
  XmlEntry xml{entry.key, entry.text, {}};
  if (!entry.textOnly) {
    const QRect rect = EntryRect(entry, scale);
    // Placed entries carry "key,x,y,width,height" from the scaled rectangle. For example, key OK
    // at (10, 20) and 80 by 30 gives "OK,10,20,80,30". Text-only entries keep their own text.
    xml.text = QStringLiteral("%1,%2,%3,%4,%5")
                   .arg(entry.key)
                   .arg(rect.x())
                   .arg(rect.y())
                   .arg(rect.width())
                   .arg(rect.height());
  }
  // Only entries with a font role get font attributes. Their size is fitted to this language's
  // caption, so it can differ between languages.
  if (entry.font != FontRole::None) {
    const FontFace face = m_faces.Face(entry.font, language.script);
    const QString caption = m_texts.Text(document, section, entry.key, language.index);
    xml.attributes +=
        {{skinkey::kAttrFont.toString(), face.family},
         {skinkey::kAttrSize.toString(), QString::number(CaptionSize(entry, caption, language, scale))},
         {skinkey::kAttrWeight.toString(), QString::number(face.weight)}};
  }
  if (entry.color) {
    xml.attributes.append({skinkey::kAttrColor.toString(), QString::number(*entry.color)});
  }
  // List entries also carry the item count, the scaled item height and the scaled offset, with
  // FontWidth fixed at 0.
  if (entry.itemNum > 0) {
    xml.attributes +=
        {{skinkey::kAttrItemNum.toString(), QString::number(entry.itemNum)},
         {skinkey::kAttrItemHeight.toString(), QString::number(ScaleValue(entry.itemHeight, scale))},
         {skinkey::kAttrOffsetX.toString(), QString::number(EntryOffsetX(entry, scale))},
         {skinkey::kAttrFontWidth.toString(), "0"}};
  }
  return xml;
}

XmlSection SkinDocuments::ButtonSection(const QString& document, const SkinWindow& window,
                                        const Language& language, double scale) const {
  XmlSection section{window.section, {}};
  for (const SkinEntry& entry : window.entries) {
    section.entries.append(
        ButtonEntry(document, window.section, entry, language, window.scaled ? scale : 1.0));
  }
  return section;
}

QList<XmlSection> SkinDocuments::AppButtons(const Language& language, const Resolution& resolution) const {
  XmlSection main = ButtonSection("app", MainWindowLayout(), language, resolution.scale);
  // The scroll bar id of the resolution goes after the main window's buttons.
  main.entries.append({skinkey::kScrollBarId.toString(), QString::number(resolution.scrollBarId), {}});
  QList<XmlSection> sections{
      main,
      ButtonSection("app", DevicePanelLayout(), language, resolution.scale),
      ButtonSection("app", WarnPopupLayout(true), language, resolution.scale),
      ButtonSection("app", WarnPopupLayout(false), language, resolution.scale),
  };
  // The popup sections follow the same PopupTextSections order as in AppStrings.
  for (const QString& section : PopupTextSections()) {
    sections.append(ButtonSection("app", PopupTextLayout(section), language, resolution.scale));
  }
  return sections;
}

QList<XmlSection> SkinDocuments::SetupStrings(const Language& language) const {
  const FontFace caption = m_faces.Face(FontRole::Caption, language.script);
  QList<XmlSection> sections{
      {skinkey::kSectionGlobal.toString(),
       {{skinkey::kFont.toString(), caption.family, {}}, {skinkey::kFontSize.toString(), "16", {}}}}};
  for (const SkinWindow& step : SetupStepLayouts()) {
    XmlSection section = TextSection("setup", step.section, language);
    // The first step's language button shows the current language's endonym, and the folder step
    // gets an empty path entry.
    if (step.section == skinkey::kSectionMain.toString()) {
      section.entries.append({skinkey::kButtonSel.toString(), QString::fromUtf8(language.endonym), {}});
    } else if (step.section == skinkey::kSectionFolder.toString()) {
      section.entries.append({skinkey::kButtonPath.toString(), {}, {}});
    }
    sections.append(section);
  }
  // One entry per language, keyed by its name key, with the language's own name as the text.
  XmlSection names{skinkey::kSectionLanguage.toString(), {}};
  for (const Language& each : Languages()) {
    names.entries.append({QLatin1String(each.nameKey), QString::fromUtf8(each.endonym), {}});
  }
  sections.append(names);
  return sections;
}

QList<XmlSection> SkinDocuments::SetupButtons(const Language& language, const Resolution& resolution) const {
  QList<XmlSection> sections;
  for (const SkinWindow& step : SetupStepLayouts()) {
    sections.append(ButtonSection("setup", step, language, resolution.scale));
  }
  return sections;
}

QList<IniSection> SkinDocuments::UninstallList(const Language& language) const {
  IniSection strings{"STRING", {}};
  for (const QString& key : m_texts.Keys("unins", "STRING")) {
    strings.values.append({key, m_texts.Text("unins", u"STRING", key, language.index)});
  }
  IniSection positions{"BUTTONPOS", {}};
  const SkinWindow window = UninstallLayout();
  auto position = [&](const SkinEntry& entry, const QString& captionKey) {
    // Entries with no font role get an empty family name.
    const FontFace face =
        entry.font == FontRole::None ? FontFace{} : m_faces.Face(entry.font, language.script);
    // font height, left, top, width, height, face, flag
    const QString caption = m_texts.Text("unins", u"STRING", captionKey, language.index);
    return QStringLiteral("%1,%2,%3,%4,%5,%6,FALSE")
        .arg(entry.font == FontRole::None ? entry.size : CaptionSize(entry, caption, language, 1.0))
        .arg(entry.rect.x())
        .arg(entry.rect.y())
        .arg(entry.rect.width())
        .arg(entry.rect.height())
        .arg(face.family);
  };
  for (const SkinEntry& entry : window.entries) {
    positions.values.append({entry.key, position(entry, entry.key)});
  }
  // The OK caption replaces No's caption on the closing page, in No's place.
  positions.values.append({"OK", position(*window.Find(u"NO"), "OK")});
  return {strings, positions};
}

}  // namespace skindata
