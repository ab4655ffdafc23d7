#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include "tests/support/TestEnvironment.h"

// A machine for installing on: the sandbox of TestEnvironment with the folders and the
// registry keys that a real machine has before the product comes (program files,
// programs menu, desktop, system folder, the uninstall and autostart keys), and a small
// installer package beside it.
class InstallSandbox {
 public:
  InstallSandbox();

  TestEnvironment& Environment() { return m_env; }
  // The installer's folder, ending in "/": Setup/File/ and Setup/unist/ below it.
  QString InstallerFolder() const { return m_installer; }
  // The package's files below Setup/File/ (relative paths) and the language folder's.
  const QStringList& PackageFiles() const { return m_packageFiles; }
  const QStringList& LanguageFiles() const { return m_languageFiles; }

  // Adds COUNT files of SIZE bytes in FOLDERS sub-folders below Setup/File/data/.
  void AddBulkFiles(int count, int folders, qsizetype size);

  // Every entry below the sandbox's root with its kind, permissions, size and content
  // digest (a link with its target), for comparing the machine before and after.
  QMap<QString, QString> Listing() const;

 private:
  void AddPackageFile(const QString& relative, const QByteArray& bytes, int mode = 0644);

  TestEnvironment m_env;
  QString m_installer;
  QStringList m_packageFiles;
  QStringList m_languageFiles;
};

// The uninstall list as the package ships it for English: the uninstaller's texts.
QByteArray PackageUninstallList();
