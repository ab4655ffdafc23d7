/*
 * Computes the programs' folders from environment variables, the user-dirs file and the effective
 * user ID, read anew on every call, each returned cleaned with one trailing "/". Machine-wide
 * folders come from MachineFolder, which prefers the relocation root, then a system path for root,
 * then a per-user path below the data folder.
 */
#include "common/platform/KnownFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <unistd.h>

namespace platform {
namespace {

QString WithSlash(QString path) {
  // cleanPath drops a trailing slash except on "/" itself, so "/opt/" becomes "/opt/" again and
  // "/" stays "/".
  path = QDir::cleanPath(path);
  return path.endsWith('/') ? path : path + '/';
}

QString Env(const char* name) { return QFile::decodeName(qgetenv(name)); }

QString Home() {
  const QString home = Env("HOME");
  return home.isEmpty() ? QDir::homePath() : home;
}

QString XdgFolder(const char* variable, const QString& fallbackBelowHome) {
  const QString value = Env(variable);
  // An empty or relative value is ignored: XDG_DATA_HOME="data" gives "<home>/.local/share".
  return QDir::isAbsolutePath(value) ? value : Home() + '/' + fallbackBelowHome;
}

bool IsRoot() { return geteuid() == 0; }

// TARVIK_ROOT + SUB when the variable is set, otherwise empty. A relative root is
// taken from the current folder, so that the folders are absolute all the same.
QString Relocated(const char* sub) {
  const QString root = Env("TARVIK_ROOT");
  // A relative root is made absolute from the current folder: root "demo" in "/work" gives
  // "/work/demo/Registry/".
  return root.isEmpty() ? QString()
                        : WithSlash(QFileInfo(root).absoluteFilePath() + '/' + QLatin1String(sub));
}

// The XDG desktop folder: $XDG_DESKTOP_DIR, then user-dirs.dirs, then ~/Desktop.
QString XdgDesktop() {
  const QString direct = Env("XDG_DESKTOP_DIR");
  if (QDir::isAbsolutePath(direct)) {
    return direct;
  }
  QFile dirs(XdgFolder("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
  if (dirs.open(QIODevice::ReadOnly | QIODevice::Text)) {
    QTextStream in(&dirs);
    while (!in.atEnd()) {
      const QString line = in.readLine().trimmed();
      if (!line.startsWith("XDG_DESKTOP_DIR=")) {
        continue;
      }
      // Quotes removed and "$HOME" expanded: "XDG_DESKTOP_DIR=\"$HOME/Desk\"" gives "<home>/Desk";
      // a value still relative is skipped and later lines are read.
      QString value = line.mid(int(qstrlen("XDG_DESKTOP_DIR="))).remove('"');
      value.replace("$HOME", Home());
      if (QDir::isAbsolutePath(value)) {
        return value;
      }
    }
  }
  return Home() + "/Desktop";
}

QString MachineFolder(const char* relocatedSub, const QString& asRoot, const QString& asUser) {
  const QString relocated = Relocated(relocatedSub);
  if (!relocated.isEmpty()) {
    return relocated;
  }
  return WithSlash(IsRoot() ? asRoot : asUser);
}

}  // namespace

QString ExeFolder() {
  if (QCoreApplication::instance() != nullptr) {
    return WithSlash(QCoreApplication::applicationDirPath());
  }
  // With no application object, the folder comes from the /proc/self/exe link of the running
  // process.
  return WithSlash(QFileInfo(QFile::symLinkTarget("/proc/self/exe")).absolutePath());
}

QString AppDataFolder() { return WithSlash(XdgFolder("XDG_DATA_HOME", ".local/share")); }

QString DesktopFolder() { return WithSlash(XdgDesktop()); }

QString TempFolder() {
  const QString tmp = Env("TMPDIR");
  return WithSlash(QDir::isAbsolutePath(tmp) ? tmp : QStringLiteral("/tmp"));
}

QString ProgramFilesFolder() {
  return MachineFolder("ProgramFiles", "/opt", AppDataFolder() + "tarvik/ProgramFiles");
}

QString CommonProgramsFolder() {
  return MachineFolder("CommonPrograms", "/usr/local/share/applications", AppDataFolder() + "applications");
}

// Root and user share the desktop; the folder is looked up once, and only when needed.
QString CommonDesktopFolder() {
  const QString relocated = Relocated("CommonDesktop");
  return relocated.isEmpty() ? DesktopFolder() : relocated;
}

QString SystemFolder() {
  return MachineFolder("System", "/usr/local/lib/tarvik", AppDataFolder() + "tarvik/System");
}

QString RegistryFolder() {
  return MachineFolder("Registry", "/var/lib/tarvik/registry", AppDataFolder() + "tarvik/Registry");
}

QString RuntimeFolder() {
  const QString runtime = Env("XDG_RUNTIME_DIR");
  if (QDir::isAbsolutePath(runtime)) {
    return WithSlash(runtime);
  }
  // The effective user ID in the name keeps users apart in a shared temp folder.
  return WithSlash(TempFolder() + QStringLiteral("tarvik-%1").arg(geteuid()));
}

QString NativePath(const QString& path) {
  QString native = path;
  // Only separators change; "." and ".." parts and doubled slashes are left to callers.
  native.replace('\\', '/');
  return native;
}

}  // namespace platform
