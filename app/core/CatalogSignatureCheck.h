#pragma once

#include <QByteArrayView>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

#include "app/core/CatalogSignature.h"
#include "app/core/CatalogSignatureKeys.h"
#include "common/platform/AtomicFile.h"

// Whether a downloaded catalog file is the one the maker signed, fresh and not older than
// the one accepted before.

// The file in the data folder that remembers, per catalog file, the serial and signing
// time of the last signature accepted.
inline constexpr char kCatalogStateFile[] = "CatalogState.txt";

struct AcceptedCatalog {
  qint64 serial = 0;
  qint64 signedAt = 0;  // seconds since the epoch, from the accepted signature
};

// The state file: a first line "tarvik-catalog-state 1", then one line per catalog file:
// "SERIAL SIGNED NAME" (two whole numbers and the file name). A missing file, or one that
// is damaged, knows nothing earlier; a damaged line is skipped.
class CatalogSignatureState {
 public:
  static CatalogSignatureState Load(const QString& path);
  std::optional<AcceptedCatalog> Earlier(const QString& fileName) const;
  void Record(const QString& fileName, const AcceptedCatalog& accepted) {
    m_accepted.insert(fileName, accepted);
  }
  QByteArray ToBytes() const;
  // Replaces the file atomically.
  platform::FileWriteResult Save(const QString& path) const;

 private:
  QMap<QString, AcceptedCatalog> m_accepted;
};

struct CatalogCheck {
  bool ok = false;
  QString message;  // why the catalog is refused, for people
  CatalogSignature signature;
};

// Checks that SIGNATUREFILE (the bytes of the ".sig") is a signature by one of KEYS over
// the file at CATALOGPATH under the name FILENAME (name, size and SHA-256), that it has
// not expired at NOW (seconds since the epoch) nor before EARLIER was signed, and that its
// serial is not lower than EARLIER's.
CatalogCheck CheckCatalogSignature(const QString& fileName, const QString& catalogPath,
                                   QByteArrayView signatureFile, const QList<CatalogPublicKey>& keys,
                                   qint64 now, const std::optional<AcceptedCatalog>& earlier);

// Remembers SIGNATURE as the last accepted for its file in the state file at STATEPATH.
platform::FileWriteResult RecordAcceptedCatalog(const QString& statePath, const CatalogSignature& signature);
