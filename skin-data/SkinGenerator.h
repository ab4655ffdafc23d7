#pragma once

#include <functional>

#include "skin-data/GeneratedDocuments.h"
#include "skin-data/PicturePainter.h"

#include <QImage>
#include <QMap>
#include <QStringList>

namespace skindata {

struct GeneratorOptions {
  QString outDir;
  QString texts;    // the translation table
  QString version;  // "SW_VERSION" of the program
  SkinLinks links;
  QMap<QString, QString> fonts;     // file name in Fonts/ -> installed font file
  QMap<QString, QString> licences;  // file name in Fonts/ -> licence text file
};

// Writes the whole default skin below the output folder:
//   program/    the main program's and tray program's skin (Skins.xml, Strings.xml,
//               Lang/<language>/..., Skins/<resolution>/..., Skins/PopDlg/..., Fonts/)
//   setup/      the installer's own skin and "Setup/unist/<language>/" uninstall lists
//   resources/  pictures the programs carry inside their program files
//   icons/      the product icon for the desktop's icon theme (hicolor/<size>/apps/)
class SkinGenerator {
 public:
  bool Run(const GeneratorOptions& options, QString* error);

  // Every file written, relative to the output folder, in writing order.
  const QStringList& Files() const { return m_files; }

  // The table and faces the skin was made from, for the review sheets.
  const TextTable& Texts() const { return m_texts; }
  const FontFaces& Faces() const { return m_faces; }

 private:
  bool WriteXml(const QString& path, const QString& root, const QList<XmlSection>& sections);
  bool WriteBytes(const QString& path, const QByteArray& bytes);
  bool WritePicture(const QString& path, const QImage& image);
  bool CopyFile(const QString& source, const QString& path);

  bool WriteProgramDocuments(const SkinDocuments& documents);
  // The main program's pictures at every resolution; DENSE draws their high-density
  // versions (masks have none: the toolkit takes a window's shape from the plain mask).
  bool WriteProgramPictures(const PicturePainter& painter, const PicturePainter& dense);
  // PATH drawn by DRAW with PAINTER, and its high-density version with DENSE beside it.
  bool WriteBothDensities(const QString& path, const PicturePainter& painter, const PicturePainter& dense,
                          const std::function<QImage(const PicturePainter&)>& draw);
  // The installer's documents and pictures; DENSE draws the high-density versions of its
  // step pictures and language list.
  bool WriteSetup(const SkinDocuments& documents, const PicturePainter& painter, const PicturePainter& dense);
  bool WriteResources(const PicturePainter& painter);
  bool WriteThemeIcons(const PicturePainter& painter);
  bool WriteFonts(const QString& folder, const QStringList& names);
  void RemoveStaleFiles() const;

  GeneratorOptions m_options;
  TextTable m_texts;
  FontFaces m_faces;
  QStringList m_files;
  QString m_error;
};

}  // namespace skindata
