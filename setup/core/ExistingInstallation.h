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
  None,                   // nothing registered: install
  UninstallerRan,         // the registered uninstaller ran to its end: the installer ends
  UninstallerNotStarted,  // registered, but its uninstaller cannot start: the installer
                          // ends too, with a message, and installs nothing
};

// The check the wizard makes before it shows itself: when an installation is
// registered, runs its uninstaller (no arguments) and waits until it ends. Installing
// over a registration whose uninstaller cannot start would replace its uninstall list
// and leave the earlier installation's files with nobody to remove them.
ExistingInstallation HandOverToRegisteredUninstaller(const platform::RegistryStore& store, bool debug);
