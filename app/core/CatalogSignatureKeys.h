#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// The maker's Ed25519 keys for catalog signatures (through OpenSSL's libcrypto).
//
// A key file (Keys/catalog-keys.txt in the program folder) holds one public key a line:
//   ed25519 <the 32-byte public key in base64> [a comment]
// Blank lines and lines starting with "#" are skipped; any other line that is not a key
// is named in `problems` and left out, and the other keys are used. Two keys at once let
// a maker move to a new key: a catalog signed by either is accepted.
//
// A private key file, written by `wenlo catalog keygen` with mode 0600, holds:
//   tarvik-catalog-private-key 1
//   ed25519 <the 32-byte private key in base64>

inline constexpr char kCatalogKeysFile[] = "Keys/catalog-keys.txt";
// More keys than this in one file are a mistake, not a rotation.
inline constexpr int kMaxCatalogKeys = 8;

struct CatalogPublicKey {
  QByteArray raw;  // 32 bytes
  QString id;      // CatalogKeyId(raw)
};

struct CatalogKeyFile {
  QList<CatalogPublicKey> keys;
  QStringList problems;  // "line N: why", one for each line left out
  // Whether the file names any key at all, usable or not. A program folder whose key file
  // holds only broken lines still requires signatures (and accepts none), rather than
  // quietly taking unsigned catalogs.
  bool requiresSignatures = false;
};

// The key id that signature files name: the first 8 bytes of the SHA-256 of the raw
// public key, in lowercase hex.
QString CatalogKeyId(const QByteArray& rawPublicKey);

CatalogKeyFile ParseCatalogKeys(QByteArrayView text);
// A file that does not exist holds no keys and requires nothing.
CatalogKeyFile ReadCatalogKeys(const QString& path);
// One line of a key file for RAWPUBLICKEY, with its id as the comment.
QByteArray FormatCatalogKeyLine(const QByteArray& rawPublicKey);

// Whether SIGNATURE is RAWPUBLICKEY's Ed25519 signature of MESSAGE.
bool VerifyEd25519(const QByteArray& rawPublicKey, QByteArrayView message, QByteArrayView signature);

struct CatalogSigningKey {
  bool ok = false;
  QString message;        // why there is no key
  QByteArray rawPrivate;  // 32 bytes
  QByteArray rawPublic;   // 32 bytes
};

CatalogSigningKey GenerateCatalogSigningKey();
CatalogSigningKey ParseCatalogSigningKey(QByteArrayView text);
QByteArray FormatCatalogSigningKey(const CatalogSigningKey& key);
// The 64-byte Ed25519 signature of MESSAGE, or an empty array when it cannot be made.
QByteArray SignEd25519(const CatalogSigningKey& key, QByteArrayView message);
