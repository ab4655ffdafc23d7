#pragma once

#include <QString>

// Copying one file into place.
namespace platform {

struct FileCopyResult {
  bool ok = false;
  QString message;  // the system's reason, naming the file, when not copied
};

// Copies the regular file SOURCE to TARGET, replacing a file or a link at TARGET (a
// folder there stays and the copy fails). The bytes go to a temporary file beside the
// target, which is renamed over it: nothing is written through a link, and a reader
// sees the old file or the new one. The copy takes the source's read, write and
// execute bits; set-id bits are not carried over. SOURCE being a link fails. No sync
// to disk: an installer copying thousands of files would wait for every one.
FileCopyResult CopyFileReplacing(const QString& source, const QString& target);

}  // namespace platform
