#pragma once

#include <QString>

// Where the skin documents of a program are: Skins.xml in the program's folder,
// Strings.xml in its language folder and Buttons.xml in the language folder's
// "Skins/" + resolution folder.

// The language folder of a language index ("Lang/EN/" for 0 ... "Lang/Swedish/" for
// 16); empty for any other index (255 when no language was chosen), which means the
// program's folder itself.
QString LanguageFolder(int languageIndex);

// The resolution folder for the primary screen's width: "1920x1080/" above 1920
// pixels, "1366x768/" above 1366, else "960x540/".
QString ResolutionFolder(int screenWidth);

struct SkinDocumentPaths {
  QString skins;
  QString strings;
  QString buttons;
};

// The full paths of the three skin documents below `folder` (which ends in a
// separator). Backslashes in any part become the platform's separator.
SkinDocumentPaths SkinPaths(const QString& folder, const QString& languageFolder,
                            const QString& resolutionFolder);
// The same below the folder of the running program.
SkinDocumentPaths ProgramSkinPaths(const QString& languageFolder, const QString& resolutionFolder);

// A picture for screens of twice the density lies beside its picture as NAME@2x.EXT
// ("Skins/1920x1080/MainNormal@2x.jpg"): the same drawing with twice the pixels each
// way, so that no rectangle of the skin changes. PATH's last part gets the "@2x".
QString HighDensityPicturePath(const QString& path);
