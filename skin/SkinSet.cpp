/*
 * Loads the three skin documents into a SkinSet, keeps the folders they came from, and resolves
 * picture paths against them. A file-local pointer lets a test replace the process-wide set that
 * CurrentSkinSet returns.
 */
#include "skin/SkinSet.h"

#include <QFileInfo>

#include "common/platform/KnownFolders.h"

namespace {

SkinSet* g_pTestSet = nullptr;

}  // namespace

bool LoadSkinDocument(XmlTree& document, const QString& path) {
  if (!document.ReadTextFile(path)) {
    return false;
  }
  document.ParseText();
  return true;
}

SkinSet::SkinSet() : m_programFolder(platform::ExeFolder()) {}

void SkinSet::Load(const QString& programFolder, const QString& languageFolder,
                   const QString& resolutionFolder) {
  // LoadPaths clears both folders, so they are stored only after it returns; in the other order
  // they would stay empty.
  LoadPaths(programFolder, SkinPaths(programFolder, languageFolder, resolutionFolder));
  m_languageFolder = platform::NativePath(languageFolder);
  m_resolutionFolder = platform::NativePath(resolutionFolder);
}

void SkinSet::LoadPaths(const QString& programFolder, const SkinDocumentPaths& paths) {
  m_programFolder = platform::NativePath(programFolder);
  // Because of this clearing, a set loaded from explicit paths has no resolution folder, and
  // PicturePath always answers with the skin folder itself.
  m_languageFolder.clear();
  m_resolutionFolder.clear();
  LoadSkinDocument(m_skins, paths.skins);
  LoadSkinDocument(m_strings, paths.strings);
  LoadSkinDocument(m_buttons, paths.buttons);
}

bool SkinSet::LoadButtonStringsFallback() {
  if (m_strings.IsEmpty()) {
    LoadSkinDocument(m_strings, m_programFolder + QStringLiteral("strings.xml"));
  }
  return !m_strings.IsEmpty();
}

QString SkinSet::PictureFolder(const QString& skinFolder) const {
  return m_programFolder + QStringLiteral("Skins/") + platform::NativePath(skinFolder) + u'/';
}

QString SkinSet::PicturePath(const QString& skinFolder, const QString& name) const {
  const QString folder = PictureFolder(skinFolder);
  const QString file = platform::NativePath(name);
  if (!m_resolutionFolder.isEmpty()) {
    const QString scaled = folder + m_resolutionFolder + file;
    // isFile rejects a directory of the same name, so only a real file in the resolution subfolder
    // wins over the shared one.
    if (QFileInfo(scaled).isFile()) {
      return scaled;
    }
  }
  return folder + file;
}

SkinSet& CurrentSkinSet() {
  static SkinSet programSet;
  return g_pTestSet != nullptr ? *g_pTestSet : programSet;
}

SkinSet* InstallSkinSetForTesting(SkinSet* set) {
  SkinSet* previous = g_pTestSet;
  g_pTestSet = set;
  return previous;
}
