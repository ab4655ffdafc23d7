/*
 * Tests how PackagePlan turns a DEVICE_INFO into what is needed to fetch and run a package: which
 * mode applies, which address and program go with it, an address's file extension and scheme, and
 * how start and uninstall commands split into program and arguments. Without an install folder,
 * splitting cuts after the first ".exe" or ".com"; with one, ProgramSplitTest shows it cuts after
 * the shortest prefix that names an existing file. Device names become percent-escaped folder
 * names under a per-user folder in the temporary folder, and the folder tests check that no
 * hostile name reaches outside it or deletes anything else.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

#include "app/core/PackagePlan.h"
#include "common/platform/FolderTree.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Resolve remembers the last mode other than Repeat; before any such mode, Repeat resolves to
// Install.
TEST(PackageModeMemory, RepeatsTheLastModeOrInstalls) {
  PackageModeMemory memory;
  EXPECT_EQ(memory.Resolve(PackageMode::Repeat), PackageMode::Install);
  EXPECT_EQ(memory.Resolve(PackageMode::Firmware), PackageMode::Firmware);
  EXPECT_EQ(memory.Resolve(PackageMode::Repeat), PackageMode::Firmware);
  EXPECT_EQ(memory.Resolve(PackageMode::Update), PackageMode::Update);
  EXPECT_EQ(memory.Resolve(PackageMode::Repeat), PackageMode::Update);
}

TEST(PackagePlan, PicksAddressAndProgramByMode) {
  DEVICE_INFO d{};
  SetDeviceText(d.szSoftwareUrl, u"sw.zip");
  SetDeviceText(d.szFirmwareUrl, u"fw.zip");
  SetDeviceText(d.szInstallExe, u"install");
  SetDeviceText(d.szUpdateExe, u"update");
  SetDeviceText(d.szFirmwareExe, u"flash");
  EXPECT_EQ(PackageUrl(d, PackageMode::Install), "sw.zip");
  // Update shares the software address; only firmware has its own.
  EXPECT_EQ(PackageUrl(d, PackageMode::Update), "sw.zip");
  EXPECT_EQ(PackageUrl(d, PackageMode::Firmware), "fw.zip");
  EXPECT_EQ(PackageProgramName(d, PackageMode::Install), "install");
  EXPECT_EQ(PackageProgramName(d, PackageMode::Update), "update");
  EXPECT_EQ(PackageProgramName(d, PackageMode::Firmware), "flash");
}

TEST(UrlFileExtension, TakesTheExtensionOfTheLastName) {
  const struct {
    const char* url;
    const char* extension;
  } cases[] = {
      {"http://h/p/pkg.zip", ".zip"},
      {"h/p/pkg", ""},
      {"h/p.d/pkg", ""},
      {"http://h/pkg.tar.gz", ".gz"},
      {"http://h/a.zip?x=1.2", ".zip"},
      {"http://h/a.exe#frag.x", ".exe"},
      {"h\\p\\Setup.EXE", ".EXE"},
      {"http://h/a.zip/..", "."},
      {"", ""},
  };
  // The extension is taken from the last name after any query or fragment is dropped and keeps its
  // case; a dot in a folder name doesn't count, backslashes separate names too, and "a.zip/.."
  // gives "." because the last name is "..".
  for (const auto& c : cases) {
    EXPECT_EQ(UrlFileExtension(c.url), c.extension) << c.url;
  }
}

TEST(WithHttpScheme, PrefixesOnlyAddressesWithoutScheme) {
  const struct {
    const char* url;
    const char* result;
  } cases[] = {
      {"dl.example/m.zip", "http://dl.example/m.zip"},
      {"http://dl.example/m.zip", "http://dl.example/m.zip"},
      {"https://dl.example/m.zip", "https://dl.example/m.zip"},
      {"HTTPS://dl.example/m.zip", "HTTPS://dl.example/m.zip"},
      {"ftp://dl.example/m.zip", "ftp://dl.example/m.zip"},
      {"dl.example/get?from=http://x", "http://dl.example/get?from=http://x"},
      {"", "http://"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WithHttpScheme(c.url), c.result) << c.url;
  }
}

TEST(SplitCommands, SeparateProgramAndArguments) {
  // Without a folder the start command is cut right after the first ".exe" or ".com", so
  // "a.exe.com b" splits at ".exe"; the arguments keep their leading blank.
  EXPECT_EQ(SplitStartCommand("bin\\App.exe -tray"), (CommandSplit{"bin\\App.exe", " -tray"}));
  EXPECT_EQ(SplitStartCommand("tool.com /x"), (CommandSplit{"tool.com", " /x"}));
  EXPECT_EQ(SplitStartCommand("a.exe.com b"), (CommandSplit{"a.exe", ".com b"}));
  // With neither extension the whole command is the program.
  EXPECT_EQ(SplitStartCommand("bin/App -tray"), (CommandSplit{"bin/App -tray", ""}));
  // Uninstall arguments lose the one separating blank but keep any further ones, as "x.com  -q"
  // shows.
  EXPECT_EQ(SplitUninstallCommand("C:\\Tools\\un.exe /S"), (CommandSplit{"C:\\Tools\\un.exe", "/S"}));
  EXPECT_EQ(SplitUninstallCommand("C:\\Tools\\un.exe"), (CommandSplit{"C:\\Tools\\un.exe", ""}));
  EXPECT_EQ(SplitUninstallCommand("x.com  -q"), (CommandSplit{"x.com", " -q"}));
  EXPECT_EQ(SplitUninstallCommand("/opt/app/uninstall --quiet"),
            (CommandSplit{"/opt/app/uninstall --quiet", ""}));
}

TEST(StartProgram, JoinsTheInstallLocationAndTheProgramPart) {
  DEVICE_INFO d{};
  SetDeviceText(d.szInstallLocation, u"C:\\App\\");
  SetDeviceText(d.szStartCmd, u"bin\\App.exe -tray");
  // Backslashes become slashes and the location's trailing separator is not doubled.
  EXPECT_EQ(StartProgram(d), (CommandSplit{"C:/App/bin/App.exe", " -tray"}));
}

// Programs without an extension, in a real install folder.
class ProgramSplitTest : public IsolatedTest {
 protected:
  // None of these files has an extension, so only their existence lets the split find where the
  // program ends.
  void SetUp() override {
    for (const char* file : {"bin/App", "My Tools/run", "My Tools/uninstall", "a", "a b", "My/readme"}) {
      ASSERT_TRUE(WriteTestFile(m_location + file, "#!/bin/sh\n"));
    }
  }
  // Set when the fixture is constructed, so SetUp can already use it.
  const QString m_location = m_env.Path("app/");
};

TEST_F(ProgramSplitTest, StartCommandsSplitAfterTheShortestExistingProgram) {
  const struct {
    QString command;
    QString program;
    QString arguments;
  } cases[] = {
      {"bin/App -tray", "bin/App", " -tray"},
      {"bin\\App -tray", "bin\\App", " -tray"},
      {"bin/App  -tray x", "bin/App", "  -tray x"},
      {"My Tools/run --fast x", "My Tools/run", " --fast x"},  // "My" is a folder
      {"a b c", "a", " b c"},
      {"bin/App", "bin/App", ""},
      {"bin -x", "bin -x", ""},
      {"bin/Missing -x", "bin/Missing -x", ""},
      {" bin/App -x", " bin/App -x", ""},
      {"", "", ""},
      {"bin/App -tray.exe y", "bin/App", " -tray.exe y"},  // the existing program comes first
      {"bin/App x.com", "bin/App", " x.com"},
      {"bin/App --site www.example.com", "bin/App", " --site www.example.com"},
      {"bin/Missing --site www.example.com", "bin/Missing --site www.example.com", ""},
      {"bin/Missing.exe -x", "bin/Missing.exe", " -x"},
  };
  // "bin" is a folder, not a file, and a leading blank hides "bin/App", so neither splits; an
  // existing program wins over a later ".exe", and a missing one with ".exe" falls back to the
  // extension rule.
  for (const auto& c : cases) {
    EXPECT_EQ(SplitStartCommand(c.command, m_location), (CommandSplit{c.program, c.arguments}))
        << c.command.toStdString();
  }
  // An absolute command is checked as it stands, with no location given.
  EXPECT_EQ(SplitStartCommand(m_location + "bin/App -x"), (CommandSplit{m_location + "bin/App", " -x"}));

  DEVICE_INFO d{};
  SetDeviceText(d.szInstallLocation, m_location);
  SetDeviceText(d.szStartCmd, u"My Tools/run -tray");
  // StartProgram passes the install location, so an existing program splits and a missing one
  // keeps the whole command as the program.
  EXPECT_EQ(StartProgram(d), (CommandSplit{m_location + "My Tools/run", " -tray"}));
  SetDeviceText(d.szStartCmd, u"My Tools/gone -tray");
  EXPECT_EQ(StartProgram(d), (CommandSplit{m_location + "My Tools/gone -tray", ""}));
}

TEST_F(ProgramSplitTest, UninstallCommandsSplitAfterTheShortestExistingProgram) {
  const struct {
    QString command;
    QString location;
    QString program;
    QString arguments;
  } cases[] = {
      {m_location + "My Tools/uninstall --quiet", m_location, m_location + "My Tools/uninstall", "--quiet"},
      {m_location + "My Tools/uninstall --quiet", "", m_location + "My Tools/uninstall", "--quiet"},
      {"My Tools/uninstall --quiet", m_location, m_location + "My Tools/uninstall", "--quiet"},
      {"bin\\App /S  x", m_location, m_location + "bin/App", "/S  x"},
      {"a b c", m_location, m_location + "a", "b c"},
      {"bin/App /S", "", "bin/App /S", ""},  // relative, and no folder to look in
      {m_location + "bin/Missing /S", m_location, m_location + "bin/Missing /S", ""},
      {m_location + "My Tools/uninstall.exe /S", m_location, m_location + "My Tools/uninstall.exe", "/S"},
      {"My Tools/uninstall --site www.example.com /S", m_location, m_location + "My Tools/uninstall",
       "--site www.example.com /S"},
      {"bin/App x.exe y", m_location, m_location + "bin/App", "x.exe y"},
  };
  // Unlike start commands, the uninstall program comes back joined to the location with slashes
  // and the arguments lose their one leading blank; a relative command with no location is left
  // whole.
  for (const auto& c : cases) {
    EXPECT_EQ(SplitUninstallCommand(c.command, c.location), (CommandSplit{c.program, c.arguments}))
        << c.command.toStdString() << " in " << c.location.toStdString();
  }
}

TEST_F(ProgramSplitTest, UninstallPrefersTheInstallShieldFolderOfTheLastProgramFolder) {
  const QString first = m_env.Path("pf/");
  const QString second = m_env.Path("pf32/");
  const QString info = "InstallShield Installation Information/";
  ASSERT_TRUE(WriteTestFile(first + info + "{DEV-1}/Setup", "#!/bin/sh\n"));
  ASSERT_TRUE(QDir().mkpath(second + info + "{DEV-1}"));
  ASSERT_TRUE(QDir().mkpath(first + info + "{DEV-2}"));
  // Setup exists only under the first folder's {DEV-1}; the second folder has an empty {DEV-1},
  // {DEV-2} has no Setup, and "escaped" lies outside the information folder.
  ASSERT_TRUE(WriteTestFile(first + "escaped/Setup", "#!/bin/sh\n"));

  DEVICE_INFO d{};
  SetDeviceText(d.szInstallLocation, m_location);
  SetDeviceText(d.szUninstallString, u"My Tools/uninstall --quiet");
  // The result when no information folder applies: the uninstall string split in the install
  // location.
  const CommandSplit fallback{m_location + "My Tools/uninstall", "--quiet"};
  const struct {
    const char* regKey;
    QStringList folders;
    CommandSplit expected;
  } cases[] = {
      // The folder counts, not the program in it; the second folder's hit wins.
      {"{DEV-1}", {first, second}, {second + info + "{DEV-1}/Setup", ""}},
      {"{DEV-1}", {first}, {first + info + "{DEV-1}/Setup", ""}},
      {"{dev-2}", {first, second}, fallback},  // names are compared as the file system does
      {"{DEV-2}", {second, first}, {first + info + "{DEV-2}/Setup", ""}},
      {"{DEV-3}", {first, second}, fallback},
      {"../../escaped", {first, second}, fallback},
      {"", {first, second}, fallback},
  };
  // The last listed folder holding a folder named by szRegKey wins and its Setup is returned even
  // when that file is missing; a name with no such folder, one trying to leave it, or an empty
  // name falls back.
  for (const auto& c : cases) {
    SetDeviceText(d.szRegKey, QString::fromUtf8(c.regKey));
    EXPECT_EQ(UninstallProgram(d, c.folders), c.expected) << c.regKey;
  }
}

class PackageFoldersTest : public IsolatedTest {};

TEST_F(PackageFoldersTest, KeepHostileDeviceNamesInsideTheirFolder) {
  // The user's private package folder inside the temporary folder.
  const QString temp = m_env.Path("tmp/") + QString("tarvik-packages-%1/").arg(::getuid());
  const struct {
    const char* name;
    const char* folder;
  } cases[] = {
      {"Wenlo Mouse", "Wenlo Mouse/"},
      {"..", "%2E%2E/"},
      {".", "%2E/"},
      {"../x", "..%2Fx/"},
      {"a/b", "a%2Fb/"},
      {"a\\b", "a%5Cb/"},
      {"/etc", "%2Fetc/"},
      {"100%", "100%25/"},
      {"...", "%2E%2E%2E/"},
      {"a\nb", "a%0Ab/"},
      {"a..b", "a..b/"},
  };
  // Names made only of dots, separators, '%' and control characters are escaped, so "..." becomes
  // three escapes while "a..b" stays as it is.
  for (const auto& c : cases) {
    DEVICE_INFO d{};
    SetDeviceText(d.szName, QString::fromLatin1(c.name));
    EXPECT_EQ(PrivatePackageFolder(d), temp + c.folder) << c.name;
    EXPECT_EQ(PictureFolder("/data/", d), QString("/data/") + c.folder) << c.name;
  }
  DEVICE_INFO d{};
  SetDeviceText(d.szName, u"M");
  // The package file is named Setup with the address's extension.
  EXPECT_EQ(PackageFile(PrivatePackageFolder(d), "http://h/p/m.zip"), temp + "M/Setup.zip");
  // A picture file takes the given name plus the extension of its address.
  EXPECT_EQ(PictureFile("/data/M/", "Big", "http://h/b.png"), "/data/M/Big.png");
}

TEST_F(PackageFoldersTest, CreatingAndDeletingAHostileDevicesFolderTouchesNothingElse) {
  const QString temp = m_env.Path("tmp/");
  ASSERT_TRUE(WriteTestFile(temp + "x/keep.txt", "x"));
  ASSERT_TRUE(WriteTestFile(temp + "a/b/keep.txt", "x"));
  ASSERT_TRUE(WriteTestFile(m_env.Path("keep.txt"), "x"));
  // Each name's folder is created, filled and deleted; the files outside it and the temporary
  // folder itself must survive every round.
  for (const char* name : {"..", ".", "../x", "a/b", "a\\b", "/etc", "../../home"}) {
    SCOPED_TRACE(name);
    DEVICE_INFO d{};
    SetDeviceText(d.szName, QString::fromLatin1(name));
    const QString folder = PrivatePackageFolder(d);
    ASSERT_TRUE(platform::CreateFolderTree(folder));
    ASSERT_TRUE(WriteTestFile(folder + "Setup.zip", "zip"));
    EXPECT_TRUE(platform::DeleteFolderTree(folder));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo::exists(temp + "x/keep.txt"));
    EXPECT_TRUE(QFileInfo::exists(temp + "a/b/keep.txt"));
    EXPECT_TRUE(QFileInfo::exists(m_env.Path("keep.txt")));
    EXPECT_TRUE(QFileInfo(temp).isDir());
  }
}

TEST(PackageProgramPath, StaysInsideThePackageFolder) {
  // Backslashes become slashes and "./" is dropped; a name that climbs out, an absolute path in
  // either separator style, or an empty name gives an empty path.
  EXPECT_EQ(PackageProgramPath("/t/M/", "setup\\install"), "/t/M/setup/install");
  EXPECT_EQ(PackageProgramPath("/t/M/", "./Setup.exe"), "/t/M/Setup.exe");
  EXPECT_EQ(PackageProgramPath("/t/M/", "../../bin/sh"), "");
  EXPECT_EQ(PackageProgramPath("/t/M/", "/bin/sh"), "");
  EXPECT_EQ(PackageProgramPath("/t/M/", "\\bin\\sh"), "");
  EXPECT_EQ(PackageProgramPath("/t/M/", ""), "");
}

}  // namespace
