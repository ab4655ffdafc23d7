#include "setup/core/Installation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/ProductNames.h"
#include "common/ProductWindows.h"
#include "common/SetupLog.h"
#include "common/platform/AtomicFile.h"
#include "common/platform/FileCopy.h"
#include "common/platform/FolderTree.h"
#include "common/platform/KnownFolders.h"
#include "common/platform/RegistryStore.h"
#include "common/platform/Shortcut.h"
#include "skin/SkinLookup.h"
#include "xml/XmlTree.h"

namespace {

using platform::RegRoot;

// How long the installer lets the running product close before it copies.
constexpr int kCloseWaitMs = 100;
// "EstimatedSize" in kilobytes.
constexpr quint32 kEstimatedSizeKb = 33308;

const QDir::Filters kEverything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

// The entries of FOLDER in the order the file system lists them.
QFileInfoList Entries(const QString& folder) {
  return QDir(folder).entryInfoList(kEverything, QDir::Unsorted);
}

// Regular files below FOLDER, as the copy walks them: a link is neither copied (it is
// a failure) nor followed.
int CountFiles(const QString& folder) {
  int count = 0;
  for (const QFileInfo& entry : Entries(folder)) {
    if (entry.isSymLink()) {
      continue;
    }
    if (entry.isDir()) {
      count += CountFiles(entry.filePath() + '/');
    } else if (entry.isFile()) {
      ++count;
    }
  }
  return count;
}

// The product version recorded at install: INFO/SW_VERSION of the package's Skins.xml.
QString PackageVersion(const QString& packageFiles) {
  XmlTree skins;
  if (!skins.ReadTextFile(packageFiles + "Skins.xml")) {
    return {};
  }
  skins.ParseText();
  return SkinText(skins, u"INFO", u"SW_VERSION");
}

// Why nothing of the package may go where a folder of it belongs: something of the
// user's stands there that is not a real folder. It is left as it is; deleting it would
// lose the user's data without a trace. Empty when the place is free or a folder.
QString FolderPlaceRefusal(const QString& folder) {
  const QString place = folder.endsWith('/') ? folder.chopped(1) : folder;
  const QFileInfo info(place);
  if (info.isSymLink()) {
    return QStringLiteral("a link stands where the folder %1 belongs; left as it is").arg(folder);
  }
  if (info.exists() && !info.isDir()) {
    return QStringLiteral("a file stands where the folder %1 belongs; left as it is").arg(folder);
  }
  return {};
}

// The same for a file of the package: a regular file is replaced (an older copy of the
// product, or the user's file of that name); a link, a folder or a special file stays.
QString FilePlaceRefusal(const QString& file) {
  const QFileInfo info(file);
  if (info.isSymLink()) {
    return QStringLiteral("a link stands where the file %1 belongs; left as it is").arg(file);
  }
  if (info.exists() && !info.isFile()) {
    return QStringLiteral("a folder or special file stands where the file %1 belongs; left as it is")
        .arg(file);
  }
  return {};
}

}  // namespace

QString InstallDateText(const QDate& date) {
  return QStringLiteral("%1%2%3")
      .arg(date.year())
      .arg(date.month(), 2, 10, QLatin1Char('0'))
      .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString DefaultDestination() { return platform::ProgramFilesFolder() + QLatin1String(kStartMenuFolder); }

Installation::Installation(InstallSettings settings, platform::RegistryStore& store)
    : m_settings(std::move(settings)),
      m_store(store),
      m_list(platform::SystemFolder() + QLatin1String(kUninstallListFile)) {
  // A typed destination such as "/opt/a/../Tarvik" is recorded in its plain form: the
  // uninstaller removes only what lies inside the recorded location, and it refuses any
  // path with "..".
  if (!m_settings.destination.isEmpty()) {
    m_settings.destination = QDir::cleanPath(m_settings.destination);
  }
}

QString Installation::PackageFiles() const {
  return m_settings.installerFolder + QLatin1String(kPackageFilesFolder);
}

int Installation::FilesToCopy() const {
  return CountFiles(PackageFiles()) + CountFiles(PackageFiles() + m_settings.languageFolder);
}

void Installation::RunPhase1() {
  CloseProductWindows(kCloseWaitMs);
  if (!DestinationUsable()) {
    return;
  }

  // The list starts as the package's list of the chosen language, with the
  // uninstaller's texts, and takes the records in the system folder, so that the
  // package itself is never written to (it may be read-only, or installed again).
  const QString packageList = m_settings.installerFolder + QLatin1String(kPackageUninstallFolder) +
                              m_settings.languageFolder + QLatin1String(kUninstallListFile);
  platform::CreateFolderTree(platform::SystemFolder());
  QFile source(packageList);
  if (source.open(QIODevice::ReadOnly)) {
    const platform::FileWriteResult written =
        platform::ReplaceFileAtomically(m_list.Path(), source.readAll(), platform::ReplaceOptions{});
    if (!written.Ok()) {
      Fail(QStringLiteral("cannot write %1: %2").arg(m_list.Path(), written.message));
    }
  } else {
    Fail(QStringLiteral("the package has no uninstall list %1").arg(packageList));
    QFile::remove(m_list.Path());
  }

  const QString destination = m_settings.destination + '/';
  if (!QFileInfo(PackageFiles()).isDir()) {
    Fail(QStringLiteral("the package folder %1 is missing").arg(PackageFiles()));
  }
  CopyTree(PackageFiles(), destination);
}

void Installation::RunPhase2() {
  // Nothing is registered for a destination that could not be used.
  if (!DestinationUsable()) {
    return;
  }
  const QString destination = m_settings.destination + '/';
  if (QFileInfo(PackageFiles() + m_settings.languageFolder).isDir()) {
    CopyTree(PackageFiles() + m_settings.languageFolder, destination);
  } else if (m_settings.debug) {
    WriteSetupLog("FindFirstFile Error:%x", -1);
  }

  Register();
  const QString program = destination + kMainProgramFile.toString();
  const QString icon = destination + QLatin1String(kProgramIconFile);
  const QString startMenu = platform::CommonProgramsFolder() + QLatin1String(kStartMenuFolder) + '/';
  platform::CreateFolderTree(startMenu);
  // The main program names its window class after its window; the menu files it with the
  // desktop's hardware settings.
  platform::ShortcutRequest programShortcut{startMenu + QLatin1String(kProgramShortcut),
                                            program,
                                            QStringLiteral("Tarvik Wenlo"),
                                            icon,
                                            {QStringLiteral("Settings"), QStringLiteral("HardwareSettings")},
                                            kMainWindowTitle.toString()};
  AddShortcut(programShortcut);

  const QString key = QLatin1String(kProductUninstallKey);
  const QString uninstaller = platform::SystemFolder() + QLatin1String(kUninstallerFile);
  platform::RegResult registered =
      m_store.SetString(RegRoot::LocalMachine, key, QStringLiteral("UninstallString"), uninstaller);
  platform::RegValue readBack;
  if (registered.Ok()) {
    registered = m_store.QueryValue(RegRoot::LocalMachine, key, QStringLiteral("UninstallString"), &readBack);
  }
  m_uninstaller = registered.Ok() ? readBack.stringData : uninstaller;
  if (!registered.Ok()) {
    Fail(QStringLiteral("cannot register the uninstaller: %1").arg(registered.message));
  }
  // The uninstaller is no application of its own: the menu files it with the tools that
  // remove software. Its window class is its file name, which Qt takes when a program
  // names no application.
  AddShortcut({startMenu + QLatin1String(kUninstallShortcut),
               m_uninstaller,
               QStringLiteral("Tarvik Wenlo uninstall"),
               icon,
               {QStringLiteral("Settings"), QStringLiteral("PackageManager")},
               QFileInfo(m_uninstaller).fileName()});
  programShortcut.shortcutFile = platform::CommonDesktopFolder() + QLatin1String(kProgramShortcut);
  AddShortcut(programShortcut);

  if (!m_list.WriteCounts()) {
    Fail(QStringLiteral("cannot write the uninstall list: %1").arg(m_list.LastError()));
  }
  platform::CreateFolderTree(QFileInfo(m_uninstaller).absolutePath() + '/');
  const QString packageUninstaller =
      m_settings.installerFolder + QLatin1String(kPackageUninstallFolder) + QLatin1String(kUninstallerFile);
  CopyOneFile(packageUninstaller, m_uninstaller);
  QDir::setCurrent(m_settings.destination);
  if (m_settings.debug) {
    CheckRecords();
  }
}

// A destination that is something else than a folder (a file the user chose) is left
// as it is: nothing is copied, registered or created.
bool Installation::DestinationUsable() {
  // A relative destination would land wherever the installer was started, and its
  // records could never be removed by the uninstaller.
  if (!QDir::isAbsolutePath(m_settings.destination)) {
    if (!m_destinationReported) {
      Fail(QStringLiteral("the destination \"%1\" is not an absolute folder path")
               .arg(m_settings.destination));
      m_destinationReported = true;
    }
    return false;
  }
  const QFileInfo place(m_settings.destination);
  if (place.exists() && !place.isDir()) {
    if (!m_destinationReported) {
      Fail(QStringLiteral("the destination %1 is not a folder").arg(m_settings.destination));
      m_destinationReported = true;
    }
    return false;
  }
  return true;
}

void Installation::CopyTree(const QString& sourceFolder, const QString& destinationFolder) {
  const QFileInfoList entries = Entries(sourceFolder);
  if (m_settings.debug) {
    WriteSetupLog("CopyFile All , FindFirstFile : %s , %x", qUtf8Printable(sourceFolder + "*.*"),
                  entries.isEmpty() ? 0u : uint(entries.first().permissions()));
  }
  if (!platform::CreateFolderTree(destinationFolder)) {
    Fail(QStringLiteral("cannot create the folder %1").arg(destinationFolder));
    FilesHandled(CountFiles(sourceFolder));
    return;
  }
  for (qsizetype i = 0; i < entries.size(); ++i) {
    const QFileInfo& entry = entries.at(i);
    if (m_settings.debug && i > 0) {
      WriteSetupLog("FindNextFile");
    }
    if (entry.isSymLink()) {
      // A package is built from plain files and folders; a link in it is a fault of
      // the package, and where it points is not ours to install.
      Fail(QStringLiteral("the package holds a link %1; not installed").arg(entry.filePath()));
      continue;
    }
    if (entry.isDir()) {
      const QString target = destinationFolder + entry.fileName() + '/';
      const QString subFolder = sourceFolder + entry.fileName() + '/';
      QString refusal = FolderPlaceRefusal(target);
      if (refusal.isEmpty() && !platform::CreateFolderTree(target)) {
        refusal = QStringLiteral("cannot create the folder %1").arg(target);
      }
      if (!refusal.isEmpty()) {
        // Nothing below that place can be installed; the progress still ends full.
        Fail(refusal);
        FilesHandled(CountFiles(subFolder));
        continue;
      }
      m_list.AddFolder(target);
      if (m_settings.debug) {
        WriteSetupLog("CopyFileALL Into :\r\n src:%s ,\r\n Dest:%s,\r\n %x, %d",
                      qUtf8Printable(subFolder + "*.*"), qUtf8Printable(target), uint(entry.permissions()),
                      m_list.PathCounter());
      }
      CopyTree(subFolder, target);
    } else if (entry.isFile()) {
      const QString target = destinationFolder + entry.fileName();
      const bool copied = CopyOneFile(entry.filePath(), target);
      if (m_settings.debug) {
        WriteSetupLog(i == 0 ? "CopyFile 1 , CopyFile :\r\n Src:%s ,\r\n Dest:%s,\r\n %x, %d"
                             : "CopyFile 2 , CopyFile :\r\n src:%s ,\r\n Dest:%s,\r\n %x, %d",
                      qUtf8Printable(entry.filePath()), qUtf8Printable(target), uint(entry.permissions()),
                      m_list.FileCounter());
      }
      // Only what was written is recorded: the uninstaller deletes what the list names,
      // and a failed copy leaves whatever stood at the target before.
      if (copied) {
        m_list.AddFile(target);
      }
      FilesHandled(1);
    }
  }
  // One rewrite of the list per folder: the records of a large package cost little.
  if (!m_list.Flush()) {
    Fail(QStringLiteral("cannot write the uninstall list: %1").arg(m_list.LastError()));
  }
}

void Installation::FilesHandled(int count) {
  if (count <= 0) {
    return;
  }
  m_filesHandled += count;
  if (m_progress) {
    m_progress(m_filesHandled);
  }
}

// Copies with overwriting a regular file, never through a link, keeping the source's
// mode (execute bits included). A failure is reported here, with its reason.
bool Installation::CopyOneFile(const QString& source, const QString& target) {
  const QString refusal = FilePlaceRefusal(target);
  if (!refusal.isEmpty()) {
    Fail(refusal);
    return false;
  }
  const platform::FileCopyResult result = platform::CopyFileReplacing(source, target);
  if (!result.ok) {
    Fail(QStringLiteral("cannot copy %1 to %2: %3").arg(source, target, result.message));
  }
  return result.ok;
}

void Installation::AddShortcut(const platform::ShortcutRequest& request) {
  // A fresh account may have no desktop folder yet: the shortcut would be lost.
  platform::CreateFolderTree(QFileInfo(request.shortcutFile).absolutePath() + '/');
  const QString file = platform::ShortcutFile(request.shortcutFile);
  const QString refusal = FilePlaceRefusal(file);
  if (!refusal.isEmpty()) {
    Fail(refusal);
    return;
  }
  if (!platform::CreateShortcut(request)) {
    Fail(QStringLiteral("cannot create the shortcut %1").arg(file));
    return;
  }
  m_list.AddFile(file);
}

void Installation::Register() {
  const QString key = QLatin1String(kProductUninstallKey);
  const QString destination = m_settings.destination;
  platform::RegBatch batch;
  batch.CreateKey(key);
  batch.SetString(key, QStringLiteral("DisplayIcon"), destination + QStringLiteral("/Config.ico"));
  batch.SetString(key, QStringLiteral("DisplayName"), QStringLiteral("Tarvik Wenlo Settings software"));
  batch.SetString(key, QStringLiteral("Publisher"), QStringLiteral("Tarvik"));
  batch.SetString(key, QStringLiteral("DisplayVersion"), PackageVersion(PackageFiles()));
  batch.SetDword(key, QStringLiteral("EstimatedSize"), kEstimatedSizeKb);
  batch.SetString(key, QStringLiteral("APP Path"), destination + '/');
  batch.SetString(key, QStringLiteral("ICON Group"), QStringLiteral("Tarvik Wenlo"));
  batch.SetString(key, QStringLiteral("StartMenu Folder"), QLatin1String(kStartMenuFolder));
  batch.SetString(key, QStringLiteral("InstallDate"), InstallDateText(QDate::currentDate()));
  batch.SetString(key, QStringLiteral("InstallLocation"), destination + '/');
  batch.SetDword(key, QStringLiteral("NoModify"), 1);
  batch.SetDword(key, QStringLiteral("NoRepair"), 1);
  const platform::RegResult result = m_store.Apply(RegRoot::LocalMachine, batch);
  if (!result.Ok()) {
    Fail(QStringLiteral("cannot register the product: %1").arg(result.message));
  }
}

void Installation::CheckRecords() {
  const UninstallList::Records records = UninstallList::Read(m_list.Path());
  for (const QString& path : records.files) {
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
      WriteSetupLog("Lost:%s", qUtf8Printable(path));
    }
  }
  WriteSetupLog("Install Path:%s,\r\nInstall FileNum:%d", qUtf8Printable(m_settings.destination),
                int(records.files.size()) - 3);
}

void Installation::Fail(const QString& what) {
  m_failures.append(what);
  if (m_settings.debug) {
    WriteSetupLog("Failed:%s", qUtf8Printable(what));
  }
}

platform::LaunchResult StartInstalledProgram(const QString& destination, bool debug) {
  platform::LaunchRequest request;
  request.program = destination + '/' + kMainProgramFile.toString();
  request.arguments = debug ? QStringList{QStringLiteral("true"), QStringLiteral("debug")}
                            : QStringList{QStringLiteral("true")};
  request.workingFolder = destination;
  return platform::CurrentLauncher().Start(request);
}
