#include "RegistryStore.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "QtPrinters.h"
#include "SpecialFolders.h"
#include "TestEnvironment.h"

namespace platform {
namespace {

const QString kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const QString kProductKey = kUninstall + "\\{6F2C9B14-3D8E-4A71-B5C0-92E7D4A18F36}_TARVIK_WENLO";
constexpr auto kLM = RegRoot::LocalMachine;

// Writes ARGS[2] dword values named ARGS[1] + number into the store in folder ARGS[0].
TARVIK_TEST_CHILD(WriteValues) {
  RegistryStore store(args.value(0));
  const int count = args.value(2).toInt();
  for (int i = 0; i < count; ++i) {
    if (!store.SetDword(kLM, "SOFTWARE\\Shared", args.value(1) + QString::number(i), quint32(i)).Ok()) {
      return 1;
    }
  }
  return 0;
}

class RegistryStoreTest : public IsolatedTest {
 protected:
  QString Folder() const { return m_env.Path("registry"); }
  QStringList ValueNames(const QString& keyPath) const {
    QList<RegValue> values;
    EXPECT_TRUE(m_store.ListValues(kLM, keyPath, &values).Ok());
    QStringList names;
    for (const RegValue& value : values) {
      names << value.strName;
    }
    return names;
  }

  RegistryStore m_store{m_env.Path("registry")};
};

TEST_F(RegistryStoreTest, WritesReadsAndDeletesKeysAndValues) {
  ASSERT_TRUE(m_store.SetString(kLM, kProductKey, "DisplayName", "Tarvik Wenlo Settings software").Ok());
  ASSERT_TRUE(m_store.SetDword(kLM, kProductKey, "EstimatedSize", 33308).Ok());
  ASSERT_TRUE(m_store.SetString(kLM, kProductKey, "InstallLocation", "/opt/Tarvik/Tarvik Wenlo/").Ok());
  ASSERT_TRUE(m_store.SetDword(kLM, kProductKey, "NoModify", 0xFFFFFFFFu).Ok());

  RegValue value;
  ASSERT_TRUE(m_store.QueryValue(kLM, kProductKey, "DisplayName", &value).Ok());
  EXPECT_EQ(value.type, RegValue::Type::String);
  EXPECT_EQ(value.strData, "Tarvik Wenlo Settings software");
  ASSERT_TRUE(m_store.QueryValue(kLM, kProductKey, "EstimatedSize", &value).Ok());
  EXPECT_EQ(value.type, RegValue::Type::Dword);
  EXPECT_EQ(value.nData, 33308u);
  ASSERT_TRUE(m_store.QueryValue(kLM, kProductKey, "NoModify", &value).Ok());
  EXPECT_EQ(value.nData, 0xFFFFFFFFu);
  EXPECT_EQ(ValueNames(kProductKey),
            (QStringList{"DisplayName", "EstimatedSize", "InstallLocation", "NoModify"}));

  // Parents were created on the way.
  QStringList subKeys;
  ASSERT_TRUE(m_store.ListSubKeys(kLM, "SOFTWARE\\Microsoft", &subKeys).Ok());
  EXPECT_EQ(subKeys, QStringList{"Windows"});

  ASSERT_TRUE(m_store.DeleteValue(kLM, kProductKey, "EstimatedSize").Ok());
  EXPECT_EQ(m_store.QueryValue(kLM, kProductKey, "EstimatedSize", &value).status, RegStatus::NotFound);
  EXPECT_EQ(m_store.DeleteValue(kLM, kProductKey, "EstimatedSize").status, RegStatus::NotFound);

  ASSERT_TRUE(m_store.SetString(kLM, kProductKey + "\\Sub\\Deeper", "x", "y").Ok());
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
    EXPECT_EQ(value.strName, "DisplayName");
    EXPECT_EQ(value.strData, "one");
    EXPECT_TRUE(m_store.KeyExists(kLM, row.key).Ok());
  }
  // A rewrite under another spelling keeps the name's spelling and its place.
  ASSERT_TRUE(m_store.SetString(kLM, "software\\TARVIK", "DISPLAYNAME", "two").Ok());
  ASSERT_TRUE(m_store.CreateKey(kLM, "software\\tarvik\\Child").Ok());
  EXPECT_EQ(ValueNames("SOFTWARE\\Tarvik"), (QStringList{"DisplayName", "Publisher"}));
  QStringList subKeys;
  ASSERT_TRUE(m_store.ListSubKeys(kLM, "", &subKeys).Ok());
  EXPECT_EQ(subKeys, QStringList{"SOFTWARE"});
  ASSERT_TRUE(m_store.ListSubKeys(kLM, "SOFTWARE", &subKeys).Ok());
  EXPECT_EQ(subKeys, QStringList{"Tarvik"});
  RegValue value;
  ASSERT_TRUE(m_store.QueryValue(kLM, "SOFTWARE\\Tarvik", "DisplayName", &value).Ok());
  EXPECT_EQ(value.strData, "two");
  ASSERT_TRUE(m_store.DeleteTree(kLM, "SOFTWARE\\TARVIK").Ok());
  EXPECT_EQ(m_store.KeyExists(kLM, "SOFTWARE\\Tarvik").status, RegStatus::NotFound);
}

TEST_F(RegistryStoreTest, ValueTypeFollowsTheLastWrite) {
  ASSERT_TRUE(m_store.SetString(kLM, "K", "v", "12").Ok());
  ASSERT_TRUE(m_store.SetDword(kLM, "K", "v", 12).Ok());
  RegValue value;
  ASSERT_TRUE(m_store.QueryValue(kLM, "K", "v", &value).Ok());
  EXPECT_EQ(value.type, RegValue::Type::Dword);
  EXPECT_EQ(value.nData, 12u);
  ASSERT_TRUE(m_store.SetString(kLM, "K", "v", "").Ok());
  ASSERT_TRUE(m_store.QueryValue(kLM, "K", "v", &value).Ok());
  EXPECT_EQ(value.type, RegValue::Type::String);
  EXPECT_EQ(value.strData, "");
}

TEST_F(RegistryStoreTest, KeyPathsAreNormalised) {
  ASSERT_TRUE(m_store.SetString(kLM, "A\\B", "v", "x").Ok());
  for (const char* spelling : {"A\\B\\", "\\A\\B", "A\\\\B", "\\\\A\\\\\\B\\\\"}) {
    SCOPED_TRACE(spelling);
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
  EXPECT_EQ(value.strData, "htmlfile");
  EXPECT_EQ(ValueNames(".htm"), (QStringList{"", "Content Type"}));
}

TEST_F(RegistryStoreTest, RootCannotBeDeletedAndNothingIsLost) {
  ASSERT_TRUE(m_store.SetString(kLM, "A", "v", "x").Ok());
  for (const char* path : {"", "\\", "\\\\"}) {
    EXPECT_EQ(m_store.DeleteTree(kLM, path).status, RegStatus::InvalidArgument);
  }
  EXPECT_TRUE(m_store.QueryValue(kLM, "A", "v", nullptr).Ok());
  const QString broken = QString("K") + QChar(0xD800);
  EXPECT_EQ(m_store.SetString(kLM, broken, "v", "x").status, RegStatus::InvalidArgument);
  EXPECT_EQ(m_store.SetString(kLM, "A", "v", broken).status, RegStatus::InvalidArgument);
}

TEST_F(RegistryStoreTest, MissingStoreIsEmptyAndFailedChangesWriteNothing) {
  EXPECT_EQ(m_store.KeyExists(kLM, kProductKey).status, RegStatus::NotFound);
  EXPECT_EQ(m_store.QueryValue(kLM, kProductKey, "DisplayName", nullptr).status, RegStatus::NotFound);
  EXPECT_TRUE(m_store.KeyExists(kLM, "").Ok());
  QStringList subKeys{"stale"};
  EXPECT_TRUE(m_store.ListSubKeys(kLM, "", &subKeys).Ok());
  EXPECT_TRUE(subKeys.isEmpty());
  EXPECT_EQ(m_store.DeleteValue(kLM, kProductKey, "DisplayName").status, RegStatus::NotFound);
  EXPECT_EQ(m_store.DeleteTree(kLM, kProductKey).status, RegStatus::NotFound);
  EXPECT_FALSE(QFileInfo::exists(m_store.StoreFile(kLM)));
}

TEST_F(RegistryStoreTest, StoreFileIsStableReadableJson) {
  ASSERT_TRUE(m_store.SetString(kLM, "SOFTWARE\\Tarvik", "DisplayName", "Tarvik \"Wenlo\"").Ok());
  ASSERT_TRUE(m_store.SetDword(kLM, "SOFTWARE\\Tarvik", "NoModify", 1).Ok());
  const QString file = m_store.StoreFile(kLM);
  EXPECT_EQ(file, Folder() + "/HKEY_LOCAL_MACHINE.json");
  const QByteArray bytes = ReadTestFile(file);
  EXPECT_TRUE(bytes.contains("\"root\": \"HKEY_LOCAL_MACHINE\"")) << bytes.constData();
  EXPECT_TRUE(bytes.contains("{\"name\": \"NoModify\", \"type\": \"REG_DWORD\", \"data\": 1}"))
      << bytes.constData();
  EXPECT_TRUE(bytes.contains("\"data\": \"Tarvik \\\"Wenlo\\\"\"")) << bytes.constData();
  // Writes that change nothing leave the file as it is; the same content gives the same bytes.
  ASSERT_TRUE(m_store.CreateKey(kLM, "software\\tarvik").Ok());
  ASSERT_TRUE(m_store.SetDword(kLM, "SOFTWARE\\Tarvik", "NoModify", 1).Ok());
  EXPECT_EQ(ReadTestFile(file), bytes);
  ASSERT_TRUE(m_store.SetDword(kLM, "SOFTWARE\\Tarvik", "NoModify", 2).Ok());
  ASSERT_TRUE(m_store.SetDword(kLM, "SOFTWARE\\Tarvik", "NoModify", 1).Ok());
  EXPECT_EQ(ReadTestFile(file), bytes);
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
    const QString key = "K\\" + text + "x";
    ASSERT_TRUE(m_store.SetString(kLM, key, text, text).Ok());
    QList<RegValue> values;
    ASSERT_TRUE(m_store.ListValues(kLM, key, &values).Ok());
    ASSERT_EQ(values.size(), 1);
    EXPECT_EQ(values[0].strName, text);
    EXPECT_EQ(values[0].strData, text);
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
  ASSERT_TRUE(m_store.QueryValue(RegRoot::CurrentUser, "SOFTWARE\\RUN", "tarvik wenlo", &value).Ok());
  EXPECT_EQ(value.strData, "/opt/x");
  ASSERT_TRUE(m_store.QueryValue(RegRoot::CurrentUser, "Software\\Run", "Count", &value).Ok());
  EXPECT_EQ(value.nData, 4294967295u);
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
      {"key with a backslash", R"({"format": "tarvik-registry", "version": 1, "root": "HKEY_LOCAL_MACHINE",
          "keys": [{"name": "A\\B"}]})"},
  };
  const QString file = m_store.StoreFile(kLM);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(WriteTestFile(file, row.bytes));
    const RegResult read = m_store.KeyExists(kLM, "A");
    EXPECT_EQ(read.status, RegStatus::Damaged);
    EXPECT_TRUE(read.strError.contains(file)) << read.strError.toStdString();
    EXPECT_EQ(m_store.ListSubKeys(kLM, "", nullptr).status, RegStatus::Damaged);

    const RegResult write = m_store.SetString(kLM, "A", "v", "x");
    EXPECT_EQ(write.status, RegStatus::Damaged);
    EXPECT_TRUE(write.strError.contains(file));
    EXPECT_EQ(m_store.DeleteTree(kLM, "A").status, RegStatus::Damaged);
    EXPECT_EQ(m_store.CreateKey(kLM, "B").status, RegStatus::Damaged);
    EXPECT_EQ(ReadTestFile(file), row.bytes);
    EXPECT_FALSE(QFileInfo::exists(file + ".tmp"));
  }
}

TEST_F(RegistryStoreTest, ConcurrentWritersInTwoProcessesLoseNothing) {
  constexpr int kCount = 200;
  QProcess writers[2];
  const QString prefixes[2] = {"first", "second"};
  for (int i = 0; i < 2; ++i) {
    const QStringList command =
        ChildCommandLine("WriteValues", {Folder(), prefixes[i], QString::number(kCount)});
    writers[i].setProcessChannelMode(QProcess::ForwardedChannels);
    writers[i].start(command.first(), command.mid(1));
  }
  for (QProcess& writer : writers) {
    ASSERT_TRUE(writer.waitForFinished(120000));
    EXPECT_EQ(writer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(writer.exitCode(), 0);
  }
  QList<RegValue> values;
  ASSERT_TRUE(m_store.ListValues(kLM, "SOFTWARE\\Shared", &values).Ok());
  EXPECT_EQ(values.size(), 2 * kCount);
  for (const QString& prefix : prefixes) {
    for (int i = 0; i < kCount; ++i) {
      RegValue value;
      ASSERT_TRUE(m_store.QueryValue(kLM, "SOFTWARE\\Shared", prefix + QString::number(i), &value).Ok())
          << prefix.toStdString() << i;
      EXPECT_EQ(value.nData, quint32(i));
    }
  }
}

TEST_F(RegistryStoreTest, DefaultStoreLivesInTheRegistryFolder) {
  EXPECT_EQ(RegistryStore().StoreFile(kLM), RegistryFolder() + "HKEY_LOCAL_MACHINE.json");
  EXPECT_EQ(RegistryStore().StoreFile(RegRoot::CurrentUser), RegistryFolder() + "HKEY_CURRENT_USER.json");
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
    RegRoot root = row.root == kLM ? RegRoot::CurrentUser : kLM;
    QString keyPath = "unchanged";
    ASSERT_EQ(RegistryStore::ParseFullKey(row.text, &root, &keyPath), row.ok);
    if (row.ok) {
      EXPECT_EQ(root, row.root);
      EXPECT_EQ(keyPath, row.keyPath);
    }
  }
}

}  // namespace
}  // namespace platform
