#pragma once

#include <QString>

namespace platform {
class RegistryStore;
}

// Run by a normal user, the installer keeps its "machine-wide" folders below the
// user's data folder ($XDG_DATA_HOME/tarvik/: ProgramFiles/, System/, Registry/). Once
// the product is removed, those folders go too when nothing else is in them, and so do
// registry store files that hold no value any more (only the empty key chain the
// product's key stood in). BASE ends in "/"; the store is the one below BASE.
//
// Folders that still hold something and a store file with any value stay as they are.
void RemoveEmptyUserMachineFolders(const QString& base, platform::RegistryStore& store);

// BASE for this process: the per-user folder when the machine-wide folders lie below
// it (a normal user without TARVIK_ROOT), empty otherwise.
QString UserMachineFoldersBase();
