/*
 * Writes a complete skin into the output folder: XML documents, pictures at every resolution and
 * at both densities, fonts with their licence index, bitmap resources and theme icons. Run loads
 * the text table and the fonts, then builds one SkinDocuments and two PicturePainters, one at
 * density 1 and one at density 2. It then calls the Write steps in a fixed chain that stops at the
 * first failure. Every file passes through WriteBytes, which records its relative path in m_files;
 * a failing step leaves its reason in m_error, and Run hands that reason to the caller. Only after
 * every step succeeds does RemoveStaleFiles delete files under the four output roots that m_files
 * does not name.
 */
#include "skin-data/SkinGenerator.h"

#include "skin/SkinKeys.h"

#include "skin-data/PicturePainter.h"
#include "skin/SkinFolders.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QSet>
#include <QXmlStreamReader>

namespace skindata {

namespace {

// The result always ends in a slash, so callers append file names directly; a folder value F gives
// "Skins/F/".
QString ResolutionFolder(const Resolution& resolution) {
  return QStringLiteral("Skins/%1/").arg(QLatin1String(resolution.folder));
}

// Masks must stay exactly black and white, so they are written as two-colour
// bitmaps; everything else that the programs load is JPEG, the form their file
// names announce, except the few pictures that need transparency (PNG) and the
// bitmap resources (BMP).
QByteArray Encode(const QImage& image, const QString& suffix) {
  // Encodes into memory, so nothing reaches the disk unless encoding succeeded; the writer picks
  // the format from the lower-case suffix, so an unsupported suffix makes write fail.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, suffix.toLatin1());
  if (suffix == "jpg") {
    writer.setQuality(93);
  }
  // An empty array is the failure signal that WritePicture turns into "cannot encode".
  if (!writer.write(image)) {
    return {};
  }
  return bytes;
}

// An icon file holding one PNG picture (the form icon files have allowed since
// Windows Vista); written here because the ICO writer leaves padding bytes
// unset, which would make the file differ between builds.
QByteArray IconBytes(const QImage& image) {
  // The PNG is encoded first because its length goes into the directory entry; sides above 256 are
  // refused because the entry stores each side in one byte.
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (image.width() > 256 || image.height() > 256 || !image.save(&buffer, "PNG")) {
    return {};
  }
  // The layout is a 6-byte header (reserved, type, count) and one 16-byte directory entry,
  // followed by the PNG data; put16 and put32 write every number little-endian.
  QByteArray ico;
  auto put16 = [&ico](int value) {
    ico.append(char(value & 0xFF));
    ico.append(char((value >> 8) & 0xFF));
  };
  auto put32 = [&](qint64 value) {
    put16(int(value & 0xFFFF));
    put16(int((value >> 16) & 0xFFFF));
  };
  put16(0);                                // reserved
  put16(1);                                // an icon
  put16(1);                                // one picture
  // A 256-pixel side gives 256 & 0xFF = 0, the encoding for 256; a 48-pixel icon stores 48.
  ico.append(char(image.width() & 0xFF));  // 0 stands for 256
  ico.append(char(image.height() & 0xFF));
  ico.append(char(0));  // no palette
  ico.append(char(0));
  put16(1);   // planes
  put16(32);  // bits per pixel
  // The picture starts right after the header and the single entry, at offset 6 + 16 = 22.
  put32(png.size());
  put32(6 + 16);
  return ico + png;
}

// With threshold dithering and MonoOnly, each pixel becomes plain black or white with no dither
// pattern, so the mask keeps exactly the edge the painter drew.
QImage AsMask(const QImage& image) {
  return image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither | Qt::MonoOnly);
}

}  // namespace

// This is the single sink for every output file; PATH is relative to outDir and is recorded only
// after the write succeeded. RemoveStaleFiles compares against these recorded paths, so a file
// written any other way would be deleted as stale.
bool SkinGenerator::WriteBytes(const QString& path, const QByteArray& bytes) {
  if (!WriteFileAtomically(m_options.outDir + '/' + path, bytes, &m_error)) {
    return false;
  }
  m_files.append(path);
  return true;
}

// The document is parsed back before anything is written; reading to the end brings out any
// well-formedness error, and in that case no file is written.
bool SkinGenerator::WriteXml(const QString& path, const QString& root, const QList<XmlSection>& sections) {
  const QByteArray bytes = XmlDocumentBytes(root, sections);
  QXmlStreamReader check(bytes);
  while (!check.atEnd()) {
    check.readNext();
  }
  if (check.hasError()) {
    m_error = QStringLiteral("%1 is not well-formed: %2").arg(path, check.errorString());
    return false;
  }
  return WriteBytes(path, bytes);
}

bool SkinGenerator::WritePicture(const QString& path, const QImage& image) {
  // The suffix chooses the encoder: "ico" goes to IconBytes and any other suffix to Encode. Any
  // path containing "Mask" (case-sensitive), such as "MainMask.bmp" or "WarnMask.bmp", is first
  // reduced to one bit per pixel.
  const QString suffix = QFileInfo(path).suffix().toLower();
  const QByteArray bytes =
      suffix == "ico" ? IconBytes(image) : Encode(path.contains("Mask") ? AsMask(image) : image, suffix);
  if (bytes.isEmpty()) {
    m_error = QStringLiteral("cannot encode %1").arg(path);
    return false;
  }
  return WriteBytes(path, bytes);
}

// The source is read whole and written through WriteBytes, so the copy counts as written and
// survives stale removal.
bool SkinGenerator::CopyFile(const QString& source, const QString& path) {
  QFile file(source);
  if (!file.open(QIODevice::ReadOnly)) {
    m_error = QStringLiteral("cannot read %1: %2").arg(source, file.errorString());
    return false;
  }
  return WriteBytes(path, file.readAll());
}

// Writes the fonts first, then FONTS.txt (with CRLF line endings) listing each name with its
// source path, then every entry of m_options.licences. The same licences are copied into each
// folder this is called for.
bool SkinGenerator::WriteFonts(const QString& folder, const QStringList& names) {
  // The fonts keep the file names the programs load; FONTS.txt tells which open
  // font each file is, and the licence files travel with them.
  QString index = QStringLiteral(
      "The fonts of this folder are open-licensed fonts shipped under the file names the\r\n"
      "programs load. Each file is a copy of:\r\n");
  for (const QString& name : names) {
    // A name missing from the map gives an empty source path, so CopyFile fails to open it and the
    // run stops.
    const QString source = m_options.fonts.value(name);
    if (!CopyFile(source, folder + "Fonts/" + name)) {
      return false;
    }
    index += QStringLiteral("  %1: %2\r\n").arg(name, source);
  }
  index += QStringLiteral("Their licences are the LICENSE-*.txt files beside them.\r\n");
  if (!WriteBytes(folder + "Fonts/FONTS.txt", index.toUtf8())) {
    return false;
  }
  for (auto it = m_options.licences.cbegin(); it != m_options.licences.cend(); ++it) {
    if (!CopyFile(it.value(), folder + "Fonts/" + it.key())) {
      return false;
    }
  }
  return true;
}

bool SkinGenerator::WriteProgramDocuments(const SkinDocuments& documents) {
  if (!WriteXml("program/Skins.xml", "Skins", documents.AppSkins())) {
    return false;
  }
  // The first entry of Languages() is the English one, so the list must not be empty.
  const Language& english = Languages().front();
  // Without a language word the programs read the files of the program folder itself.
  if (!WriteXml("program/Strings.xml", "Strings", documents.AppStrings(english))) {
    return false;
  }
  for (const Resolution& resolution : Resolutions()) {
    if (!WriteXml("program/" + ResolutionFolder(resolution) + "Buttons.xml", "Buttons",
                  documents.AppButtons(english, resolution))) {
      return false;
    }
  }
  for (const Language& language : Languages()) {
    const QString folder = "program/" + LanguageFolder(language);
    if (!WriteXml(folder + "Strings.xml", "Strings", documents.AppStrings(language))) {
      return false;
    }
    for (const Resolution& resolution : Resolutions()) {
      if (!WriteXml(folder + ResolutionFolder(resolution) + "Buttons.xml", "Buttons",
                    documents.AppButtons(language, resolution))) {
        return false;
      }
    }
  }
  return true;
}

// For each resolution, the masks are written once at density 1, and every other picture is written
// twice through WriteBothDensities. The states and stateNames arrays run in parallel, so index n
// yields file names like "MainOver.jpg" drawn with State::Over; ok chains each write so that the
// first failure stops the rest.
bool SkinGenerator::WriteProgramPictures(const PicturePainter& painter, const PicturePainter& dense) {
  const State states[] = {State::Normal, State::Over, State::Down, State::Disable};
  const char* stateNames[] = {"Normal", "Over", "Down", "Disable"};
  const SkinWindow main = MainWindowLayout();
  const SkinWindow panel = DevicePanelLayout();
  for (const Resolution& resolution : Resolutions()) {
    const double scale = resolution.scale;
    const QString folder = "program/" + ResolutionFolder(resolution);
    bool ok = WritePicture(folder + "MainMask.bmp", painter.MainMask(scale)) &&
              WritePicture(folder + "PanelMask.bmp", painter.PanelMask(scale)) &&
              WriteBothDensities(folder + "PanelBack.jpg", painter, dense,
                                 [&](const PicturePainter& p) { return p.PanelBack(scale); }) &&
              WriteBothDensities(folder + "MenuNormal.jpg", painter, dense,
                                 [&](const PicturePainter& p) { return p.Menu(scale); });
    for (int n = 0; ok && n < 4; ++n) {
      ok = WriteBothDensities(folder + "Main" + stateNames[n] + ".jpg", painter, dense,
                              [&](const PicturePainter& p) { return p.MainWindow(states[n], scale); }) &&
           WriteBothDensities(folder + "Panel" + stateNames[n] + ".jpg", painter, dense,
                              [&](const PicturePainter& p) { return p.Panel(states[n], scale); });
    }
    // The icon and marker sizes come from the layout rectangles scaled to this resolution; the
    // three keys must exist in their layouts, since Find's result is dereferenced unchecked.
    const QSize setting = ScaleRect(main.Find(skinkey::kPicSetting)->rect, scale).size();
    const QSize store = ScaleRect(main.Find(skinkey::kPicStore)->rect, scale).size();
    const QSize link = EntryRect(*panel.Find(skinkey::kPicLinkRect), scale).size();
    ok =
        ok &&
        WriteBothDensities(folder + "SetNormal.jpg", painter, dense,
                           [&](const PicturePainter& p) { return p.SettingIcon(State::Normal, setting); }) &&
        WriteBothDensities(folder + "SetOver.jpg", painter, dense,
                           [&](const PicturePainter& p) { return p.SettingIcon(State::Over, setting); }) &&
        WriteBothDensities(folder + "SetDisable.jpg", painter, dense,
                           [&](const PicturePainter& p) { return p.SettingIcon(State::Disable, setting); }) &&
        WriteBothDensities(folder + "StoreNormal.jpg", painter, dense,
                           [&](const PicturePainter& p) { return p.StoreIcon(false, store); }) &&
        WriteBothDensities(folder + "StoreOver.jpg", painter, dense,
                           [&](const PicturePainter& p) { return p.StoreIcon(true, store); }) &&
        WriteBothDensities(folder + "LinkNormal.jpg", painter, dense,
                           [&](const PicturePainter& p) { return p.LinkMarker(State::Normal, link); }) &&
        WriteBothDensities(folder + "LinkOver.jpg", painter, dense,
                           [&](const PicturePainter& p) { return p.LinkMarker(State::Over, link); }) &&
        WriteBothDensities(folder + "LinkDisable.jpg", painter, dense,
                           [&](const PicturePainter& p) { return p.LinkMarker(State::Disable, link); });
    if (!ok) {
      return false;
    }
  }
  // The popups at each resolution in their own folder, and once more at the 960x540
  // scale in PopDlg itself, where a program that knows no resolution folder looks.
  QList<QPair<QString, double>> popupFolders{{"program/Skins/PopDlg/", 1.0}};
  // The per-resolution popup folders follow the plain PopDlg entry, which is drawn at scale 1.0.
  for (const Resolution& resolution : Resolutions()) {
    popupFolders.append({"program/Skins/PopDlg/" + QLatin1String(resolution.folder) + '/', resolution.scale});
  }
  bool ok = true;
  for (const auto& [popups, scale] : popupFolders) {
    // The plain folder is the only entry ending in "PopDlg/", so it draws the loading popup at
    // 1.0; a resolution folder at scale 1.5 uses 1.5 * kLoadingPopupScale.
    const double busy = popups.endsWith("PopDlg/") ? 1.0 : scale * kLoadingPopupScale;
    // One warn mask, taken from the layout with a cancel button, serves both warn variants; ok
    // carries across folders, so after a failure the remaining folders are skipped.
    ok = ok && WritePicture(popups + "WarnMask.bmp", painter.PopupMask(WarnPopupLayout(true).size, scale)) &&
         WritePicture(popups + "LoadMask.bmp", painter.PopupMask(LoadingPopupLayout().size, busy)) &&
         WriteBothDensities(popups + "LoadNormal.jpg", painter, dense,
                            [&](const PicturePainter& p) { return p.LoadingPopup(false, busy); }) &&
         WriteBothDensities(popups + "LoadBar.jpg", painter, dense,
                            [&](const PicturePainter& p) { return p.LoadingPopup(true, busy); });
    for (int n = 0; ok && n < 4; ++n) {
      ok = WriteBothDensities(popups + "Warn" + stateNames[n] + ".jpg", painter, dense,
                              [&](const PicturePainter& p) { return p.WarnPopup(states[n], true, scale); }) &&
           WriteBothDensities(popups + "WarnOk" + stateNames[n] + ".jpg", painter, dense,
                              [&](const PicturePainter& p) { return p.WarnPopup(states[n], false, scale); });
    }
  }
  // The substitute device pictures are PNG and are written once, not per resolution or density.
  const QColor detail(0x8d, 0x94, 0xa0);
  return ok &&
         WritePicture("program/Skins/mouse.png",
                      painter.Device(false, SubstitutePictureSize(false), detail)) &&
         WritePicture("program/Skins/Keyboard.png",
                      painter.Device(true, SubstitutePictureSize(true), detail));
}

// The same drawing is run with both painters; the high-density copy goes to the path from
// HighDensityPicturePath and is not drawn if the first write failed.
bool SkinGenerator::WriteBothDensities(const QString& path, const PicturePainter& painter,
                                       const PicturePainter& dense,
                                       const std::function<QImage(const PicturePainter&)>& draw) {
  return WritePicture(path, draw(painter)) && WritePicture(HighDensityPicturePath(path), draw(dense));
}

// Writes the installer's XML per language and resolution, and one uninstall list per language,
// then the step pictures and the language-list pictures per resolution.
bool SkinGenerator::WriteSetup(const SkinDocuments& documents, const PicturePainter& painter,
                               const PicturePainter& dense) {
  if (!WriteXml("setup/Skins.xml", "Skins", documents.SetupSkins())) {
    return false;
  }
  for (const Language& language : Languages()) {
    const QString folder = "setup/" + LanguageFolder(language);
    if (!WriteXml(folder + "Strings.xml", "Strings", documents.SetupStrings(language))) {
      return false;
    }
    for (const Resolution& resolution : Resolutions()) {
      if (!WriteXml(folder + ResolutionFolder(resolution) + "Buttons.xml", "Buttons",
                    documents.SetupButtons(language, resolution))) {
        return false;
      }
    }
    if (!WriteBytes("setup/Setup/unist/" + LanguageFolder(language) + kUninstallList,
                    IniBytes(documents.UninstallList(language)))) {
      return false;
    }
  }
  const QList<SkinWindow> steps = SetupStepLayouts();
  const QList<PictureSet> sets = SkinDocuments::SetupPictures();
  const QMap<QString, State> stateOfKey{{skinkey::kNormal.toString(), State::Normal},
                                        {skinkey::kOver.toString(), State::Over},
                                        {skinkey::kDown.toString(), State::Down},
                                        {skinkey::kDisable.toString(), State::Disable}};
  for (const Resolution& resolution : Resolutions()) {
    const QString folder = "setup/" + ResolutionFolder(resolution);
    for (int n = 0; n < steps.size(); ++n) {
      // sets[n] belongs to steps[n], so SetupPictures must list at least as many sets as there are
      // step layouts, in the same order.
      for (const auto& [key, file] : sets[n].files) {
        // A key absent from stateOfKey yields a default-constructed State, which is State::Normal.
        const State state = stateOfKey.value(key);
        if (!WriteBothDensities(folder + file, painter, dense, [&](const PicturePainter& p) {
              return p.SetupStep(steps[n], state, resolution.scale);
            })) {
          return false;
        }
      }
    }
    if (!WriteBothDensities(folder + "SubMenu.jpg", painter, dense,
                            [&](const PicturePainter& p) { return p.LanguageList(resolution.scale); }) ||
        !WriteBothDensities(folder + "SubMenuCurrent.jpg", painter, dense, [&](const PicturePainter& p) {
          return p.LanguageList(resolution.scale, true);
        })) {
      return false;
    }
  }
  return true;
}

bool SkinGenerator::WriteResources(const PicturePainter& painter) {
  // Bitmap strips of the scroll bar by resource id, and the uninstaller's pictures.
  const QList<QPair<int, int>> strips{{131, 26}, {134, 18}, {133, 13}};
  // Each pair is a resource id and a tile size; every strip is written in the light tone and the
  // dark tone.
  for (const auto& [id, tile] : strips) {
    if (!WritePicture(QStringLiteral("resources/ScrollBar%1.bmp").arg(id), painter.ScrollStrip(tile)) ||
        !WritePicture(QStringLiteral("resources/ScrollBarDark%1.bmp").arg(id),
                      painter.ScrollStrip(tile, PicturePainter::StripTone::kDark))) {
      return false;
    }
  }
  // The product icon: the programs' window and tray icon, and "Config.ico" in the
  // program folder, which the installer registers as the product's display icon.
  if (!WritePicture("resources/Icon.png", painter.ProductIcon(256)) ||
      !WritePicture("program/Config.ico", painter.ProductIcon(48))) {
    return false;
  }
  // The four uninstaller resources, 130 to 133 inclusive.
  for (int id = 130; id <= 133; ++id) {
    if (!WritePicture(QStringLiteral("resources/Uninstall%1.bmp").arg(id), painter.UninstallPage(id))) {
      return false;
    }
  }
  return true;
}

bool SkinGenerator::WriteThemeIcons(const PicturePainter& painter) {
  // The product icon in the desktop's icon theme, named by the application id.
  const QString name = QStringLiteral("apps/io.tarvik.Wenlo");
  // The SVG is already bytes, so it goes straight to WriteBytes; the PNG sizes follow the hicolor
  // "NxN" folder naming, e.g. "icons/hicolor/48x48/apps/…png".
  if (!WriteBytes("icons/hicolor/scalable/" + name + ".svg", PicturePainter::ProductIconSvg())) {
    return false;
  }
  for (const int size : {48, 128, 256}) {
    if (!WritePicture(QStringLiteral("icons/hicolor/%1x%1/").arg(size) + name + ".png",
                      painter.ProductIcon(size))) {
      return false;
    }
  }
  return true;
}

bool SkinGenerator::Run(const GeneratorOptions& options, QString* error) {
  // m_files is cleared so stale detection compares only against what this run writes.
  m_options = options;
  m_files.clear();
  TextTable& texts = m_texts;
  if (!texts.Load(options.texts, error)) {
    return false;
  }
  // Any reported problem with the translation table refuses the run before anything is written.
  if (const QStringList problems = texts.Problems(); !problems.isEmpty()) {
    *error = QStringLiteral("the translation table has problems:\n  ") + problems.join("\n  ");
    return false;
  }
  FontFaces& faces = m_faces;
  if (!faces.Load(options.fonts.value(kFontCondensed), options.fonts.value(kFontBody),
                  options.fonts.value(kFontSlab), error)) {
    return false;
  }
  const SkinDocuments documents(texts, faces, options.links, options.version);
  const PicturePainter painter(faces);
  const PicturePainter dense(faces, 2);
  // The program folder gets three fonts and the installer folder also gets the slab font. Files
  // written before a failure remain, but stale removal is skipped.
  const bool ok = WriteProgramDocuments(documents) && WriteProgramPictures(painter, dense) &&
                  WriteFonts("program/", {kFontCondensed, kFontCondensedBold, kFontBody}) &&
                  WriteSetup(documents, painter, dense) &&
                  WriteFonts("setup/", {kFontCondensed, kFontCondensedBold, kFontBody, kFontSlab}) &&
                  WriteResources(painter) && WriteThemeIcons(painter);
  if (!ok) {
    *error = m_error;
    return false;
  }
  RemoveStaleFiles();
  return true;
}

// Each file under the four roots is compared by its path relative to outDir; with root "out/", the
// file "out/program/Strings.xml" becomes "program/Strings.xml". Files outside these roots are
// never touched, and the result of each removal is not checked.
void SkinGenerator::RemoveStaleFiles() const {
  // Files of an earlier skin that this one no longer has; removed only after the
  // whole skin was written, so a refused run leaves the earlier skin as it was.
  const QSet<QString> written(m_files.cbegin(), m_files.cend());
  const QString root = m_options.outDir + '/';
  for (const char* folder : {"program", "setup", "resources", "icons"}) {
    for (QDirIterator it(root + folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
      const QString path = it.next();
      if (!written.contains(path.mid(root.size()))) {
        QFile::remove(path);
      }
    }
  }
}

}  // namespace skindata
