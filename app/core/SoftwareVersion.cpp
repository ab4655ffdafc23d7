#include "app/core/SoftwareVersion.h"

#include "common/platform/KnownFolders.h"
#include "skin/SkinLookup.h"
#include "skin/SkinSet.h"
#include "xml/XmlTree.h"

QString GetSoftwareVersion() { return ReadSoftwareVersion(platform::ExeFolder()); }

QString ReadSoftwareVersion(const QString& folder) {
  // Read on its own, not through the shared skin documents: the version comes from
  // the file beside the program even before any skin is loaded.
  XmlTree document;
  LoadSkinDocument(document, platform::NativePath(folder) + QStringLiteral("Skins.xml"));
  return SkinText(document, u"INFO", u"SW_VERSION");
}
