#include "uninstall/core/Removal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <optional>

#include "common/platform/FolderTree.h"
#include "common/platform/KnownFolders.h"
#include "common/platform/RegistryStore.h"
#include "setup/core/ProductNames.h"
#include "setup/core/ProductWindows.h"
#include "setup/core/UninstallList.h"

namespace {

using platform::RegRoot;

// A file that another program still holds may let go a moment later.
constexpr unsigned long kRetryMs = 50;

enum class Outcome { Removed, Missing, Failed };

bool IsThere(const QFileInfo& info) { return info.exists() || info.isSymLink(); }

// One recorded file or shortcut. A link goes as a link; a folder in a file's place is
// not what was recorded and stays. The common case, a file that is there, costs one
// system call.
Outcome RemoveRecordedFile(const QString& path) {
  if (QFile::remove(path)) {
    return Outcome::Removed;
  }
  const QFileInfo info(path);
  if (!IsThere(info)) {
    return Outcome::Missing;
  }
  if (info.isDir() && !info.isSymLink()) {
    return Outcome::Failed;
  }
  QThread::msleep(kRetryMs);
  return QFile::remove(path) ? Outcome::Removed : Outcome::Failed;
}

// One recorded folder, removed only when empty; a link in its place goes as a link.
Outcome RemoveRecordedFolder(const QString& folder) {
  const QString place = folder.endsWith('/') ? folder.chopped(1) : folder;
  const QFileInfo info(place);
  if (!IsThere(info)) {
    return Outcome::Missing;
  }
  if (info.isSymLink()) {
    return QFile::remove(place) ? Outcome::Removed : Outcome::Failed;
  }
  if (!info.isDir()) {
    return Outcome::Failed;
  }
  if (QDir().rmdir(place)) {
    return Outcome::Removed;
  }
  // A folder that still holds something will not be empty a moment later.
  if (!QDir(place).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    return Outcome::Failed;
  }
  QThread::msleep(kRetryMs);
  return QDir().rmdir(place) ? Outcome::Removed : Outcome::Failed;
}

// Removes FOLDER and then each parent while it is empty. With a BASE (ending in "/")
// the chain is RELATIVE below it and never leaves it; without one, RELATIVE must be
// absolute. The chain ends at the first folder that stays, at a link, and before any
// of the platform's own folders (the program files folder, the home, ...).
void RemoveEmptyChain(const QString& base, const QString& relative) {
  QString folder = base.isEmpty() ? platform::NativePath(relative) : platform::ConfinedPath(base, relative);
  if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) {
    return;
  }
  folder = QDir::cleanPath(folder);
  const QString floor = base.isEmpty() ? QString() : QDir::cleanPath(base) + '/';
  while (folder.startsWith(floor) && folder.size() > floor.size() && !platform::IsProtectedFolder(folder)) {
    const QFileInfo info(folder);
    if (info.isSymLink()) {
      return;
    }
    if (info.exists() && !QDir().rmdir(folder)) {
      return;
    }
    const qsizetype slash = folder.lastIndexOf('/');
    if (slash <= 0) {
      return;
    }
    folder.truncate(slash);
  }
}

std::optional<QString> StringValue(const platform::RegistryStore& store, const QString& key,
                                   const QString& name) {
  platform::RegValue value;
  if (!store.QueryValue(RegRoot::LocalMachine, key, name, &value).Ok() ||
      value.type != platform::RegValue::Type::String) {
    return std::nullopt;
  }
  return value.strData;
}

bool SameFolder(const QString& a, const QString& b) {
  const QString resolvedA = QFileInfo(a).canonicalFilePath();
  return !resolvedA.isEmpty() && resolvedA == QFileInfo(b).canonicalFilePath();
}

}  // namespace

QString UninstallListPathFor(const QString& uninstallerPath) {
  const QFileInfo program(uninstallerPath);
  return program.absolutePath() + '/' + program.completeBaseName() + QStringLiteral(".dat");
}

Removal::Removal(RemovalSettings settings, platform::RegistryStore& store)
    : m_settings(std::move(settings)), m_store(store) {}

RemovalResult Removal::Run() {
  RemovalResult result;
  const QString key = QLatin1String(kProductUninstallKey);
  // A store that cannot be read stops the removal before anything is deleted. A
  // missing key is no reason to stop (a second run, or one after a run that was cut
  // short) and is not created just to be deleted again.
  const platform::RegResult opened = m_store.KeyExists(RegRoot::LocalMachine, key);
  if (!opened.Ok() && opened.status != platform::RegStatus::NotFound) {
    return result;
  }
  result.ran = true;

  CloseProductWindows(m_settings.closeWaitMs);

  const UninstallList::Records records =
      UninstallList::Read(UninstallListPathFor(m_settings.uninstallerPath));
  RemoveFiles(records.files, &result);

  if (const std::optional<QString> startMenu =
          StringValue(m_store, key, QStringLiteral("StartMenu Folder"))) {
    RemoveEmptyChain(platform::CommonProgramsFolder(), *startMenu);
  }
  const QString appData = platform::AppDataFolder();
  if (!appData.isEmpty()) {
    platform::DeleteFolderTree(appData + kDataFolderName.toString() + '/');
  }
  if (const std::optional<QString> location = StringValue(m_store, key, QStringLiteral("InstallLocation"))) {
    RemoveFolders(records.folders);
    RemoveEmptyChain(QString(), *location);
  }

  m_store.DeleteTree(RegRoot::LocalMachine, key);
  if (m_store.KeyExists(RegRoot::LocalMachine, QLatin1String(kRunKey)).Ok()) {
    m_store.DeleteValue(RegRoot::LocalMachine, QLatin1String(kRunKey), QLatin1String(kRunValueName));
  }
  RemoveItself(&result);
  return result;
}

// Two passes: the second catches files that were still in use during the first. A
// file that went in the first pass is not there for the second, so only the ones that
// stayed are tried again.
void Removal::RemoveFiles(const QStringList& files, RemovalResult* result) {
  QStringList left;
  for (const QString& path : files) {
    if (!path.isEmpty()) {
      left.append(path);
    }
  }
  for (int pass = 0; pass < 2; ++pass) {
    QStringList stayed;
    for (const QString& path : left) {
      switch (RemoveRecordedFile(path)) {
        case Outcome::Removed:
          ++result->filesRemoved;
          if (m_removed) {
            m_removed(path);
          }
          break;
        case Outcome::Failed:
          stayed.append(path);
          break;
        case Outcome::Missing:
          break;
      }
    }
    left = stayed;
  }
  result->remainingFiles = left;
}

// Deepest first: the folders were recorded as they were created, parents first.
void Removal::RemoveFolders(const QStringList& folders) {
  for (int pass = 0; pass < 2; ++pass) {
    for (qsizetype i = folders.size() - 1; i >= 0; --i) {
      if (!folders.at(i).isEmpty() && RemoveRecordedFolder(folders.at(i)) == Outcome::Removed && m_removed) {
        m_removed(folders.at(i));
      }
    }
  }
}

// The uninstaller and its list go last, and only from the system folder (never from
// an installer package it was started from) and only when nothing recorded is left,
// so that a run that could not finish can be repeated.
void Removal::RemoveItself(RemovalResult* result) {
  const QString uninstaller = m_settings.uninstallerPath;
  if (!result->remainingFiles.isEmpty() || uninstaller.isEmpty() ||
      !SameFolder(QFileInfo(uninstaller).absolutePath(), platform::SystemFolder())) {
    return;
  }
  const QString list = UninstallListPathFor(uninstaller);
  QFile::remove(list);
  QFile::remove(uninstaller);
  result->removedItself = !IsThere(QFileInfo(list)) && !IsThere(QFileInfo(uninstaller));
}
