/*
 * Tests RegistryStore, which keeps registry-style keys and values in one JSON file for each root
 * in a folder. Each test works in the folder of its own test environment. The tests check several
 * rules. Names ignore case but keep their first spelling, and key paths are normalised. Depth is
 * limited. Equal content always gives equal bytes. A change that fails, whether a single call or a
 * RegBatch passed to Apply, leaves the file as it was. Writers take a lock file per root. Tests
 * hold that lock from another process with LockHolder and shorten the wait with ShortLockWait. The
 * WriteValues child writes from two processes at once. A damaged file is reported and never
 * rewritten.
 */
#include "common/platform/RegistryStore.h"

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/platform/KnownFolders.h"
#include "common/platform/LockFile.h"
#include "common/platform/tests/LockHolder.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"

namespace platform {
namespace {

// Key paths use the backslash as separator throughout these tests.
const QString kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const QString kProductKey = kUninstall + "\\{6F2C9B14-3D8E-4A71-B5C0-92E7D4A18F36}_TARVIK_WENLO";
constexpr auto kLM = RegRoot::LocalMachine;

// Writes ARGS[2] dword values named ARGS[1] + number into the store in folder ARGS[0].
TARVIK_TEST_CHILD(WriteValues) {
  // Each child opens a store object of its own over the same folder, so only the file and its lock
  // connect the two writers.
  RegistryStore store(args.value(0));
  const int count = args.value(2).toInt();
  for (int i = 0; i < count; ++i) {
    // The first failed write ends the child with 1, which the parent sees among the exit codes.
    if (!store.SetDword(kLM, "SOFTWARE\\Shared", args.value(1) + QString::number(i), quint32(i)).Ok()) {
      return 1;
    }
  }
  return 0;
}

// A store file whose root has twenty keys Key0..Key19 followed by EXTRA.
QByteArray ManySiblingsAnd(const QString& extra) {
  // A duplicate placed after twenty siblings, such as "key7" against "Key7", must still be found
  // even though it differs only in case.
  QByteArray keys;
  for (int i = 0; i < 20; ++i) {
    keys += "{\"name\": \"Key" + QByteArray::number(i) + "\"}, ";
  }
  return R"({"format": "tarvik-registry", "version": 1, "root": "HKEY_LOCAL_MACHINE", "keys": [)" + keys +
         "{\"name\": \"" + extra.toUtf8() + "\"}]}";
}

// A store file whose root has twenty values Value0..Value19 followed by EXTRA.
QByteArray ManyValuesAnd(const QString& extra) {
  QByteArray values;
  for (int i = 0; i < 20; ++i) {
    values += "{\"name\": \"Value" + QByteArray::number(i) + "\", \"type\": \"REG_SZ\", \"data\": \"\"}, ";
  }
  return R"({"format": "tarvik-registry", "version": 1, "root": "HKEY_LOCAL_MACHINE", "values": [)" + values +
         "{\"name\": \"" + extra.toUtf8() + "\", \"type\": \"REG_SZ\", \"data\": \"\"}]}";
}

// A store file with one chain of keys DEPTH levels deep, written as compactly as JSON allows.
QByteArray NestedKeys(int depth) {
  QByteArray keys;
  for (int i = 0; i < depth; ++i) {
    // Every level except the last opens a "keys" list. For depth 2 this gives [{"name": "L",
    // "keys": [{"name": "L"}]}].
    keys += "[{\"name\": \"L\"" + QByteArray(i + 1 < depth ? ", \"keys\": " : "");
  }
  keys += QByteArray("}]").repeated(depth);
  return R"({"format": "tarvik-registry", "version": 1, "root": "HKEY_LOCAL_MACHINE", "keys": )" + keys + "}";
}

// For example, depth 3 gives "Level0\Level1\Level2".
QString KeyPathOfDepth(int depth) {
  QStringList segments;
  for (int i = 0; i < depth; ++i) {
    segments << "Level" + QString::number(i);
  }
  return segments.join('\\');
}

class RegistryStoreTest : public IsolatedTest {
 protected:
  QString Folder() const { return m_env.Path("registry"); }
  // Names come back in their stored order; a failed listing counts as a test failure and returns
  // an empty list.
  QStringList ValueNames(const QString& keyPath) const {
    QList<RegValue> values;
    EXPECT_TRUE(m_store.ListValues(kLM, keyPath, &values).Ok());
    QStringList names;
    for (const RegValue& value : values) {
      names << value.name;
    }
    return names;
  }

  // The folder does not have to exist; no file appears until the first change, as
  // MissingStoreIsEmptyAndFailedChangesWriteNothing checks.
  RegistryStore m_store{m_env.Path("registry")};
};

TEST_F(RegistryStoreTest, WritesReadsAndDeletesKeysAndValues) {
  ASSERT_TRUE(m_store.SetString(kLM, kProductKey, "DisplayName", "Tarvik Wenlo Settings software").Ok());
  ASSERT_TRUE(m_store.SetDword(kLM, kProductKey, "EstimatedSize", 33308).Ok());
  ASSERT_TRUE(m_store.SetString(kLM, kProductKey, "InstallLocation", "/opt/Tarvik/Tarvik Wenlo/").Ok());
  // 0xFFFFFFFF is the largest dword and must round-trip unchanged.
  ASSERT_TRUE(m_store.SetDword(kLM, kProductKey, "NoModify", 0xFFFFFFFFu).Ok());

  RegValue value;
  ASSERT_TRUE(m_store.QueryValue(kLM, kProductKey, "DisplayName", &value).Ok());
  EXPECT_EQ(value.type, RegValue::Type::String);
  EXPECT_EQ(value.stringData, "Tarvik Wenlo Settings software");
  ASSERT_TRUE(m_store.QueryValue(kLM, kProductKey, "EstimatedSize", &value).Ok());
  EXPECT_EQ(value.type, RegValue::Type::Dword);
  EXPECT_EQ(value.dwordData, 33308u);
  ASSERT_TRUE(m_store.QueryValue(kLM, kProductKey, "NoModify", &value).Ok());
  EXPECT_EQ(value.dwordData, 0xFFFFFFFFu);
  // Values are listed in the order they were first written.
  EXPECT_EQ(ValueNames(kProductKey),
            (QStringList{"DisplayName", "EstimatedSize", "InstallLocation", "NoModify"}));

  // Parents were created on the way.
  QStringList subKeys;
  ASSERT_TRUE(m_store.ListSubKeys(kLM, "SOFTWARE\\Microsoft", &subKeys).Ok());
  EXPECT_EQ(subKeys, QStringList{"Windows"});

  ASSERT_TRUE(m_store.DeleteValue(kLM, kProductKey, "EstimatedSize").Ok());
  EXPECT_EQ(m_store.QueryValue(kLM, kProductKey, "EstimatedSize", &value).status, RegStatus::NotFound);
  // Deleting a value that is already gone is NotFound, not success.
  EXPECT_EQ(m_store.DeleteValue(kLM, kProductKey, "EstimatedSize").status, RegStatus::NotFound);

  ASSERT_TRUE(m_store.SetString(kLM, kProductKey + "\\Sub\\Deeper", "x", "y").Ok());
  // DeleteTree removes the key with all keys below it, while its parent keeps existing.
  ASSERT_TRUE(m_store.DeleteTree(kLM, kProductKey).Ok());
  EXPECT_EQ(m_store.KeyExists(kLM, kProductKey).status, RegStatus::NotFound);
  EXPECT_EQ(m_store.KeyExists(kLM, kProductKey + "\\Sub").status, RegStatus::NotFound);
  EXPECT_TRUE(m_store.KeyExists(kLM, kUninstall).Ok());
  EXPECT_EQ(m_store.DeleteTree(kLM, kProductKey).status, RegStatus::NotFound);
  // The other root is a store of its own.
  EXPECT_EQ(m_store.KeyExists(RegRoot::CurrentUser, kUninstall).status, RegStatus::NotFound);
}

TEST_F(RegistryStoreTest, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  ASSERT_TRUE(m_store.SetString(kLM, "SOFTWARE\\Tarvik", "DisplayName", "one").Ok());
  ASSERT_TRUE(m_store.SetString(kLM, "SOFTWARE\\Tarvik", "Publisher", "Tarvik").Ok());
  const struct {
    const char* what;
    QString key;
    QString name;
  } spellings[] = {
      {"upper", "SOFTWARE\\TARVIK", "DISPLAYNAME"},
      {"lower", "software\\tarvik", "displayname"},
      {"mixed", "Software\\tArViK", "dIsPlAyNaMe"},
  };
  for (const auto& row : spellings) {
    SCOPED_TRACE(row.what);
    RegValue value;
    ASSERT_TRUE(m_store.QueryValue(kLM, row.key, row.name, &value).Ok());
    EXPECT_EQ(value.name, "DisplayName");
    EXPECT_EQ(value.stringData, "one");
    EXPECT_TRUE(m_store.KeyExists(kLM, row.key).Ok());
  }
  // A rewrite under another spelling keeps the name's spelling and its place.
  ASSERT_TRUE(m_store.SetString(kLM, "software\\TARVIK", "DISPLAYNAME", "two").Ok());
  // A key that exists under another spelling is not created a second time.
  ASSERT_TRUE(m_store.CreateKey(kLM, "software\\tarvik\\Child").Ok());
  EXPECT_EQ(ValueNames("SOFTWARE\\Tarvik"), (QStringList{"DisplayName", "Publisher"}));
  QStringList subKeys;
  // An empty key path stands for the root.
  ASSERT_TRUE(m_store.ListSubKeys(kLM, "", &subKeys).Ok());
  EXPECT_EQ(subKeys, QStringList{"SOFTWARE"});
  ASSERT_TRUE(m_store.ListSubKeys(kLM, "SOFTWARE", &subKeys).Ok());
  EXPECT_EQ(subKeys, QStringList{"Tarvik"});
  RegValue value;
  ASSERT_TRUE(m_store.QueryValue(kLM, "SOFTWARE\\Tarvik", "DisplayName", &value).Ok());
  EXPECT_EQ(value.stringData, "two");
  ASSERT_TRUE(m_store.DeleteTree(kLM, "SOFTWARE\\TARVIK").Ok());
  EXPECT_EQ(m_store.KeyExists(kLM, "SOFTWARE\\Tarvik").status, RegStatus::NotFound);
}

// A write of another type replaces both the type and the data of the value.
TEST_F(RegistryStoreTest, ValueTypeFollowsTheLastWrite) {
  ASSERT_TRUE(m_store.SetString(kLM, "K", "v", "12").Ok());
  ASSERT_TRUE(m_store.SetDword(kLM, "K", "v", 12).Ok());
  RegValue value;
  ASSERT_TRUE(m_store.QueryValue(kLM, "K", "v", &value).Ok());
  EXPECT_EQ(value.type, RegValue::Type::Dword);
  EXPECT_EQ(value.dwordData, 12u);
  ASSERT_TRUE(m_store.SetString(kLM, "K", "v", "").Ok());
  ASSERT_TRUE(m_store.QueryValue(kLM, "K", "v", &value).Ok());
  EXPECT_EQ(value.type, RegValue::Type::String);
  EXPECT_EQ(value.stringData, "");
}

TEST_F(RegistryStoreTest, KeyPathsAreNormalised) {
  ASSERT_TRUE(m_store.SetString(kLM, "A\\B", "v", "x").Ok());
  for (const char* spelling : {"A\\B\\", "\\A\\B", "A\\\\B", "\\\\A\\\\\\B\\\\"}) {
    SCOPED_TRACE(spelling);
    // A null value pointer turns QueryValue into a check that the value exists.
    EXPECT_TRUE(m_store.QueryValue(kLM, spelling, "v", nullptr).Ok());
  }
  ASSERT_TRUE(m_store.SetString(kLM, "A\\\\B\\\\C\\", "w", "y").Ok());
  QStringList subKeys;
  ASSERT_TRUE(m_store.ListSubKeys(kLM, "A\\B", &subKeys).Ok());
  EXPECT_EQ(subKeys, QStringList{"C"});
}

TEST_F(RegistryStoreTest, EmptyValueNameIsTheDefaultValue) {
  ASSERT_TRUE(m_store.SetString(kLM, ".htm", "", "htmlfile").Ok());
  ASSERT_TRUE(m_store.SetString(kLM, ".htm", "Content Type", "text/html").Ok());
  RegValue value;
  ASSERT_TRUE(m_store.QueryValue(kLM, ".htm", "", &value).Ok());
  EXPECT_EQ(value.stringData, "htmlfile");
  // The default value, named by the empty string, is listed like any other value, here first
  // because it was written first.
  EXPECT_EQ(ValueNames(".htm"), (QStringList{"", "Content Type"}));
}

TEST_F(RegistryStoreTest, RootCannotBeDeletedAndNothingIsLost) {
  ASSERT_TRUE(m_store.SetString(kLM, "A", "v", "x").Ok());
  for (const char* path : {"", "\\", "\\\\"}) {
    // Each of these paths normalises to the root, which cannot be deleted.
    EXPECT_EQ(m_store.DeleteTree(kLM, path).status, RegStatus::InvalidArgument);
  }
  EXPECT_TRUE(m_store.QueryValue(kLM, "A", "v", nullptr).Ok());
  // 0xD800 alone is an unpaired surrogate, so the text has no UTF-8 form. It is refused both as
  // part of a key path and as data.
  const QString broken = QString("K") + QChar(0xD800);
  EXPECT_EQ(m_store.SetString(kLM, broken, "v", "x").status, RegStatus::InvalidArgument);
  EXPECT_EQ(m_store.SetString(kLM, "A", "v", broken).status, RegStatus::InvalidArgument);
}

TEST_F(RegistryStoreTest, MissingStoreIsEmptyAndFailedChangesWriteNothing) {
  EXPECT_EQ(m_store.KeyExists(kLM, kProductKey).status, RegStatus::NotFound);
  EXPECT_EQ(m_store.QueryValue(kLM, kProductKey, "DisplayName", nullptr).status, RegStatus::NotFound);
  EXPECT_TRUE(m_store.KeyExists(kLM, "").Ok());
  QStringList subKeys{"stale"};
  // Pre-filled with "stale" to show that ListSubKeys replaces the list instead of appending to it.
  EXPECT_TRUE(m_store.ListSubKeys(kLM, "", &subKeys).Ok());
  EXPECT_TRUE(subKeys.isEmpty());
  EXPECT_EQ(m_store.DeleteValue(kLM, kProductKey, "DisplayName").status, RegStatus::NotFound);
  EXPECT_EQ(m_store.DeleteTree(kLM, kProductKey).status, RegStatus::NotFound);
  // None of the reads and failed deletes above creates the store file.
  EXPECT_FALSE(QFileInfo::exists(m_store.StoreFile(kLM)));
}

TEST_F(RegistryStoreTest, StoreFileIsStableReadableJson) {
  ASSERT_TRUE(m_store.SetString(kLM, "SOFTWARE\\Tarvik", "DisplayName", "Tarvik \"Wenlo\"").Ok());
  ASSERT_TRUE(m_store.SetDword(kLM, "SOFTWARE\\Tarvik", "NoModify", 1).Ok());
  const QString file = m_store.StoreFile(kLM);
  // One file per root, named after the root, directly in the store folder.
  EXPECT_EQ(file, Folder() + "/HKEY_LOCAL_MACHINE.json");
  const QByteArray bytes = ReadTestFile(file);
  EXPECT_TRUE(bytes.contains("\"root\": \"HKEY_LOCAL_MACHINE\"")) << bytes.constData();
  EXPECT_TRUE(bytes.contains("{\"name\": \"NoModify\", \"type\": \"REG_DWORD\", \"data\": 1}"))
      << bytes.constData();
  // The inner quotes are escaped in the file.
  EXPECT_TRUE(bytes.contains("\"data\": \"Tarvik \\\"Wenlo\\\"\"")) << bytes.constData();
  // Writes that change nothing leave the file as it is; the same content gives the same bytes.
  ASSERT_TRUE(m_store.CreateKey(kLM, "software\\tarvik").Ok());
  ASSERT_TRUE(m_store.SetDword(kLM, "SOFTWARE\\Tarvik", "NoModify", 1).Ok());
  // The file was not rewritten: CreateKey on an existing key and a write of an equal value change
  // nothing.
  EXPECT_EQ(ReadTestFile(file), bytes);
  ASSERT_TRUE(m_store.SetDword(kLM, "SOFTWARE\\Tarvik", "NoModify", 2).Ok());
  ASSERT_TRUE(m_store.SetDword(kLM, "SOFTWARE\\Tarvik", "NoModify", 1).Ok());
  // Going to 2 and back to 1 gives the same bytes, so the output depends only on the content.
  EXPECT_EQ(ReadTestFile(file), bytes);
  // No temporary file is left beside the store after a write.
  EXPECT_FALSE(QFileInfo::exists(file + ".tmp"));
}

TEST_F(RegistryStoreTest, AnyTextSurvivesTheFile) {
  const QString texts[] = {
      "quote \" backslash \\ slash /",
      "line\nbreak\ttab\r",
      QString("nul") + QChar(0) + "x" + QChar(1),
      QString::fromUtf16(u"\u4e2d\u00e9 \U0001F600"),
      "",
      "  blanks  ",
  };
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    // The "x" keeps the last key segment non-empty when the text is empty; an empty segment would
    // otherwise be dropped by normalising.
    const QString key = "K\\" + text + "x";
    ASSERT_TRUE(m_store.SetString(kLM, key, text, text).Ok());
    QList<RegValue> values;
    ASSERT_TRUE(m_store.ListValues(kLM, key, &values).Ok());
    ASSERT_EQ(values.size(), 1);
    EXPECT_EQ(values[0].name, text);
    EXPECT_EQ(values[0].stringData, text);
  }
}

TEST_F(RegistryStoreTest, ReadsAStoreWrittenByHand) {
  ASSERT_TRUE(WriteTestFile(Folder() + "/HKEY_CURRENT_USER.json", R"({
  "format": "tarvik-registry", "version": 1, "root": "HKEY_CURRENT_USER",
  "keys": [{"name": "Software", "keys": [{"name": "Run", "values": [
    {"name": "Tarvik Wenlo", "type": "REG_SZ", "data": "/opt/x"},
    {"name": "Count", "type": "REG_DWORD", "data": 4294967295}]}]}]
})"));
  RegValue value;
  // The hand-written names are found under other spellings; 4294967295 is accepted as the largest
  // dword.
  ASSERT_TRUE(m_store.QueryValue(RegRoot::CurrentUser, "SOFTWARE\\RUN", "tarvik wenlo", &value).Ok());
  EXPECT_EQ(value.stringData, "/opt/x");
  ASSERT_TRUE(m_store.QueryValue(RegRoot::CurrentUser, "Software\\Run", "Count", &value).Ok());
  EXPECT_EQ(value.dwordData, 4294967295u);
}

TEST_F(RegistryStoreTest, DamagedStoreIsReportedAndNeverOverwritten) {
  const struct {
    const char* what;
    QByteArray bytes;
  } rows[] = {
      {"not JSON", "{\"format\": \"tarvik-registry\", \"vers"},
      {"empty file", ""},
      {"a list", "[]"},
      {"another format", R"({"format": "other", "version": 1, "root": "HKEY_LOCAL_MACHINE"})"},
      {"a later version", R"({"format": "tarvik-registry", "version": 2, "root": "HKEY_LOCAL_MACHINE"})"},
      {"another root", R"({"format": "tarvik-registry", "version": 1, "root": "HKEY_CURRENT_USER"})"},
      {"keys not a list",
       R"({"format": "tarvik-registry", "version": 1, "root": "HKEY_LOCAL_MACHINE", "keys": {}})"},
      {"dword out of range", R"({"format": "tarvik-registry", "version": 1, "root": "HKEY_LOCAL_MACHINE",
          "values": [{"name": "n", "type": "REG_DWORD", "data": 4294967296}]})"},
      {"dword as text", R"({"format": "tarvik-registry", "version": 1, "root": "HKEY_LOCAL_MACHINE",
          "values": [{"name": "n", "type": "REG_DWORD", "data": "1"}]})"},
      {"unknown type", R"({"format": "tarvik-registry", "version": 1, "root": "HKEY_LOCAL_MACHINE",
          "values": [{"name": "n", "type": "REG_BINARY", "data": "1"}]})"},
      {"same key twice", R"({"format": "tarvik-registry", "version": 1, "root": "HKEY_LOCAL_MACHINE",
          "keys": [{"name": "A"}, {"name": "a"}]})"},
      {"same key twice among many", ManySiblingsAnd("key7")},
      {"same value twice among many", ManyValuesAnd("VALUE7")},
      {"keys deeper than the writer allows", NestedKeys(RegistryStore::kMaxKeyDepth + 1)},
      {"nesting without end", QByteArray(100000, '[')},
      {"bad escape", R"({"format": "tarvik-registry", "version": 1, "root": "HKEY_LOCAL_MACHINE",
          "values": [{"name": "\u12G4", "type": "REG_SZ", "data": ""}]})"},
      {"raw line break in a text", "{\"format\": \"tarvik-\nregistry\"}"},
      {"not UTF-8", "{\"format\": \"\xff\"}"},
      {"text after the document",
       R"({"format": "tarvik-registry", "version": 1, "root": "HKEY_LOCAL_MACHINE"} {})"},
      {"key with a backslash", R"({"format": "tarvik-registry", "version": 1, "root": "HKEY_LOCAL_MACHINE",
          "keys": [{"name": "A\\B"}]})"},
  };
  // Every row is written to the same file, which replaces the previous row's bytes.
  const QString file = m_store.StoreFile(kLM);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(WriteTestFile(file, row.bytes));
    const RegResult read = m_store.KeyExists(kLM, "A");
    EXPECT_EQ(read.status, RegStatus::Damaged);
    EXPECT_TRUE(read.message.contains(file)) << read.message.toStdString();
    // A null list pointer is allowed and still reports Damaged.
    EXPECT_EQ(m_store.ListSubKeys(kLM, "", nullptr).status, RegStatus::Damaged);

    const RegResult write = m_store.SetString(kLM, "A", "v", "x");
    EXPECT_EQ(write.status, RegStatus::Damaged);
    EXPECT_TRUE(write.message.contains(file));
    EXPECT_EQ(m_store.DeleteTree(kLM, "A").status, RegStatus::Damaged);
    EXPECT_EQ(m_store.CreateKey(kLM, "B").status, RegStatus::Damaged);
    RegBatch batch;
    batch.SetString("A", "v", "x");
    batch.DeleteTree("A");
    // A batch is refused as Damaged before any of its steps is applied.
    EXPECT_EQ(m_store.Apply(kLM, batch).status, RegStatus::Damaged);
    EXPECT_EQ(m_store.ReadTree(kLM, "", nullptr).status, RegStatus::Damaged);
    // The damaged bytes stay exactly as they were, and no temporary file is written beside them.
    EXPECT_EQ(ReadTestFile(file), row.bytes);
    EXPECT_FALSE(QFileInfo::exists(file + ".tmp"));
  }
}

TEST_F(RegistryStoreTest, DeepestAllowedKeyRoundTripsAndDeeperKeysAreRefused) {
  const QString deepest = KeyPathOfDepth(RegistryStore::kMaxKeyDepth);
  // A store this deep is read by the store's own JSON reader: every kind of text survives it.
  const QString text = QString("bottom \"q\" \\ / \n\t") + QChar(1) + QChar(0) +
                       QString::fromUtf16(u"\u00e9 \u4e2d \U0001F600");
  ASSERT_TRUE(m_store.SetString(kLM, deepest, "Name", text).Ok());
  ASSERT_TRUE(m_store.SetDword(kLM, deepest, "Count", 4294967295u).Ok());
  RegValue value;
  ASSERT_TRUE(m_store.QueryValue(kLM, deepest, "name", &value).Ok());
  EXPECT_EQ(value.stringData, text);
  ASSERT_TRUE(m_store.QueryValue(kLM, deepest, "COUNT", &value).Ok());
  EXPECT_EQ(value.dwordData, 4294967295u);
  RegKeyTree tree;
  ASSERT_TRUE(m_store.ReadTree(kLM, "", &tree).Ok());
  int depth = 0;
  // Walks down the first sub-key at each level and counts the levels, which equals the depth of
  // the one chain written.
  for (const RegKeyTree* key = &tree; !key->subKeys.empty(); key = &key->subKeys.front()) {
    ++depth;
  }
  EXPECT_EQ(depth, RegistryStore::kMaxKeyDepth);
  // This write makes the whole deep file be written again, so the size bound below covers the
  // rewritten file.
  ASSERT_TRUE(m_store.SetDword(kLM, "SOFTWARE", "Other", 1).Ok());
  // The file grows with the depth, not with its square.
  const QByteArray bytes = ReadTestFile(m_store.StoreFile(kLM));
  // The bound is 512 bytes for each level, so the size grows linearly with the depth.
  EXPECT_LT(bytes.size(), 512 * RegistryStore::kMaxKeyDepth);

  // One level below the deepest allowed key.
  const QString tooDeep = deepest + "\\One more";
  const RegResult refused = m_store.SetString(kLM, tooDeep, "Name", "x");
  EXPECT_EQ(refused.status, RegStatus::InvalidArgument);
  EXPECT_TRUE(refused.message.contains("512")) << refused.message.toStdString();
  EXPECT_EQ(m_store.CreateKey(kLM, tooDeep).status, RegStatus::InvalidArgument);
  RegBatch batch;
  batch.SetString("SOFTWARE", "Fine", "x");
  batch.CreateKey(tooDeep);
  // The valid SetString in the batch is refused together with the key that is too deep, and the
  // file keeps its bytes.
  EXPECT_EQ(m_store.Apply(kLM, batch).status, RegStatus::InvalidArgument);
  EXPECT_EQ(ReadTestFile(m_store.StoreFile(kLM)), bytes);
  EXPECT_EQ(m_store.KeyExists(kLM, tooDeep).status, RegStatus::NotFound);
  // Deleting the first level removes the whole chain below it.
  ASSERT_TRUE(m_store.DeleteTree(kLM, KeyPathOfDepth(1)).Ok());
  EXPECT_EQ(m_store.KeyExists(kLM, deepest).status, RegStatus::NotFound);
}

// Checks that TREE holds what the single calls report for KEYPATH and every key below.
void ExpectTreeMatchesSingleCalls(const RegistryStore& store, const QString& keyPath,
                                  const RegKeyTree& tree) {
  // For the root, keyPath + '\' + name gives "\SOFTWARE", which normalising accepts.
  SCOPED_TRACE(keyPath.toStdString());
  QList<RegValue> values;
  ASSERT_TRUE(store.ListValues(kLM, keyPath, &values).Ok());
  ASSERT_EQ(tree.values.size(), values.size());
  for (qsizetype i = 0; i < values.size(); ++i) {
    EXPECT_EQ(tree.values[i].name, values[i].name);
    EXPECT_EQ(tree.values[i].type, values[i].type);
    EXPECT_EQ(tree.values[i].stringData, values[i].stringData);
    EXPECT_EQ(tree.values[i].dwordData, values[i].dwordData);
  }
  QStringList names;
  ASSERT_TRUE(store.ListSubKeys(kLM, keyPath, &names).Ok());
  ASSERT_EQ(qsizetype(tree.subKeys.size()), names.size());
  for (size_t i = 0; i < tree.subKeys.size(); ++i) {
    EXPECT_EQ(tree.subKeys[i].name, names[qsizetype(i)]);
    ExpectTreeMatchesSingleCalls(store, keyPath + '\\' + names[qsizetype(i)], tree.subKeys[i]);
  }
}

TEST_F(RegistryStoreTest, ReadTreeHoldsWhatTheSingleCallsReturn) {
  for (int i = 0; i < 20; ++i) {
    const QString key = kUninstall + "\\Product" + QString::number(i);
    ASSERT_TRUE(m_store.SetString(kLM, key, "DisplayVersion", "1." + QString::number(i)).Ok());
    ASSERT_TRUE(m_store.SetDword(kLM, key, "NoModify", quint32(i)).Ok());
  }
  ASSERT_TRUE(m_store.SetString(kLM, kUninstall + "\\Product3\\Sub\\Deeper", "", "default").Ok());
  ASSERT_TRUE(m_store.CreateKey(kLM, kUninstall + "\\Empty").Ok());
  ASSERT_TRUE(m_store.SetString(kLM, "SOFTWARE\\Other", "x", "y").Ok());

  RegKeyTree tree;
  // The tree is named with the stored spelling, "Microsoft", although the request spelled it
  // otherwise.
  ASSERT_TRUE(m_store.ReadTree(kLM, "software\\MICROSOFT", &tree).Ok());
  EXPECT_EQ(tree.name, "Microsoft");
  ExpectTreeMatchesSingleCalls(m_store, "SOFTWARE\\Microsoft", tree);
  ASSERT_TRUE(m_store.ReadTree(kLM, "", &tree).Ok());
  EXPECT_EQ(tree.name, "");
  ExpectTreeMatchesSingleCalls(m_store, "", tree);

  EXPECT_EQ(m_store.ReadTree(kLM, kUninstall + "\\Missing", &tree).status, RegStatus::NotFound);
  EXPECT_EQ(m_store.ReadTree(RegRoot::CurrentUser, "SOFTWARE", &tree).status, RegStatus::NotFound);
  // A key path with an unpaired surrogate is refused before any lookup, so it gives
  // InvalidArgument and not NotFound.
  EXPECT_EQ(m_store.ReadTree(kLM, QString("K") + QChar(0xD800), &tree).status, RegStatus::InvalidArgument);
}

TEST_F(RegistryStoreTest, BatchWritesWhatTheSingleCallsWrite) {
  // A second store in another folder receives the same steps as single calls, so the two files can
  // be compared byte for byte.
  RegistryStore single(m_env.Path("single"));
  RegBatch batch;
  // Each step is added to the batch and at once run against the single store, in the same order.
  const auto both = [&](const std::function<void(RegBatch*)>& add, const std::function<RegResult()>& call) {
    add(&batch);
    ASSERT_TRUE(call().Ok());
  };
  const QString key = kProductKey;
  both([&](RegBatch* b) { b->SetString(key, "DisplayName", "Tarvik"); },
       [&] { return single.SetString(kLM, key, "DisplayName", "Tarvik"); });
  both([&](RegBatch* b) { b->SetDword(key, "EstimatedSize", 33308); },
       [&] { return single.SetDword(kLM, key, "EstimatedSize", 33308); });
  both([&](RegBatch* b) { b->SetString(key.toUpper(), "DISPLAYNAME", "Tarvik Wenlo"); },
       [&] { return single.SetString(kLM, key.toUpper(), "DISPLAYNAME", "Tarvik Wenlo"); });
  both([&](RegBatch* b) { b->SetString(key + "\\Sub", "gone", "x"); },
       [&] { return single.SetString(kLM, key + "\\Sub", "gone", "x"); });
  // "sub" deletes the key spelled "Sub". The next step creates the key again, now empty.
  both([&](RegBatch* b) { b->DeleteTree(key + "\\sub"); },
       [&] { return single.DeleteTree(kLM, key + "\\sub"); });
  both([&](RegBatch* b) { b->CreateKey(key + "\\Sub"); },
       [&] { return single.CreateKey(kLM, key + "\\Sub"); });
  both([&](RegBatch* b) { b->DeleteValue(key, "estimatedsize"); },
       [&] { return single.DeleteValue(kLM, key, "estimatedsize"); });
  both([&](RegBatch* b) { b->SetDword(key, "EstimatedSize", 1); },
       [&] { return single.SetDword(kLM, key, "EstimatedSize", 1); });

  ASSERT_TRUE(m_store.Apply(kLM, batch).Ok());
  const QByteArray bytes = ReadTestFile(m_store.StoreFile(kLM));
  // Applying the batch and making the single calls in the same order produce identical files.
  EXPECT_EQ(bytes, ReadTestFile(single.StoreFile(kLM)));
  EXPECT_EQ(ValueNames(key), (QStringList{"DisplayName", "EstimatedSize"}));
  // An empty batch, and one that changes nothing, leave the file alone.
  EXPECT_TRUE(m_store.Apply(kLM, RegBatch()).Ok());
  // Applying the same batch again leads to equal content, so the bytes stay the same.
  EXPECT_TRUE(m_store.Apply(kLM, batch).Ok());
  EXPECT_EQ(ReadTestFile(m_store.StoreFile(kLM)), bytes);
  // A batch for the local machine never creates the current user's file.
  EXPECT_FALSE(QFileInfo::exists(m_store.StoreFile(RegRoot::CurrentUser)));
}

TEST_F(RegistryStoreTest, BatchIsAllOrNothing) {
  ASSERT_TRUE(m_store.SetString(kLM, kProductKey, "DisplayName", "before").Ok());
  const QString file = m_store.StoreFile(kLM);
  const QByteArray before = ReadTestFile(file);
  const QString broken = QString("x") + QChar(0xDC00);
  const struct {
    const char* what;
    std::function<void(RegBatch*)> last;
    RegStatus status;
  } rows[] = {
      {"missing value", [](RegBatch* b) { b->DeleteValue(kProductKey, "Missing"); }, RegStatus::NotFound},
      {"missing key", [](RegBatch* b) { b->DeleteTree(kUninstall + "\\Missing"); }, RegStatus::NotFound},
      {"value of a key deleted before",
       [](RegBatch* b) {
         // Later steps see the effect of earlier ones: the value is gone with its key, so deleting
         // it fails.
         b->DeleteTree(kProductKey);
         b->DeleteValue(kProductKey, "DisplayName");
       },
       RegStatus::NotFound},
      {"the root", [](RegBatch* b) { b->DeleteTree("\\"); }, RegStatus::InvalidArgument},
      {"broken key path", [&](RegBatch* b) { b->CreateKey(broken); }, RegStatus::InvalidArgument},
      {"broken data", [&](RegBatch* b) { b->SetString("K", "v", broken); }, RegStatus::InvalidArgument},
      {"broken name", [&](RegBatch* b) { b->SetDword("K", broken, 1); }, RegStatus::InvalidArgument},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    RegBatch batch;
    // Three valid steps come before the failing last step, so the whole batch, including them,
    // must be undone.
    batch.SetString(kProductKey, "DisplayName", "after");
    batch.SetString(kUninstall + "\\New", "DisplayName", "new");
    batch.DeleteTree("SOFTWARE\\Microsoft\\Windows");
    row.last(&batch);
    const RegResult result = m_store.Apply(kLM, batch);
    EXPECT_EQ(result.status, row.status);
    EXPECT_FALSE(result.message.isEmpty());
    // The file keeps its bytes from before, whatever step failed.
    EXPECT_EQ(ReadTestFile(file), before);
    EXPECT_FALSE(QFileInfo::exists(file + ".tmp"));
  }
}

TEST_F(RegistryStoreTest, LongListsFindNamesWithoutRegardToCase) {
  // Pairs of spellings; each is tried below a key with one sub-key and below one with
  // forty, and in a key with one value and in one with forty: short and long lists
  // must agree.
  const struct {
    QString stored;
    QString asked;
    bool same;
  } rows[] = {
      {"DisplayName", "DISPLAYNAME", true},
      {QString::fromUtf16(u"\u00c4rger"), QString::fromUtf16(u"\u00e4RGER"), true},
      {QString::fromUtf16(u"\u03a3\u03c3"), QString::fromUtf16(u"\u03c2\u03a3"), true},
      {QString::fromUtf16(u"\U00010400"), QString::fromUtf16(u"\U00010428"), true},
      {"Key1", "Key10", false},
      {"Key", "Key ", false},
      {QString::fromUtf16(u"stra\u00dfe"), "STRASSE", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.stored.toStdString() + " / " + row.asked.toStdString());
    // 0 gives lists of one entry and 39 gives lists of forty, for both sub-keys and values.
    for (const int others : {0, 39}) {
      const QString parent = "P" + QString::number(others);
      RegBatch batch;
      for (int i = 0; i < others; ++i) {
        batch.CreateKey(parent + "\\Other" + QString::number(i));
        batch.SetString(parent, "Other" + QString::number(i), "");
      }
      batch.SetString(parent + "\\" + row.stored, row.stored, "data");
      batch.SetString(parent, row.stored, "data");
      ASSERT_TRUE(m_store.Apply(kLM, batch).Ok());
      EXPECT_EQ(m_store.KeyExists(kLM, parent + "\\" + row.asked).Ok(), row.same) << others;
      EXPECT_EQ(m_store.QueryValue(kLM, parent, row.asked, nullptr).Ok(), row.same) << others;
      // The parent is removed so the next row starts with an empty store.
      ASSERT_TRUE(m_store.DeleteTree(kLM, parent).Ok());
    }
  }

  // Removing from a long list keeps the others found and in order.
  RegBatch batch;
  for (int i = 0; i < 40; ++i) {
    batch.SetDword("Many\\Key" + QString::number(i), "n", quint32(i));
  }
  // Key5 is deleted and later created again, so it moves to the end: Key4 is followed by Key6, and
  // Key5 comes last of the forty.
  batch.DeleteTree("many\\KEY5");
  // Another spelling updates the existing Key39 instead of adding a key.
  batch.SetDword("MANY\\key39", "n", 390);
  batch.SetDword("Many\\Key5", "n", 5);
  ASSERT_TRUE(m_store.Apply(kLM, batch).Ok());
  QStringList names;
  ASSERT_TRUE(m_store.ListSubKeys(kLM, "Many", &names).Ok());
  ASSERT_EQ(names.size(), 40);
  EXPECT_EQ(names.at(4), "Key4");
  EXPECT_EQ(names.at(5), "Key6");
  EXPECT_EQ(names.last(), "Key5");
  RegValue value;
  ASSERT_TRUE(m_store.QueryValue(kLM, "many\\key39", "N", &value).Ok());
  EXPECT_EQ(value.dwordData, 390u);
}

TEST_F(RegistryStoreTest, ConcurrentWritersInTwoProcessesLoseNothing) {
  constexpr int kCount = 200;
  // Both children start together; their exit codes come back in the order of the argument lists.
  const QList<int> exitCodes = RunChildrenTogether(
      "WriteValues",
      {{Folder(), "first", QString::number(kCount)}, {Folder(), "second", QString::number(kCount)}});
  EXPECT_EQ(exitCodes, QList<int>({0, 0}));
  QList<RegValue> values;
  ASSERT_TRUE(m_store.ListValues(kLM, "SOFTWARE\\Shared", &values).Ok());
  // 400 values in all: no write of either child was lost.
  EXPECT_EQ(values.size(), 2 * kCount);
  for (const QString& prefix : {QStringLiteral("first"), QStringLiteral("second")}) {
    for (int i = 0; i < kCount; ++i) {
      RegValue value;
      ASSERT_TRUE(m_store.QueryValue(kLM, "SOFTWARE\\Shared", prefix + QString::number(i), &value).Ok())
          << prefix.toStdString() << i;
      EXPECT_EQ(value.dwordData, quint32(i));
    }
  }
}

// A short wait for locks, so that a test of a held lock does not wait seconds.
class ShortLockWait {
 public:
  // The wait is given in milliseconds; the destructor passes -1 to SetLockWaitForTesting.
  explicit ShortLockWait(int ms = 100) { SetLockWaitForTesting(ms); }
  ~ShortLockWait() { SetLockWaitForTesting(-1); }
};

// lstat describes a link itself and not its target, so planted links are seen as links.
struct stat StatOf(const QString& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
  return info;
}

TEST_F(RegistryStoreTest, AWriterGivesUpOnAHeldLockAndReadersGoOn) {
  ASSERT_TRUE(m_store.SetString(kLM, kProductKey, "DisplayName", "Tarvik Wenlo").Ok());
  const QByteArray before = ReadTestFile(m_store.StoreFile(kLM));
  const ShortLockWait shortWait;
  {
    // Another process holds an flock on the lock file for this scope.
    const LockHolder holder({Folder() + "/HKEY_LOCAL_MACHINE.lock"});
    ASSERT_TRUE(holder.Ready() && holder.Holds(Folder() + "/HKEY_LOCAL_MACHINE.lock"))
        << holder.Report().toStdString();
    const RegResult result = m_store.SetString(kLM, kProductKey, "DisplayName", "changed");
    // The writer gives up after the short wait, reports IoError and leaves the file unchanged,
    // while readers still get the old data.
    EXPECT_EQ(result.status, RegStatus::IoError);
    EXPECT_TRUE(result.message.contains("is locked by another process")) << result.message.toStdString();
    EXPECT_EQ(ReadTestFile(m_store.StoreFile(kLM)), before);
    RegValue value;
    ASSERT_TRUE(m_store.QueryValue(kLM, kProductKey, "DisplayName", &value).Ok());
    EXPECT_EQ(value.stringData, "Tarvik Wenlo");
    // The other root has a lock of its own.
    EXPECT_TRUE(m_store.SetDword(RegRoot::CurrentUser, "Software", "N", 1).Ok());
  }
  // Once the holder is destroyed, the same write succeeds.
  EXPECT_TRUE(m_store.SetString(kLM, kProductKey, "DisplayName", "changed").Ok());
}

// Whatever stands where the lock file belongs, no one but the store's writers can hold
// the lock afterwards, and nothing is written through it.
TEST_F(RegistryStoreTest, ALockFileThatIsNotPrivateIsReplaced) {
  const QString lockPath = Folder() + "/HKEY_LOCAL_MACHINE.lock";
  const QString victim = m_env.Path("victim.txt");
  const QByteArray victimBytes = "keep me\n";
  // QFile::link makes a symbolic link at the lock path.
  const auto symlink = [&](const QString& target) { return QFile::link(target, lockPath); };
  const struct {
    const char* what;
    std::function<bool()> plant;
    bool held;  // another process holds an flock on it
    // Giving a file to another user id needs root.
    bool onlyAsRoot;
  } cases[] = {
      {"no lock file yet", [] { return true; }, false, false},
      {"open to others, locked by another process",
       [&] {
         return WriteTestFile(lockPath, "") && ::chmod(QFile::encodeName(lockPath).constData(), 0644) == 0;
       },
       true, false},
      {"link to a file", [&] { return symlink(victim); }, false, false},
      {"link to nowhere", [&] { return symlink(m_env.Path("nowhere")); }, false, false},
      {"second name of a file",
       [&] {
         return ::link(QFile::encodeName(victim).constData(), QFile::encodeName(lockPath).constData()) == 0;
       },
       false, false},
      {"pipe", [&] { return ::mkfifo(QFile::encodeName(lockPath).constData(), 0600) == 0; }, false, false},
      {"another user's private file, locked by them",
       [&] {
         return WriteTestFile(lockPath, "") && ::chmod(QFile::encodeName(lockPath).constData(), 0600) == 0 &&
                ::chown(QFile::encodeName(lockPath).constData(), 65534, 65534) == 0;
       },
       true, true},
  };
  // No wait at all: a planted file is replaced, never waited for.
  const ShortLockWait noWait(0);
  // Each case leaves the lock path and the victim as the next case needs them.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.onlyAsRoot && ::geteuid() != 0) {
      continue;
    }
    ASSERT_TRUE(QDir().mkpath(Folder()));
    ASSERT_TRUE(WriteTestFile(victim, victimBytes));
    ASSERT_TRUE(c.plant());
    // A holder exists only in the held cases; reset ends it before the lock file is removed.
    std::optional<LockHolder> holder;
    if (c.held) {
      holder.emplace(QStringList{lockPath});
      ASSERT_TRUE(holder->Ready() && holder->Holds(lockPath)) << holder->Report().toStdString();
    }
    const RegResult result = m_store.SetString(kLM, "SOFTWARE", "Case", c.what);
    // The write succeeds whatever was planted, even with another process flocking it.
    EXPECT_TRUE(result.Ok()) << result.message.toStdString();
    const struct stat info = StatOf(lockPath);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_uid, ::geteuid());
    // One link only: a file that shares a name with the victim was replaced, not reused.
    EXPECT_EQ(info.st_nlink, 1u);
    EXPECT_EQ(ReadTestFile(victim), victimBytes);
    // The link to nowhere was not followed to create a file.
    EXPECT_FALSE(QFileInfo::exists(m_env.Path("nowhere")));
    holder.reset();
    // The lock path is cleared so the next case can plant its file.
    ASSERT_TRUE(QFile::remove(lockPath));
  }
}

TEST_F(RegistryStoreTest, OtherUsersCannotHoldTheStoreLock) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to start a process as another user";
  }
  // The folders on the way are open to everyone, as the system's registry folder is.
  ASSERT_EQ(::chmod(QFile::encodeName(m_env.Root()).constData(), 0755), 0);
  // The write creates the store and its lock file as root before the other user tries to lock
  // them.
  ASSERT_TRUE(m_store.SetString(kLM, kProductKey, "DisplayName", "Tarvik Wenlo").Ok());
  const QString lockPath = Folder() + "/HKEY_LOCAL_MACHINE.lock";
  // The other process tries to flock the store file and the lock file under another user id.
  const LockHolder other({m_store.StoreFile(kLM), lockPath}, LockHolder::As::OtherUser);
  ASSERT_TRUE(other.Ready()) << other.Report().toStdString();
  // The store itself can be read (and flocked, which guards nothing) by everyone...
  EXPECT_TRUE(other.Holds(m_store.StoreFile(kLM))) << other.Report().toStdString();
  // ...but its lock file by no one else.
  EXPECT_FALSE(other.Holds(lockPath)) << other.Report().toStdString();
  const ShortLockWait shortWait;
  // The other user's flock on the store file does not block a writer.
  EXPECT_TRUE(m_store.SetString(kLM, kProductKey, "DisplayName", "changed").Ok());
}

TEST_F(RegistryStoreTest, DefaultStoreLivesInTheRegistryFolder) {
  EXPECT_EQ(RegistryStore().StoreFile(kLM), RegistryFolder() + "HKEY_LOCAL_MACHINE.json");
  EXPECT_EQ(RegistryStore().StoreFile(RegRoot::CurrentUser), RegistryFolder() + "HKEY_CURRENT_USER.json");
  // RegistryFolder ends with a separator and lies inside the test environment's machine folder.
  EXPECT_TRUE(RegistryFolder().startsWith(m_env.Path("machine/")));
}

TEST(RegistryStoreNames, ParsesRootsAndFullKeys) {
  const struct {
    QString text;
    bool ok;
    RegRoot root;
    QString keyPath;
  } rows[] = {
      {"HKEY_LOCAL_MACHINE\\SOFTWARE\\X", true, kLM, "SOFTWARE\\X"},
      {"HKLM\\SOFTWARE\\X\\", true, kLM, "SOFTWARE\\X"},
      {"hklm", true, kLM, ""},
      {"HKLM\\\\A\\\\B", true, kLM, "A\\B"},
      {"hkey_current_user\\Software", true, RegRoot::CurrentUser, "Software"},
      {"HKCU", true, RegRoot::CurrentUser, ""},
      {"HKEY_CLASSES_ROOT\\.htm", false, kLM, ""},
      {"HKLMX\\A", false, kLM, ""},
      {"SOFTWARE\\X", false, kLM, ""},
      {"", false, kLM, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text.toStdString());
    // The root is preset to the other value and keyPath to "unchanged", so a successful parse must
    // overwrite both.
    RegRoot root = row.root == kLM ? RegRoot::CurrentUser : kLM;
    QString keyPath = "unchanged";
    // A full key names the root by its long or short name in any case, followed by an optional key
    // path. For example, "HKLM\\A\\B" gives the local machine and A\B, while a bare key path or an
    // unknown root fails.
    ASSERT_EQ(RegistryStore::ParseFullKey(row.text, &root, &keyPath), row.ok);
    if (row.ok) {
      EXPECT_EQ(root, row.root);
      EXPECT_EQ(keyPath, row.keyPath);
    }
  }
}

}  // namespace
}  // namespace platform
