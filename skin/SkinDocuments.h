#pragma once

#include <QString>

#include "skin/SkinFolders.h"

class XmlTree;

// The three skin documents of a program, loaded once and shared by all its windows
// for the life of the process. A document that was never loaded, or whose file is
// missing, is empty and every lookup in it gives the empty text.
XmlTree& SkinsDocument();
XmlTree& StringsDocument();
XmlTree& ButtonsDocument();

// Reads the file into the document and, when that worked, builds its table; true
// when the file was read (a badly formed document still answers what it can).
bool LoadSkinDocument(XmlTree& document, const QString& path);

// Loads the three shared documents from their paths.
void LoadSkinDocuments(const SkinDocumentPaths& paths);

// Programs that load no strings document themselves still get their button font:
// while the shared strings document is empty, the first skinned button loads
// `folder` + "strings.xml" (lower case) into it. Returns whether that document now
// has text.
bool EnsureStringsDocument(const QString& folder);
