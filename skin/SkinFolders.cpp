/*
 * Turns a language index and a screen width into folder parts. These are joined with a base folder
 * into the paths of the three skin documents. A picture path is also given its "@2x" name.
 */
#include "skin/SkinFolders.h"

#include <iterator>

#include "common/platform/KnownFolders.h"

namespace {

// The position is the language index: 17 folders, 0 English through 16 Swedish.
const char* const kLanguageFolders[] = {
    "Lang/EN/",       "Lang/French/",     "Lang/German/",   "Lang/Italian/",  "Lang/Japanese/",
    "Lang/Korean/",   "Lang/Portuguese/", "Lang/Brazil/",   "Lang/Russian/",  "Lang/CS/",
    "Lang/Spanish/",  "Lang/CT/",         "Lang/Thailand/", "Lang/Malaysia/", "Lang/Indonesia/",
    "Lang/Viet_Nam/", "Lang/Swedish/",
};

}  // namespace

QString LanguageFolder(int languageIndex) {
  if (languageIndex < 0 || languageIndex >= int(std::size(kLanguageFolders))) {
    return {};
  }
  return QString::fromLatin1(kLanguageFolders[languageIndex]);
}

// The bounds are strict: a width of 1920 gives "1366x768/" and 1366 gives "960x540/".
QString ResolutionFolder(int screenWidth) {
  if (screenWidth > 1920) {
    return QStringLiteral("1920x1080/");
  }
  if (screenWidth > 1366) {
    return QStringLiteral("1366x768/");
  }
  return QStringLiteral("960x540/");
}

SkinDocumentPaths SkinPaths(const QString& folder, const QString& languageFolder,
                            const QString& resolutionFolder) {
  return {
      platform::NativePath(folder + QStringLiteral("Skins.xml")),
      platform::NativePath(folder + languageFolder + QStringLiteral("Strings.xml")),
      platform::NativePath(folder + languageFolder + QStringLiteral("Skins/") + resolutionFolder +
                           QStringLiteral("Buttons.xml")),
  };
}

SkinDocumentPaths ProgramSkinPaths(const QString& languageFolder, const QString& resolutionFolder) {
  return SkinPaths(platform::ExeFolder(), languageFolder, resolutionFolder);
}

QString HighDensityPicturePath(const QString& path) {
  const qsizetype nameStart = path.lastIndexOf(u'/') + 1;
  const qsizetype dot = path.lastIndexOf(u'.');
  const qsizetype suffixStart = dot > nameStart ? dot : path.size();
  return path.left(suffixStart) + QStringLiteral("@2x") + path.mid(suffixStart);
}
