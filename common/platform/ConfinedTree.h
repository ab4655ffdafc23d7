#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Writing files and folders named by outside text (archive items) below a root folder
// without ever leaving it: every level below the root is created and opened without
// following a symbolic link, so a link planted inside the tree (before, or by an earlier
// package) cannot carry a write outside it. The root itself is taken as the caller
// gives it.
namespace platform {

enum class ConfinedStatus {
  Ok,
  MeetsLink,     // a level, or the file's own name, is a symbolic link
  CannotCreate,  // a level or the file cannot be created (or is not of its kind)
  WriteFailed,
};

// A point in time for a file's access or modification time; unset leaves it as it is.
struct FileStamp {
  bool set = false;
  qint64 seconds = 0;  // since 1970-01-01 UTC
  qint32 nanoseconds = 0;
};

// Creates the root with its missing parents, then every missing level of LEVELS below it.
ConfinedStatus CreateConfinedFolders(const QString& root, const QStringList& levels);

// One file written below a root: Begin creates the levels and a temporary file beside
// the name, Write appends, Commit gives the file its mode and times and renames it over
// the name. Until Commit succeeds an earlier file of that name is untouched; a file
// that is not committed is removed.
class ConfinedFile {
 public:
  ConfinedFile() = default;
  ~ConfinedFile();
  ConfinedFile(const ConfinedFile&) = delete;
  ConfinedFile& operator=(const ConfinedFile&) = delete;

  ConfinedStatus Begin(const QString& root, const QStringList& levels, const QString& name);
  // False when the write failed (disk full, ...).
  bool Write(const char* data, qsizetype size);
  // MODE is reduced by the process umask.
  ConfinedStatus Commit(quint32 mode, const FileStamp& accessed, const FileStamp& modified);

 private:
  void Discard();

  int m_folderFd = -1;
  int m_fd = -1;
  QByteArray m_temporaryName;
  QByteArray m_name;
};

// Removing one entry that outside text names (a recorded file or folder) below a root
// folder without ever leaving it: every level below the root is opened without
// following a symbolic link, and the entry is removed relative to the innermost level.
// The root itself is taken as the caller gives it; a caller that must not pass through
// a link at the root's last component names that component as the first level.
enum class ConfinedRemoval {
  Removed,
  Missing,    // the entry, or a level on the way, is not there (or a level is no folder)
  MeetsLink,  // the root or a level on the way is a symbolic link: nothing was removed
  Refused,    // the root is not absolute or has a ".." part, or a level or the name is
              // empty, ".", ".." or holds a "/"
  Kept,       // a folder where a file was asked for, or a folder that is not empty
  Failed,     // it is there and could not be removed (in use, no permission, ...)
};

enum class ConfinedKind { File, Folder };

// Removes the entry NAME in the folder LEVELS below ROOT: a file with unlink, a folder
// (KIND Folder) only when it is empty. A symbolic link at NAME is removed as a link
// whatever KIND says; it is never followed.
ConfinedRemoval RemoveConfined(const QString& root, const QStringList& levels, const QString& name,
                               ConfinedKind kind);

}  // namespace platform
