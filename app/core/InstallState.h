#pragma once

#include <QHash>
#include <QString>

#include <optional>

#include "app/core/DeviceInfo.h"

namespace platform {
class RegistryStore;
struct RegResult;
struct RegKeyTree;
}  // namespace platform

// The machine-wide key below which every installed program has its uninstall key.
inline constexpr char16_t kUninstallKey[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// Registry values are read into a buffer of 256 bytes: at most 127 UTF-16 units.
inline constexpr int kMaxRegistryValueUnits = 127;

// The string values of one uninstall key that the device records take over; a value
// that is missing or not a string stays nullopt.
struct UninstallEntry {
  std::optional<QString> installLocation;
  std::optional<QString> uninstallString;
  std::optional<QString> displayVersion;
};

// Where the uninstall keys are looked up.
class UninstallEntries {
 public:
  virtual ~UninstallEntries() = default;
  // False when no uninstall key of that name exists.
  virtual bool Find(const QString& regKey, UninstallEntry* entry) const = 0;
};

// Reads the registry store at every lookup, so that a program installed a moment ago
// is seen at once.
class RegistryUninstallEntries final : public UninstallEntries {
 public:
  explicit RegistryUninstallEntries(const platform::RegistryStore& store) : m_store(store) {}
  bool Find(const QString& regKey, UninstallEntry* entry) const override;

 private:
  const platform::RegistryStore& m_store;
};

// The uninstall keys read once and held in memory, for reading a whole catalog. It
// answers as the store would: names are compared without regard to case, and a name
// with backslashes is a path to a key further down.
class UninstallSnapshot final : public UninstallEntries {
 public:
  // The uninstall key and every key below it with its values, from one read of the
  // store. A store that cannot be read gives an empty snapshot and its error in
  // *RESULT; a missing uninstall key is no error.
  static UninstallSnapshot Load(const platform::RegistryStore& store, platform::RegResult* result = nullptr);
  void Add(const QString& regKey, const UninstallEntry& entry);
  bool Find(const QString& regKey, UninstallEntry* entry) const override;
  // The keys held, nested ones and the uninstall key itself included.
  int Size() const { return int(m_entries.size()); }

 private:
  void AddTree(const QString& path, const platform::RegKeyTree& key);

  QHash<QString, UninstallEntry> m_entries;
};

// What a refresh reads and where it may remove the device software's own shortcuts.
struct InstallEnvironment {
  const UninstallEntries* entries = nullptr;
  QString commonDesktop;   // ends in "/"
  QString commonPrograms;  // ends in "/"
  // Off for tools that only look: nothing is removed then.
  bool removeShortcuts = true;

  // ENTRIES with the platform's common desktop and common programs folders.
  static InstallEnvironment ForMachine(const UninstallEntries& entries);
};

// Looks up the uninstall key that szRegKey names: sets bInstalled, copies the values
// "InstallLocation", "UninstallString" and "DisplayVersion" that are strings of at most
// 127 units (others leave their field as it was), and for an installed device removes
// the desktop file szDesktopLink and the program-menu folder szStartMenuFolder that
// its own installer made. Both names stay inside their folder: absolute names, ".."
// parts and paths through a link that leaves the folder are not removed.
void RefreshInstallState(DEVICE_INFO& d, const InstallEnvironment& env);
// The same against the machine's registry store, read now.
void RefreshInstallState(DEVICE_INFO& d);
