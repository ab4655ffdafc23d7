/*
 * Runs both installation phases against the package the build produces, inside a sandbox, with the
 * Japanese language folder. It then checks that each package file arrived with its size and
 * permissions, with the language's copy taking the place of a common file where both exist. It
 * also checks that the menu entry points at the installed icon and that the uninstall list counts
 * every copy. Finally it runs the removal with the same registry store and expects the sandbox
 * listing to be back as it was before.
 */
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFileInfo>

#include "common/IniFile.h"
#include "common/ProductNames.h"
#include "common/platform/KnownFolders.h"
#include "common/platform/RegistryStore.h"
#include "setup/core/Installation.h"
#include "tests/support/InstallSandbox.h"
#include "tests/support/QtPrinters.h"
#include "uninstall/core/Removal.h"

namespace {

// The files below FOLDER (relative paths), links left out as the installer leaves them.
QStringList FilesBelow(const QString& folder) {
  QStringList files;
  // NoSymLinks leaves links out, as FilesToCopy does not count them. Hidden keeps dot files, so
  // the expectations cover every file the installer copies.
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    // FOLDER ends in "/", so cutting its length off leaves a path relative to it, with no leading
    // "/".
    files.append(it.next().mid(folder.size()));
  }
  files.sort();
  return files;
}

TEST(BuiltPackage, InstallsEveryFileOfThePackageAndRemovesItAgain) {
  const QString package = QStringLiteral(TARVIK_SETUP_PACKAGE);
  ASSERT_TRUE(QFileInfo(package + "Setup/File/Skins.xml").isFile()) << "build the program-folder target";
  InstallSandbox sandbox;
  const QMap<QString, QString> before = sandbox.Listing();
  platform::RegistryStore store;
  // Decides whether one failure, from putting the uninstaller in place, is expected below.
  const bool hasUninstaller = QFileInfo::exists(package + "Setup/unist/uninsTarvik Wenlo");

  Installation installation({package, "Lang/Japanese/", DefaultDestination(), false}, store);
  installation.RunPhase1();
  installation.RunPhase2();
  // Until the uninstaller program is built, the package has none to put in place.
  EXPECT_EQ(installation.Failures().size(), hasUninstaller ? 0 : 1)
      << installation.Failures().join('\n').toStdString();

  const QString destination = DefaultDestination() + '/';
  const QStringList files = FilesBelow(package + "Setup/File/");
  ASSERT_FALSE(files.isEmpty());
  const QStringList language = FilesBelow(package + "Setup/File/Lang/Japanese/");
  for (const QString& relative : files) {
    // A path that the language folder also holds is compared with the language's copy, because
    // phase 2 writes that copy over the common one.
    const QString source =
        package + "Setup/File/" + (language.contains(relative) ? "Lang/Japanese/" : "") + relative;
    ASSERT_EQ(QFileInfo(destination + relative).size(), QFileInfo(source).size()) << relative.toStdString();
    ASSERT_EQ(QFileInfo(destination + relative).permissions(), QFileInfo(source).permissions())
        << relative.toStdString();
  }
  // The menu entry's icon is a picture the installed program folder holds.
  const QString menuEntry = platform::CommonProgramsFolder() + "Tarvik/Tarvik Wenlo/Tarvik Wenlo.desktop";
  const QString iconLine = "Icon=" + destination + QLatin1String(kProgramIconFile) + '\n';
  EXPECT_TRUE(QString::fromUtf8(ReadTestFile(menuEntry)).contains(iconLine));
  EXPECT_TRUE(ReadTestFile(destination + QLatin1String(kProgramIconFile)).startsWith("\x89PNG\r\n\x1a\n"));
  const CIniFile list(installation.UninstallListPath());
  // Each copy is one record, so a language file counts twice, and the three shortcut entries come
  // on top. For example, 40 common files and 2 language files give 45.
  EXPECT_EQ(list.ReadInt("File", "NUM", 0), files.size() + language.size() + 3);
  EXPECT_EQ(
      list.ReadString("STRING", "2", ""),
      CIniFile(package + "Setup/unist/Lang/Japanese/uninsTarvik Wenlo.dat").ReadString("STRING", "2", "-"));

  // The removal gets the uninstaller's place in the system folder and the same store the
  // installation wrote to.
  Removal removal({platform::SystemFolder() + "uninsTarvik Wenlo", 3000}, store);
  const RemovalResult removed = removal.Run();
  EXPECT_TRUE(removed.remainingFiles.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(destination));
  // Equal listings mean that installing and removing together left no file or folder behind in the
  // sandbox.
  EXPECT_EQ(sandbox.Listing(), before);
}

}  // namespace
