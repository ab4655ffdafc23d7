#pragma once

#include <QString>

#include <optional>

namespace platform {
class RegistryStore;
}

// An installation is registered when the product's uninstall key holds the string
// value "UninstallString": the command of its uninstaller.
std::optional<QString> RegisteredUninstaller(const platform::RegistryStore& store);

enum class ExistingInstallation {
  None,                // nothing registered: install
  UninstallerRan,      // the registered uninstaller ran to its end: the installer ends
  UninstallerMissing,  // registered, but its uninstaller cannot start: install over it
};

// The check the wizard makes before it shows itself: when an installation is
// registered, runs its uninstaller (no arguments) and waits until it ends. A
// registration whose uninstaller is gone does not block installing for good.
ExistingInstallation HandOverToRegisteredUninstaller(const platform::RegistryStore& store, bool debug);
