/*
 * Tests Installation end to end inside an InstallSandbox. The areas covered are the copy and its
 * progress, the uninstall list's records and their order, the registry values and the shortcuts.
 * Further tests cover the debug trace, closing a running product, and how items of the user's and
 * failed writes are left alone and reported. Most tests build an Installation from the fixture's
 * Settings and run both phases through Install, as the wizard does. They then compare the
 * destination, the list read back with CIniFile and UninstallList::Read, and Failures(). Helpers
 * run desktop-file-validate, read one key of an entry, and lower the process's file size limit so
 * that a copy fails partway.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>

#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <optional>

#include "common/IniFile.h"
#include "common/ProductNames.h"
#include "common/UninstallList.h"
#include "common/platform/KnownFolders.h"
#include "common/platform/RegistryStore.h"
#include "common/platform/bus/BusWindow.h"
#include "common/platform/bus/WindowDirectory.h"
#include "setup/core/Installation.h"
#include "tests/support/InstallSandbox.h"
#include "tests/support/QtPrinters.h"

namespace {

using platform::RegRoot;
using platform::RegValue;

// What desktop-file-validate says of the entry: empty when it is valid and draws no
// warning or hint; nothing when the validator is not installed.
std::optional<QString> ValidatorComplaints(const QString& path) {
  QProcess validator;
  validator.start(QStringLiteral("desktop-file-validate"), {path});
  // A validator that cannot be started counts as absent. nullopt tells this apart from an empty
  // result, which means a clean entry.
  if (!validator.waitForStarted()) {
    return std::nullopt;
  }
  // A run longer than 30 seconds comes back as a complaint, so the test fails instead of skipping.
  if (!validator.waitForFinished(30000)) {
    return QStringLiteral("desktop-file-validate did not finish");
  }
  // Both output streams are joined, since warnings may arrive on either. A nonzero exit puts its
  // code in front, so an error without text still gives a non-empty result.
  const QString output =
      QString::fromUtf8(validator.readAllStandardOutput() + validator.readAllStandardError()).trimmed();
  return validator.exitCode() == 0 ? output
                                   : QStringLiteral("exit %1: %2").arg(validator.exitCode()).arg(output);
}

QString KeyOf(const QString& entry, const QString& key) {
  // Matches only at the start of a line, so "TryExec=" is not taken for "Exec". An absent key and
  // an empty value both give an empty string.
  for (const QString& line : QString::fromUtf8(ReadTestFile(entry)).split('\n')) {
    if (line.startsWith(key + '=')) {
      return line.mid(key.size() + 1);
    }
  }
  return {};
}

// Lowers the largest file this process may write for its life; a write beyond it
// fails with EFBIG instead of ending the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // Saves the old limit and the SIGXFSZ handler first. Ignoring the signal is what turns an
    // oversize write into an EFBIG error, since by default that signal ends the process. Only the
    // soft limit is lowered.
    getrlimit(RLIMIT_FSIZE, &m_saved);
    m_savedSignal = signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = m_saved;
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    // Restores both at the end of the scope, so the tests that follow can write at full size
    // again.
    setrlimit(RLIMIT_FSIZE, &m_saved);
    signal(SIGXFSZ, m_savedSignal);
  }
  // Not copyable: a copy would restore the saved limit and handler a second time.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit m_saved{};
  sighandler_t m_savedSignal = SIG_DFL;
};

class InstallationTest : public ::testing::Test {
 protected:
  InstallSettings Settings(bool debug = false) {
    // Every test installs the English language into the default destination; DEBUG turns on the
    // trace file.
    return {m_sandbox.InstallerFolder(), "Lang/EN/", DefaultDestination(), debug};
  }
  // Both phases, as the wizard runs them.
  void Install(Installation& installation) {
    installation.RunPhase1();
    installation.RunPhase2();
  }

  InstallSandbox m_sandbox;
  platform::RegistryStore m_store;
  // Both paths end in "/", so relative package paths can be appended directly.
  QString m_destination = DefaultDestination() + '/';
  QString m_package = m_sandbox.InstallerFolder() + "Setup/File/";
};

TEST_F(InstallationTest, CopiesEveryFileWithItsModeAndRecordsItInTheUninstallList) {
  m_sandbox.AddBulkFiles(140, 3, 10);  // more files than the old fixed progress range
  Installation installation(Settings(), m_store);
  QList<int> progress;
  installation.SetProgressHandler([&](int copied) { progress.append(copied); });
  const int total = installation.FilesToCopy();
  const int packageFiles = int(m_sandbox.PackageFiles().size());
  // The total is every package file plus, once more, every language file, since phase 2 copies the
  // language folder over the root.
  ASSERT_EQ(total, packageFiles + int(m_sandbox.LanguageFiles().size()));
  Install(installation);
  EXPECT_TRUE(installation.Failures().isEmpty()) << installation.Failures().join('\n').toStdString();

  // Every file, with its bytes and permissions; the language's files over the root.
  for (const QString& relative : m_sandbox.PackageFiles()) {
    SCOPED_TRACE(relative.toStdString());
    // A file that the language folder also holds must carry the language's bytes. Permissions are
    // compared with the common copy.
    const QString source =
        m_package + (m_sandbox.LanguageFiles().contains(relative) ? "Lang/EN/" : "") + relative;
    EXPECT_EQ(ReadTestFile(m_destination + relative), ReadTestFile(source));
    EXPECT_EQ(QFileInfo(m_destination + relative).permissions(),
              QFileInfo(m_package + relative).permissions());
  }
  // readme.txt is one of the language's files, so its English text shows that phase 2 wrote last.
  EXPECT_EQ(ReadTestFile(m_destination + "readme.txt"), "English readme");
  EXPECT_TRUE(QFileInfo(m_destination + "Tarvik Wenlo").isExecutable());

  // True progress: one step per file, ending exactly at the total.
  ASSERT_EQ(progress.size(), total);
  for (int i = 0; i < total; ++i) {
    ASSERT_EQ(progress.at(i), i + 1);
  }

  // The list: the package's texts, then the records with their counts.
  const QString list = platform::SystemFolder() + "uninsTarvik Wenlo.dat";
  EXPECT_EQ(installation.UninstallListPath(), list);
  const CIniFile ini(list);
  EXPECT_EQ(ini.ReadString("STRING", "2", ""), "Uninstall Tarvik Wenlo");
  EXPECT_TRUE(ReadTestFile(list).startsWith("\xFF\xFE"));
  const int fileCount = ini.ReadInt("File", "NUM", -1);
  // Three more records than copies: the shortcut entries, which are checked after the copied
  // files.
  ASSERT_EQ(fileCount, total + 3);
  QStringList files;
  for (int i = 0; i < fileCount; ++i) {
    files.append(ini.ReadString("File", QString::number(i), ""));
  }
  // Nothing is recorded at index NUM, so the default comes back.
  EXPECT_EQ(ini.ReadString("File", QString::number(fileCount), "none"), "none");
  QStringList expectedFiles;
  for (const QString& relative : m_sandbox.PackageFiles()) {
    expectedFiles.append(m_destination + relative);
  }
  for (const QString& relative : m_sandbox.LanguageFiles()) {
    expectedFiles.append(m_destination + relative);  // recorded twice: common and language file
  }
  // The order within the copies is not fixed, so both lists are sorted before they are compared.
  QStringList copiedFiles = files.mid(0, total);
  copiedFiles.sort();
  expectedFiles.sort();
  EXPECT_EQ(copiedFiles, expectedFiles);
  // The language files come after every common file.
  EXPECT_EQ(QSet<QString>(files.begin() + packageFiles, files.begin() + total),
            QSet<QString>({m_destination + "Strings.xml", m_destination + "readme.txt"}));
  const QString menu = platform::CommonProgramsFolder() + "Tarvik/Tarvik Wenlo/";
  // The shortcuts are recorded last, in this order: the menu program entry, the menu uninstall
  // entry, then the desktop entry.
  EXPECT_EQ(files.mid(total),
            QStringList({menu + "Tarvik Wenlo.desktop", menu + "Uninstall Tarvik Wenlo.desktop",
                         platform::CommonDesktopFolder() + "Tarvik Wenlo.desktop"}));

  QStringList folders;
  const int folderCount = ini.ReadInt("Path", "NUM", -1);
  for (int i = 0; i < folderCount; ++i) {
    folders.append(ini.ReadString("Path", QString::number(i), ""));
  }
  // Every folder made below the destination; the destination itself is not among them.
  QStringList expectedFolders = {"Skins/",        "Skins/1366x768/", "Skins/960x540/", "Lang/",
                                 "Lang/EN/",      "Lang/French/",    "data/",          "data/folder0/",
                                 "data/folder1/", "data/folder2/"};
  for (QString& folder : expectedFolders) {
    folder.prepend(m_destination);
  }
  QStringList sortedFolders = folders;
  sortedFolders.sort();
  expectedFolders.sort();
  EXPECT_EQ(sortedFolders, expectedFolders);
  for (const QString& folder : folders) {  // a parent before its sub-folders
    // The parent is the text up to the slash before the last one, so "D/Skins/960x540/" gives
    // "D/Skins/". A top-level folder's parent is the destination, which is not recorded, so it is
    // skipped.
    const QString parent = folder.left(folder.lastIndexOf('/', -2) + 1);
    if (parent != m_destination) {
      EXPECT_LT(folders.indexOf(parent), folders.indexOf(folder)) << folder.toStdString();
    }
  }
  // The counters report the same totals that the list stores as NUM.
  EXPECT_EQ(installation.FileCounter(), fileCount);
  EXPECT_EQ(installation.PathCounter(), folderCount);
  // Reading back through UninstallList gives the same files and folders, in the same order, as the
  // raw sections do.
  const UninstallList::Records records = UninstallList::Read(list);
  EXPECT_EQ(records.files, files);
  EXPECT_EQ(records.folders, folders);

  // The package itself is left as it came.
  EXPECT_EQ(ReadTestFile(m_sandbox.InstallerFolder() + "Setup/unist/Lang/EN/uninsTarvik Wenlo.dat"),
            PackageUninstallList());
}

TEST_F(InstallationTest, RegistersTheProductWithItsValuesInOrder) {
  Installation installation(Settings(), m_store);
  Install(installation);
  const QString uninstaller = platform::SystemFolder() + "uninsTarvik Wenlo";
  QList<RegValue> values;
  ASSERT_TRUE(m_store.ListValues(RegRoot::LocalMachine, kProductUninstallKey, &values).Ok());
  const QString destination = DefaultDestination();
  // The values must come in exactly this order, since they are compared by index after the count
  // is checked.
  const struct {
    const char* name;
    RegValue::Type type;
    QString text;
    quint32 number;
  } expected[] = {
      {"DisplayIcon", RegValue::Type::String, destination + "/Config.ico", 0},
      {"DisplayName", RegValue::Type::String, "Tarvik Wenlo Settings software", 0},
      {"Publisher", RegValue::Type::String, "Tarvik", 0},
      {"DisplayVersion", RegValue::Type::String, "1.0.7", 0},
      {"EstimatedSize", RegValue::Type::Dword, {}, 33308},
      {"APP Path", RegValue::Type::String, destination + "/", 0},
      {"ICON Group", RegValue::Type::String, "Tarvik Wenlo", 0},
      {"StartMenu Folder", RegValue::Type::String, "Tarvik/Tarvik Wenlo", 0},
      {"InstallDate", RegValue::Type::String, InstallDateText(QDate::currentDate()), 0},
      {"InstallLocation", RegValue::Type::String, destination + "/", 0},
      {"NoModify", RegValue::Type::Dword, {}, 1},
      {"NoRepair", RegValue::Type::Dword, {}, 1},
      {"UninstallString", RegValue::Type::String, uninstaller, 0},
  };
  ASSERT_EQ(values.size(), qsizetype(std::size(expected)));
  for (qsizetype i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(values[i].name, expected[i].name);
    EXPECT_EQ(values[i].type, expected[i].type);
    if (expected[i].type == RegValue::Type::String) {
      EXPECT_EQ(values[i].stringData, expected[i].text);
    } else {
      EXPECT_EQ(values[i].dwordData, expected[i].number);
    }
  }
  EXPECT_EQ(installation.UninstallerPath(), uninstaller);
  // Month and day keep their leading zero, so 7 March gives "0307".
  EXPECT_EQ(InstallDateText(QDate(2026, 3, 7)), "20260307");
  EXPECT_EQ(InstallDateText(QDate(2027, 11, 23)), "20271123");
}

TEST_F(InstallationTest, CreatesThreeValidShortcutsAndPutsTheUninstallerIntoTheSystemFolder) {
  Installation installation(Settings(), m_store);
  Install(installation);
  const QString menu = platform::CommonProgramsFolder() + "Tarvik/Tarvik Wenlo/";
  const QString uninstaller = platform::SystemFolder() + "uninsTarvik Wenlo";
  // All three entries use the program icon from the installed folder.
  const QString icon = m_destination + "io.tarvik.Wenlo.png";
  const struct {
    QString entry;
    QString exec;
    QString categories;
    QString windowClass;
  } shortcuts[] = {
      {menu + "Tarvik Wenlo.desktop", '"' + m_destination + "Tarvik Wenlo\"", "Settings;HardwareSettings;",
       "Tarvik Wenlo"},
      {menu + "Uninstall Tarvik Wenlo.desktop", '"' + uninstaller + '"', "Settings;PackageManager;",
       "uninsTarvik Wenlo"},
      {platform::CommonDesktopFolder() + "Tarvik Wenlo.desktop", '"' + m_destination + "Tarvik Wenlo\"",
       "Settings;HardwareSettings;", "Tarvik Wenlo"},
  };
  for (const auto& shortcut : shortcuts) {
    SCOPED_TRACE(shortcut.entry.toStdString());
    EXPECT_EQ(KeyOf(shortcut.entry, "Exec"), shortcut.exec);  // the sandbox paths hold no character to escape
    EXPECT_EQ(KeyOf(shortcut.entry, "Icon"), icon);
    EXPECT_EQ(KeyOf(shortcut.entry, "Categories"), shortcut.categories);
    EXPECT_EQ(KeyOf(shortcut.entry, "StartupWMClass"), shortcut.windowClass);
  }
  // The uninstaller's bytes come over unchanged, and the file stays runnable.
  EXPECT_EQ(ReadTestFile(uninstaller), "#uninstaller");
  EXPECT_TRUE(QFileInfo(uninstaller).isExecutable());
  // The list in the system folder keeps the package's text values.
  EXPECT_EQ(CIniFile(platform::SystemFolder() + "uninsTarvik Wenlo.dat").ReadString("STRING", "YES", ""),
            "Yes");
  // Without the validator the test is skipped, not passed; the key checks above have already run
  // by then.
  for (const auto& shortcut : shortcuts) {
    const std::optional<QString> complaints = ValidatorComplaints(shortcut.entry);
    if (!complaints) {
      GTEST_SKIP() << "desktop-file-validate is not installed: the entries were not validated";
    }
    EXPECT_EQ(*complaints, "") << shortcut.entry.toStdString();
  }
}

TEST_F(InstallationTest, TheDebugCheckNamesEveryRecordThatIsMissing) {
  Installation installation(Settings(true), m_store);
  installation.RunPhase1();
  // Removing a recorded file between the two phases is what the debug check in phase 2 must
  // notice.
  ASSERT_TRUE(QFile::remove(m_destination + "glimmet"));
  installation.RunPhase2();
  QStringDecoder decode(QStringConverter::Utf16LE);
  // The trace is written to the desktop folder. Its first two bytes are dropped before the rest is
  // decoded as UTF-16LE.
  const QString log = decode(ReadTestFile(platform::DesktopFolder() + "Tarvik Wenlo Setup.log").mid(2));
  // Exactly one "Lost:" line: only the removed file is missing.
  EXPECT_EQ(log.count("Lost:"), 1);
  EXPECT_TRUE(log.contains("Lost:" + m_destination + "glimmet\r\n"));
  const int installed = int(m_sandbox.PackageFiles().size() + m_sandbox.LanguageFiles().size());
  // The file number in the trace counts copies, with the language files twice and without the
  // shortcuts. Lines end in "\r\n".
  EXPECT_TRUE(log.contains(
      QStringLiteral("Install Path:%1,\r\nInstall FileNum:%2\r\n").arg(DefaultDestination()).arg(installed)));
  EXPECT_TRUE(log.contains("CopyFileALL Into :\r\n src:" + m_package + "Skins/*.*"));
}

TEST_F(InstallationTest, ARunningProductIsAskedToCloseBeforeCopying) {
  // Two windows carry the product's names. Each one deletes itself on closeRequested, so its
  // disappearance shows that the request arrived.
  auto* main = new platform::BusWindow("Tarvik Wenlo");
  auto* tray = new platform::BusWindow("Tarvik Wenlo Glimmet");
  for (platform::BusWindow* window : {main, tray}) {
    QObject::connect(window, &platform::BusWindow::closeRequested, window, &QObject::deleteLater);
  }
  Installation installation(Settings(), m_store);
  installation.RunPhase1();
  // Checked right after RunPhase1, since asking the product to close is part of phase 1.
  EXPECT_FALSE(platform::WindowExists("Tarvik Wenlo"));
  EXPECT_FALSE(platform::WindowExists("Tarvik Wenlo Glimmet"));
}

TEST_F(InstallationTest, WhatTheUserHasInThePlaceOfAPackageItemStaysAndIsAFailure) {
  const QString outside = m_sandbox.Environment().Path("outside/");
  ASSERT_TRUE(WriteTestFile(outside + "victim.txt", "keep"));
  ASSERT_TRUE(QDir().mkpath(m_destination));
  const struct {
    const char* name;
    QString place;  // where the package needs a file (no "/") or a folder ("/")
    std::function<bool(const QString&)> plant;
  } cases[] = {
      {"a link where a file belongs", m_destination + "readme.txt",
       [&](const QString& place) { return QFile::link(outside + "victim.txt", place); }},
      {"a link where a folder belongs", m_destination + "Skins/",
       [&](const QString& place) { return QFile::link(outside, place.chopped(1)); }},
      {"a file where a folder belongs", m_destination + "Lang/",
       [](const QString& place) { return WriteTestFile(place.chopped(1), "the user's notes"); }},
      {"a folder where a file belongs", m_destination + "glimmet",
       [](const QString& place) { return WriteTestFile(place + "/user data", "the user's data"); }},
  };
  for (const auto& each : cases) {
    ASSERT_TRUE(each.plant(each.place)) << each.name;
  }
  // The listing is taken after planting, so the comparison sees only what the installation did.
  const QMap<QString, QString> before = m_sandbox.Listing();

  Installation installation(Settings(), m_store);
  int lastProgress = 0;
  installation.SetProgressHandler([&](int handled) { lastProgress = handled; });
  Install(installation);

  const QString root = m_sandbox.Environment().Root();
  const QMap<QString, QString> after = m_sandbox.Listing();
  const UninstallList::Records records = UninstallList::Read(installation.UninstallListPath());
  const QString failures = installation.Failures().join('\n');
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    // Records and listing keys have no trailing "/", so folder places are compared without it.
    const QString place = each.place.endsWith('/') ? each.place.chopped(1) : each.place;
    // The failure text names the place followed by a space, with the trailing "/" for a folder.
    EXPECT_TRUE(failures.contains(each.place + ' ')) << failures.toStdString();
    // The user's item and everything it holds or points at, byte for byte.
    for (const QString& mine : {place, outside.chopped(1)}) {
      const QString key = mine.mid(root.size());
      EXPECT_EQ(after.value(key), before.value(key)) << key.toStdString();
      // Keys below an item sort right after key + "/", so lowerBound plus a prefix test walks just
      // those entries. None of them may have changed or vanished.
      for (auto entry = before.lowerBound(key + '/');
           entry != before.end() && entry.key().startsWith(key + '/'); ++entry) {
        EXPECT_EQ(after.value(entry.key()), entry.value()) << entry.key().toStdString();
      }
      // And no entry may have been added below the item.
      for (auto entry = after.lowerBound(key + '/');
           entry != after.end() && entry.key().startsWith(key + '/'); ++entry) {
        EXPECT_TRUE(before.contains(entry.key())) << "added: " << entry.key().toStdString();
      }
    }
    // Nothing at that place or below it is recorded as installed.
    for (const QString& record : records.files + records.folders) {
      // The prefix test also catches records inside a folder of the user's.
      EXPECT_FALSE(record == place || record.startsWith(place + '/')) << record.toStdString();
    }
  }
  // The rest is installed, and the bar still ends full.
  EXPECT_EQ(ReadTestFile(m_destination + "Tarvik Wenlo"), "#main program");
  EXPECT_TRUE(records.files.contains(m_destination + "Tarvik Wenlo"));
  // Progress still reaches FilesToCopy(), because a folder that is skipped counts all its files at
  // once.
  EXPECT_EQ(lastProgress, installation.FilesToCopy());
}

TEST_F(InstallationTest, AFileThatCouldNotBeCopiedIsNotRecordedAndTheUsersFileStays) {
  // A package file larger than the process may write: its copy fails half-way, as on a
  // full disk, whoever runs the test.
  ASSERT_TRUE(WriteTestFile(m_package + "data/large.bin", QByteArray(512 * 1024, 'p')));
  const QString target = m_destination + "data/large.bin";
  // The user's earlier file at the target must still be there unchanged after the failed copy;
  // this is checked after the scope.
  ASSERT_TRUE(WriteTestFile(target, "the user's own large.bin"));
  {
    // A 256 KiB limit against a 512 KiB file, so the write runs past the limit halfway through.
    FileSizeLimit limit(256 * 1024);
    Installation installation(Settings(), m_store);
    Install(installation);
    const QString failures = installation.Failures().join('\n');
    EXPECT_TRUE(failures.contains("cannot copy " + m_package + "data/large.bin to " + target))
        << failures.toStdString();
    EXPECT_EQ(installation.Failures().size(), 1) << failures.toStdString();
    const UninstallList::Records records = UninstallList::Read(installation.UninstallListPath());
    EXPECT_FALSE(records.files.contains(target));
    EXPECT_TRUE(records.files.contains(m_destination + "Tarvik Wenlo"));
    // One copy fewer than FilesToCopy(), plus the three shortcuts.
    EXPECT_EQ(records.files.size(), installation.FilesToCopy() - 1 + 3);
  }
  EXPECT_EQ(ReadTestFile(target), "the user's own large.bin");
  // Nothing else, such as a partial copy under another name, is left in data/.
  EXPECT_EQ(QDir(m_destination + "data").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({"large.bin"}));
}

TEST_F(InstallationTest, ALinkInThePackageIsAFailureAndNeitherCopiedNorCounted) {
  const QString outside = m_sandbox.Environment().Path("outside/");
  ASSERT_TRUE(WriteTestFile(outside + "secret.txt", "secret"));
  // One link at the package root points to a file; another, inside the language folder, points to
  // a folder.
  ASSERT_TRUE(QFile::link(outside + "secret.txt", m_package + "secret-link"));
  ASSERT_TRUE(QFile::link(outside, m_package + "Lang/EN/linked-folder"));

  Installation installation(Settings(), m_store);
  const int total = installation.FilesToCopy();
  // Neither link adds to the total.
  EXPECT_EQ(total, int(m_sandbox.PackageFiles().size() + m_sandbox.LanguageFiles().size()));
  int lastProgress = 0;
  installation.SetProgressHandler([&](int handled) { lastProgress = handled; });
  Install(installation);

  const QString failures = installation.Failures().join('\n');
  EXPECT_TRUE(failures.contains(m_package + "secret-link")) << failures.toStdString();
  // Once below Lang/ as the common files are copied, once as the language's own.
  EXPECT_EQ(failures.count(m_package + "Lang/EN/linked-folder"), 2) << failures.toStdString();
  EXPECT_EQ(installation.Failures().size(), 3) << failures.toStdString();
  for (const QString& copy : {m_destination + "secret-link", m_destination + "Lang/EN/linked-folder",
                              m_destination + "linked-folder"}) {
    // exists() follows links, so isSymLink is needed to catch a link whose target is gone.
    EXPECT_FALSE(QFileInfo::exists(copy) || QFileInfo(copy).isSymLink()) << copy.toStdString();
  }
  EXPECT_EQ(lastProgress, total);
  // No link is recorded: the list holds the total copies plus the three shortcuts.
  EXPECT_EQ(CIniFile(installation.UninstallListPath()).ReadInt("File", "NUM", 0), total + 3);
}

TEST_F(InstallationTest, AShortcutThatCouldNotBeWrittenIsNotRecorded) {
  const QString outside = m_sandbox.Environment().Path("outside/");
  ASSERT_TRUE(WriteTestFile(outside + "victim.desktop", "keep"));
  const QString menu = platform::CommonProgramsFolder() + "Tarvik/Tarvik Wenlo/";
  const struct {
    const char* name;
    QString entry;
    std::function<bool(const QString&)> plant;
  } cases[] = {
      {"a folder in the desktop shortcut's place", platform::CommonDesktopFolder() + "Tarvik Wenlo.desktop",
       [](const QString& entry) { return WriteTestFile(entry + "/user data", "the user's data"); }},
      {"a link in the uninstall shortcut's place", menu + "Uninstall Tarvik Wenlo.desktop",
       [&](const QString& entry) {
         // The menu folder is made first, since the link needs somewhere to be created.
         return QDir().mkpath(menu) && QFile::link(outside + "victim.desktop", entry);
       }},
  };
  for (const auto& each : cases) {
    ASSERT_TRUE(each.plant(each.entry)) << each.name;
  }

  Installation installation(Settings(), m_store);
  Install(installation);
  const UninstallList::Records records = UninstallList::Read(installation.UninstallListPath());
  const QString failures = installation.Failures().join('\n');
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    EXPECT_TRUE(failures.contains(each.entry)) << failures.toStdString();
    EXPECT_FALSE(records.files.contains(each.entry));
  }
  EXPECT_EQ(ReadTestFile(platform::CommonDesktopFolder() + "Tarvik Wenlo.desktop/user data"),
            "the user's data");
  // The link still points outside and its target keeps its text, so nothing wrote through it.
  EXPECT_EQ(QFileInfo(menu + "Uninstall Tarvik Wenlo.desktop").symLinkTarget(), outside + "victim.desktop");
  EXPECT_EQ(ReadTestFile(outside + "victim.desktop"), "keep");
  // The one shortcut that could be written is recorded after the copied files.
  EXPECT_EQ(records.files.mid(installation.FilesToCopy()), QStringList({menu + "Tarvik Wenlo.desktop"}));
}

TEST_F(InstallationTest, WhatFailedIsReportedNotHidden) {
  // A folder where a file of the package belongs cannot be replaced by the file.
  ASSERT_TRUE(QDir().mkpath(m_destination + "glimmet/user data"));
  // Removing Setup/unist takes away the package's uninstall lists and the uninstaller: two more
  // failures.
  QDir(m_sandbox.InstallerFolder() + "Setup/unist").removeRecursively();
  Installation installation(Settings(), m_store);
  Install(installation);
  const QString failures = installation.Failures().join('\n');
  EXPECT_TRUE(failures.contains(m_destination + "glimmet")) << failures.toStdString();
  EXPECT_TRUE(failures.contains("uninstall list")) << failures.toStdString();
  EXPECT_TRUE(failures.contains("uninsTarvik Wenlo")) << failures.toStdString();
  EXPECT_TRUE(QFileInfo(m_destination + "glimmet/user data").isDir());
  // Every other record is there; the file that was not copied is not among them.
  EXPECT_EQ(CIniFile(installation.UninstallListPath()).ReadInt("File", "NUM", 0),
            installation.FilesToCopy() - 1 + 3);
  EXPECT_FALSE(
      UninstallList::Read(installation.UninstallListPath()).files.contains(m_destination + "glimmet"));
}

}  // namespace

namespace {

TEST_F(InstallationTest, ADestinationThatIsAFileIsLeftAsItWas) {
  // The destination path itself is a file.
  ASSERT_TRUE(WriteTestFile(DefaultDestination(), "the user's file"));
  Installation installation(Settings(), m_store);
  Install(installation);
  EXPECT_EQ(ReadTestFile(DefaultDestination()), "the user's file");
  ASSERT_FALSE(installation.Failures().isEmpty());
  EXPECT_TRUE(installation.Failures().first().contains("is not a folder"));
  // A single failure, and neither registry key nor list exists afterwards: nothing is written
  // after the destination is refused.
  EXPECT_EQ(installation.Failures().size(), 1);
  EXPECT_FALSE(m_store.KeyExists(platform::RegRoot::LocalMachine, kProductUninstallKey).Ok());
  EXPECT_FALSE(QFileInfo::exists(installation.UninstallListPath()));
}

// The uninstaller removes only what lies inside the recorded location and refuses any
// path with "..", so the location is recorded in its plain form, and a relative one,
// which would land wherever the installer was started, is refused.
TEST_F(InstallationTest, TheDestinationIsRecordedPlainAndARelativeOneIsRefused) {
  InstallSettings roundabout = Settings();
  // Goes up and back into the same folder, as in "/p/Tarvik Wenlo/../Tarvik Wenlo", which names
  // the same place.
  roundabout.destination = DefaultDestination() + "/../" + QFileInfo(DefaultDestination()).fileName();
  Installation installation(roundabout, m_store);
  Install(installation);
  EXPECT_TRUE(installation.Failures().isEmpty()) << installation.Failures().join('\n').toStdString();
  platform::RegValue location;
  ASSERT_TRUE(
      m_store.QueryValue(RegRoot::LocalMachine, kProductUninstallKey, "InstallLocation", &location).Ok());
  // Recorded with the ".." resolved, ending in "/".
  EXPECT_EQ(location.stringData, DefaultDestination() + "/");
  for (const QString& path : UninstallList::Read(installation.UninstallListPath()).files) {
    EXPECT_FALSE(path.contains("/../")) << path.toStdString();
  }

  InstallSettings relative = Settings();
  relative.destination = "Tarvik/Tarvik Wenlo";
  Installation refused(relative, m_store);
  // A relative path would resolve against the working folder. So the folder is saved, restored
  // after the run, and checked for a stray "Tarvik" folder.
  const QString workingFolder = QDir::currentPath();
  Install(refused);
  QDir::setCurrent(workingFolder);
  ASSERT_EQ(refused.Failures().size(), 1);
  EXPECT_TRUE(refused.Failures().first().contains("is not an absolute folder path"));
  EXPECT_FALSE(QFileInfo::exists(workingFolder + "/Tarvik"));
}

}  // namespace
