#include "app/core/InstallState.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include "common/platform/FolderTree.h"
#include "common/platform/KnownFolders.h"
#include "common/platform/RegistryStore.h"
#include "common/platform/Shortcut.h"

namespace {

using platform::RegRoot;
using platform::RegValue;

QString UninstallKeyOf(const QString& regKey) { return QString::fromUtf16(kUninstallKey) + '\\' + regKey; }

UninstallEntry EntryFromValues(const QList<RegValue>& values) {
  UninstallEntry entry;
  for (const RegValue& value : values) {
    if (value.type != RegValue::Type::String) {
      continue;
    }
    if (value.name.compare(QLatin1String("InstallLocation"), Qt::CaseInsensitive) == 0) {
      entry.installLocation = value.stringData;
    } else if (value.name.compare(QLatin1String("UninstallString"), Qt::CaseInsensitive) == 0) {
      entry.uninstallString = value.stringData;
    } else if (value.name.compare(QLatin1String("DisplayVersion"), Qt::CaseInsensitive) == 0) {
      entry.displayVersion = value.stringData;
    }
  }
  return entry;
}

// A key path as the store reads it: empty segments dropped, names folded.
QString SnapshotKey(const QString& regKey) {
  // Nearly every name is a single key: nothing to tidy.
  if (!regKey.contains('\\')) {
    return platform::RegistryStore::FoldedName(regKey);
  }
  return platform::RegistryStore::FoldedName(regKey.split('\\', Qt::SkipEmptyParts).join('\\'));
}

void CopyRegistryValue(DeviceText& field, const std::optional<QString>& value) {
  if (value && value->size() <= kMaxRegistryValueUnits) {
    SetDeviceText(field, *value);
  }
}

// True when nothing is at PATH. lstat resolves the path as the unlink and rmdir it
// stands in for do (every part but the last), so where it fails they fail too.
bool NothingAt(const QString& path) {
  struct stat info {};
  return lstat(QFile::encodeName(path).constData(), &info) != 0;
}

// The desktop file; a ".lnk" name also takes the desktop entry that stands in for it.
void RemoveDesktopLink(const QString& desktop, const QString& link) {
  const QString path = platform::ConfinedPath(desktop, link);
  if (path.isEmpty()) {
    return;
  }
  // Nearly every refresh finds the shortcut gone already: the links on the way are
  // resolved only when there is something to remove.
  const QString entry = platform::ShortcutFile(path);
  if (NothingAt(path) && (entry == path || NothingAt(entry))) {
    return;
  }
  if (!platform::ParentStaysInside(path, desktop)) {
    return;
  }
  platform::RemoveShortcut(path);
}

void RemoveStartMenuFolder(const QString& programs, const QString& folder) {
  const QString path = platform::ConfinedPath(programs, folder);
  if (path.isEmpty()) {
    return;
  }
  // Without the folder and without its innermost parent there is nothing to remove
  // (the removal of the parents stops at the first that cannot go).
  const qsizetype lastSlash = path.lastIndexOf('/');
  if (NothingAt(path) && (lastSlash < programs.size() || NothingAt(path.left(lastSlash)))) {
    return;
  }
  if (!platform::ParentStaysInside(path, programs)) {
    return;
  }
  platform::DeleteFolderTree(path);
  // The parents that the folder's own installer made, innermost first, while empty.
  QString parent = path;
  for (qsizetype slash = parent.lastIndexOf('/'); slash >= programs.size(); slash = parent.lastIndexOf('/')) {
    parent.truncate(slash);
    if (!QDir().rmdir(parent)) {
      return;
    }
  }
}

}  // namespace

bool RegistryUninstallEntries::Find(const QString& regKey, UninstallEntry* entry) const {
  QList<RegValue> values;
  if (!m_store.ListValues(RegRoot::LocalMachine, UninstallKeyOf(regKey), &values).Ok()) {
    return false;
  }
  *entry = EntryFromValues(values);
  return true;
}

UninstallSnapshot UninstallSnapshot::Load(const platform::RegistryStore& store, platform::RegResult* result) {
  UninstallSnapshot snapshot;
  platform::RegKeyTree tree;
  platform::RegResult read = store.ReadTree(RegRoot::LocalMachine, QString::fromUtf16(kUninstallKey), &tree);
  if (read.Ok()) {
    snapshot.m_entries.reserve(qsizetype(tree.subKeys.size()) + 1);
    snapshot.AddTree(QString(), tree);
  } else if (read.status == platform::RegStatus::NotFound) {
    read = {};  // nothing has been installed yet
  }
  if (result != nullptr) {
    *result = read;
  }
  return snapshot;
}

void UninstallSnapshot::AddTree(const QString& path, const platform::RegKeyTree& key) {
  Add(path, EntryFromValues(key.values));
  for (const platform::RegKeyTree& child : key.subKeys) {
    AddTree(path.isEmpty() ? child.name : path + '\\' + child.name, child);
  }
}

void UninstallSnapshot::Add(const QString& regKey, const UninstallEntry& entry) {
  m_entries.insert(SnapshotKey(regKey), entry);
}

bool UninstallSnapshot::Find(const QString& regKey, UninstallEntry* entry) const {
  const auto it = m_entries.constFind(SnapshotKey(regKey));
  if (it == m_entries.cend()) {
    return false;
  }
  *entry = *it;
  return true;
}

InstallEnvironment InstallEnvironment::ForMachine(const UninstallEntries& entries) {
  InstallEnvironment env;
  env.entries = &entries;
  env.commonDesktop = platform::CommonDesktopFolder();
  env.commonPrograms = platform::CommonProgramsFolder();
  return env;
}

void RefreshInstallState(DEVICE_INFO& d, const InstallEnvironment& env) {
  UninstallEntry entry;
  if (IsEmptyText(d.szRegKey) || env.entries == nullptr ||
      !env.entries->Find(DeviceTextOf(d.szRegKey), &entry)) {
    d.bInstalled = 0;
    return;
  }
  d.bInstalled = 1;
  CopyRegistryValue(d.szInstallLocation, entry.installLocation);
  CopyRegistryValue(d.szUninstallString, entry.uninstallString);
  CopyRegistryValue(d.szDisplayVersion, entry.displayVersion);
  if (!env.removeShortcuts) {
    return;
  }
  if (!IsEmptyText(d.szDesktopLink)) {
    RemoveDesktopLink(env.commonDesktop, DeviceTextOf(d.szDesktopLink));
  }
  if (!IsEmptyText(d.szStartMenuFolder)) {
    RemoveStartMenuFolder(env.commonPrograms, DeviceTextOf(d.szStartMenuFolder));
  }
}

void RefreshInstallState(DEVICE_INFO& d) {
  const platform::RegistryStore store;
  const RegistryUninstallEntries entries(store);
  RefreshInstallState(d, InstallEnvironment::ForMachine(entries));
}
