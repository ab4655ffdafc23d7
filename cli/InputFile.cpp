#include "cli/InputFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "cli/Output.h"

QString InputFileProblem(const QString& path) {
  // Opening is the only honest test of "readable": access() answers for the real user id
  // and says nothing about folders.
  const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return QString::fromLocal8Bit(std::strerror(errno));
  }
  struct stat status {};
  const bool folder = fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
  close(fd);
  return folder ? QString::fromLocal8Bit(std::strerror(EISDIR)) : QString();
}

bool CheckInputFile(const QString& path) {
  const QString problem = InputFileProblem(path);
  if (problem.isEmpty()) {
    return true;
  }
  PrintError(QStringLiteral("%1: %2").arg(path, problem));
  return false;
}
