/*
 * Creates and removes folder trees and checks paths built from outside text. DeleteFolderTree and
 * IsProtectedFolder share one test: a path is refused when it equals or holds a protected folder,
 * compared in cleaned and resolved form. Removal opens the folder with O_NOFOLLOW and empties it
 * through descriptors in ClearFolder, so a link swapped in below never redirects it.
 */
#include "common/platform/FolderTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "common/platform/KnownFolders.h"

namespace platform {

namespace {

// PATH made absolute, without "." and ".." parts or a trailing separator.
QString CleanAbsolute(const QString& path) { return QDir::cleanPath(QDir(path).absolutePath()); }

// The folders that a tree removal must never take away, in plain and resolved form.
QStringList ProtectedFolders() {
  const QString candidates[] = {
      QStringLiteral("/"), QDir::homePath(),     AppDataFolder(),        DesktopFolder(),
      TempFolder(),        ProgramFilesFolder(), CommonProgramsFolder(), CommonDesktopFolder(),
      SystemFolder(),      RegistryFolder(),     RuntimeFolder(),
  };
  QStringList folders;
  for (const QString& candidate : candidates) {
    folders.append(CleanAbsolute(candidate));
    // A protected folder reached through a link, say a home "/home/u" that links to "/data/u", is
    // matched under both names; a missing folder resolves to empty and adds no second form.
    const QString resolved = QFileInfo(candidate).canonicalFilePath();
    if (!resolved.isEmpty()) {
      folders.append(resolved);
    }
  }
  return folders;
}

// True when FOLDER is PATH or holds it.
bool Contains(const QString& folder, const QString& path) {
  // Root holds every path, and "/" + '/' would give "//". The trailing slash matters: "/a" holds
  // "/a/b" but not "/ab".
  return path == folder || folder == QLatin1String("/") || path.startsWith(folder + '/');
}

// True when removing the folder FORM (an absolute, clean path) would take one of
// PROTECTED with it.
bool IsProtectedForm(const QString& form, const QStringList& protectedFolders) {
  if (form.isEmpty()) {
    return true;  // a folder whose real place is unknown is not removed
  }
  for (const QString& folder : protectedFolders) {
    // The candidate is passed as the folder, so removing "/home" is refused because it holds a
    // home folder such as "/home/u".
    if (Contains(form, folder)) {
      return true;
    }
  }
  return false;
}

// Empties the folder open as DIR_FD without following any link.
void ClearFolder(int dirFd) {
  struct stat self;
  if (fstat(dirFd, &self) == 0 && (self.st_mode & S_IWUSR) == 0) {
    fchmod(dirFd, (self.st_mode & 07777) | S_IRWXU);
  }
  // closedir closes the descriptor that fdopendir took, so a duplicate is listed and dirFd stays
  // open for the *at calls and the caller.
  const int listFd = dup(dirFd);
  DIR* dir = listFd < 0 ? nullptr : fdopendir(listFd);
  if (dir == nullptr) {
    if (listFd >= 0) close(listFd);
    return;
  }
  while (const dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (qstrcmp(name, ".") == 0 || qstrcmp(name, "..") == 0) {
      continue;
    }
    struct stat info;
    if (fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
      continue;
    }
    if (S_ISDIR(info.st_mode)) {
      // O_NOFOLLOW stops a folder swapped for a link after fstatat; when this open fails, only an
      // already empty folder is removed.
      const int childFd = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (childFd >= 0) {
        ClearFolder(childFd);
        close(childFd);
      }
      unlinkat(dirFd, name, AT_REMOVEDIR);
    } else {
      unlinkat(dirFd, name, 0);
    }
  }
  closedir(dir);
}

}  // namespace

bool CreateFolderTree(const QString& path) {
  const QString native = NativePath(path);
  if (QFileInfo(native).isDir()) {
    return true;
  }
  bool created = false;
  // Tries every prefix before a slash, skipping the leading one: "/a/b/" tries "/a", then "/a/b".
  // Only the last prefix decides created.
  for (qsizetype slash = native.indexOf('/', 1); slash > 0; slash = native.indexOf('/', slash + 1)) {
    const QString prefix = native.left(slash);
    created = !QFileInfo(prefix).isDir() && QDir().mkdir(prefix);
  }
  return created;
}

bool DeleteFolderTree(const QString& path) {
  QString native = NativePath(path);
  while (native.size() > 1 && native.endsWith('/')) {
    native.chop(1);
  }
  if (native.isEmpty()) {
    return false;
  }
  const QStringList protectedFolders = ProtectedFolders();
  if (IsProtectedForm(CleanAbsolute(native), protectedFolders)) {
    return false;
  }
  const QByteArray encoded = QFile::encodeName(native);
  struct stat info;
  if (lstat(encoded.constData(), &info) != 0) {
    return false;
  }
  if (S_ISLNK(info.st_mode)) {
    return unlink(encoded.constData()) == 0;
  }
  // Links on the way to the folder may still lead to a protected one.
  if (!S_ISDIR(info.st_mode) || IsProtectedForm(QFileInfo(native).canonicalFilePath(), protectedFolders)) {
    return false;
  }
  const int fd = open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    ClearFolder(fd);
    close(fd);
  }
  return rmdir(encoded.constData()) == 0;
}

bool IsProtectedFolder(const QString& path) {
  const QString native = NativePath(path);
  if (native.isEmpty()) {
    return true;
  }
  const QStringList protectedFolders = ProtectedFolders();
  if (IsProtectedForm(CleanAbsolute(native), protectedFolders)) {
    return true;
  }
  const QString resolved = QFileInfo(native).canonicalFilePath();
  return !resolved.isEmpty() && IsProtectedForm(resolved, protectedFolders);
}

bool EnsurePrivateFolder(const QString& path) {
  const QByteArray encoded = QFile::encodeName(path);
  // An existing entry is accepted here; lstat then decides whether it is a real folder of this
  // user.
  if (mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST) {
    return false;
  }
  struct stat info {};
  return lstat(encoded.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
         (info.st_mode & 077) == 0;
}

QString ConfinedPath(const QString& base, const QString& relative) {
  const QString native = NativePath(relative);
  if (native.startsWith('/')) {
    return {};
  }
  QStringList parts;
  for (const QString& part : native.split('/', Qt::SkipEmptyParts)) {
    if (part == QLatin1String("..")) {
      return {};
    }
    if (part != QLatin1String(".")) {
      parts.append(part);
    }
  }
  if (parts.isEmpty()) {
    return {};
  }
  return base + parts.join('/');
}

bool ParentStaysInside(const QString& path, const QString& base) {
  const QString resolvedBase = QFileInfo(base).canonicalFilePath();
  if (resolvedBase.isEmpty()) {
    return false;
  }
  QString parent = QFileInfo(path).absolutePath();
  // The nearest folder on the way up that exists decides where the path really goes.
  while (!QFileInfo::exists(parent) && parent.size() > 1) {
    parent = QFileInfo(parent).absolutePath();
  }
  const QString resolvedParent = QFileInfo(parent).canonicalFilePath();
  return resolvedParent == resolvedBase || resolvedParent.startsWith(resolvedBase + '/');
}

}  // namespace platform
