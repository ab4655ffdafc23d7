#include "uninstall/core/UserMachineFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/platform/KnownFolders.h"
#include "common/platform/RegistryStore.h"

namespace {

using platform::RegRoot;

// Depth-first over the whole tree: a key chain with no values at any depth counts as empty.
bool HoldsAValue(const platform::RegKeyTree& key) {
  if (!key.values.isEmpty()) {
    return true;
  }
  for (const platform::RegKeyTree& sub : key.subKeys) {
    if (HoldsAValue(sub)) {
      return true;
    }
  }
  return false;
}

// The store file of ROOT and its lock file go when the file holds no value. A file
// that cannot be read (damaged) stays for the user to look at.
void RemoveEmptyStoreFile(platform::RegistryStore& store, RegRoot root) {
  const QString file = store.StoreFile(root);
  if (!QFileInfo::exists(file)) {
    return;
  }
  platform::RegKeyTree tree;
  if (!store.ReadTree(root, QString(), &tree).Ok() || HoldsAValue(tree)) {
    return;
  }
  QFile::remove(file);
  // Assumes the store file ends in ".json": "X.json" loses five characters and becomes "X.lock".
  QFile::remove(file.chopped(int(qstrlen(".json"))) + QStringLiteral(".lock"));
}

// A link is never removed here, even a link to an empty folder; rmdir fails quietly on a folder
// that holds anything.
void RemoveIfEmpty(const QString& folder) {
  const QFileInfo info(folder);
  if (info.isDir() && !info.isSymLink()) {
    QDir().rmdir(folder);
  }
}

}  // namespace

void RemoveEmptyUserMachineFolders(const QString& base, platform::RegistryStore& store) {
  if (base.isEmpty()) {
    return;
  }
  RemoveEmptyStoreFile(store, RegRoot::LocalMachine);
  RemoveEmptyStoreFile(store, RegRoot::CurrentUser);
  for (const char* folder : {"ProgramFiles", "System", "Registry"}) {
    RemoveIfEmpty(base + QLatin1String(folder));
  }
  // BASE goes last, since rmdir can only succeed once its three subfolders are gone.
  RemoveIfEmpty(base);
}

// An exact string comparison: any other layout, such as one moved by TARVIK_ROOT, yields an empty
// BASE, and RemoveEmptyUserMachineFolders then does nothing.
QString UserMachineFoldersBase() {
  const QString base = platform::AppDataFolder() + QStringLiteral("tarvik/");
  return platform::SystemFolder() == base + QStringLiteral("System/") &&
                 platform::RegistryFolder() == base + QStringLiteral("Registry/")
             ? base
             : QString();
}
