#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "common/IniFile.h"

// The uninstall list "uninsTarvik Wenlo.dat": an INI file whose section "File" holds
// the installed files and shortcuts as "0", "1", ... and section "Path" the folders
// created below the destination folder, each with its count in "NUM". The installer
// numbers the records as it goes; the uninstaller reads them back.
class UninstallList {
 public:
  struct Records {
    // "File" 0 .. NUM-1 and "Path" 0 .. NUM-1 in number order; a number without a key
    // is left out.
    QStringList files;
    QStringList folders;
  };

  explicit UninstallList(const QString& path) : m_file(path) {}

  const QString& Path() const { return m_file.Path(); }
  // The next "File" and "Path" numbers: how many records of each were added.
  int FileCounter() const { return m_fileCounter; }
  int PathCounter() const { return m_pathCounter; }

  // Records go to the file at the next Flush, in the order they were added.
  void AddFile(const QString& path);
  void AddFolder(const QString& folder);
  // Writes the pending records in one rewrite of the file; false (records kept) when
  // that fails.
  bool Flush();
  // Flushes and writes "File"/"NUM" and "Path"/"NUM".
  bool WriteCounts();
  // The reason of the last failed write.
  const QString& LastError() const { return m_lastError; }

  // The records of the list at PATH, from one read of the file. A missing file or
  // count reads as no records.
  static Records Read(const QString& path);

 private:
  CIniFile m_file;
  QList<IniEntry> m_pending;
  int m_fileCounter = 0;
  int m_pathCounter = 0;
  QString m_lastError;
};
