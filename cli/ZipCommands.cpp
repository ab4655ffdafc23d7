/*
 * Backs "zip list" and "zip extract", exported as the library entries WenloZipList and
 * WenloZipExtract. Both run CheckInputFile before opening the archive, so a missing file gets its
 * own message rather than "is not a zip archive". Items are read one at a time with
 * GetArchiveItem. A failing item is reported and the loop goes on to the next, and any such
 * failure makes the exit code kExitFailed.
 */
#include "app/zip/ArchiveRules.h"
#include "app/zip/ZipReader.h"
#include "cli/Command.h"
#include "cli/CommandLibrary.h"
#include "cli/InputFile.h"
#include "cli/Output.h"

namespace {

int List(const QStringList& args) {
  if (args.size() != 1) {
    // Usage comes from the table by position: 0 for list, 1 for extract.
    return UsageError(ZipCommands()[0]);
  }
  if (!CheckInputFile(args[0])) {
    return kExitFailed;
  }
  std::unique_ptr<ZipReader> reader = OpenArchive(args[0]);
  if (!reader) {
    PrintError(QStringLiteral("\"%1\" is not a zip archive").arg(args[0]));
    return kExitFailed;
  }
  int exitCode = 0;
  for (int i = 0; i < reader->Count(); ++i) {
    ArchiveEntry entry;
    const ArchiveResult result = GetArchiveItem(reader.get(), i, entry);
    if (result != ArchiveResult::Success) {
      PrintError(QStringLiteral("item %1: %2").arg(i).arg(ArchiveResultText(result)));
      exitCode = kExitFailed;
      continue;
    }
    // A zero file time is printed as 0 instead of being passed to FileTimeToUnixTime.
    const qint64 modified = entry.modificationTime == 0 ? 0 : FileTimeToUnixTime(entry.modificationTime);
    // Control characters in names are escaped so each item stays on one tab-separated line;
    // attributes print as at least two hex digits after 0x.
    PrintLine(QStringLiteral("%1\t%2\t0x%3\t%4\t%5\t%6")
                  .arg(entry.index)
                  .arg(EscapeControlCharacters(entry.name))
                  .arg(entry.attributes, 2, 16, QLatin1Char('0'))
                  .arg(modified)
                  .arg(entry.compressedSize)
                  .arg(entry.uncompressedSize));
  }
  return exitCode;
}

// Extracts every item under DIR the way the package step does.
int Extract(const QStringList& args) {
  if (args.size() != 2) {
    return UsageError(ZipCommands()[1]);
  }
  if (!CheckInputFile(args[0])) {
    return kExitFailed;
  }
  std::unique_ptr<ZipReader> reader = OpenArchive(args[0], args[1]);
  if (!reader) {
    PrintError(QStringLiteral("\"%1\" is not a zip archive").arg(args[0]));
    return kExitFailed;
  }
  quint64 needed = 0;
  qint64 available = 0;
  // The space for all items is checked before the first is written, so an archive too big for DIR
  // leaves DIR untouched.
  if (!reader->FitsInRoot(&needed, &available)) {
    PrintError(
        QStringLiteral("the items of \"%1\" need %2 bytes, but only %3 are free for %4; nothing extracted")
            .arg(args[0])
            .arg(needed)
            .arg(available)
            .arg(args[1]));
    return kExitFailed;
  }
  int failed = 0;
  for (int i = 0; i < reader->Count(); ++i) {
    ArchiveEntry entry;
    ArchiveResult result = GetArchiveItem(reader.get(), i, entry);
    if (result == ArchiveResult::Success) {
      result = ExtractArchiveItem(reader.get(), i, entry.name);
    }
    if (result != ArchiveResult::Success) {
      // The name as stored, so that a cut or emptied name shows what the item was called.
      const QString name = EscapeControlCharacters(QString::fromUtf8(entry.storedName));
      // Failures go to standard output, one line each with index, stored name and reason, and the
      // loop still tries the remaining items.
      PrintLine(QStringLiteral("%1\t%2\t%3").arg(i).arg(name, ArchiveResultText(result)));
      ++failed;
    }
  }
  return failed == 0 ? 0 : kExitFailed;
}

}  // namespace

WENLO_LIBRARY_ENTRY int WenloZipList(const QStringList& args) { return List(args); }
WENLO_LIBRARY_ENTRY int WenloZipExtract(const QStringList& args) { return Extract(args); }
