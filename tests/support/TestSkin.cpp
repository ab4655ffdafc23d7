#include "tests/support/TestSkin.h"

#include <QDir>
#include <QFileInfo>

#include "tests/support/TestEnvironment.h"

TestSkin::TestSkin(const QString& folder) : m_strFolder(folder.endsWith('/') ? folder : folder + '/') {
  QDir().mkpath(m_strFolder);
  m_pPrevious = InstallSkinSetForTesting(&m_set);
}

TestSkin::~TestSkin() { InstallSkinSetForTesting(m_pPrevious); }

void TestSkin::SetDocuments(const QString& skins, const QString& strings, const QString& buttons) {
  WriteTestFile(m_strFolder + "Skins.xml", skins.toUtf8());
  WriteTestFile(m_strFolder + "Strings.xml", strings.toUtf8());
  WriteTestFile(m_strFolder + "Skins/Buttons.xml", buttons.toUtf8());
  m_set.Load(m_strFolder, QString(), QString());
}

bool TestSkin::WritePicture(const QString& skinFolder, const QString& name, const QImage& image) {
  const QString path = m_strFolder + "Skins/" + skinFolder + "/" + name;
  QDir().mkpath(QFileInfo(path).path());
  return image.save(path, nullptr, 100);
}

QImage SolidPicture(QSize size, QColor color) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(color);
  return image;
}
