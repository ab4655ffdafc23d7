#pragma once

#include <QString>
#include <QStringList>

// Starting programs. A program always starts from an argument vector (posix_spawn),
// never through a shell, so no text can change what runs.
namespace platform {

struct LaunchRequest {
  QString program;
  QStringList arguments;
  QString workingFolder;  // empty: the current folder
  bool wait = false;      // wait for the process to end
  // Without bWait: the caller reaps the child itself (waitpid on nPid), for example
  // to watch it from an event loop; otherwise it is reaped in the background.
  bool callerReaps = false;
};

struct LaunchResult {
  bool started = false;
  // The exit code when waited for; 128 + signal number when a signal ended it.
  int exitCode = -1;
  qint64 pid = 0;
  QString message;  // why it did not start
};

// The seam that tests replace to see what would have been started.
class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;
  // Runs the program file itself.
  virtual LaunchResult Start(const LaunchRequest& request) = 0;
  // Runs the file when it is executable, otherwise hands it to the desktop's opener
  // (xdg-open), like a double click. An address is opened only when it is a web address
  // (IsWebAddress), in the first program of $BROWSER or else with xdg-open; any other
  // scheme is refused (not started, with the reason in the message).
  virtual LaunchResult Open(const LaunchRequest& request) = 0;
};

// Waits for the child PID that its caller reaps (LaunchRequest::bCallerReaps) and reaps
// it; the exit code as in LaunchResult::nExitCode, -1 when PID is no child of ours.
int WaitForChild(qint64 pid);

// The launcher in use: the real one unless a test has set another.
ProcessLauncher& CurrentLauncher();
// Makes LAUNCHER the one in use (nullptr: the real one again). For tests.
void SetLauncherForTesting(ProcessLauncher* launcher);

}  // namespace platform
