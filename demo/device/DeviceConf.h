#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// What the demo device program is: its USB ids, its link state at start and the title
// of its window, from the package's device.conf and the command line (which wins).
struct DeviceConf {
  quint32 vid = 0;
  quint32 pid = 0;
  bool linkOn = false;
  QString title;  // empty: no window, so nobody can close it by title

  // The ids as the link-state messages carry them: vendor low, product high.
  quint32 Ids() const { return (vid & 0xFFFF) | ((pid & 0xFFFF) << 16); }
};

// Reads a device.conf: one NAME=value per line, the value optionally in single
// quotes (the shell form the package scripts source). Known names: VID and PID
// (hexadecimal, as in the catalog), LINK (1/on or 0/off) and TITLE. Other lines are
// left alone. False with *error when the file cannot be read.
bool ReadDeviceConf(const QString& path, DeviceConf* conf, QString* error);

// Fills CONF from ARGS (the arguments after the program name):
//   [--conf FILE] [--vid HEX] [--pid HEX] [--link on|off] [--title TEXT]
// --conf is read first wherever it stands; the other options override it. The result
// names what is wrong (unknown option, missing value, no vendor or product id), or is
// empty.
QString ParseDeviceArguments(const QStringList& args, DeviceConf* conf);
