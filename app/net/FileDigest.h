#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

using EVP_MD_CTX = struct evp_md_ctx_st;

// MD5 and SHA-256 through libcrypto, which uses the processor's SHA instructions where there
// are any: the suite's one implementation of the digests of packages, downloads and catalogs.

enum class DigestKind { Md5, Sha256 };

// A digest computed piece by piece.
class Digester {
 public:
  explicit Digester(DigestKind kind);
  ~Digester();
  Digester(const Digester&) = delete;
  Digester& operator=(const Digester&) = delete;

  void Add(QByteArrayView bytes);
  // The digest of every byte added (16 bytes for MD5, 32 for SHA-256); empty when libcrypto
  // cannot compute it. Starts the digester over.
  QByteArray Result();

 private:
  EVP_MD_CTX* m_pContext;
  DigestKind m_kind;
  bool m_bOk = false;  // false after any libcrypto failure, until Result starts over
};

struct FileDigestResult {
  bool ok = false;
  QString message;    // why the file could not be read, for people
  qint64 size = 0;    // bytes read
  QByteArray digest;  // raw bytes
};

// The digest of the file at PATH, read in blocks so that memory stays small whatever its size.
// A read error fails it: the digest of part of a file never stands for the file's.
FileDigestResult DigestFile(const QString& path, DigestKind kind);

// The MD5 of LENGTH bytes at DATA as 32 lowercase hex digits; empty when it cannot be
// computed (a negative length, or no data for a non-zero length).
QString ComputeMd5Hex(const char* pData, qint64 nLength);
