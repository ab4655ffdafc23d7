/*
 * Finds an entry by section and key in a skin document and returns its text or one of its
 * attributes. Both give empty text when no entry matches.
 */
#include "skin/SkinLookup.h"

#include "xml/XmlTree.h"

namespace {

// Leaves the document positioned at the entry; false when there is none.
bool FindEntry(XmlTree& document, QStringView section, QStringView key) {
  // Every lookup starts from the top, whatever position an earlier lookup left.
  document.Rewind();
  if (!document.NextChild(section)) {
    return false;
  }
  document.EnterChild();
  // When the key is not in this section, the next section of the same name is entered and searched
  // too.
  while (!document.NextChild(key)) {
    if (!document.NextChild(section)) {
      return false;
    }
    document.EnterChild();
  }
  return true;
}

}  // namespace

QString SkinText(XmlTree& document, QStringView section, QStringView key) {
  return FindEntry(document, section, key) ? document.ChildText() : QString();
}

QString SkinAttribute(XmlTree& document, QStringView section, QStringView key, QStringView attribute) {
  return FindEntry(document, section, key) ? document.ChildAttribute(attribute) : QString();
}
