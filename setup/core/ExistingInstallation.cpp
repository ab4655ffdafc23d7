/*
 * Reads the registered uninstall command and, when one exists, runs it and waits for it to finish.
 * The result reports one of three outcomes: nothing registered, the uninstaller ran, or it could
 * not start.
 */
#include "setup/core/ExistingInstallation.h"

#include "common/ProductNames.h"
#include "common/SetupLog.h"
#include "common/platform/ProcessLauncher.h"
#include "common/platform/RegistryStore.h"

std::optional<QString> RegisteredUninstaller(const platform::RegistryStore& store) {
  platform::RegValue value;
  if (!store
           .QueryValue(platform::RegRoot::LocalMachine, QLatin1String(kProductUninstallKey),
                       QStringLiteral("UninstallString"), &value)
           .Ok() ||
      value.type != platform::RegValue::Type::String) {
    // A failed query, a missing value or a value that is not a string all count as no
    // installation.
    return std::nullopt;
  }
  return value.stringData;
}

ExistingInstallation HandOverToRegisteredUninstaller(const platform::RegistryStore& store, bool debug) {
  const std::optional<QString> command = RegisteredUninstaller(store);
  if (!command.has_value()) {
    return ExistingInstallation::None;
  }
  if (debug) {
    WriteSetupLog("Into Uninstall");
  }
  // The value names the program file itself (its path may hold blanks), as the
  // installer wrote it.
  platform::LaunchRequest request;
  request.program = *command;
  // Waiting means the caller gets control back only after the uninstaller has exited.
  request.wait = true;
  const platform::LaunchResult result = platform::CurrentLauncher().Start(request);
  if (!result.started) {
    if (debug) {
      WriteSetupLog("Uninstall not started:%s", qUtf8Printable(result.message));
    }
    return ExistingInstallation::UninstallerNotStarted;
  }
  return ExistingInstallation::UninstallerRan;
}
