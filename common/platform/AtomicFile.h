#pragma once

#include <QByteArrayView>
#include <QString>

// Writing whole files so that a reader, or the next start after a crash, sees either the
// old file or the new one and never a part: the bytes go to a temporary file beside the
// target, which is renamed over it. On any failure the old file is left whole and the
// temporary file is removed.
namespace platform {

struct FileWriteResult {
  enum class Code { Ok, CannotCreateTemporary, WriteFailed };
  Code code = Code::Ok;
  QString message;  // the system's reason, such as "No space left on device"
  bool Ok() const { return code == Code::Ok; }
};

struct ReplaceOptions {
  // Flush the file and then its folder to disk, so that the new file survives a power
  // loss. Without it the rename still keeps readers and crashes of the program safe.
  bool syncToDisk = false;
  // Write to the file a symbolic link at the path points to, instead of replacing the
  // link with a file.
  bool followSymlink = false;
  // Give the new file the old file's permissions and owner; without an old file, or
  // without this, the new file gets newFileMode less the umask.
  bool keepOldMode = false;
  int newFileMode = 0666;  // Unix permission bits
  // Use the path plus ".tmp" as the temporary file (an old one is overwritten) instead
  // of a fresh unique name. Only for a caller that holds a lock on the path: a crash
  // then leaves at most one temporary file, which the next write takes over.
  bool fixedTemporaryName = false;
};

// Writes SIZE bytes at DATA to FD, resuming after interruptions and short writes.
// False when write() fails (errno tells why).
bool WriteAll(int fd, const char* data, qsizetype size);

// Replaces the file at PATH (or creates it) with BYTES, as described above.
FileWriteResult ReplaceFileAtomically(const QString& path, QByteArrayView bytes,
                                      const ReplaceOptions& options = {});

}  // namespace platform
