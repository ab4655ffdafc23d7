#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Bits of the document flags word.
enum XmlFlags : quint32 {
  kXmlUtf16LE = 0x1,     // read as UTF-16 little-endian (mark FF FE)
  kXmlUtf8Mark = 0x4,    // the file had a UTF-8 mark
  kXmlIgnoreCase = 0x8,  // compare names without regard to ASCII letter case
  kXmlReadMode = 0x10,   // set while a file is being read
  kXmlUtf16BE = 0x80,    // read as UTF-16 big-endian (mark FE FF)
};

// The code page that means "the system's ANSI code page" and the marker for names
// beginning "UTF-32".
constexpr unsigned kAnsiCodePage = 0;
constexpr unsigned kUtf32CodePage = 12000;

// Reads a whole file of any common encoding into UTF-16 text. Byte order marks
// decide first, then a declared encoding (XML declaration or HTML meta charset),
// then a '<' at the start (UTF-8), then a UTF-8 validity check, then the ANSI code
// page. Zero code units are removed. `status` describes how the file was read, or
// holds the system's message when it could not be opened or read (result false).
// `flags` is read and updated as the flags word of a document.
bool ReadTextFile(const QString& path, QString& text, QString& status, quint32& flags);

// Reads a file exactly like ReadTextFile, but into the form of DocumentText.h: a
// UTF-8 file is kept as its bytes (no UTF-16 copy of the whole file), the rare
// other encodings are converted. `text` stands for the UTF-16 text ReadTextFile gives.
bool ReadDocumentFile(const QString& path, QByteArray& text, QString& status, quint32& flags);

// The encoding that the start of a document declares, or empty.
QString FindDeclaredEncoding(QStringView sample);

// True when the bytes (up to the first zero byte) are well-formed UTF-8 sequences.
bool IsValidUtf8(QByteArrayView bytes);

// The Windows code page of a charset name (case-insensitive), kAnsiCodePage for an
// empty or unknown name, kUtf32CodePage for a name beginning "UTF-32".
unsigned CodePageForCharset(QStringView name);
