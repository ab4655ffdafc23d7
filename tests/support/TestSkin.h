#pragma once

#include <QImage>
#include <QString>

#include "skin/SkinSet.h"

// A skin written into a test's folder and installed as the current skin set for the
// object's life, so that widgets read their pictures and entries from it.
class TestSkin {
 public:
  // FOLDER is the program folder of the skin (created as needed).
  explicit TestSkin(const QString& folder);
  ~TestSkin();
  TestSkin(const TestSkin&) = delete;
  TestSkin& operator=(const TestSkin&) = delete;

  // Writes the three documents (Skins.xml, Strings.xml, Skins/Buttons.xml without a
  // language or resolution folder) and loads them into the set.
  void SetDocuments(const QString& skins, const QString& strings, const QString& buttons);
  // Writes IMAGE as Skins/SKINFOLDER/NAME (format from the name's extension).
  bool WritePicture(const QString& skinFolder, const QString& name, const QImage& image);

  SkinSet& Set() { return m_set; }
  const QString& Folder() const { return m_folder; }

 private:
  QString m_folder;
  SkinSet m_set;
  SkinSet* m_previous = nullptr;
};

// A picture of SIZE filled with COLOR.
QImage SolidPicture(QSize size, QColor color);
