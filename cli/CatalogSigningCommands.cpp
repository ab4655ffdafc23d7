/*
 * Implements catalog keygen, catalog sign and catalog verify, which make an Ed25519 signing key
 * pair, write a signature file beside a catalog and check a catalog against it. keygen refuses any
 * path that already exists and any private path in a folder holding the main program, then writes
 * both keys atomically. sign reads the private key and digests the catalog. It then writes FILE
 * plus kCatalogSignatureSuffix, holding the name, size, SHA-256, serial, signing and expiry times
 * and key id. verify hands the signature bytes, the keys and any earlier acceptance from --state
 * to CheckCatalogSignature, and records each accepted signature in that state.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/core/CatalogSignature.h"
#include "app/core/CatalogSignatureCheck.h"
#include "app/core/CatalogSignatureDigest.h"
#include "app/core/CatalogSignatureKeys.h"
#include "cli/Command.h"
#include "cli/Output.h"
#include "common/ProgramNames.h"
#include "common/platform/AtomicFile.h"

namespace {

int Keygen(const QStringList& args);
int Sign(const QStringList& args);
int Verify(const QStringList& args);

const Command kCatalogSigningCommands[] = {
    {"catalog keygen", "PRIVATE PUBLIC",
     "make a new catalog signing key: the private key goes to PRIVATE (mode 0600, never into a program "
     "folder), "
     "the public key to PUBLIC as a line for the program folder's Keys/catalog-keys.txt. Neither file may "
     "exist",
     Keygen},
    {"catalog sign", "--key PRIVATE [--serial N] [--expires DAYS] FILE",
     "write FILE.sig, the signature of the catalog file FILE; the serial defaults to the current time in "
     "seconds, the expiry to 30 days from now (0 or less: already expired)",
     Sign},
    {"catalog verify", "--keys KEYFILE [--state STATEFILE] FILE",
     "check FILE against FILE.sig and the keys of KEYFILE as the main program does: exit 0 when accepted, 1 "
     "with the reason when refused. With --state the serial must not be lower than the one recorded there, "
     "and an accepted one is recorded",
     Verify},
};

// Seconds in a day, turning the --expires day count into an expiry time.
constexpr qint64 kDaySeconds = 86400;
constexpr int kDefaultExpiryDays = 30;
// A century either way keeps every expiry a time the envelope can write.
constexpr int kMaxExpiryDays = 36500;

// Looks up a command of this group by its words, for usage messages.
const Command& Named(const char* words) { return CommandNamed(kCatalogSigningCommands, words); }

// Reads "--NAME VALUE" options and one file argument; false on anything else.
bool ReadOptions(const QStringList& args, const QStringList& names, QMap<QString, QString>* options,
                 QString* file) {
  // Each name in NAMES may appear at most once and must be followed by a value, taken as is even
  // when it starts with --. The first argument that is neither an option nor begins with --
  // becomes FILE, and a second such argument fails. FILE must be empty on entry. For example
  // "--key k --key j f" fails on the repeat, while "f --serial 5" succeeds.
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (names.contains(args[i])) {
      if (i + 1 >= args.size() || options->contains(args[i])) {
        return false;
      }
      options->insert(args[i], args[i + 1]);
      ++i;
    } else if (file->isEmpty() && !args[i].startsWith(QLatin1String("--"))) {
      *file = args[i];
    } else {
      return false;
    }
  }
  return !file->isEmpty();
}

// Whether PATH lies in a folder, or below one, that holds the main program.
bool InProgramFolder(const QString& path) {
  // Starts at the folder holding PATH, made absolute, and climbs one parent at a time until the
  // main program file is found there or cdUp fails at the top of the tree.
  for (QDir folder = QFileInfo(path).absoluteDir();;) {
    if (QFileInfo(folder.filePath(kMainProgramFile.toString())).isFile()) {
      return true;
    }
    if (!folder.cdUp()) {
      return false;
    }
  }
}

int Failed(const QString& message) {
  PrintError(message);
  return kExitFailed;
}

int Keygen(const QStringList& args) {
  if (args.size() != 2) {
    return UsageError(Named("catalog keygen"));
  }
  const QString& privatePath = args[0];
  const QString& publicPath = args[1];
  // Both paths are checked before anything is written, so a refusal here leaves neither file
  // created.
  for (const QString& path : args) {
    if (QFileInfo::exists(path)) {
      return Failed(QStringLiteral("%1 exists; a key is never overwritten").arg(path));
    }
  }
  // Only the private key's path is held back from program folders; the public key line is meant to
  // go into one.
  if (InProgramFolder(privatePath)) {
    return Failed(
        QStringLiteral("%1 lies in a program folder, where a private key must never be").arg(privatePath));
  }
  const CatalogSigningKey key = GenerateCatalogSigningKey();
  if (!key.ok) {
    return Failed(key.message);
  }
  // The private key gets owner-only mode and is synced to disk; the public line is written with
  // default options.
  platform::ReplaceOptions secret;
  secret.newFileMode = 0600;
  secret.syncToDisk = true;
  if (const auto written = platform::ReplaceFileAtomically(privatePath, FormatCatalogSigningKey(key), secret);
      !written.Ok()) {
    return Failed(QStringLiteral("%1 cannot be written: %2").arg(privatePath, written.message));
  }
  if (const auto written = platform::ReplaceFileAtomically(publicPath, FormatCatalogKeyLine(key.rawPublic));
      !written.Ok()) {
    return Failed(QStringLiteral("%1 cannot be written: %2").arg(publicPath, written.message));
  }
  PrintLine(QStringLiteral("key %1").arg(CatalogKeyId(key.rawPublic)));
  return 0;
}

// Parses TEXT as a signed 64-bit integer and accepts it only from min to max inclusive; *value is
// set even when the answer is false.
bool ReadWholeNumber(const QString& text, qint64 min, qint64 max, qint64* value) {
  bool ok = false;
  *value = text.toLongLong(&ok);
  return ok && *value >= min && *value <= max;
}

int Sign(const QStringList& args) {
  QMap<QString, QString> options;
  QString file;
  if (!ReadOptions(args, {"--key", "--serial", "--expires"}, &options, &file) || !options.contains("--key")) {
    return UsageError(Named("catalog sign"));
  }
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  // Without --serial the serial is the signing time in seconds, so a later signing normally gets a
  // larger serial.
  qint64 serial = now;
  qint64 days = kDefaultExpiryDays;
  if ((options.contains("--serial") &&
       !ReadWholeNumber(options.value("--serial"), 0, 999'999'999'999'999'999, &serial)) ||
      (options.contains("--expires") &&
       !ReadWholeNumber(options.value("--expires"), -kMaxExpiryDays, kMaxExpiryDays, &days))) {
    return UsageError(Named("catalog sign"));
  }
  QFile keyFile(options.value("--key"));
  if (!keyFile.open(QIODevice::ReadOnly)) {
    return Failed(QStringLiteral("%1 cannot be read: %2").arg(keyFile.fileName(), keyFile.errorString()));
  }
  // Only the first 4096 bytes of the key file are parsed.
  const CatalogSigningKey key = ParseCatalogSigningKey(keyFile.read(4096));
  if (!key.ok) {
    return Failed(QStringLiteral("%1: %2").arg(keyFile.fileName(), key.message));
  }
  const CatalogFileDigest digest = DigestCatalogFile(file);
  if (!digest.ok) {
    return Failed(QStringLiteral("%1 cannot be read: %2").arg(file, digest.message));
  }
  CatalogSignature s;
  s.fileName = QFileInfo(file).fileName();
  s.size = digest.size;
  s.sha256 = digest.sha256;
  s.serial = serial;
  s.signedAt = now;
  // With the default 30 days the expiry is now plus 2,592,000 seconds; zero or negative days put
  // it at or before the signing time.
  s.expiresAt = now + days * kDaySeconds;
  s.keyId = CatalogKeyId(key.rawPublic);
  // The signed bytes are made from s, so every field above must be set before this line.
  s.signature = SignEd25519(key, CatalogSignedBytes(s));
  if (s.signature.isEmpty()) {
    return Failed(QStringLiteral("the signature could not be made"));
  }
  const QString sigPath = file + QLatin1String(kCatalogSignatureSuffix);
  if (const auto written = platform::ReplaceFileAtomically(sigPath, FormatCatalogSignature(s));
      !written.Ok()) {
    return Failed(QStringLiteral("%1 cannot be written: %2").arg(sigPath, written.message));
  }
  return 0;
}

int Verify(const QStringList& args) {
  QMap<QString, QString> options;
  QString file;
  if (!ReadOptions(args, {"--keys", "--state"}, &options, &file) || !options.contains("--keys")) {
    return UsageError(Named("catalog verify"));
  }
  const QString keyPath = options.value("--keys");
  // A missing key file fails outright, while rejected lines inside it are only named and left out
  // of the key set.
  if (!QFileInfo::exists(keyPath)) {
    return Failed(QStringLiteral("%1 does not exist").arg(keyPath));
  }
  const CatalogKeyFile keys = ReadCatalogKeys(keyPath);
  for (const QString& problem : keys.problems) {
    PrintError(QStringLiteral("%1: %2, left out").arg(keyPath, problem));
  }
  const QString sigPath = file + QLatin1String(kCatalogSignatureSuffix);
  QFile sigFile(sigPath);
  // A missing or unreadable signature file counts as a refusal, reported with kExitNo.
  if (!sigFile.open(QIODevice::ReadOnly)) {
    PrintError(QStringLiteral("refused: %1 cannot be read: %2").arg(sigPath, sigFile.errorString()));
    return kExitNo;
  }
  const QString statePath = options.value("--state");
  std::optional<AcceptedCatalog> earlier;
  if (!statePath.isEmpty()) {
    // Only the record for this file's name is passed on; without --state there is no earlier
    // acceptance.
    earlier = CatalogSignatureState::Load(statePath).Earlier(QFileInfo(file).fileName());
  }
  const CatalogCheck check =
      CheckCatalogSignature(QFileInfo(file).fileName(), file, sigFile.read(kMaxCatalogSignatureSize + 1),
                            keys.keys, QDateTime::currentSecsSinceEpoch(), earlier);
  if (!check.ok) {
    PrintError(QStringLiteral("refused: %1").arg(check.message));
    return kExitNo;
  }
  // The state is written only after the check accepted, so a refused signature leaves it
  // untouched.
  if (!statePath.isEmpty()) {
    if (const auto written = RecordAcceptedCatalog(statePath, check.signature); !written.Ok()) {
      return Failed(QStringLiteral("%1 cannot be written: %2").arg(statePath, written.message));
    }
  }
  // The expiry is printed in UTC, ISO 8601 form.
  PrintLine(
      QStringLiteral("accepted: %1 serial %2, key %3, expires %4")
          .arg(check.signature.fileName)
          .arg(check.signature.serial)
          .arg(check.signature.keyId)
          .arg(QDateTime::fromSecsSinceEpoch(check.signature.expiresAt, Qt::UTC).toString(Qt::ISODate)));
  return 0;
}

}  // namespace

// Exposes the static table as a span for the command list.
std::span<const Command> CatalogSigningCommands() { return kCatalogSigningCommands; }
