#include "common/platform/ProcessLauncher.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "common/platform/WebAddress.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace platform {
namespace {

QString ErrnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

LaunchResult NotStarted(const QString& text) {
  LaunchResult result;
  result.message = text;
  return result;
}

// Waits for PID, retrying when a signal interrupts; the exit code, or 128 + signal.
int WaitForExit(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      return -1;
    }
  }
  if (WIFEXITED(status)) {
    return WEXITSTATUS(status);
  }
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

// A child nobody waits for is reaped by a small detached thread that waits for it,
// so that it does not stay a zombie until this program ends.
void ReapLater(pid_t pid) {
  try {
    std::thread([pid] { WaitForExit(pid); }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the child is reaped when this program ends.
  }
}

// Checks what posix_spawn would only report as a bare error number.
QString CheckProgramFile(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
    return QStringLiteral("cannot start %1: %2").arg(path, ErrnoText(errno));
  }
  if (S_ISDIR(info.st_mode)) {
    return QStringLiteral("cannot start %1: it is a folder").arg(path);
  }
  if (::access(QFile::encodeName(path).constData(), X_OK) != 0) {
    return QStringLiteral("cannot start %1: it is not executable").arg(path);
  }
  return {};
}

// Owns the attributes and file actions of one posix_spawn call.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawnattr_init(&m_attr);
    posix_spawn_file_actions_init(&m_actions);
    // The child starts with no blocked signals and default handlers, whatever this
    // program has set up, and keeps none of our open files but the three standard ones.
    sigset_t mask;
    sigemptyset(&mask);
    posix_spawnattr_setsigmask(&m_attr, &mask);
    sigfillset(&mask);
    posix_spawnattr_setsigdefault(&m_attr, &mask);
    posix_spawnattr_setflags(&m_attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_addclosefrom_np(&m_actions, 3);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&m_actions);
    posix_spawnattr_destroy(&m_attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  void ChangeFolder(const QByteArray& folder) {
    posix_spawn_file_actions_addchdir_np(&m_actions, folder.constData());
  }

  // posix_spawn's result: 0, or the error number (also when the program could not be run).
  int Spawn(pid_t* pid, const QByteArray& program, std::vector<char*>& argv, bool searchPath) {
    return searchPath ? posix_spawnp(pid, program.constData(), &m_actions, &m_attr, argv.data(), environ)
                      : posix_spawn(pid, program.constData(), &m_actions, &m_attr, argv.data(), environ);
  }

 private:
  posix_spawnattr_t m_attr;
  posix_spawn_file_actions_t m_actions;
};

LaunchResult Spawn(const LaunchRequest& request) {
  if (request.program.isEmpty()) {
    return NotStarted("no program to start");
  }
  // A name without a slash is looked up in PATH; a relative path is taken from this
  // program's current folder, not from the child's working folder.
  const bool searchPath = !request.program.contains('/');
  const QString program = searchPath ? request.program : QFileInfo(request.program).absoluteFilePath();
  if (!searchPath) {
    const QString problem = CheckProgramFile(program);
    if (!problem.isEmpty()) {
      return NotStarted(problem);
    }
  }
  SpawnSetup setup;
  if (!request.workingFolder.isEmpty()) {
    if (!QFileInfo(request.workingFolder).isDir()) {
      return NotStarted(QStringLiteral("cannot start %1: the working folder %2 does not exist")
                            .arg(request.program, request.workingFolder));
    }
    setup.ChangeFolder(QFile::encodeName(request.workingFolder));
  }

  if (request.arguments.join(QString()).contains(QChar(0))) {
    return NotStarted(QStringLiteral("cannot start %1: an argument holds a NUL character").arg(program));
  }
  QList<QByteArray> words{QFile::encodeName(program)};
  for (const QString& argument : request.arguments) {
    words.append(argument.toLocal8Bit());
  }
  std::vector<char*> argv;
  for (QByteArray& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int error = setup.Spawn(&pid, words.first(), argv, searchPath);
  if (error != 0) {
    return NotStarted(searchPath && error == ENOENT
                          ? QStringLiteral("cannot start %1: no such program in PATH").arg(program)
                          : QStringLiteral("cannot start %1: %2").arg(program, ErrnoText(error)));
  }
  LaunchResult result;
  result.started = true;
  result.pid = pid;
  if (request.wait) {
    result.exitCode = WaitForExit(pid);
  } else if (!request.callerReaps) {
    ReapLater(pid);
  }
  return result;
}

bool IsExecutableFile(const QFileInfo& file) {
  return file.isFile() && (file.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther)) &&
         ::access(QFile::encodeName(file.absoluteFilePath()).constData(), X_OK) == 0;
}

// "scheme:..." with a scheme of two or more letters (so that "C:" is no scheme).
bool LooksLikeUrl(const QString& text) {
  static const QRegularExpression scheme("^[A-Za-z][A-Za-z0-9+.-]+:");
  return scheme.match(text).hasMatch();
}

// The browser for web addresses: the first program of $BROWSER (a list separated by ":"),
// taken as one program file and never as a command line; else the desktop's opener.
QString BrowserProgram() {
  const QString browser = QString::fromLocal8Bit(qgetenv("BROWSER")).section(':', 0, 0);
  return browser.isEmpty() ? QStringLiteral("xdg-open") : browser;
}

class LinuxProcessLauncher : public ProcessLauncher {
 public:
  LaunchResult Start(const LaunchRequest& request) override { return Spawn(request); }

  LaunchResult Open(const LaunchRequest& request) override {
    const QFileInfo file(request.program);
    if (!request.program.isEmpty() && file.exists()) {
      if (IsExecutableFile(file)) {
        return Spawn(request);
      }
      // The absolute path keeps a file named "-x" from reading as an option.
      return Spawn(Opener(request, "xdg-open", file.absoluteFilePath()));
    }
    if (LooksLikeUrl(request.program)) {
      // Any other scheme would reach whatever handler the desktop has for it.
      if (!IsWebAddress(request.program)) {
        LaunchResult refused;
        refused.message = QStringLiteral("refused to open %1: only http and https addresses are opened")
                              .arg(request.program);
        return refused;
      }
      return Spawn(Opener(request, BrowserProgram(), request.program));
    }
    return Spawn(request);
  }

 private:
  // Hands TARGET to the opener program; arguments of the request do not apply to a document.
  static LaunchRequest Opener(const LaunchRequest& request, const QString& opener, const QString& target) {
    LaunchRequest open = request;
    open.program = opener;
    open.arguments = QStringList{target};
    return open;
  }
};

std::atomic<ProcessLauncher*> g_testLauncher{nullptr};

}  // namespace

ProcessLauncher& CurrentLauncher() {
  static LinuxProcessLauncher real;
  ProcessLauncher* test = g_testLauncher.load();
  return test != nullptr ? *test : real;
}

void SetLauncherForTesting(ProcessLauncher* launcher) { g_testLauncher.store(launcher); }

int WaitForChild(qint64 pid) { return pid > 0 ? WaitForExit(static_cast<pid_t>(pid)) : -1; }

}  // namespace platform
