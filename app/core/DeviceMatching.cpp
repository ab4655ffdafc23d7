#include "app/core/DeviceMatching.h"

QString DeviceMatchKey(quint32 vid, quint32 pid) {
  // Pads each id to at least four lower-case hex digits: vid 0x46d with pid 0xc52b gives
  // "vid_046d&pid_c52b".
  return QStringLiteral("vid_%1&pid_%2").arg(vid, 4, 16, QChar('0')).arg(pid, 4, 16, QChar('0'));
}

bool MatchDevicePath(DeviceList& list, const QString& path, bool present) {
  // Lower-casing the path makes the lower-case keys match in any case. Every record is checked, so
  // duplicate ids all change together.
  const QString lower = path.toLower();
  bool changed = false;
  for (const auto& d : list) {
    const bool matches =
        lower.contains(DeviceMatchKey(d->nVid, d->nPid)) || lower.contains(DeviceMatchKey(d->nVid, d->nPid2));
    if (!matches) {
      continue;
    }
    const qint32 connected = present ? 1 : 0;
    if (d->bConnected != connected) {
      d->bConnected = connected;
      changed = true;
    }
  }
  return changed;
}
