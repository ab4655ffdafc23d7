/*
 * GoogleTest printers for Qt values; a byte array shows its size and at most 96 hex characters,
 * which is 32 bytes with the separating spaces.
 */
#include "tests/support/QtPrinters.h"

void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

void PrintTo(const QByteArray& value, std::ostream* os) {
  *os << "QByteArray(" << value.size() << " bytes: " << value.toHex(' ').left(96).toStdString() << ")";
}

void PrintTo(const QStringList& value, std::ostream* os) {
  *os << '[';
  for (qsizetype i = 0; i < value.size(); ++i) {
    *os << (i ? ", " : "") << '"' << value[i].toStdString() << '"';
  }
  *os << ']';
}
