#include "cli/CommandLibrary.h"

#include <climits>

#include <dlfcn.h>
#include <unistd.h>

#include "cli/Command.h"
#include "cli/Output.h"

namespace {

// Beside the executable as /proc/self/exe names it, links resolved: a link to wenlo elsewhere
// does not move the library, and neither the current folder, argv[0] (Qt's fallback for the
// program's folder) nor the environment decides it. Empty when /proc cannot say.
QByteArray LibraryPath() {
  char target[PATH_MAX];
  const ssize_t size = readlink("/proc/self/exe", target, sizeof target);
  if (size <= 0 || size == ssize_t(sizeof target)) {
    return {};
  }
  QByteArray path(target, size);
  return path.left(path.lastIndexOf('/') + 1) + WENLO_LIBRARY_RELATIVE_PATH;
}

// The library's function NAME, loading the library the first time; nullptr, said on
// standard error, when it cannot be loaded or lacks NAME.
void* LibraryFunction(const char* name) {
  static void* library = nullptr;
  if (library == nullptr) {
    const QByteArray path = LibraryPath();
    library = path.isEmpty() ? nullptr : dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      PrintError(QStringLiteral("cannot load the command library: %1")
                     .arg(path.isEmpty() ? QStringLiteral("/proc/self/exe cannot be read")
                                         : QString::fromLocal8Bit(dlerror())));
      return nullptr;
    }
  }
  void* function = dlsym(library, name);
  if (function == nullptr) {
    PrintError(QStringLiteral("the command library lacks %1: %2")
                   .arg(QLatin1String(name), QString::fromLocal8Bit(dlerror())));
  }
  return function;
}

}  // namespace

int RunLibraryCommand(const Command& command, const QStringList& args) {
  using Run = int (*)(const QStringList&);
  const auto run = reinterpret_cast<Run>(LibraryFunction(command.libraryEntry));
  return run != nullptr ? run(args) : kExitFailed;
}

bool EnumerateHidDevicesThroughLibrary(DeviceList& list) {
  using Enumerate = void (*)(DeviceList&);
  const auto enumerate = reinterpret_cast<Enumerate>(LibraryFunction("WenloEnumerateHidDevices"));
  if (enumerate == nullptr) {
    return false;
  }
  enumerate(list);
  return true;
}
