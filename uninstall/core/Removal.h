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
};

struct RemovalResult {
  // False when the product's registry key could be neither opened nor created:
  // nothing was removed.
  bool ran = false;
  int filesRemoved = 0;        // recorded files and shortcuts removed by this run
  QStringList remainingFiles;  // recorded files still there after both passes
  // The uninstaller and its list were removed from the system folder.
  bool removedItself = false;
};

// Removes the installed product, undoing what the installer did, in this order: opens
// (or creates) the product's registry key; asks "Tarvik Wenlo" and "Tarvik Wenlo
// Glimmet" to close and waits until both are gone (at most closeWaitMs); deletes the
// recorded files in two passes; removes the start-menu folder chain while empty;
// deletes the main program's data folder tree; removes the recorded folders deepest
// first and the destination folder chain while empty; deletes the registry key and
// the autostart value "Tarvik Wenlo". When no recorded file is left, the uninstaller
// and its list are removed from the system folder as well.
//
// Every step can run again: a second run, or a run after one that was killed, finds
// what is left and finishes. Nothing is followed through a link: a recorded path that
// is a link is removed as a link, folder trees go through platform::DeleteFolderTree,
// and the empty-folder chains stop at the platform's own folders.
class Removal {
 public:
  // Called after each recorded file or folder that this run removed.
  using RemovedHandler = std::function<void(const QString& path)>;

  Removal(RemovalSettings settings, platform::RegistryStore& store);
  void SetRemovedHandler(RemovedHandler handler) { m_removed = std::move(handler); }

  RemovalResult Run();

 private:
  void RemoveFiles(const QStringList& files, RemovalResult* result);
  void RemoveFolders(const QStringList& folders);
  void RemoveItself(RemovalResult* result);

  RemovalSettings m_settings;
  platform::RegistryStore& m_store;
  RemovedHandler m_removed;
};
