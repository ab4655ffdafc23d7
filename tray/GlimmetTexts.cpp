/*
 * Loads the tray program's three skin documents from one folder. It reads the icon tip and the
 * exit entry from the GLIMMET section of the strings document and cuts the tip with LimitTipText.
 */
#include "tray/GlimmetTexts.h"

#include "skin/SkinKeys.h"
#include "skin/SkinLookup.h"
#include "skin/SkinSet.h"

void LoadGlimmetSkin(SkinSet& set, const QString& folder) {
  set.LoadPaths(
      folder, SkinDocumentPaths{folder + QStringLiteral("Skins.xml"), folder + QStringLiteral("Strings.xml"),
                                folder + QStringLiteral("Buttons.xml")});
}

GlimmetTexts ReadGlimmetTexts(SkinSet& set) {
  GlimmetTexts texts;
  texts.tip = LimitTipText(SkinText(set.Strings(), skinkey::kSectionGlimmet, skinkey::kName));
  texts.exit = SkinText(set.Strings(), skinkey::kSectionGlimmet, skinkey::kExit);
  return texts;
}

QString LimitTipText(const QString& text) {
  if (text.size() <= kMaxTipLength) {
    return text;
  }
  // For example, 126 units followed by a pair make 128 units; index 126 is the high surrogate, so
  // only 126 units are kept.
  const bool splitsPair = text.at(kMaxTipLength - 1).isHighSurrogate();
  return text.left(splitsPair ? kMaxTipLength - 1 : kMaxTipLength);
}
