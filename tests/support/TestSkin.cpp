/*
 * Installs a private SkinSet for a TestSkin's life and writes its documents and pictures below the
 * skin's folder.
 */
#include "tests/support/TestSkin.h"

#include <QDir>
#include <QFileInfo>

#include "tests/support/TestEnvironment.h"

// The folder always ends in a slash, so paths are joined by plain concatenation.
TestSkin::TestSkin(const QString& folder) : m_folder(folder.endsWith('/') ? folder : folder + '/') {
  QDir().mkpath(m_folder);
  m_previous = InstallSkinSetForTesting(&m_set);
}

// Restores the set that was current before construction.
TestSkin::~TestSkin() { InstallSkinSetForTesting(m_previous); }

void TestSkin::SetDocuments(const QString& skins, const QString& strings, const QString& buttons) {
  WriteTestFile(m_folder + "Skins.xml", skins.toUtf8());
  WriteTestFile(m_folder + "Strings.xml", strings.toUtf8());
  WriteTestFile(m_folder + "Skins/Buttons.xml", buttons.toUtf8());
  // Language and resolution are empty, matching the documents written at the top level.
  m_set.Load(m_folder, QString(), QString());
}

bool TestSkin::WritePicture(const QString& skinFolder, const QString& name, const QImage& image) {
  const QString path = m_folder + "Skins/" + skinFolder + "/" + name;
  QDir().mkpath(QFileInfo(path).path());
  return image.save(path, nullptr, 100);
}

QImage SolidPicture(QSize size, QColor color) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(color);
  return image;
}
