/*
 * Handles Ed25519 catalog keys through OpenSSL's EVP interface. It covers the public key file of
 * "ed25519 BASE64" lines, the two-line private key file, key ids, signing and verification. Raw
 * 32-byte keys are kept in QByteArrays. Each call builds a fresh EVP_PKEY from those bytes, owned
 * by a unique_ptr whose deleter frees it on every return path. FromPrivate derives the public
 * half, so a generated key and a parsed key come out in the same shape.
 */
#include "app/core/CatalogSignatureKeys.h"

#include <QCryptographicHash>
#include <QFile>

#include <openssl/evp.h>

#include <memory>

namespace {

constexpr int kRawKeySize = 32;
constexpr int kSignatureSize = 64;
constexpr int kKeyIdBytes = 8;
constexpr qint64 kMaxKeyFileSize = qint64(64) * 1024;
constexpr char kPrivateMagic[] = "tarvik-catalog-private-key 1";
constexpr char kAlgorithm[] = "ed25519";

// Deleters that let unique_ptr release OpenSSL objects with their own free functions.
struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

const unsigned char* Bytes(QByteArrayView bytes) {
  return reinterpret_cast<const unsigned char*>(bytes.data());
}

// Any decoding error, or a length other than 32 bytes, gives an empty array, which callers treat
// as "no key".
QByteArray DecodeKey(QByteArrayView base64) {
  const auto decoded =
      QByteArray::fromBase64Encoding(base64.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
  return decoded && decoded.decoded.size() == kRawKeySize ? decoded.decoded : QByteArray();
}

// The buffer is sized before the call. The key is accepted only when OpenSSL reports success and a
// written length of exactly 32 bytes.
QByteArray RawKey(EVP_PKEY* key, bool bPrivate) {
  QByteArray raw(kRawKeySize, '\0');
  size_t size = raw.size();
  auto* out = reinterpret_cast<unsigned char*>(raw.data());
  const int done =
      bPrivate ? EVP_PKEY_get_raw_private_key(key, out, &size) : EVP_PKEY_get_raw_public_key(key, out, &size);
  return done == 1 && size == kRawKeySize ? raw : QByteArray();
}

// The public half comes from OpenSSL, not from the caller. ok is false when it cannot be
// extracted, even though rawPrivate is already set.
CatalogSigningKey FromPrivate(const QByteArray& rawPrivate) {
  CatalogSigningKey result;
  const Pkey key(
      EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, Bytes(rawPrivate), rawPrivate.size()));
  if (!key) {
    result.message = QStringLiteral("not an Ed25519 private key");
    return result;
  }
  result.rawPrivate = rawPrivate;
  result.rawPublic = RawKey(key.get(), false);
  result.ok = !result.rawPublic.isEmpty();
  return result;
}

}  // namespace

QString CatalogKeyId(const QByteArray& rawPublicKey) {
  // The id is the first 8 bytes of the raw public key's SHA-256, written as 16 lowercase hex
  // digits. That is the form the envelope's "key" field must take.
  return QString::fromLatin1(
      QCryptographicHash::hash(rawPublicKey, QCryptographicHash::Sha256).first(kKeyIdBytes).toHex());
}

CatalogKeyFile ParseCatalogKeys(QByteArrayView text) {
  CatalogKeyFile file;
  const QList<QByteArray> lines = text.toByteArray().split('\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    if (line.isEmpty() || line.startsWith('#')) {
      continue;
    }
    // Set before the line is validated. A key file holding only bad lines still requires
    // signatures and reports its problems.
    file.requiresSignatures = true;
    // Words after the key, such as the id that FormatCatalogKeyLine writes, are not read. The id
    // is recomputed from the key.
    const QList<QByteArray> words = line.simplified().split(' ');
    const auto problem = [&](const QString& why) {
      file.problems.append(QStringLiteral("line %1: %2").arg(i + 1).arg(why));
    };
    if (words.size() < 2 || words[0] != kAlgorithm) {
      problem(QStringLiteral("not \"ed25519\" followed by a key"));
      continue;
    }
    const QByteArray raw = DecodeKey(words[1]);
    // The temporary Pkey only tests that OpenSSL accepts the bytes as an Ed25519 public key; it is
    // freed at the end of the expression.
    if (raw.isEmpty() ||
        !Pkey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, Bytes(raw), raw.size()))) {
      problem(QStringLiteral("the key is not 32 bytes in base64"));
      continue;
    }
    // Keys past the limit are reported as problems, while the earlier ones stay usable.
    if (file.keys.size() >= kMaxCatalogKeys) {
      problem(QStringLiteral("more than %1 keys").arg(kMaxCatalogKeys));
      continue;
    }
    file.keys.append({raw, CatalogKeyId(raw)});
  }
  return file;
}

CatalogKeyFile ReadCatalogKeys(const QString& path) {
  QFile file(path);
  // A missing key file returns a default CatalogKeyFile. In contrast, an unreadable or oversized
  // file sets requiresSignatures together with a problem.
  if (!file.exists()) {
    return {};
  }
  CatalogKeyFile result;
  if (!file.open(QIODevice::ReadOnly)) {
    result.requiresSignatures = true;
    result.problems.append(QStringLiteral("%1: %2").arg(path, file.errorString()));
    return result;
  }
  // Reads one byte past the limit so that an oversized file can be detected without reading all of
  // it.
  const QByteArray text = file.read(kMaxKeyFileSize + 1);
  if (text.size() > kMaxKeyFileSize) {
    result.requiresSignatures = true;
    result.problems.append(QStringLiteral("%1: larger than %2 bytes").arg(path).arg(kMaxKeyFileSize));
    return result;
  }
  return ParseCatalogKeys(text);
}

QByteArray FormatCatalogKeyLine(const QByteArray& rawPublicKey) {
  return QByteArray(kAlgorithm) + ' ' + rawPublicKey.toBase64() + ' ' +
         CatalogKeyId(rawPublicKey).toLatin1() + '\n';
}

bool VerifyEd25519(const QByteArray& rawPublicKey, QByteArrayView message, QByteArrayView signature) {
  // Wrong lengths are refused before OpenSSL is called.
  if (rawPublicKey.size() != kRawKeySize || signature.size() != kSignatureSize) {
    return false;
  }
  const Pkey key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, Bytes(rawPublicKey), rawPublicKey.size()));
  const MdCtx ctx(EVP_MD_CTX_new());
  // Ed25519 hashes the message itself: no digest is named.
  return key && ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
         EVP_DigestVerify(ctx.get(), Bytes(signature), signature.size(), Bytes(message), message.size()) == 1;
}

CatalogSigningKey GenerateCatalogSigningKey() {
  EVP_PKEY* made = nullptr;
  const std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
  // Until keygen succeeds, made owns nothing. After it succeeds, the Pkey below takes ownership.
  if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &made) != 1) {
    CatalogSigningKey failed;
    failed.message = QStringLiteral("no Ed25519 key could be made");
    return failed;
  }
  const Pkey key(made);
  // The raw private key goes back through FromPrivate, so the result carries both halves and the
  // same ok rule as a parsed key.
  return FromPrivate(RawKey(key.get(), true));
}

CatalogSigningKey ParseCatalogSigningKey(QByteArrayView text) {
  // Trimming the whole text lets a trailing line feed pass, but exactly two lines must remain.
  const QList<QByteArray> lines = text.toByteArray().trimmed().split('\n');
  QByteArray raw;
  if (lines.size() == 2 && lines[0].trimmed() == kPrivateMagic) {
    const QList<QByteArray> words = lines[1].simplified().split(' ');
    if (words.size() == 2 && words[0] == kAlgorithm) {
      raw = DecodeKey(words[1]);
    }
  }
  if (raw.isEmpty()) {
    CatalogSigningKey failed;
    failed.message = QStringLiteral("not a catalog private key file");
    return failed;
  }
  return FromPrivate(raw);
}

QByteArray FormatCatalogSigningKey(const CatalogSigningKey& key) {
  // Written so that ParseCatalogSigningKey reads it back: the magic line, then "ed25519" and the
  // base64 key.
  return QByteArray(kPrivateMagic) + '\n' + kAlgorithm + ' ' + key.rawPrivate.toBase64() + '\n';
}

QByteArray SignEd25519(const CatalogSigningKey& key, QByteArrayView message) {
  const Pkey pkey(
      EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, Bytes(key.rawPrivate), key.rawPrivate.size()));
  const MdCtx ctx(EVP_MD_CTX_new());
  QByteArray signature(kSignatureSize, '\0');
  size_t size = signature.size();
  // Any failure, or a signature length other than 64, gives an empty array rather than a partial
  // signature.
  if (!pkey || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1 ||
      EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &size, Bytes(message),
                     message.size()) != 1 ||
      size != kSignatureSize) {
    return {};
  }
  return signature;
}
