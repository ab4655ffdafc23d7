#pragma once

#include <QString>

#include <memory>

#include "app/zip/ArchiveEntry.h"

namespace platform {
class ConfinedFile;
}

// An open zip archive: describes its items and extracts them, streaming each item through
// a 16 KiB buffer. Items are written below the root folder; on Linux an item made on a
// Unix host keeps its permission bits less the umask, a symbolic-link item becomes a
// plain file holding the link's target text, and an item is first written beside its
// target and only renamed into place when it extracted whole, so a failed item leaves an
// earlier file untouched.
//
// Hostile archives are held: no level below the root is followed through a symbolic
// link (an item whose path meets one fails with "cannot create"), an item whose name had
// to be cut or names nothing once sanitised ("", "/", "./") is never extracted, an item
// that yields more data than it declares is corrupt, and when the declared sizes of all
// items together exceed the free space of the root's file system every item fails with
// "write error" and nothing is written.
class ZipReader {
 public:
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // Null when the file cannot be opened or is not a zip archive. The root folder is
  // STRROOT, or the current folder when empty.
  static std::unique_ptr<ZipReader> Open(const QString& strPath, const QString& strRoot = {});

  int Count() const { return m_nCount; }
  const QString& RootFolder() const { return m_strRoot; }
  // Index -1 gives the item count in entry.index; 0 to Count() - 1 describe that item.
  ArchiveResult Describe(int nIndex, ArchiveEntry& entry);
  // Writes item NINDEX to STRTARGET, relative to the root folder unless absolute.
  ArchiveResult Extract(int nIndex, const QString& strTarget);
  // Whether the items' declared sizes together fit into the free space of the root's
  // file system (measured once); the figures for a message.
  bool FitsInRoot(quint64* pNeeded = nullptr, qint64* pAvailable = nullptr);

 private:
  ZipReader(void* handle, int count, const QString& root, quint64 declaredTotal);
  void CloseItem();
  bool MoveTo(int nIndex);
  ArchiveResult ExtractDirectory(const QString& strTarget);
  ArchiveResult ExtractFile(const ArchiveEntry& entry, const QString& strTarget);
  ArchiveResult CopyItemData(platform::ConfinedFile& file);

  void* m_pZip;  // minizip's unzFile
  int m_nCount;
  int m_nPosition = 0;    // the item minizip stands on
  int m_nOpenItem = -1;   // the item whose data is open
  int m_nDescribed = -1;  // the item cached in m_described
  ArchiveEntry m_described;
  quint64 m_nDescribedSize = 0;  // the described item's declared size, in full
  QString m_strRoot;             // ends in "/"
  quint64 m_nDeclaredTotal = 0;
  qint64 m_nAvailable = -1;  // free bytes below the root; -1 until measured
  std::unique_ptr<char[]> m_pBuffer;
};

// The package step's interface over ZipReader.
std::unique_ptr<ZipReader> OpenArchive(const QString& strPath, const QString& strRoot = {});
ArchiveResult GetArchiveItem(ZipReader* pReader, int nIndex, ArchiveEntry& entry);
ArchiveResult ExtractArchiveItem(ZipReader* pReader, int nIndex, const QString& strTarget);
void CloseArchive(std::unique_ptr<ZipReader> pReader);
