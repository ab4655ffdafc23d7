// libFuzzer entry for the zip reader: each input is written as an archive and every item
// is extracted into a fresh folder beside it. Anything that appears outside that folder
// stops the run.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

#include "app/zip/ZipReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QTemporaryDir folder;
  const QString archive = folder.filePath("input.zip");
  const QString root = folder.filePath("out");
  QFile file(archive);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size)) {
    std::abort();
  }
  file.close();
  if (auto reader = OpenArchive(archive, root)) {
    for (int i = 0; i < reader->Count(); ++i) {
      ArchiveEntry entry;
      if (GetArchiveItem(reader.get(), i, entry) == ArchiveResult::Success) {
        ExtractArchiveItem(reader.get(), i, entry.name);
      }
    }
  }
  QDir(root).removeRecursively();
  const QStringList left =
      QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  if (left != QStringList{"input.zip"}) {
    std::abort();
  }
  return 0;
}
