#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace skindata {

using Attributes = QList<QPair<QString, QString>>;

// root/section/entry, the three levels every skin lookup walks.
struct XmlEntry {
  QString name;
  QString text;
  Attributes attributes;
};

struct XmlSection {
  QString name;
  QList<XmlEntry> entries;
};

// A skin document as UTF-8 with a byte-order mark and a declaration, lines ending
// in CR LF, text and attribute values escaped.
QByteArray XmlDocumentBytes(const QString& root, const QList<XmlSection>& sections);

// An INI file as UTF-16 little-endian with a byte-order mark, the form in which the
// private-profile functions keep texts of any language; lines end in CR LF.
struct IniSection {
  QString name;
  Attributes values;
};
QByteArray IniBytes(const QList<IniSection>& sections);

// Writes bytes to path through a temporary file beside it, creating the folders on
// the way; returns false and sets error when that fails.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error);

}  // namespace skindata
