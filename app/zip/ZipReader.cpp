#include "app/zip/ZipReader.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include "app/zip/ArchiveRules.h"
#include "common/platform/AtomicFile.h"

namespace {

constexpr int kBufferSize = 16384;
constexpr int kNameBufferSize = 260;
constexpr int kMaxNameLength = 259;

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

// Creates every missing level of FOLDER (which ends in "/"); failures are left to the
// file creation that follows.
void CreateLevels(const QString& folder) {
  const QByteArray path = QFile::encodeName(folder);
  for (qsizetype at = 1; at < path.size(); ++at) {
    if (path[at] == '/') {
      ::mkdir(path.left(at).constData(), 0777);
    }
  }
}

mode_t Umask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// The permissions the extracted file ends with.
mode_t FinalMode(const ArchiveEntry& entry) {
  mode_t mode = 0666 & ~Umask();
  if (entry.unixMode != 0) {
    // Set-id and sticky bits are dropped; a link's text is never executable.
    mode = S_ISLNK(entry.unixMode) ? (0666 & ~Umask()) : (entry.unixMode & 0777);
  }
  if (entry.attributes & kAttributeReadOnly) {
    mode &= ~mode_t(0222);
  }
  return mode;
}

timespec ToTimespec(quint64 fileTime) {
  if (fileTime == 0) {
    return {0, UTIME_OMIT};
  }
  return {time_t(FileTimeToUnixTime(fileTime)), long((fileTime % 10000000ULL) * 100)};
}

}  // namespace

ZipReader::ZipReader(void* handle, int count, const QString& root)
    : m_pZip(handle), m_nCount(count), m_strRoot(root) {}

ZipReader::~ZipReader() {
  CloseItem();
  unzClose(m_pZip);
}

std::unique_ptr<ZipReader> ZipReader::Open(const QString& strPath, const QString& strRoot) {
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
  if (info.number_entry > 0 && unzGoToFirstFile(zip) != UNZ_OK) {
    unzClose(zip);
    return nullptr;
  }
  return std::unique_ptr<ZipReader>(new ZipReader(zip, int(info.number_entry), root));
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
  char name[kNameBufferSize] = {};
  if (unzGetCurrentFileInfo64(m_pZip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
    return ArchiveResult::Corrupt;
  }
  // The local extra field is only reachable through the item's local header.
  int method = 0;
  int level = 0;
  if (unzOpenCurrentFile2(m_pZip, &method, &level, 1) != UNZ_OK) {
    return ArchiveResult::Corrupt;
  }
  const int extraSize = unzGetLocalExtrafield(m_pZip, nullptr, 0);
  QByteArray extra(std::max(extraSize, 0), '\0');
  const bool extraRead =
      extraSize >= 0 && unzGetLocalExtrafield(m_pZip, extra.data(), unsigned(extra.size())) == extraSize;
  unzCloseCurrentFile(m_pZip);
  if (!extraRead) {
    return ArchiveResult::ReadError;
  }

  ArchiveEntry described;
  described.index = nIndex;
  // Names are taken as UTF-8 whatever the item's flags say, up to a NUL.
  const qsizetype stored = std::min<qsizetype>(qsizetype(info.size_filename), kNameBufferSize);
  const QByteArray nameBytes(name, qsizetype(qstrnlen(name, uint(stored))));
  described.name = SanitizeArchiveName(QString::fromUtf8(nameBytes).left(kMaxNameLength));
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
  if (!MoveTo(nIndex)) {
    return ArchiveResult::Corrupt;
  }
  if (entry.attributes & kAttributeDirectory) {
    return ExtractDirectory(strTarget);
  }
  return ExtractFile(entry, strTarget);
}

ArchiveResult ZipReader::ExtractDirectory(const QString& strTarget) {
  if (IsAbsoluteTarget(strTarget)) {
    CreateLevels(QString(strTarget).replace(u'\\', u'/') + u'/');
    return ArchiveResult::Success;
  }
  QStringList levels;
  if (!RelativeLevels(strTarget, levels)) {
    return ArchiveResult::CannotCreate;
  }
  CreateLevels(m_strRoot + levels.join(u'/') + u'/');
  return ArchiveResult::Success;
}

ArchiveResult ZipReader::ExtractFile(const ArchiveEntry& entry, const QString& strTarget) {
  QString folder;
  QString fileName;
  if (IsAbsoluteTarget(strTarget)) {
    const QString target = QString(strTarget).replace(u'\\', u'/');
    folder = target.left(target.lastIndexOf(u'/') + 1);
    fileName = target.mid(folder.size());
  } else {
    QStringList levels;
    if (!RelativeLevels(strTarget, levels) || levels.isEmpty() || IsSeparator(strTarget.back())) {
      return ArchiveResult::CannotCreate;
    }
    fileName = levels.takeLast();
    folder = m_strRoot + (levels.isEmpty() ? QString() : levels.join(u'/') + u'/');
  }
  if (fileName.isEmpty()) {
    return ArchiveResult::CannotCreate;
  }
  // Garbage would come out of an encrypted item without its password: nothing is written.
  if (entry.encrypted) {
    return ArchiveResult::PasswordNeeded;
  }
  CreateLevels(folder);
  QByteArray temp = QFile::encodeName(folder + QStringLiteral(".tarvik-XXXXXX"));
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    return ArchiveResult::CannotCreate;
  }
  ArchiveResult result = CopyItemData(fd);
  if (result == ArchiveResult::Success) {
    const timespec times[2] = {ToTimespec(entry.accessTime), ToTimespec(entry.modificationTime)};
    ::futimens(fd, times);
    if (::fchmod(fd, FinalMode(entry)) != 0) {
      result = ArchiveResult::WriteError;
    }
  }
  if (::close(fd) != 0 && result == ArchiveResult::Success) {
    result = ArchiveResult::WriteError;
  }
  if (result == ArchiveResult::Success &&
      ::rename(temp.constData(), QFile::encodeName(folder + fileName).constData()) != 0) {
    result = ArchiveResult::CannotCreate;
  }
  if (result != ArchiveResult::Success) {
    ::unlink(temp.constData());
  }
  return result;
}

ArchiveResult ZipReader::CopyItemData(int fd) {
  if (unzOpenCurrentFile(m_pZip) != UNZ_OK) {
    return ArchiveResult::Corrupt;
  }
  m_nOpenItem = m_nPosition;
  if (!m_pBuffer) {
    m_pBuffer = std::make_unique<char[]>(kBufferSize);
  }
  ArchiveResult result = ArchiveResult::Success;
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
    if (!platform::WriteAll(fd, m_pBuffer.get(), n)) {
      result = ArchiveResult::WriteError;
      break;
    }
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
