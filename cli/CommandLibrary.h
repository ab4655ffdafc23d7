#pragma once

#include <QStringList>

#include "app/core/DeviceInfo.h"

struct Command;

// The command library holds what needs libcurl, minizip or libudev, so that wenlo starts
// without loading them (libcurl alone brings some 40 libraries) for every other command.
// wenlo loads it with dlopen from a fixed place beside its own executable (never from the
// current folder or a path from the environment): the build tree and the installed layout
// both put it at ../lib/tarvik-wenlo/ from the folder of wenlo.

// Marks a function wenlo looks up in the library by its name.
#define WENLO_LIBRARY_ENTRY extern "C" __attribute__((visibility("default")))

// Runs COMMAND, whose libraryEntry names its function in the library. When the library
// cannot be loaded, says why on standard error and returns kExitFailed.
int RunLibraryCommand(const Command& command, const QStringList& args);

// EnumerateHidDevices through the library. False, said on standard error, when the library
// cannot be loaded.
bool EnumerateHidDevicesThroughLibrary(DeviceList& list);
