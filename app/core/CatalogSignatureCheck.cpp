/*
 * Decides whether a downloaded catalog may replace the current one, and keeps the state file of
 * earlier acceptances. CheckCatalogSignature works in a fixed order. It parses the envelope, finds
 * a listed key with the envelope's id that verifies the signed bytes, then compares the file name,
 * size and SHA-256. Last come expiry and the rollback tests against EARLIER. CatalogSignatureState
 * holds a map from file name to serial and signing time. RecordAcceptedCatalog loads that map from
 * the file, updates one entry and saves the map back.
 */
#include "app/core/CatalogSignatureCheck.h"

#include <QDateTime>
#include <QFile>

#include "app/core/CatalogSignatureDigest.h"

namespace {

constexpr char kStateMagic[] = "tarvik-catalog-state 1";
// A state file holds a line or two; anything this large is not ours.
constexpr qint64 kMaxStateSize = qint64(64) * 1024;

QString TimeText(qint64 seconds) {
  return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC)
      .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'"));
}

CatalogCheck Refuse(const QString& message) {
  CatalogCheck check;
  check.message = message;
  return check;
}

// A negative number counts as unreadable, so a damaged line cannot carry a negative serial or
// time.
bool ReadNumber(const QByteArray& text, qint64* value) {
  bool ok = false;
  *value = text.toLongLong(&ok);
  return ok && *value >= 0;
}

}  // namespace

CatalogSignatureState CatalogSignatureState::Load(const QString& path) {
  CatalogSignatureState state;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return state;
  }
  // Reading one byte more than the limit is how an oversized file is told apart from one exactly
  // at the limit.
  const QByteArray text = file.read(kMaxStateSize + 1);
  if (text.size() > kMaxStateSize) {
    return state;
  }
  const QList<QByteArray> lines = text.split('\n');
  // split always returns at least one element, so front() is safe even on an empty file. A file
  // with the wrong first line is treated as knowing nothing.
  if (lines.front() != kStateMagic) {
    return state;
  }
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray& line = lines[i];
    const qsizetype first = line.indexOf(' ');
    // For "12 1700000000 DeviceInfoList.csv" the spaces are at indices 2 and 13. The name is
    // everything after the second space, so it may itself contain spaces.
    const qsizetype second = first < 0 ? -1 : line.indexOf(' ', first + 1);
    AcceptedCatalog accepted;
    if (second < 0 || !ReadNumber(line.first(first), &accepted.serial) ||
        !ReadNumber(line.sliced(first + 1, second - first - 1), &accepted.signedAt) ||
        second + 1 >= line.size()) {
      continue;
    }
    // A name that appears twice keeps its later line, because insert replaces the earlier entry.
    state.m_accepted.insert(QString::fromUtf8(line.sliced(second + 1)), accepted);
  }
  return state;
}

std::optional<AcceptedCatalog> CatalogSignatureState::Earlier(const QString& fileName) const {
  const auto found = m_accepted.constFind(fileName);
  if (found == m_accepted.cend()) {
    return std::nullopt;
  }
  return *found;
}

QByteArray CatalogSignatureState::ToBytes() const {
  QByteArray text = QByteArray(kStateMagic) + '\n';
  // QMap iterates in key order, so the saved lines are sorted by file name.
  for (auto it = m_accepted.cbegin(); it != m_accepted.cend(); ++it) {
    text += QByteArray::number(it->serial) + ' ' + QByteArray::number(it->signedAt) + ' ' +
            it.key().toUtf8() + '\n';
  }
  return text;
}

platform::FileWriteResult CatalogSignatureState::Save(const QString& path) const {
  return platform::ReplaceFileAtomically(path, ToBytes());
}

CatalogCheck CheckCatalogSignature(const QString& fileName, const QString& catalogPath,
                                   QByteArrayView signatureFile, const QList<CatalogPublicKey>& keys,
                                   qint64 now, const std::optional<AcceptedCatalog>& earlier) {
  const CatalogSignatureParse parsed = ParseCatalogSignature(signatureFile);
  if (!parsed.ok) {
    return Refuse(parsed.message);
  }
  const CatalogSignature& s = parsed.signature;

  // Several listed keys may share one id. The signature passes when any of them verifies. Whether
  // any key matched is kept apart from whether one verified, so the message can say which of the
  // two went wrong.
  bool bKeyListed = false;
  bool bVerified = false;
  const QByteArray signedBytes = CatalogSignedBytes(s);
  for (const CatalogPublicKey& key : keys) {
    if (key.id == s.keyId) {
      bKeyListed = true;
      bVerified = bVerified || VerifyEd25519(key.raw, signedBytes, s.signature);
    }
  }
  if (!bKeyListed) {
    return Refuse(QStringLiteral("signed by key %1, which is not one of the listed keys").arg(s.keyId));
  }
  if (!bVerified) {
    return Refuse(QStringLiteral("the signature does not match its fields: the signature file was changed"));
  }

  // The name is compared only after verification, so the name it tests is one the key signed.
  if (s.fileName != fileName) {
    return Refuse(QStringLiteral("the signature is for %1, not for %2").arg(s.fileName, fileName));
  }
  const CatalogFileDigest digest = DigestCatalogFile(catalogPath);
  if (!digest.ok) {
    return Refuse(QStringLiteral("%1 cannot be read: %2").arg(catalogPath, digest.message));
  }
  if (digest.size != s.size) {
    return Refuse(QStringLiteral("the file has %1 bytes, the signed one %2").arg(digest.size).arg(s.size));
  }
  if (digest.sha256 != s.sha256) {
    return Refuse(QStringLiteral("the file's SHA-256 is not the signed one: the file was changed"));
  }

  // An expiry equal to NOW already counts as expired.
  if (s.expiresAt <= now) {
    return Refuse(QStringLiteral("the signature expired at %1").arg(TimeText(s.expiresAt)));
  }
  if (earlier) {
    // Time never goes back behind a catalog once accepted, whatever the clock says.
    if (s.expiresAt <= earlier->signedAt) {
      return Refuse(
          QStringLiteral("the signature expired at %1, before the catalog accepted last was signed (%2)")
              .arg(TimeText(s.expiresAt), TimeText(earlier->signedAt)));
    }
    // An equal serial passes, so the same publication can be downloaded again.
    if (s.serial < earlier->serial) {
      return Refuse(QStringLiteral("serial %1 is lower than serial %2 accepted before: an older catalog")
                        .arg(s.serial)
                        .arg(earlier->serial));
    }
  }
  CatalogCheck check;
  check.ok = true;
  check.signature = s;
  return check;
}

platform::FileWriteResult RecordAcceptedCatalog(const QString& statePath, const CatalogSignature& signature) {
  // Load, change one entry, then save: the other files' entries are carried over unchanged.
  CatalogSignatureState state = CatalogSignatureState::Load(statePath);
  state.Record(signature.fileName, {signature.serial, signature.signedAt});
  return state.Save(statePath);
}
