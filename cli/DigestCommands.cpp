// "wenlo md5" and "wenlo sha256": in wenlo itself, as they need libcrypto only, not the command library.
#include "cli/DigestCommands.h"
#include "app/core/PackageDigest.h"
#include "app/net/FileDigest.h"
#include "cli/Command.h"
#include "cli/InputFile.h"
#include "cli/Output.h"

int Md5Command(const QStringList& args) {
  if (args.size() != 1) {
    return UsageError(NetCommands()[1]);
  }
  if (!CheckInputFile(args[0])) {
    return kExitFailed;
  }
  const FileDigestResult digest = DigestFile(args[0], DigestKind::Md5);
  if (!digest.ok) {
    PrintError(QStringLiteral("cannot read \"%1\": %2").arg(args[0], digest.message));
    return kExitFailed;
  }
  PrintLine(QString::fromLatin1(digest.digest.toHex()));
  return 0;
}

// The check the panel makes before it uses a package, for support comparing a package
// with the catalog's column 18 or 19.
int Sha256Command(const QStringList& args) {
  if (args.size() != 1 && args.size() != 2) {
    return UsageError(NetCommands()[2]);
  }
  if (!CheckInputFile(args[0])) {
    return kExitFailed;
  }
  const FileDigestResult digest = DigestFile(args[0], DigestKind::Sha256);
  if (!digest.ok) {
    PrintError(QStringLiteral("cannot read \"%1\": %2").arg(args[0], digest.message));
    return kExitFailed;
  }
  const QString hex = QString::fromLatin1(digest.digest.toHex());
  PrintLine(hex);
  if (args.size() == 2) {
    // The comparison CheckPackageDigest makes, on the digest just computed: the file is read once.
    const bool wellFormed = IsWellFormedSha256(args[1]);
    const bool matches = wellFormed && hex.compare(args[1], Qt::CaseInsensitive) == 0;
    if (!wellFormed) {
      PrintError(QStringLiteral("\"%1\" is not 64 hexadecimal digits").arg(args[1]));
    }
    PrintLine(matches ? QStringLiteral("matches") : QStringLiteral("mismatch"));
    return matches ? 0 : kExitFailed;
  }
  return 0;
}
