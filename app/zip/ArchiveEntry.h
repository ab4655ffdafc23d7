#pragma once

#include <QByteArray>
#include <QString>

// Platform file attribute bits of an archive item.
constexpr quint32 kAttributeReadOnly = 0x01;
constexpr quint32 kAttributeHidden = 0x02;
constexpr quint32 kAttributeSystem = 0x04;
constexpr quint32 kAttributeDirectory = 0x10;
constexpr quint32 kAttributeArchive = 0x20;

// One item of a zip archive as the package step sees it. Times are FILETIME values: 100 ns
// units since 1601-01-01 UTC; 0 when the archive gives no usable time.
struct ArchiveEntry {
  int index = -1;  // the item's position; for the count query, the number of items
  QString name;    // sanitised: relative, never leaving the folder it is extracted into
  quint32 attributes = 0;
  quint64 accessTime = 0;
  quint64 creationTime = 0;
  quint64 modificationTime = 0;
  quint32 compressedSize = 0;
  quint32 uncompressedSize = 0;
  // The Unix file mode (type and permission bits) of an item made on a Unix host; 0 otherwise.
  quint32 unixMode = 0;
  bool encrypted = false;
  // The name's bytes as stored, whole, for messages about the item.
  QByteArray storedName;
  // The name had to be cut to become NAME (too long, or a NUL inside it): such an item
  // is never extracted, so that it cannot land on another item's file.
  bool nameCut = false;
};

// The results of describing and extracting items.
enum class ArchiveResult {
  Success,
  InvalidIndex,
  CannotCreate,
  WriteError,
  PasswordNeeded,
  Corrupt,
  ReadError
};

// "invalid index", "cannot create", ...
QString ArchiveResultText(ArchiveResult result);
