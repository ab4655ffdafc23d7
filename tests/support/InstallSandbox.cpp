/*
 * Builds a bare machine inside a TestEnvironment, with a small installer package beside it. The
 * constructor makes the standard folders and registry keys, writes each package file through
 * AddPackageFile, and then writes the uninstaller and its language list. AddPackageFile applies a
 * Unix mode and records the relative path. Listing walks the whole sandbox so that snapshots taken
 * before and after an install can be compared.
 */
#include "tests/support/InstallSandbox.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include "common/platform/KnownFolders.h"
#include "common/platform/RegistryStore.h"

namespace {

// The two bytes FF FE mark the text as little-endian UTF-16, matching the encoder that follows.
QByteArray Utf16WithMark(const QString& text) {
  return QByteArray("\xFF\xFE", 2) + QByteArray(QStringEncoder(QStringConverter::Utf16LE)(text));
}

}  // namespace

// Lines end in real CR LF, while the backslash-r backslash-n sequences inside some texts stay as
// literal characters in the file.
QByteArray PackageUninstallList() {
  return Utf16WithMark(
      "[STRING]\r\n"
      "1=Do you want to remove Tarvik Wenlo and all of its components?\r\n"
      "2=Uninstall Tarvik Wenlo\r\n"
      "3=Tarvik Wenlo has been removed.\\r\\nThank you.\r\n"
      "4=Tarvik Wenlo could not be removed completely.\\r\\nRun the uninstaller again to finish.\r\n"
      "YES=Yes\r\nNO=No\r\nOK=OK\r\n"
      "[BUTTONPOS]\r\n"
      "TITLE=26,40,12,680,48,Roboto Condensed,FALSE\r\n");
}

InstallSandbox::InstallSandbox() {
  // All members, m_env included, are built before this body runs, so the sandbox's variables are
  // already set when these folders are looked up.
  for (const QString& folder :
       {platform::ProgramFilesFolder(), platform::CommonProgramsFolder(), platform::CommonDesktopFolder(),
        platform::SystemFolder(), platform::AppDataFolder()}) {
    QDir().mkpath(folder);
  }
  platform::RegistryStore store;
  store.CreateKey(platform::RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
  store.CreateKey(platform::RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run");

  m_installer = m_env.Path("package/");
  AddPackageFile("Tarvik Wenlo", "#main program", 0755);
  AddPackageFile("glimmet", "#tray program", 0755);
  AddPackageFile("Skins.xml",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<Skins>\n  <INFO>\n    <SW_VERSION>1.0.7</SW_VERSION>\n  </INFO>\n</Skins>\n");
  AddPackageFile("readme.txt", "common readme");
  AddPackageFile("Config.ico", "icon", 0444);
  AddPackageFile(".hidden", "hidden file", 0600);
  AddPackageFile("Skins/1366x768/Buttons.xml", "<Buttons/>");
  AddPackageFile("Skins/1366x768/MainNormal.jpg", QByteArray(3000, 'j'));
  AddPackageFile("Skins/960x540/MainNormal.jpg", QByteArray(2000, 'k'));
  AddPackageFile("Lang/EN/Strings.xml", "<Strings lang=\"EN\"/>");
  AddPackageFile("Lang/EN/readme.txt", "English readme");
  AddPackageFile("Lang/French/Strings.xml", "<Strings lang=\"French\"/>");
  AddPackageFile("Lang/French/readme.txt", "Lisez-moi");
  m_languageFiles = {"Strings.xml", "readme.txt"};

  WriteTestFile(m_installer + "Setup/unist/uninsTarvik Wenlo", "#uninstaller");
  // Permissions are set with Qt flags here, owner bits without user bits, and this file is not
  // added to PackageFiles.
  QFile::setPermissions(m_installer + "Setup/unist/uninsTarvik Wenlo",
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                            QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
  WriteTestFile(m_installer + "Setup/unist/Lang/EN/uninsTarvik Wenlo.dat", PackageUninstallList());
}

void InstallSandbox::AddPackageFile(const QString& relative, const QByteArray& bytes, int mode) {
  const QString path = m_installer + "Setup/File/" + relative;
  WriteTestFile(path, bytes);
  // Splits the octal mode into its three digits and places them in Qt's layout, with the owner
  // digit written twice because Qt also keeps user bits. For 0755: owner 7, group 5 and other 5
  // give 0x7755.
  const int owner = (mode >> 6) & 7;
  const int group = (mode >> 3) & 7;
  const int other = mode & 7;
  QFile::setPermissions(
      path, QFileDevice::Permissions::fromInt((owner << 12) | (owner << 8) | (group << 4) | other));
  m_packageFiles.append(relative);
}

void InstallSandbox::AddBulkFiles(int count, int folders, qsizetype size) {
  QByteArray bytes(size, 'b');
  for (int i = 0; i < count; ++i) {
    // Only the first byte varies, cycling from a to z. For i = 27 with 4 folders the file is
    // data/folder3/file27.bin and starts with b. FOLDERS must be above zero.
    bytes[0] = char('a' + i % 26);
    AddPackageFile(QStringLiteral("data/folder%1/file%2.bin").arg(i % folders).arg(i), bytes);
  }
}

QMap<QString, QString> InstallSandbox::Listing() const {
  QMap<QString, QString> listing;
  QDirIterator it(m_env.Root(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QFileInfo info = it.fileInfo();
    QString description;
    if (info.isSymLink()) {
      description = "link to " + info.symLinkTarget();
    } else if (info.isDir()) {
      description = "folder";
    } else {
      QFile file(path);
      file.open(QIODevice::ReadOnly);
      description = QStringLiteral("file %1 %2 %3")
                        .arg(int(info.permissions()), 0, 16)
                        .arg(info.size())
                        .arg(QString::fromLatin1(
                            QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex()));
    }
    // Keys keep the leading slash after the root, such as /package/Setup/File/readme.txt. The map
    // sorts them, so two listings compare regardless of walk order.
    listing.insert(path.mid(m_env.Root().size()), description);
  }
  return listing;
}
