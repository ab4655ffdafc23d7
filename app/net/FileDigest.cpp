/*
 * Computes MD5 or SHA-256 digests through OpenSSL's EVP interface. Digester wraps one context: Add
 * feeds bytes, and Result finishes the digest and starts a fresh one. Once any EVP call fails,
 * m_bOk stays false, Add ignores its input and Result returns an empty array. DigestFile streams a
 * file through a Digester in 256 KiB blocks and counts its size; ComputeMd5Hex digests a memory
 * range into hex.
 */
#include "app/net/FileDigest.h"

#include <QFile>

#include <fcntl.h>
#include <openssl/evp.h>

namespace {

// Small enough to stay in the processor's cache between the read and the digest.
constexpr qint64 kBlock = qint64(256) * 1024;

const EVP_MD* Algorithm(DigestKind kind) { return kind == DigestKind::Md5 ? EVP_md5() : EVP_sha256(); }

}  // namespace

// A null context also leaves m_bOk false.
Digester::Digester(DigestKind kind) : m_pContext(EVP_MD_CTX_new()), m_kind(kind) {
  m_bOk = m_pContext != nullptr && EVP_DigestInit_ex(m_pContext, Algorithm(kind), nullptr) == 1;
}

Digester::~Digester() { EVP_MD_CTX_free(m_pContext); }

void Digester::Add(QByteArrayView bytes) {
  if (m_bOk && !bytes.isEmpty()) {
    m_bOk = EVP_DigestUpdate(m_pContext, bytes.data(), size_t(bytes.size())) == 1;
  }
}

QByteArray Digester::Result() {
  // Sized for the largest digest, then cut to the real length: 16 bytes for MD5, 32 for SHA-256.
  QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
  unsigned int length = 0;
  const bool ok =
      m_bOk && EVP_DigestFinal_ex(m_pContext, reinterpret_cast<unsigned char*>(digest.data()), &length) == 1;
  // Reinitialised whether or not finishing worked, so the next Add starts a new digest and an
  // earlier failure is cleared.
  m_bOk = m_pContext != nullptr && EVP_DigestInit_ex(m_pContext, Algorithm(m_kind), nullptr) == 1;
  if (!ok) {
    return {};
  }
  digest.resize(qsizetype(length));
  return digest;
}

FileDigestResult DigestFile(const QString& path, DigestKind kind) {
  FileDigestResult result;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
    result.message = file.errorString();
    return result;
  }
  // Read ahead further than usual: the whole file is read once from start to end.
  (void)posix_fadvise(file.handle(), 0, 0, POSIX_FADV_SEQUENTIAL);
  Digester digester(kind);
  QByteArray buffer(kBlock, Qt::Uninitialized);
  for (;;) {
    const qint64 got = file.read(buffer.data(), buffer.size());
    if (got < 0) {
      result.message = file.errorString();
      return result;
    }
    // A read of zero bytes marks the end of the file.
    if (got == 0) {
      break;
    }
    digester.Add(QByteArrayView(buffer.constData(), got));
    result.size += got;
  }
  result.digest = digester.Result();
  // Both algorithms give a non-empty digest, so an empty one can only mean a failure.
  if (result.digest.isEmpty()) {
    result.message = QStringLiteral("libcrypto cannot compute the digest");
    return result;
  }
  result.ok = true;
  return result;
}

QString ComputeMd5Hex(const char* pData, qint64 nLength) {
  // A null pointer with length 0 is accepted and gives the digest of empty input.
  if (nLength < 0 || (pData == nullptr && nLength != 0)) {
    return {};
  }
  Digester digester(DigestKind::Md5);
  digester.Add(QByteArrayView(pData, qsizetype(nLength)));
  // toHex writes lowercase digits, two per byte: 32 characters for MD5.
  return QString::fromLatin1(digester.Result().toHex());
}
