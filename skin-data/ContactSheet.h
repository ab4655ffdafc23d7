#pragma once

#include "skin-data/FontFaces.h"
#include "skin-data/SkinLayout.h"
#include "skin-data/TextTable.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>

#include <initializer_list>

class QPainter;

namespace skindata {

// Review sheets of a generated skin: one PNG per resolution with mock-ups of the
// windows carrying their texts, every picture of that resolution, the popups and
// resources, and a specimen of every language's texts in the faces the skin names.
class ContactSheet {
 public:
  ContactSheet(QString outDir, const TextTable& texts, const FontFaces& faces)
      : m_outDir(std::move(outDir)), m_texts(texts), m_faces(faces) {}

  // Writes prefix + "-<resolution>.png" for each resolution from the files written
  // by the generator (paths relative to the output folder). The mock-ups use the
  // texts of the language with that index.
  bool Write(const QString& prefix, const QStringList& files, int languageIndex, QString* error) const;

 private:
  QImage Sheet(const QString& resolution, double scale, const QStringList& files, int languageIndex) const;
  QImage Specimen(int width) const;
  QImage MainMockup(const QString& resolution, double scale, int languageIndex) const;
  QImage SetupMockup(const QString& resolution, double scale, int languageIndex) const;
  QImage SetupStepMockup(const QString& resolution, double scale, int languageIndex, int step) const;
  QImage PopupMockup(int languageIndex) const;
  QImage LoadingMockup(int percent) const;
  QImage UninstallMockup(int languageIndex) const;
  // Draws the buttons KEYS of a popup with their texts from DOCUMENT/SECTION: the
  // HOVERED one cut from the picture OVER with a white caption, the others red.
  void DrawPopupButtons(QPainter& painter, const SkinWindow& window, const QImage& over,
                        std::initializer_list<QStringView> keys, QStringView hovered, const char* document,
                        QStringView section, int languageIndex) const;

  // The caption font of a button as the generated buttons document gives it.
  QFont ButtonFont(const char* document, QStringView section, const SkinEntry& entry, int languageIndex,
                   double scale) const;

  QString m_outDir;
  const TextTable& m_texts;
  const FontFaces& m_faces;
};

}  // namespace skindata
