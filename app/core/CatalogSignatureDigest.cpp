#include "app/core/CatalogSignatureDigest.h"

#include <QFile>

#include <openssl/evp.h>

#include <memory>

namespace {

constexpr qint64 kChunk = qint64(256) * 1024;

struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

}  // namespace

CatalogFileDigest DigestCatalogFile(const QString& path) {
  CatalogFileDigest result;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    result.message = file.errorString();
    return result;
  }
  const std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) {
    result.message = QStringLiteral("SHA-256 is not available");
    return result;
  }
  QByteArray buffer(kChunk, Qt::Uninitialized);
  for (;;) {
    const qint64 got = file.read(buffer.data(), buffer.size());
    if (got < 0) {
      result.message = file.errorString();
      return result;
    }
    if (got == 0) {
      break;
    }
    EVP_DigestUpdate(ctx.get(), buffer.constData(), size_t(got));
    result.size += got;
  }
  QByteArray digest(EVP_MAX_MD_SIZE, '\0');
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(digest.data()), &length) != 1) {
    result.message = QStringLiteral("SHA-256 failed");
    return result;
  }
  digest.resize(length);
  result.sha256 = digest;
  result.ok = true;
  return result;
}
