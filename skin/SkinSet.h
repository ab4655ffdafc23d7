#pragma once

#include <QString>

#include "skin/SkinFolders.h"
#include "xml/XmlTree.h"

// Reads the file into the document and, when that worked, builds its table; true
// when the file was read (a badly formed document still answers what it can).
bool LoadSkinDocument(XmlTree& document, const QString& path);

// The three skin documents of a program (Skins.xml, Strings.xml, Buttons.xml) with
// the folders they came from. Each program loads its set once at start and every
// window reads it for the life of the process; a document whose file is missing is
// empty and every lookup in it gives the empty text.
//
// Lookups move the documents' shared cursor (Rewind/NextChild), so a set belongs to
// the UI thread and is never read from another thread.
class SkinSet {
 public:
  SkinSet();

  // Loads Skins.xml from PROGRAMFOLDER, Strings.xml from its LANGUAGEFOLDER and
  // Buttons.xml from the language folder's "Skins/" + RESOLUTIONFOLDER (folders end
  // in a separator; an empty language folder means the program folder itself).
  void Load(const QString& programFolder, const QString& languageFolder, const QString& resolutionFolder);
  // Loads the documents from explicit paths (the tray program reads all three from
  // one folder); PROGRAMFOLDER is still where pictures and fonts are found.
  void LoadPaths(const QString& programFolder, const SkinDocumentPaths& paths);

  // The one load that happens on demand: programs that load no strings document
  // themselves still get their button font, because the first image button calls
  // this. While the strings document is empty it loads the program folder's
  // "strings.xml" (lower case) into it. Returns whether the document now has text.
  bool LoadButtonStringsFallback();

  XmlTree& Skins() { return m_skins; }
  XmlTree& Strings() { return m_strings; }
  XmlTree& Buttons() { return m_buttons; }

  // Ends in a separator; the running program's folder until a load says otherwise.
  const QString& ProgramFolder() const { return m_programFolder; }
  const QString& LanguageFolder() const { return m_languageFolder; }
  const QString& ResolutionFolder() const { return m_resolutionFolder; }
  // Program folder + "Skins/" + SKINFOLDER + "/": where a window's pictures are.
  QString PictureFolder(const QString& skinFolder) const;
  // Where the picture NAME of a window whose pictures are in SKINFOLDER is. A folder
  // that serves every resolution (the popups' "PopDlg") may hold a version per
  // resolution in a subfolder named like the resolution folder ("PopDlg/1920x1080/");
  // that one wins when it has the file, so a skin with one set of pictures still works.
  QString PicturePath(const QString& skinFolder, const QString& name) const;

 private:
  XmlTree m_skins;
  XmlTree m_strings;
  XmlTree m_buttons;
  QString m_programFolder;
  QString m_languageFolder;
  QString m_resolutionFolder;
};

// The set the lookups of the toolkit read: the program's own, unless a test has
// installed another.
SkinSet& CurrentSkinSet();
// Makes SET the current one (nullptr: the program's own again) and returns the one
// that was current before. For tests.
SkinSet* InstallSkinSetForTesting(SkinSet* set);
