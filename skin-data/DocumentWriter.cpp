/*
 * Turns skin documents and INI files into bytes and writes them to disk: callers build sections,
 * then pass them to XmlDocumentBytes or IniBytes, then pass the bytes to WriteFileAtomically.
 */
#include "skin-data/DocumentWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>

namespace skindata {

QByteArray XmlDocumentBytes(const QString& root, const QList<XmlSection>& sections) {
  // Root, section, entry and attribute names go in as given, so they must already be valid XML
  // names; only attribute values and entry text are escaped.
  QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<%1>\r\n").arg(root);
  for (const XmlSection& section : sections) {
    xml += QStringLiteral("  <%1>\r\n").arg(section.name);
    for (const XmlEntry& entry : section.entries) {
      xml += QStringLiteral("    <%1").arg(entry.name);
      for (const auto& [name, value] : entry.attributes) {
        xml += QStringLiteral(" %1=\"%2\"").arg(name, value.toHtmlEscaped());
      }
      xml += QStringLiteral(">%1</%2>\r\n").arg(entry.text.toHtmlEscaped(), entry.name);
    }
    xml += QStringLiteral("  </%1>\r\n").arg(section.name);
  }
  xml += QStringLiteral("</%1>\r\n").arg(root);
  // The three bytes are the UTF-8 byte-order mark, placed before the encoded text.
  return QByteArray("\xEF\xBB\xBF") + xml.toUtf8();
}

QByteArray IniBytes(const QList<IniSection>& sections) {
  QString ini;
  for (const IniSection& section : sections) {
    ini += QStringLiteral("[%1]\r\n").arg(section.name);
    for (const auto& [key, value] : section.values) {
      ini += key + '=' + value + QLatin1String("\r\n");
    }
  }
  // WriteBom makes this first encode call emit the UTF-16LE byte-order mark ahead of the text.
  QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
  return encoder.encode(ini);
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
    *error = QStringLiteral("cannot create the folder of %1").arg(path);
    return false;
  }
  QSaveFile file(path);
  // QSaveFile writes to a temporary file, and only commit replaces path. If open, a short write or
  // commit fails, the temporary file is dropped and any earlier file at path stays as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return false;
  }
  return true;
}

}  // namespace skindata
