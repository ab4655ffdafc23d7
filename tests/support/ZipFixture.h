#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One item of a test archive, with the stored fields under the test's control.
struct ZipFixtureItem {
  QByteArray name;  // stored bytes; '\x01' is turned into NUL after writing
  QByteArray data;
  quint32 versionMadeBy = 0x0314;  // host 3 (Unix), version 2.0
  quint32 externalAttributes = 0100644u << 16;
  quint32 dosDate = 0x58B16A2F;  // 2024-05-17 13:17:30
  QByteArray localExtra;
  bool deflate = true;
  bool encryptedFlag = false;  // sets the flag without encrypting
  bool wrongCrc = false;       // stores the data with a checksum that does not match
  // Stores the data as it is but declares this uncompressed size (Zip64 fields when
  // needed); 0 declares the real size.
  quint64 declaredSize = 0;
};

// Writes the items as a zip archive to PATH with minizip's writer; false on failure.
bool WriteZipFixture(const QString& path, const QList<ZipFixtureItem>& items);

// A "UT" extra block with the given flags and times, in the order the flags name them.
QByteArray ExtendedTimestamp(quint8 flags, const QList<qint32>& times);
