#pragma once

#include <QString>
#include <QStringView>

class XmlTree;

// Every skin lookup goes root -> section -> entry. When a section lacks the entry,
// the lookup goes on in the section's own child of the same name, and so on down.
// Names compare case-sensitively; anything missing gives the empty string.
//
// A lookup moves the document's shared cursor (Rewind, NextChild), so lookups
// belong to the UI thread: never look up from another thread while windows read the
// same document. Section and key names are in skin/SkinKeys.h.

// The text content of root/section/key.
QString SkinText(XmlTree& document, QStringView section, QStringView key);
// The attribute of root/section/key.
QString SkinAttribute(XmlTree& document, QStringView section, QStringView key, QStringView attribute);
