/*
 * Reads the first three load averages from /proc/loadavg and prints them on standard output with a
 * label, showing "unknown" when they cannot be read.
 */
#include "bench/support/MachineLoad.h"

#include <QFile>

#include <cstdio>

QByteArray MachineLoad() {
  QFile file(QStringLiteral("/proc/loadavg"));
  if (!file.open(QIODevice::ReadOnly)) {
    return {};
  }
  // simplified() collapses the runs of spaces, so split gives exactly one field per value.
  const QList<QByteArray> fields = file.readLine().simplified().split(' ');
  return fields.size() >= 3 ? fields[0] + ' ' + fields[1] + ' ' + fields[2] : QByteArray();
}

void PrintMachineLoad(const char* when) {
  const QByteArray load = MachineLoad();
  std::printf("load (1, 5, 15 min) %s: %s\n", when, load.isEmpty() ? "unknown" : load.constData());
  std::fflush(stdout);
}
