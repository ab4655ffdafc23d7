/*
 * Holds the three shared skin documents as function-local statics, made on the first call and kept
 * until the process ends. Loading reads a file and then parses it. LoadSkinDocuments ignores each
 * result.
 */
#include "skin/SkinDocuments.h"

#include "common/platform/KnownFolders.h"
#include "xml/XmlTree.h"

XmlTree& SkinsDocument() {
  static XmlTree document;
  return document;
}

XmlTree& StringsDocument() {
  static XmlTree document;
  return document;
}

XmlTree& ButtonsDocument() {
  static XmlTree document;
  return document;
}

bool LoadSkinDocument(XmlTree& document, const QString& path) {
  if (!document.ReadTextFile(path)) {
    return false;
  }
  document.ParseText();
  return true;
}

void LoadSkinDocuments(const SkinDocumentPaths& paths) {
  LoadSkinDocument(SkinsDocument(), paths.skins);
  LoadSkinDocument(StringsDocument(), paths.strings);
  LoadSkinDocument(ButtonsDocument(), paths.buttons);
}

bool EnsureStringsDocument(const QString& folder) {
  // A strings document that is already loaded is never replaced.
  if (StringsDocument().IsEmpty()) {
    LoadSkinDocument(StringsDocument(), platform::NativePath(folder + QStringLiteral("strings.xml")));
  }
  return !StringsDocument().IsEmpty();
}
