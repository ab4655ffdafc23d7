/*
 * Converts window titles to and from bus names and object paths by appending the lower-case hex of
 * the title's UTF-8 bytes to a fixed prefix, and rejects names that do not have that form.
 */
#include "common/platform/bus/BusProtocol.h"

namespace platform {
namespace {

// The hex digits of TITLE, or empty when the title cannot be named on the bus.
QString TitleDigits(const QString& title) {
  const QByteArray bytes = title.toUtf8();
  // The limit counts bytes, not characters: 118 bytes give 236 hex digits, and with the
  // 18-character prefix the bus name has 254 characters.
  if (bytes.isEmpty() || bytes.size() > kMaxBusTitleBytes) {
    return QString();
  }
  return QString::fromLatin1(bytes.toHex());
}

}  // namespace

QString WindowBusName(const QString& title) {
  const QString digits = TitleDigits(title);
  return digits.isEmpty() ? QString() : QLatin1String(kWindowNamePrefix) + digits;
}

QString WindowObjectPath(const QString& title) {
  const QString digits = TitleDigits(title);
  return digits.isEmpty() ? QString() : QLatin1String(kWindowPathPrefix) + digits;
}

QString TitleFromWindowBusName(const QString& name) {
  const QLatin1String prefix(kWindowNamePrefix);
  if (!name.startsWith(prefix)) {
    return QString();
  }
  const QString digits = name.mid(prefix.size());
  // toHex gives two lower-case digits per byte, so an odd count or an upper-case digit such as
  // "t4A" does not mark a window name.
  if (digits.isEmpty() || digits.size() % 2 != 0) {
    return QString();
  }
  for (const QChar c : digits) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return QString();
    }
  }
  return QString::fromUtf8(QByteArray::fromHex(digits.toLatin1()));
}

}  // namespace platform
