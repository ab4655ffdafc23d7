#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

#include "common/UninstallList.h"
#include "common/platform/ProcessLauncher.h"
#include "common/platform/Shortcut.h"

namespace platform {
class RegistryStore;
}

// What the wizard hands to the installation.
struct InstallSettings {
  QString installerFolder;  // the folder of the installer program, ending in "/"
  QString languageFolder;   // the chosen language's folder, such as "Lang/EN/"
  QString destination;      // the destination folder, without a trailing "/"
  bool debug = false;       // writes the installer's trace (common/SetupLog.h)
};

// "InstallDate": the year in full, month and day with two digits ("20260307").
QString InstallDateText(const QDate& date);

// The destination the wizard offers first: the start-menu folder text below the
// program files folder, without a trailing "/".
QString DefaultDestination();

// The installation of the product from the package below the installer folder:
// "Setup/File/" (the files to install, with the language folders below it) and
// "Setup/unist/" (the uninstaller and the uninstall list of each language).
//
// The wizard calls RunPhase1 and then RunPhase2, each inside its own timer event, so
// that it can repaint in between. Progress is reported after every copied file; the
// total is known before copying starts, so the progress bar's range fits the package.
// No step stops the installation: what failed is collected in Failures() (and traced
// in debug mode) for the wizard to show on its last step. Only what was written is
// recorded in the uninstall list; something of the user's that stands where a file or
// folder of the package belongs (a link, a folder in a file's place, a file in a
// folder's place) is left as it is and is a failure, with nothing installed below it.
class Installation {
 public:
  // Called after every file of the package with the number of files handled so far
  // (copied or failed), from 1 to FilesToCopy(); a folder that cannot be installed
  // counts all its files at once.
  using ProgressHandler = std::function<void(int filesCopied)>;

  Installation(InstallSettings settings, platform::RegistryStore& store);

  void SetProgressHandler(ProgressHandler handler) { m_progress = std::move(handler); }
  // How many files the two phases copy: every file below "Setup/File/" and, once more,
  // every file below the language folder there. A link in the package is not copied
  // (it is a failure), and nothing below it is counted.
  int FilesToCopy() const;

  // Asks the running product to close, starts the uninstall list from the package's
  // list of the chosen language, and copies "Setup/File/" into the destination.
  void RunPhase1();
  // Copies the language folder's files over the destination's root, registers the
  // product, creates the three shortcuts, puts the uninstaller and the list into the
  // system folder and, in debug mode, checks every recorded file.
  void RunPhase2();

  int FileCounter() const { return m_list.FileCounter(); }
  int PathCounter() const { return m_list.PathCounter(); }
  // The uninstall list being written: the system folder's "uninsTarvik Wenlo.dat".
  QString UninstallListPath() const { return m_list.Path(); }
  // The uninstaller's place as registered ("UninstallString").
  QString UninstallerPath() const { return m_uninstaller; }
  // One line per step that failed (a file not copied, the registry, a shortcut, ...).
  const QStringList& Failures() const { return m_failures; }

 private:
  QString PackageFiles() const;
  bool DestinationUsable();
  void CopyTree(const QString& sourceFolder, const QString& destinationFolder);
  void FilesHandled(int count);
  bool CopyOneFile(const QString& source, const QString& target);
  void AddShortcut(const platform::ShortcutRequest& request);
  void Register();
  void CheckRecords();
  void Fail(const QString& what);

  InstallSettings m_settings;
  platform::RegistryStore& m_store;
  UninstallList m_list;
  ProgressHandler m_progress;
  QString m_uninstaller;
  QStringList m_failures;
  bool m_destinationReported = false;
  int m_filesHandled = 0;
};

// Starts the installed main program from the destination folder with "true" (and
// "debug" in debug mode), without waiting for it: the wizard's Done.
platform::LaunchResult StartInstalledProgram(const QString& destination, bool debug);
