#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace platform {
class RegistryStore;
}

// The uninstall list of the uninstaller at UNINSTALLERPATH: its folder, its own file
// name without extension, ".dat" ("uninsTarvik Wenlo" reads "uninsTarvik Wenlo.dat").
QString UninstallListPathFor(const QString& uninstallerPath);

struct RemovalSettings {
  QString uninstallerPath;  // the running uninstaller's own file
  int closeWaitMs = 3000;   // the longest wait for the product's windows to close
  // Writes what was skipped or left, and why nothing ran, to the setup log.
  bool debug = false;
};

struct RemovalResult {
  // False when the product's registry key could not be read (a damaged store):
  // nothing was removed.
  bool ran = false;
  int filesRemoved = 0;  // recorded files and shortcuts removed by this run
  // Recorded files still there after the run: those that could not be removed in
  // both passes, and skipped ones that are still there.
  QStringList remainingFiles;
  // Recorded files and folders that this run refused to touch (see Removal).
  QStringList skipped;
  // The uninstaller and its list were removed from the system folder.
  bool removedItself = false;

  // The product is gone: the removal ran and no recorded file is left.
  bool Complete() const { return ran && remainingFiles.isEmpty(); }
};

// Removes the installed product, undoing what the installer did, in this order: opens
// (or creates) the product's registry key; asks "Tarvik Wenlo" and "Tarvik Wenlo
// Glimmet" to close and waits until both are gone (at most closeWaitMs); deletes the
// recorded files in two passes; removes the start-menu folder chain while empty;
// deletes the main program's data folder tree; removes the recorded folders deepest
// first and the destination folder chain while empty; deletes the registry key and
// the autostart value "Tarvik Wenlo". When no recorded file is left, the uninstaller
// and its list are removed from the system folder as well; when one is left, the
// uninstaller, its list and the product's key (which names the install location)
// stay, so that a second run can finish.
//
// The list is outside text and is not trusted. A recorded file or folder is removed
// only when its absolute path, without ".." parts, lies inside the install location
// that the product's key records ("InstallLocation"), or is exactly one of the three
// shortcut files the installer writes (two in the start-menu folder below the
// programs menu, one on the common desktop). It is reached level by level from that
// folder without following a link (platform::RemoveConfined): a link at the install
// location itself, or anywhere on the way, stops it. Every other entry is skipped (in
// debug mode with a "Skipped:" line in the setup log). A recorded path that is itself
// a link is removed as a link.
//
// Every step can run again: a second run, or a run after one that was killed, finds
// what is left and finishes. Folder trees go through platform::DeleteFolderTree, and
// the empty-folder chains stop at a link and at the platform's own folders.
class Removal {
 public:
  // Called after each recorded file or folder that this run removed.
  using RemovedHandler = std::function<void(const QString& path)>;

  Removal(RemovalSettings settings, platform::RegistryStore& store);
  void SetRemovedHandler(RemovedHandler handler) { m_removed = std::move(handler); }

  RemovalResult Run();

 private:
  class Confinement;

  QStringList RemoveFiles(const QStringList& files, const Confinement& confinement, RemovalResult* result);
  void RemoveFolders(const QStringList& folders, const Confinement& confinement, RemovalResult* result);
  void Skip(const QString& path, RemovalResult* result);
  void RemoveItself(RemovalResult* result);

  RemovalSettings m_settings;
  platform::RegistryStore& m_store;
  RemovedHandler m_removed;
};
