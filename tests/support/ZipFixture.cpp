/*
 * Writes test zip archives with minizip, one AddItem call per item, then reopens the file to patch
 * NULs into stored names. Items that need a false CRC or size are written raw, so the declared
 * values reach the headers without being checked.
 */
#include "tests/support/ZipFixture.h"

#include <QFile>

#include <zip.h>
#include <zlib.h>

namespace {

bool AddItem(zipFile zip, const ZipFixtureItem& item) {
  zip_fileinfo info{};
  info.dosDate = item.dosDate;
  info.external_fa = item.externalAttributes;
  // Raw writing stores the bytes unchanged and takes the CRC and size from the caller, so it also
  // forces the stored method.
  const bool raw = item.wrongCrc || item.declaredSize != 0;
  const int method = item.deflate && !raw ? Z_DEFLATED : 0;
  const bool zip64 = item.declaredSize > 0xffffffffu;
  if (zipOpenNewFileInZip4_64(zip, item.name.constData(), &info, item.localExtra.constData(),
                              uInt(item.localExtra.size()), nullptr, 0, nullptr, method,
                              Z_DEFAULT_COMPRESSION, raw ? 1 : 0, -MAX_WBITS, DEF_MEM_LEVEL,
                              Z_DEFAULT_STRATEGY, nullptr, 0, item.versionMadeBy, item.encryptedFlag ? 1 : 0,
                              zip64 ? 1 : 0) != ZIP_OK) {
    return false;
  }
  if (zipWriteInFileInZip(zip, item.data.constData(), unsigned(item.data.size())) != ZIP_OK) {
    return false;
  }
  if (raw) {
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(item.data.constData()), uInt(item.data.size()));
    const quint64 size = item.declaredSize != 0 ? item.declaredSize : quint64(item.data.size());
    // XOR with a non-zero constant always gives a different checksum.
    return zipCloseFileInZipRaw64(zip, size, item.wrongCrc ? crc ^ 0x5a5a5a5a : crc) == ZIP_OK;
  }
  return zipCloseFileInZip(zip) == ZIP_OK;
}

}  // namespace

bool WriteZipFixture(const QString& path, const QList<ZipFixtureItem>& items) {
  const QByteArray file = QFile::encodeName(path);
  zipFile zip = zipOpen64(file.constData(), APPEND_STATUS_CREATE);
  if (zip == nullptr) {
    return false;
  }
  bool ok = true;
  for (const ZipFixtureItem& item : items) {
    ok = ok && AddItem(zip, item);
  }
  // zipClose runs even after a failed item, so an opened archive is always closed.
  ok = zipClose(zip, nullptr) == ZIP_OK && ok;
  if (!ok) {
    return false;
  }
  // Names cannot carry a NUL through the writer; patch it into the written bytes.
  QFile archive(path);
  if (!archive.open(QIODevice::ReadWrite)) {
    return false;
  }
  QByteArray bytes = archive.readAll();
  if (bytes.contains('\x01')) {
    for (const ZipFixtureItem& item : items) {
      if (item.name.contains('\x01')) {
        QByteArray patched = item.name;
        patched.replace('\x01', '\0');
        // replace swaps every occurrence of the name in the file, covering both the local and the
        // central header copies.
        bytes.replace(item.name, patched);
      }
    }
    archive.seek(0);
    ok = archive.write(bytes) == bytes.size();
  }
  return ok;
}

QByteArray ExtendedTimestamp(quint8 flags, const QList<qint32>& times) {
  QByteArray block;
  const auto put = [&block](quint32 value, int size) {
    for (int i = 0; i < size; ++i) block.append(char((value >> (8 * i)) & 0xff));
  };
  // Fields are little-endian: the header id, then the data size of one flags byte plus four per
  // time. Two times give a size of 9 and a 13-byte block.
  put(0x5455, 2);
  put(quint32(1 + 4 * times.size()), 2);
  block.append(char(flags));
  for (const qint32 time : times) put(quint32(time), 4);
  return block;
}
