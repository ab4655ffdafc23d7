// Truncated and mutated archives: whatever the bytes, the reader never crashes, never
// writes outside the folder it extracts into, never reports a damaged item's data as
// extracted, and reports the damage it is certain to see. The mutations come from a fixed
// seed, so a failure repeats.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "app/zip/ZipReader.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ZipFixture.h"

namespace {

constexpr quint32 kFolderAttributes = (040755u << 16) | 0x10;

ZipFixtureItem Item(const QByteArray& name, const QByteArray& data, bool deflate = true) {
  ZipFixtureItem item;
  item.name = name;
  item.data = data;
  item.deflate = deflate;
  return item;
}

ZipFixtureItem Folder(const QByteArray& name) {
  ZipFixtureItem item = Item(name, "");
  item.externalAttributes = kFolderAttributes;
  return item;
}

// Small archives that between them hold every kind of item the reader tells apart.
QList<QList<ZipFixtureItem>> SampleArchives() {
  QByteArray text;
  for (int i = 0; i < 200; ++i) text += "line " + QByteArray::number(i % 17) + "\n";
  ZipFixtureItem stamped = Item("stamped.txt", "stamped", false);
  stamped.localExtra = ExtendedTimestamp(7, {1600000000, 1600000001, 1600000002});
  ZipFixtureItem tool = Item("bin/setup", "#!/bin/sh\nexit 0\n", false);
  tool.externalAttributes = 0100755u << 16;
  return {
      {Folder("docs/"), Item("docs/readme.txt", "plain text", false), Item("bin/data.bin", text), stamped,
       Item("empty.txt", ""), tool},
      {Item("only.txt", text)},
      {Item("../up.txt", "up", false), Item("", "no name", false), Folder("/"), Item("C:\\dos\\x.txt", "x")},
  };
}

quint32 ReadLe(const QByteArray& bytes, qsizetype at, int size) {
  quint32 value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | quint8(bytes[at + i]);
  return value;
}

void WriteLe(QByteArray& bytes, qsizetype at, int size, quint32 value) {
  for (int i = 0; i < size; ++i) bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

// Where the fields of an archive written by the fixture lie: no comment, no data descriptors.
struct Layout {
  struct Item {
    qsizetype central = 0;
    qsizetype local = 0;
    qsizetype dataBegin = 0;
    qsizetype dataEnd = 0;
    bool stored = false;
    bool folder = false;
  };
  QList<Item> items;
  qsizetype end = 0;  // the end of central directory record
};

Layout ReadLayout(const QByteArray& bytes) {
  Layout layout;
  layout.end = bytes.size() - 22;
  const int count = int(ReadLe(bytes, layout.end + 10, 2));
  qsizetype at = ReadLe(bytes, layout.end + 16, 4);
  for (int i = 0; i < count; ++i) {
    Layout::Item item;
    item.central = at;
    item.local = ReadLe(bytes, at + 42, 4);
    item.stored = ReadLe(bytes, at + 10, 2) == 0;
    item.folder = (ReadLe(bytes, at + 38, 4) & 0x10) != 0;
    item.dataBegin = item.local + 30 + ReadLe(bytes, item.local + 26, 2) + ReadLe(bytes, item.local + 28, 2);
    item.dataEnd = item.dataBegin + ReadLe(bytes, at + 20, 4);
    layout.items << item;
    at += 46 + ReadLe(bytes, at + 28, 2) + ReadLe(bytes, at + 30, 2) + ReadLe(bytes, at + 32, 2);
  }
  return layout;
}

// A header field: its offset from the start of its record and its width in bytes.
struct Field {
  const char* name;
  int offset;
  int size;
};

constexpr Field kLocalFields[] = {
    {"local signature", 0, 4}, {"local version", 4, 2},      {"local flags", 6, 2},
    {"local method", 8, 2},    {"local crc", 14, 4},         {"local compressed size", 18, 4},
    {"local size", 22, 4},     {"local name length", 26, 2}, {"local extra length", 28, 2},
};
constexpr Field kCentralFields[] = {
    {"central signature", 0, 4},     {"central version made by", 4, 2},
    {"central flags", 8, 2},         {"central method", 10, 2},
    {"central crc", 16, 4},          {"central compressed size", 20, 4},
    {"central size", 24, 4},         {"central name length", 28, 2},
    {"central extra length", 30, 2}, {"central comment length", 32, 2},
    {"central disk", 34, 2},         {"central external attributes", 38, 4},
    {"central local offset", 42, 4},
};
constexpr Field kEndFields[] = {
    {"end signature", 0, 4},
    {"end disk", 4, 2},
    {"end directory disk", 6, 2},
    {"end items on disk", 8, 2},
    {"end items", 10, 2},
    {"end directory size", 12, 4},
    {"end directory offset", 16, 4},
    {"end comment length", 20, 2},
};

// The values a field is set to: the edges of its width and steps around what it held.
QList<quint32> FieldValues(quint32 original, int size, std::mt19937& random) {
  const quint32 max = size == 4 ? 0xffffffffu : 0xffffu;
  return {0, max, max / 2 + 1, (original + 1) & max, (original - 1) & max, quint32(random()) & max};
}

// What one mutated archive came to.
struct Outcome {
  bool opened = false;
  QList<ArchiveResult> results;  // per item: describing, then extracting
  bool AllExtracted() const {
    return opened && std::all_of(results.begin(), results.end(),
                                 [](ArchiveResult r) { return r == ArchiveResult::Success; });
  }
};

class ZipReaderFuzzTest : public IsolatedTest {
 protected:
  void SetUp() override {
    for (const QList<ZipFixtureItem>& items : SampleArchives()) {
      const QString path = m_env.Path("sample.zip");
      ASSERT_TRUE(WriteZipFixture(path, items));
      m_samples << ReadTestFile(path);
      for (const ZipFixtureItem& item : items) m_contents.insert(item.data);
    }
    ASSERT_TRUE(QFile::remove(m_env.Path("sample.zip")));
    m_before = Tree(m_env.Root());
  }

  static QStringList Tree(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
  }

  // Opens BYTES and extracts every item, with relative targets or, as the panel passes
  // them, absolute ones; then checks what landed where.
  Outcome Run(const QByteArray& bytes, bool absoluteTargets) {
    const QString archive = m_env.Path("case.zip");
    const QString root = m_env.Path("out/root");
    EXPECT_TRUE(WriteTestFile(archive, bytes));
    Outcome outcome;
    if (auto reader = OpenArchive(archive, root)) {
      outcome.opened = true;
      for (int i = 0; i < reader->Count(); ++i) {
        ArchiveEntry entry;
        ArchiveResult result = GetArchiveItem(reader.get(), i, entry);
        if (result == ArchiveResult::Success) {
          result =
              ExtractArchiveItem(reader.get(), i, absoluteTargets ? root + "/" + entry.name : entry.name);
        }
        outcome.results << result;
      }
    }
    // Nothing beside the root; below it only plain files holding an item's data in full.
    QStringList outside = Tree(m_env.Root()).filter(QRegularExpression("^(?!out/root/)"));
    outside.removeOne("case.zip");
    outside.removeOne("out");
    outside.removeOne("out/root");
    EXPECT_EQ(outside, m_before);
    for (const QString& path : Tree(root)) {
      const QFileInfo info(root + "/" + path);
      EXPECT_FALSE(info.isSymLink()) << path.toStdString();
      if (info.isFile()) {
        EXPECT_TRUE(m_contents.contains(ReadTestFile(info.filePath()))) << path.toStdString();
      }
    }
    EXPECT_TRUE(QDir(m_env.Path("out")).removeRecursively());
    return outcome;
  }

  QList<QByteArray> m_samples;
  QSet<QByteArray> m_contents;
  QStringList m_before;
  std::mt19937 m_random{0x5eed2a11u};
};

TEST_F(ZipReaderFuzzTest, TheSamplesExtractWhole) {
  const QList<QList<ZipFixtureItem>> archives = SampleArchives();
  for (qsizetype s = 0; s < m_samples.size(); ++s) {
    const Outcome outcome = Run(m_samples[s], s % 2 == 1);
    ASSERT_TRUE(outcome.opened) << s;
    ASSERT_EQ(outcome.results.size(), archives[s].size()) << s;
    // The third sample's empty-named items are refused; everything else comes out.
    for (qsizetype i = 0; i < outcome.results.size(); ++i) {
      const bool named = !(s == 2 && (i == 1 || i == 2));
      EXPECT_EQ(outcome.results[i] == ArchiveResult::Success, named) << s << " " << i;
    }
  }
}

TEST_F(ZipReaderFuzzTest, ATruncatedArchiveNeverExtractsWhole) {
  for (qsizetype s = 0; s < m_samples.size(); ++s) {
    const QByteArray& sample = m_samples[s];
    for (qsizetype length = 0; length < sample.size(); ++length) {
      SCOPED_TRACE(testing::Message() << "sample " << s << ", cut at " << length);
      EXPECT_FALSE(Run(sample.left(length), length % 2 == 1).AllExtracted());
    }
  }
}

TEST_F(ZipReaderFuzzTest, AFlippedByteInAStoredItemsDataFailsThatItem) {
  for (qsizetype s = 0; s < m_samples.size(); ++s) {
    const Layout layout = ReadLayout(m_samples[s]);
    for (qsizetype i = 0; i < layout.items.size(); ++i) {
      const Layout::Item& item = layout.items[i];
      if (!item.stored || item.folder) continue;
      for (qsizetype at = item.dataBegin; at < item.dataEnd; ++at) {
        SCOPED_TRACE(testing::Message() << "sample " << s << ", item " << i << ", byte " << at);
        QByteArray bytes = m_samples[s];
        bytes[at] = char(bytes[at] ^ (1 + m_random() % 255));
        const Outcome outcome = Run(bytes, at % 2 == 1);
        ASSERT_TRUE(outcome.opened);
        EXPECT_NE(outcome.results.value(i), ArchiveResult::Success);
      }
    }
  }
}

TEST_F(ZipReaderFuzzTest, FlippedBytesAnywhereNeverCrashOrEscape) {
  for (qsizetype s = 0; s < m_samples.size(); ++s) {
    for (int n = 0; n < 150; ++n) {
      QByteArray bytes = m_samples[s];
      // One to four bytes at a time, anywhere in the archive.
      const int flips = 1 + int(m_random() % 4);
      for (int f = 0; f < flips; ++f) {
        const qsizetype at = qsizetype(m_random() % quint32(bytes.size()));
        bytes[at] = char(bytes[at] ^ (1 + m_random() % 255));
      }
      SCOPED_TRACE(testing::Message() << "sample " << s << ", mutation " << n);
      Run(bytes, n % 2 == 1);
    }
  }
}

TEST_F(ZipReaderFuzzTest, MutatedHeaderFieldsNeverCrashOrEscape) {
  for (qsizetype s = 0; s < m_samples.size(); ++s) {
    const QByteArray& sample = m_samples[s];
    const Layout layout = ReadLayout(sample);
    const auto mutate = [&](const Field& field, qsizetype record, int item) {
      const qsizetype at = record + field.offset;
      const quint32 original = ReadLe(sample, at, field.size);
      for (const quint32 value : FieldValues(original, field.size, m_random)) {
        if (value == original) continue;
        SCOPED_TRACE(testing::Message()
                     << "sample " << s << ", item " << item << ", " << field.name << " = " << value);
        QByteArray bytes = sample;
        WriteLe(bytes, at, field.size, value);
        const Outcome outcome = Run(bytes, value % 2 == 1);
        const QByteArray name(field.name);
        // Damage that is certain to show: a broken signature, a wrong checksum.
        if (name.endsWith("signature")) {
          EXPECT_FALSE(outcome.AllExtracted());
        }
        if (name == "central crc" && !layout.items[item].folder) {
          EXPECT_NE(outcome.results.value(item, ArchiveResult::Corrupt), ArchiveResult::Success);
        }
      }
    };
    for (int i = 0; i < int(layout.items.size()); ++i) {
      for (const Field& field : kLocalFields) mutate(field, layout.items[i].local, i);
      for (const Field& field : kCentralFields) mutate(field, layout.items[i].central, i);
    }
    for (const Field& field : kEndFields) mutate(field, layout.end, -1);

    // The item count, in both of its fields at once: more items than the directory holds.
    const quint32 count = ReadLe(sample, layout.end + 10, 2);
    for (const quint32 value : {count + 1, count + 2, 0xffffu}) {
      SCOPED_TRACE(testing::Message() << "sample " << s << ", item count " << value);
      QByteArray bytes = sample;
      WriteLe(bytes, layout.end + 8, 2, value);
      WriteLe(bytes, layout.end + 10, 2, value);
      EXPECT_FALSE(Run(bytes, false).AllExtracted());
    }
  }
}

}  // namespace
