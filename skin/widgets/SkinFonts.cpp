/*
 * Registers the skin's font files with Qt's application font database and records their ids in a
 * static list, which RemoveSkinFonts uses to unregister exactly those fonts.
 */
#include "skin/widgets/SkinFonts.h"

#include <QFontDatabase>
#include <QList>

#include "skin/SkinSet.h"

namespace {

QList<int>& AddedFonts() {
  static QList<int> ids;
  return ids;
}

}  // namespace

QStringList ProgramFontFiles() {
  return {QStringLiteral("Fonts/HeroicCondensed-Medium.otf"),
          QStringLiteral("Fonts/HeroicCondensed-Bold.otf"), QStringLiteral("Fonts/NotoSans-Regular_3.ttf")};
}

int AddSkinFonts(const QStringList& files) {
  int added = 0;
  for (const QString& file : files) {
    const int id = QFontDatabase::addApplicationFont(CurrentSkinSet().ProgramFolder() + file);
    // A negative id means the file was not loaded; such a file is neither kept nor counted.
    if (id >= 0) {
      AddedFonts().append(id);
      ++added;
    }
  }
  return added;
}

void RemoveSkinFonts() {
  for (int id : AddedFonts()) {
    QFontDatabase::removeApplicationFont(id);
  }
  AddedFonts().clear();
}
