#include "skin-data/GeneratedDocuments.h"

#include <QFont>
#include <QFontMetrics>

namespace skindata {

namespace {

XmlSection PictureSection(const PictureSet& set) {
  XmlSection section{set.section, {}};
  for (const auto& [key, file] : set.files) {
    section.entries.append({key, file, {}});
  }
  return section;
}

QList<QPair<QString, QString>> StatePictures(const QString& prefix, bool withMask, const QString& mask) {
  QList<QPair<QString, QString>> files;
  if (withMask) {
    files.append(qMakePair(QStringLiteral("MASK"), mask));
  }
  files += {{"NORMAL", prefix + "Normal.jpg"},
            {"OVER", prefix + "Over.jpg"},
            {"DOWN", prefix + "Down.jpg"},
            {"DISABLE", prefix + "Disable.jpg"}};
  return files;
}

}  // namespace

SkinDocuments::SkinDocuments(const TextTable& texts, const FontFaces& faces, SkinLinks links, QString version)
    : m_texts(texts), m_faces(faces), m_links(std::move(links)), m_strVersion(std::move(version)) {}

QList<PictureSet> SkinDocuments::AppPictures() {
  PictureSet panel{"DEVICE_LIST_DLG", PictureFolder::Resolution,
                   StatePictures("Panel", true, "PanelMask.bmp")};
  panel.files.append(qMakePair(QStringLiteral("NORMAL2"), QStringLiteral("PanelBack.jpg")));
  return {
      {"MAIN", PictureFolder::Resolution, StatePictures("Main", true, "MainMask.bmp")},
      panel,
      {"WarnDlg", PictureFolder::PopDlg, StatePictures("Warn", true, "WarnMask.bmp")},
      {"WarnDlg_OK", PictureFolder::PopDlg, StatePictures("WarnOk", true, "WarnMask.bmp")},
      {"LOAD_KEYBOARD",
       PictureFolder::PopDlg,
       {{"MASK", "LoadMask.bmp"}, {"NORMAL", "LoadNormal.jpg"}, {"OVER", "LoadBar.jpg"}}},
  };
}

QList<PictureSet> SkinDocuments::SetupPictures() {
  QList<PictureSet> sets;
  for (const SkinWindow& step : SetupStepLayouts()) {
    const QString prefix = "Setup" + step.section.left(1) + step.section.mid(1).toLower();
    QList<QPair<QString, QString>> files = StatePictures(prefix, false, {});
    if (step.section != "MAIN") {
      files.removeLast();  // only the first step has a disabled look
    }
    sets.append({step.section, PictureFolder::Resolution, files});
  }
  return sets;
}

QList<XmlSection> SkinDocuments::AppSkins() const {
  QList<XmlSection> sections{{"INFO", {{"SW_VERSION", m_strVersion, {}}}}};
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
  for (const QString& key : m_texts.Keys(document, section)) {
    result.entries.append({key, m_texts.Text(document, section, key, language.nIndex), {}});
  }
  return result;
}

QList<XmlSection> SkinDocuments::AppStrings(const Language& language) const {
  const FontFace caption = m_faces.Face(FontRole::Caption, language.script);
  XmlSection main = TextSection("app", "MAIN", language);
  main.entries += {{"BUTTON_MIN", {}, {}},
                   {"BUTTON_CLOSE", {}, {}},
                   {"CSV_LINK", m_links.strCatalog, {}},
                   {"CSV_UPDATE_LINK", m_links.strUpdateInfo, {}},
                   {"STR_TK_STORE", m_links.strStore, {}},
                   {"STR_UPDATE", m_links.strUpdate, {}},
                   {"STR_REGISTER", m_links.strRegister, {}},
                   {"STR_TARVIK", m_links.strHome, {}}};
  XmlSection warn = TextSection("app", "WarnDlg", language);
  warn.entries.append({"BUTTON_CLOSE", {}, {}});
  XmlSection warnOk = TextSection("app", "WarnDlg_OK", language);
  warnOk.entries.append({"BUTTON_CLOSE", {}, {}});
  XmlSection tray = TextSection("app", "GLIMMET", language);
  tray.entries.prepend({"NAME", "Tarvik Wenlo", {}});

  QList<XmlSection> sections{
      {"GLOBAL", {{"FONT", caption.family, {}}, {"FONT_SIZE", "15", {}}}},
      main,
      TextSection("app", "FUNC_LIST", language),
      TextSection("app", "DEVICE_LIST_DLG", language),
      warn,
      warnOk,
  };
  for (const QString& section : PopupTextSections()) {
    sections.append(TextSection("app", section, language));
  }
  sections.append(tray);
  return sections;
}

int SkinDocuments::CaptionSize(const SkinEntry& entry, const QString& caption, const Language& language,
                               double scale) const {
  const int size = EntrySize(entry, scale);
  const FontFace face = m_faces.Face(entry.font, language.script);
  QFont font(face.family);
  font.setWeight(QFont::Weight(face.nWeight));
  if (entry.bRowBand) {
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
  if (caption.isEmpty() || !buttons.contains(entry.look)) {
    return size;
  }
  const QRect rect = EntryRect(entry, scale);
  const int room = rect.width() - 2 * CaptionMargin(rect) - ScaleValue(entry.nCaptionIndent, scale);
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
  if (!entry.bTextOnly) {
    const QRect rect = EntryRect(entry, scale);
    xml.text = QStringLiteral("%1,%2,%3,%4,%5")
                   .arg(entry.key)
                   .arg(rect.x())
                   .arg(rect.y())
                   .arg(rect.width())
                   .arg(rect.height());
  }
  if (entry.font != FontRole::None) {
    const FontFace face = m_faces.Face(entry.font, language.script);
    const QString caption = m_texts.Text(document, section, entry.key, language.nIndex);
    xml.attributes += {{"FONT", face.family},
                       {"SIZE", QString::number(CaptionSize(entry, caption, language, scale))},
                       {"WEIGHT", QString::number(face.nWeight)}};
  }
  if (entry.color) {
    xml.attributes.append({"COLOR", QString::number(*entry.color)});
  }
  if (entry.nItemNum > 0) {
    xml.attributes += {{"ITEM_NUM", QString::number(entry.nItemNum)},
                       {"ITEM_HEIGHT", QString::number(ScaleValue(entry.nItemHeight, scale))},
                       {"OFFSETX", QString::number(EntryOffsetX(entry, scale))},
                       {"FONT_WIDTH", "0"}};
  }
  return xml;
}

XmlSection SkinDocuments::ButtonSection(const QString& document, const SkinWindow& window,
                                        const Language& language, double scale) const {
  XmlSection section{window.section, {}};
  for (const SkinEntry& entry : window.entries) {
    section.entries.append(
        ButtonEntry(document, window.section, entry, language, window.bScaled ? scale : 1.0));
  }
  return section;
}

QList<XmlSection> SkinDocuments::AppButtons(const Language& language, const Resolution& resolution) const {
  XmlSection main = ButtonSection("app", MainWindowLayout(), language, resolution.dScale);
  main.entries.append({"SCROLL_BAR_ID", QString::number(resolution.nScrollBarId), {}});
  QList<XmlSection> sections{
      main,
      ButtonSection("app", DevicePanelLayout(), language, resolution.dScale),
      ButtonSection("app", WarnPopupLayout(true), language, resolution.dScale),
      ButtonSection("app", WarnPopupLayout(false), language, resolution.dScale),
  };
  for (const QString& section : PopupTextSections()) {
    sections.append(ButtonSection("app", PopupTextLayout(section), language, resolution.dScale));
  }
  return sections;
}

QList<XmlSection> SkinDocuments::SetupStrings(const Language& language) const {
  const FontFace caption = m_faces.Face(FontRole::Caption, language.script);
  QList<XmlSection> sections{{"GLOBAL", {{"FONT", caption.family, {}}, {"FONT_SIZE", "16", {}}}}};
  for (const SkinWindow& step : SetupStepLayouts()) {
    XmlSection section = TextSection("setup", step.section, language);
    if (step.section == "MAIN") {
      section.entries.append({"BUTTON_SEL", QString::fromUtf8(language.szEndonym), {}});
    } else if (step.section == "FOLDER") {
      section.entries.append({"BUTTON_PATH", {}, {}});
    }
    sections.append(section);
  }
  XmlSection names{"LANGUAGE", {}};
  for (const Language& each : Languages()) {
    names.entries.append({QLatin1String(each.szNameKey), QString::fromUtf8(each.szEndonym), {}});
  }
  sections.append(names);
  return sections;
}

QList<XmlSection> SkinDocuments::SetupButtons(const Language& language, const Resolution& resolution) const {
  QList<XmlSection> sections;
  for (const SkinWindow& step : SetupStepLayouts()) {
    sections.append(ButtonSection("setup", step, language, resolution.dScale));
  }
  return sections;
}

QList<IniSection> SkinDocuments::UninstallList(const Language& language) const {
  IniSection strings{"STRING", {}};
  for (const QString& key : m_texts.Keys("unins", "STRING")) {
    strings.values.append({key, m_texts.Text("unins", "STRING", key, language.nIndex)});
  }
  IniSection positions{"BUTTONPOS", {}};
  const SkinWindow window = UninstallLayout();
  auto position = [&](const SkinEntry& entry, const QString& captionKey) {
    const FontFace face =
        entry.font == FontRole::None ? FontFace{} : m_faces.Face(entry.font, language.script);
    // font height, left, top, width, height, face, flag
    const QString caption = m_texts.Text("unins", "STRING", captionKey, language.nIndex);
    return QStringLiteral("%1,%2,%3,%4,%5,%6,FALSE")
        .arg(entry.font == FontRole::None ? entry.nSize : CaptionSize(entry, caption, language, 1.0))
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
  positions.values.append({"OK", position(*window.Find("NO"), "OK")});
  return {strings, positions};
}

}  // namespace skindata
