#include "app/zip/ZipReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <unzip.h>

#include "app/zip/ArchiveRules.h"
#include "common/platform/ConfinedTree.h"
#include "common/platform/FolderTree.h"

namespace {

constexpr int kBufferSize = 16384;
constexpr int kNameBufferSize = 260;
constexpr int kMaxNameLength = 259;
constexpr quint32 kUnixTypeMask = 0170000;
constexpr quint32 kUnixLink = 0120000;
constexpr qint64 kEndRecordSize = 22;
constexpr qint64 kMaxCommentSize = 0xffff;

bool IsSeparator(QChar c) { return c == u'\\' || c == u'/'; }

bool IsAbsoluteTarget(const QString& target) {
  return (!target.isEmpty() && IsSeparator(target[0])) || (target.size() >= 2 && target[1] == u':');
}

// The levels of a relative target; false when one of them steps out of the folder.
bool RelativeLevels(const QString& target, QStringList& levels) {
  for (const QString& level : QString(target).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts)) {
    if (level == u"..") {
      return false;
    }
    if (level != u".") {
      levels << level;
    }
  }
  return true;
}

// The permissions the extracted file asks for; the file writer takes the umask off.
quint32 FinalMode(const ArchiveEntry& entry) {
  quint32 mode = 0666;
  if (entry.unixMode != 0 && (entry.unixMode & kUnixTypeMask) != kUnixLink) {
    // Set-id and sticky bits are dropped; a link's text is never executable.
    mode = entry.unixMode & 0777;
  }
  if (entry.attributes & kAttributeReadOnly) {
    mode &= ~quint32(0222);
  }
  return mode;
}

platform::FileStamp ToStamp(quint64 fileTime) {
  if (fileTime == 0) {
    return {};
  }
  return {true, FileTimeToUnixTime(fileTime), qint32((fileTime % 10000000ULL) * 100)};
}

ArchiveResult FromConfined(platform::ConfinedStatus status) {
  switch (status) {
    case platform::ConfinedStatus::Ok:
      return ArchiveResult::Success;
    case platform::ConfinedStatus::WriteFailed:
      return ArchiveResult::WriteError;
    case platform::ConfinedStatus::MeetsLink:
    case platform::ConfinedStatus::CannotCreate:
      break;
  }
  return ArchiveResult::CannotCreate;
}

// The sum of the items' declared uncompressed sizes; false when the directory cannot be walked.
bool DeclaredTotal(unzFile zip, quint64 count, quint64* total) {
  *total = 0;
  for (quint64 i = 0; i < count; ++i) {
    unz_file_info64 info{};
    if ((i > 0 && unzGoToNextFile(zip) != UNZ_OK) ||
        unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
      return false;
    }
    *total = info.uncompressed_size > ~quint64(0) - *total ? ~quint64(0) : *total + info.uncompressed_size;
  }
  return true;
}

// Whether the file ends in a whole end of central directory record. minizip reads the
// fields of a record that a truncated file cut short as 0 and takes the archive for an
// empty one.
bool EndRecordWhole(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return false;
  }
  const qint64 tail = std::min(file.size(), kEndRecordSize + kMaxCommentSize);
  if (!file.seek(file.size() - tail)) {
    return false;
  }
  const QByteArray bytes = file.read(tail);
  const qsizetype at = bytes.lastIndexOf(QByteArrayView("PK\x05\x06", 4));
  return at >= 0 && bytes.size() - at >= kEndRecordSize;
}

// Free bytes on the file system that holds PATH, or its nearest existing parent.
qint64 AvailableBytes(const QString& path) {
  QString existing = QDir::cleanPath(path);
  while (!QFileInfo::exists(existing) && existing != QFileInfo(existing).path()) {
    existing = QFileInfo(existing).path();
  }
  const QStorageInfo storage(existing);
  return storage.isValid() ? storage.bytesAvailable() : -1;
}

}  // namespace

ZipReader::ZipReader(void* handle, int count, const QString& root, quint64 declaredTotal)
    : m_pZip(handle), m_nCount(count), m_strRoot(root), m_nDeclaredTotal(declaredTotal) {}

ZipReader::~ZipReader() {
  CloseItem();
  unzClose(m_pZip);
}

std::unique_ptr<ZipReader> ZipReader::Open(const QString& strPath, const QString& strRoot) {
  if (!EndRecordWhole(strPath)) {
    return nullptr;
  }
  const QByteArray path = QFile::encodeName(strPath);
  unzFile zip = unzOpen64(path.constData());
  if (zip == nullptr) {
    return nullptr;
  }
  unz_global_info64 info{};
  if (unzGetGlobalInfo64(zip, &info) != UNZ_OK || info.number_entry > quint64(INT_MAX)) {
    unzClose(zip);
    return nullptr;
  }
  QString root = strRoot.isEmpty() ? QDir::currentPath() : strRoot;
  if (!root.endsWith(u'/') && !root.endsWith(u'\\')) {
    root += u'/';
  }
  quint64 declaredTotal = 0;
  if (info.number_entry > 0 &&
      (unzGoToFirstFile(zip) != UNZ_OK || !DeclaredTotal(zip, info.number_entry, &declaredTotal) ||
       unzGoToFirstFile(zip) != UNZ_OK)) {
    unzClose(zip);
    return nullptr;
  }
  return std::unique_ptr<ZipReader>(new ZipReader(zip, int(info.number_entry), root, declaredTotal));
}

void ZipReader::CloseItem() {
  if (m_nOpenItem >= 0) {
    unzCloseCurrentFile(m_pZip);
    m_nOpenItem = -1;
  }
}

bool ZipReader::MoveTo(int nIndex) {
  if (nIndex < m_nPosition) {
    if (unzGoToFirstFile(m_pZip) != UNZ_OK) {
      return false;
    }
    m_nPosition = 0;
  }
  while (m_nPosition < nIndex) {
    if (unzGoToNextFile(m_pZip) != UNZ_OK) {
      return false;
    }
    ++m_nPosition;
  }
  return true;
}

ArchiveResult ZipReader::Describe(int nIndex, ArchiveEntry& entry) {
  CloseItem();
  if (nIndex == -1) {
    entry = ArchiveEntry();
    entry.index = m_nCount;
    return ArchiveResult::Success;
  }
  if (nIndex < -1 || nIndex >= m_nCount) {
    return ArchiveResult::InvalidIndex;
  }
  if (nIndex == m_nDescribed) {
    entry = m_described;
    return ArchiveResult::Success;
  }
  if (!MoveTo(nIndex)) {
    return ArchiveResult::Corrupt;
  }
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(m_pZip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
    return ArchiveResult::Corrupt;
  }
  // The whole stored name (at most 65,535 bytes), besides the part the name buffer takes.
  // minizip writes a terminating NUL after the name, so the buffer holds one byte more;
  // it is never empty, as an empty QByteArray's data is Qt's shared read-only byte.
  QByteArray storedName(qsizetype(info.size_filename) + 1, '\0');
  if (unzGetCurrentFileInfo64(m_pZip, &info, storedName.data(), uLong(storedName.size()), nullptr, 0, nullptr,
                              0) != UNZ_OK) {
    return ArchiveResult::Corrupt;
  }
  storedName.chop(1);
  // The local extra field is only reachable through the item's local header.
  int method = 0;
  int level = 0;
  if (unzOpenCurrentFile2(m_pZip, &method, &level, 1) != UNZ_OK) {
    return ArchiveResult::Corrupt;
  }
  const int extraSize = unzGetLocalExtrafield(m_pZip, nullptr, 0);
  QByteArray extra;
  bool extraRead = extraSize == 0;
  if (extraSize > 0) {
    extra.resize(extraSize);
    extraRead = unzGetLocalExtrafield(m_pZip, extra.data(), unsigned(extra.size())) == extraSize;
  }
  unzCloseCurrentFile(m_pZip);
  if (!extraRead) {
    return ArchiveResult::ReadError;
  }

  ArchiveEntry described;
  described.index = nIndex;
  // Names are taken as UTF-8 whatever the item's flags say, up to a NUL, from a buffer of
  // 260 bytes.
  const QByteArray buffered = storedName.left(kNameBufferSize);
  const QByteArray nameBytes =
      buffered.left(qsizetype(qstrnlen(buffered.constData(), uint(buffered.size()))));
  const QString decoded = QString::fromUtf8(nameBytes);
  described.name = SanitizeArchiveName(decoded.left(kMaxNameLength));
  described.storedName = storedName;
  described.nameCut = nameBytes != storedName || decoded.size() > kMaxNameLength;
  described.attributes = ArchiveAttributes(quint32(info.version), quint32(info.external_fa));
  const quint32 host = (info.version >> 8) & 0xff;
  if (host == 3) {
    described.unixMode = quint32(info.external_fa >> 16);
  }
  described.encrypted = (info.flag & 1) != 0;
  described.compressedSize = quint32(info.compressed_size);
  described.uncompressedSize = quint32(info.uncompressed_size);
  const quint64 dosTime = DosTimeToFileTime(quint32(info.dosDate));
  described.accessTime = described.creationTime = described.modificationTime = dosTime;
  ApplyExtendedTimestamp(extra, described);

  m_nDescribed = nIndex;
  m_described = described;
  m_nDescribedSize = info.uncompressed_size;
  entry = described;
  return ArchiveResult::Success;
}

ArchiveResult ZipReader::Extract(int nIndex, const QString& strTarget) {
  CloseItem();
  if (nIndex < 0 || nIndex >= m_nCount) {
    return ArchiveResult::InvalidIndex;
  }
  ArchiveEntry entry;
  const ArchiveResult described = Describe(nIndex, entry);
  if (described != ArchiveResult::Success) {
    return described;
  }
  // A name that is cut, empty or only "." steps names no file of its own: it would land on
  // another item's file or on the target folder itself.
  QStringList nameLevels;
  if (entry.nameCut || !RelativeLevels(entry.name, nameLevels) || nameLevels.isEmpty()) {
    return ArchiveResult::CannotCreate;
  }
  if (!MoveTo(nIndex)) {
    return ArchiveResult::Corrupt;
  }
  if (!FitsInRoot()) {
    return ArchiveResult::WriteError;
  }
  if (entry.attributes & kAttributeDirectory) {
    return ExtractDirectory(strTarget);
  }
  return ExtractFile(entry, strTarget);
}

bool ZipReader::FitsInRoot(quint64* pNeeded, qint64* pAvailable) {
  if (m_nAvailable < 0) {
    m_nAvailable = AvailableBytes(m_strRoot);
  }
  if (pNeeded != nullptr) {
    *pNeeded = m_nDeclaredTotal;
  }
  if (pAvailable != nullptr) {
    *pAvailable = m_nAvailable;
  }
  // A file system that tells nothing does not stop the extraction; the writes report a full disk.
  return m_nAvailable < 0 || m_nDeclaredTotal <= quint64(m_nAvailable);
}

ArchiveResult ZipReader::ExtractDirectory(const QString& strTarget) {
  if (IsAbsoluteTarget(strTarget)) {
    const bool created = platform::CreateFolderTree(QString(strTarget).replace(u'\\', u'/') + u'/');
    return created ? ArchiveResult::Success : ArchiveResult::CannotCreate;
  }
  QStringList levels;
  if (!RelativeLevels(strTarget, levels)) {
    return ArchiveResult::CannotCreate;
  }
  return FromConfined(platform::CreateConfinedFolders(m_strRoot, levels));
}

ArchiveResult ZipReader::ExtractFile(const ArchiveEntry& entry, const QString& strTarget) {
  QString root = m_strRoot;
  QStringList levels;
  QString fileName;
  if (IsAbsoluteTarget(strTarget)) {
    const QString target = QString(strTarget).replace(u'\\', u'/');
    root = target.left(target.lastIndexOf(u'/') + 1);
    fileName = target.mid(root.size());
  } else {
    if (!RelativeLevels(strTarget, levels) || levels.isEmpty() || IsSeparator(strTarget.back())) {
      return ArchiveResult::CannotCreate;
    }
    fileName = levels.takeLast();
  }
  if (fileName.isEmpty()) {
    return ArchiveResult::CannotCreate;
  }
  // Garbage would come out of an encrypted item without its password: nothing is written.
  if (entry.encrypted) {
    return ArchiveResult::PasswordNeeded;
  }
  platform::ConfinedFile file;
  const platform::ConfinedStatus begun = file.Begin(root, levels, fileName);
  if (begun != platform::ConfinedStatus::Ok) {
    return FromConfined(begun);
  }
  const ArchiveResult copied = CopyItemData(file);
  if (copied != ArchiveResult::Success) {
    return copied;
  }
  return FromConfined(
      file.Commit(FinalMode(entry), ToStamp(entry.accessTime), ToStamp(entry.modificationTime)));
}

ArchiveResult ZipReader::CopyItemData(platform::ConfinedFile& file) {
  if (unzOpenCurrentFile(m_pZip) != UNZ_OK) {
    return ArchiveResult::Corrupt;
  }
  m_nOpenItem = m_nPosition;
  if (!m_pBuffer) {
    m_pBuffer = std::make_unique<char[]>(kBufferSize);
  }
  ArchiveResult result = ArchiveResult::Success;
  quint64 written = 0;
  while (true) {
    const int n = unzReadCurrentFile(m_pZip, m_pBuffer.get(), kBufferSize);
    if (n < 0) {
      result = ArchiveResult::Corrupt;
      break;
    }
    if (n == 0) {
      result = unzeof(m_pZip) ? ArchiveResult::Success : ArchiveResult::Corrupt;
      break;
    }
    // More data than the item declares is a corrupt item, and never reaches the disk.
    if (quint64(n) > m_nDescribedSize - written) {
      result = ArchiveResult::Corrupt;
      break;
    }
    if (!file.Write(m_pBuffer.get(), n)) {
      result = ArchiveResult::WriteError;
      break;
    }
    written += quint64(n);
  }
  m_nOpenItem = -1;
  // A body that does not match its checksum is reported, not kept.
  if (unzCloseCurrentFile(m_pZip) == UNZ_CRCERROR && result == ArchiveResult::Success) {
    result = ArchiveResult::Corrupt;
  }
  return result;
}

std::unique_ptr<ZipReader> OpenArchive(const QString& strPath, const QString& strRoot) {
  return ZipReader::Open(strPath, strRoot);
}

ArchiveResult GetArchiveItem(ZipReader* pReader, int nIndex, ArchiveEntry& entry) {
  return pReader ? pReader->Describe(nIndex, entry) : ArchiveResult::InvalidIndex;
}

ArchiveResult ExtractArchiveItem(ZipReader* pReader, int nIndex, const QString& strTarget) {
  return pReader ? pReader->Extract(nIndex, strTarget) : ArchiveResult::InvalidIndex;
}

void CloseArchive(std::unique_ptr<ZipReader> pReader) { pReader.reset(); }
