#include <QEventLoop>

#include "app/core/PackageDigest.h"
#include "app/net/DownloadDriver.h"
#include "app/net/FileDigest.h"
#include "cli/Command.h"
#include "cli/CommandLibrary.h"
#include "cli/InputFile.h"
#include "cli/Output.h"

namespace {

// Runs the download the way the program's own downloads run: in auto mode, without a window.
// It starts at once: the window's start pause (timer 101) only lets the window settle first.
int Fetch(const QStringList& args) {
  if (args.size() != 2) {
    return UsageError(NetCommands()[0]);
  }
  DownloadDriver driver;
  driver.SetUrl(args[0]);
  driver.SetSavePath(args[1]);
  driver.SetAutoRun(true);
  driver.SetMd5Wanted(true);  // printed on the second line
  QEventLoop loop;
  QObject::connect(&driver, &DownloadDriver::closeRequested, &loop, &QEventLoop::quit);
  driver.OnInitDialog();
  driver.OnOK();
  loop.exec();
  // A failed connection leaves the result empty; its status says what happened.
  PrintLine(driver.Result().isEmpty() ? driver.Display().strStatus : driver.Result());
  if (driver.Result() != QStringLiteral("Success") && !driver.FailureReason().isEmpty()) {
    PrintError(driver.FailureReason());
  }
  PrintLine(driver.Display().strMd5);
  return driver.Result() == QStringLiteral("Success") ? 0 : kExitFailed;
}

int Md5(const QStringList& args) {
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
int Sha256(const QStringList& args) {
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

}  // namespace

WENLO_LIBRARY_ENTRY int WenloFetch(const QStringList& args) { return Fetch(args); }
WENLO_LIBRARY_ENTRY int WenloMd5(const QStringList& args) { return Md5(args); }
WENLO_LIBRARY_ENTRY int WenloSha256(const QStringList& args) { return Sha256(args); }
