/*
 * Fills a DeviceConf from a shell-style file and from command-line options; both go through Apply,
 * so each name is checked the same way. ReadDeviceConf splits the file into NAME=value lines,
 * strips one pair of single quotes and stops at the first bad value. ParseDeviceArguments reads
 * --conf first and then applies each option pair in order over it, so options win wherever they
 * stand. Both the vendor and the product id must end up non-zero.
 */
#include "demo/device/DeviceConf.h"

#include <QFile>

#include <algorithm>

namespace {

// Hexadecimal with an optional 0x, like the catalog's id columns; nullopt when the text
// is not a 16-bit id other than 0.
std::optional<quint32> ParseId(const QString& text) {
  QString digits = text.trimmed();
  if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
    digits.remove(0, 2);
  }
  bool ok = false;
  // Base 16 without the prefix: "2516" gives 0x2516, "12516" gives 0x12516 and is refused as over
  // 0xFFFF, and "0" is refused; text left empty fails the conversion.
  const uint value = digits.toUInt(&ok, 16);
  if (!ok || value == 0 || value > 0xFFFF) {
    return std::nullopt;
  }
  return value;
}

std::optional<bool> ParseLink(const QString& text) {
  const QString word = text.trimmed().toLower();
  if (word == QLatin1String("1") || word == QLatin1String("on")) {
    return true;
  }
  if (word == QLatin1String("0") || word == QLatin1String("off")) {
    return false;
  }
  return std::nullopt;
}

QString Unquoted(const QString& value) {
  // Only one enclosing pair is removed: 'on' becomes on, while a lone ' stays as it is.
  if (value.size() >= 2 && value.startsWith(u'\'') && value.endsWith(u'\'')) {
    return value.mid(1, value.size() - 2);
  }
  return value;
}

// Applies one setting; the result names a bad value, or is empty.
QString Apply(const QString& name, const QString& value, DeviceConf* conf) {
  if (name == QLatin1String("VID") || name == QLatin1String("PID")) {
    const std::optional<quint32> id = ParseId(value);
    if (!id) {
      return QStringLiteral("%1 \"%2\" is not a hexadecimal id from 1 to ffff").arg(name, value);
    }
    (name == QLatin1String("VID") ? conf->vid : conf->pid) = *id;
  } else if (name == QLatin1String("LINK")) {
    const std::optional<bool> on = ParseLink(value);
    if (!on) {
      return QStringLiteral("LINK \"%1\" is neither on nor off").arg(value);
    }
    conf->linkOn = *on;
  } else if (name == QLatin1String("TITLE")) {
    conf->title = value;
  }
  return QString();
}

}  // namespace

bool ReadDeviceConf(const QString& path, DeviceConf* conf, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
    return false;
  }
  for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
    const qsizetype equals = line.indexOf(u'=');
    // equals <= 0 skips lines with no '=' as well as lines starting with it, which have no name.
    if (line.startsWith(u'#') || equals <= 0) {
      continue;
    }
    const QString problem =
        Apply(line.left(equals).trimmed(), Unquoted(line.mid(equals + 1).trimmed()), conf);
    if (!problem.isEmpty()) {
      *error = path + QLatin1String(": ") + problem;
      return false;
    }
  }
  return true;
}

QString ParseDeviceArguments(const QStringList& args, DeviceConf* conf) {
  // A --conf given as the last argument is not read here; the loop below then reports it as
  // needing a value.
  if (const qsizetype at = args.indexOf(QLatin1String("--conf")); at >= 0 && at + 1 < args.size()) {
    QString error;
    if (!ReadDeviceConf(args.at(at + 1), conf, &error)) {
      return error;
    }
  }
  // Arguments are taken in pairs, with even positions as options; the --conf pair was read above
  // and is stepped over.
  for (qsizetype i = 0; i < args.size(); i += 2) {
    const QString& option = args.at(i);
    if (i + 1 >= args.size()) {
      return QStringLiteral("%1 needs a value").arg(option);
    }
    static const struct {
      const char* option;
      const char* name;
    } kOptions[] = {{"--vid", "VID"}, {"--pid", "PID"}, {"--link", "LINK"}, {"--title", "TITLE"}};
    const auto known = std::find_if(std::begin(kOptions), std::end(kOptions),
                                    [&](const auto& o) { return option == QLatin1String(o.option); });
    if (known != std::end(kOptions)) {
      if (const QString problem = Apply(QLatin1String(known->name), args.at(i + 1), conf);
          !problem.isEmpty()) {
        return problem;
      }
    } else if (option != QLatin1String("--conf")) {
      return QStringLiteral("unknown option %1").arg(option);
    }
  }
  // Zero can only mean the id was never set, because ParseId never yields 0.
  if (conf->vid == 0 || conf->pid == 0) {
    return QStringLiteral("no vendor and product id: give VID and PID in --conf FILE or --vid and --pid");
  }
  return QString();
}
