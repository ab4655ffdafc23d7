#include "tray/GlimmetTexts.h"

#include "skin/SkinDocuments.h"
#include "skin/SkinLookup.h"
#include "xml/XmlTree.h"

GlimmetTexts ReadGlimmetTexts(const QString& folder) {
  XmlTree strings;
  LoadSkinDocument(strings, folder + QStringLiteral("Strings.xml"));
  GlimmetTexts texts;
  texts.tip = LimitTipText(SkinText(strings, u"GLIMMET", u"NAME"));
  texts.exit = SkinText(strings, u"GLIMMET", u"EXIT");
  return texts;
}

QString LimitTipText(const QString& text) {
  if (text.size() <= kMaxTipLength) {
    return text;
  }
  const bool splitsPair = text.at(kMaxTipLength - 1).isHighSurrogate();
  return text.left(splitsPair ? kMaxTipLength - 1 : kMaxTipLength);
}
