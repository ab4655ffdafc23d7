#pragma once

#include <QString>

#include <optional>

// How much room the file system of a path has, for downloads that must not fill it.
struct DiskSpace {
  qint64 available = 0;  // bytes an unprivileged writer may still use
  qint64 total = 0;      // size of the file system
};

// The file system holding PATH (a folder); nothing when it cannot be asked. Goes
// through the probe set for tests, if any. Safe on any thread.
std::optional<DiskSpace> QueryDiskSpace(const QString& path);

using DiskSpaceProbe = std::optional<DiskSpace> (*)(const QString& path);
// Replaces the file system's answer (null: the real one again).
void SetDiskSpaceProbeForTesting(DiskSpaceProbe probe);

// What a download leaves free on a file system of TOTAL bytes: 256 MiB, or 5 % of a
// file system too small for that to be sensible.
qint64 DiskMargin(qint64 total);
