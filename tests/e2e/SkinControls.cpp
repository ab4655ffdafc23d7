/*
 * Finds where end-to-end tests should click on controls. Skin button entries come from a buttons
 * XmlTree and become rectangles through ParseSkinRect. Uninstaller places come from the BUTTONPOS
 * section of its list file, parsed by ButtonPos::Parse. The overloads that take a path load the
 * document again on each call, and every centre is the centre of the matching rectangle.
 */
#include "tests/e2e/SkinControls.h"

#include "common/IniFile.h"
#include "skin/SkinLookup.h"
#include "skin/SkinRect.h"
#include "skin/SkinSet.h"
#include "uninstall/ButtonPos.h"
#include "xml/XmlTree.h"

namespace {

QString ListValue(const QString& listPath, const QString& key) {
  return CIniFile(listPath).ReadString(QStringLiteral("BUTTONPOS"), key, QString());
}

}  // namespace

QRect ControlRect(XmlTree& buttons, QStringView section, QStringView key) {
  return ToQRect(ParseSkinRect(SkinText(buttons, section, key)));
}

QRect ControlRect(const QString& buttonsXml, QStringView section, QStringView key) {
  XmlTree buttons;
  // A document that cannot be loaded gives a default QRect, the same result a missing entry gives.
  if (!LoadSkinDocument(buttons, buttonsXml)) return QRect();
  return ControlRect(buttons, section, key);
}

QPoint ControlCentre(XmlTree& buttons, QStringView section, QStringView key) {
  return ControlRect(buttons, section, key).center();
}

QPoint ControlCentre(const QString& buttonsXml, QStringView section, QStringView key) {
  return ControlRect(buttonsXml, section, key).center();
}

QRect UninstallerPlace(const QString& listPath, const QString& key) {
  return ButtonPos::Parse(ListValue(listPath, key)).rect;
}

QRect UninstallerClosingButton(const QString& listPath, int windowWidth) {
  return ClosingButtonRect(UninstallerPlace(listPath, QStringLiteral("MAIN")),
                           UninstallerPlace(listPath, QStringLiteral("NO")), windowWidth);
}
