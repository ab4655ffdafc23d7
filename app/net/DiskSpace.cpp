/*
 * Answers disk-space queries with statvfs, unless a test has installed its own probe.
 */
#include "app/net/DiskSpace.h"

#include <QFile>

#include <atomic>

#include <sys/statvfs.h>

namespace {

std::atomic<DiskSpaceProbe> g_probe{nullptr};

std::optional<DiskSpace> StatFileSystem(const QString& path) {
  struct statvfs info {};
  if (::statvfs(QFile::encodeName(path).constData(), &info) != 0) {
    return std::nullopt;
  }
  // Both counts are in units of f_frsize bytes; f_bavail leaves out the blocks reserved for
  // privileged writers.
  return DiskSpace{qint64(info.f_bavail) * qint64(info.f_frsize),
                   qint64(info.f_blocks) * qint64(info.f_frsize)};
}

}  // namespace

std::optional<DiskSpace> QueryDiskSpace(const QString& path) {
  const DiskSpaceProbe probe = g_probe.load();
  return probe != nullptr ? probe(path) : StatFileSystem(path);
}

void SetDiskSpaceProbeForTesting(DiskSpaceProbe probe) { g_probe.store(probe); }

// E.g. 100 GiB gives 256 MiB, and 2 GiB gives about 102 MiB.
qint64 DiskMargin(qint64 total) { return std::min(qint64(256) << 20, total / 20); }
