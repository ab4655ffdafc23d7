#pragma once

#include <QHash>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

#include "tests/support/TestEnvironment.h"

// Copies the folder FROM with everything below it into TO (made when missing), over
// files of the same names; links are copied as files. False at the first failure.
bool CopyFolderTree(const QString& from, const QString& to);

// Runs real programs of the suite the way a user would, but inside a sandbox: HOME,
// the XDG folders, TMPDIR and TARVIK_ROOT point at a fresh folder (TestEnvironment),
// programs are laid out in a program folder of their own there, and they show their
// windows on a private X server (Xvfb) that the sandbox starts and ends. The session
// bus is the test program's private one: run the test under dbus-run-session (the
// DBUS option of tarvik_add_test). Every program started here leads its own process
// group and is ended by it, with whatever it started, when the sandbox goes.
class E2eSandbox {
 public:
  E2eSandbox();
  ~E2eSandbox();
  E2eSandbox(const E2eSandbox&) = delete;
  E2eSandbox& operator=(const E2eSandbox&) = delete;

  // Starts Xvfb on a free display (1366x768x24 unless told otherwise) and checks that
  // a private session bus is there. False with ErrorString() when either is missing.
  bool Start(const QString& screen = QStringLiteral("1366x768x24"));
  QString ErrorString() const { return m_error; }
  // ":N" of the private X server.
  QString Display() const { return m_display; }

  // The sandbox's folders (ending in "/").
  QString Root() const { return m_env.Root() + '/'; }
  QString ProgramFolder() const { return Root() + QStringLiteral("program/"); }

  // Copies the built program FILE into the program folder as NAME (a copy, not a
  // link, so that the program finds its own folder there).
  bool InstallProgram(const QString& file, const QString& name);
  // Writes TEXT as the file RELATIVE below the program folder.
  bool WriteProgramFile(const QString& relative, const QByteArray& text);
  // Copies every file and folder below FOLDER into the program folder (copies, so
  // that the programs find their own folder there).
  bool CopyIntoProgramFolder(const QString& folder);

  // Runs a tool of the X server (xdotool, import, ...) against the sandbox's display,
  // waits for it and returns what it wrote on its standard output.
  QByteArray RunOnDisplay(const QString& tool, const QStringList& args) const;

  // Starts PROGRAM with ARGS on the sandbox's display (Qt's xcb platform) and
  // environment; the sandbox owns the process. Its output (standard output and error
  // together) goes to a file in the sandbox, which the programs it starts inherit and
  // may write to after it has ended (a pipe would be closed under them then). Output()
  // reads it and passes what is new on to this program's standard error, so that a
  // failing test shows it.
  QProcess* StartProgram(const QString& program, const QStringList& args = {});
  // Programs started from now on use Qt's Wayland platform on the compositor socket
  // SOCKET (in the runtime folder) instead of the X server.
  void UseWayland(const QString& socket) { m_waylandSocket = socket; }
  // What PROGRAM, started here, has written so far.
  QByteArray Output(QProcess& program);
  // Waits until the main window of PROGRAM, started here, has painted once: it says so
  // in the logging category "tarvik.startup", which StartProgram turns on. False when
  // the program ended or TIMEOUTMS passed first.
  bool WaitForFirstPaint(QProcess& program, int timeoutMs);
  // Ends a program started here, and every program it started, by its process group
  // (its pid): SIGTERM, then SIGKILL for whatever is left.
  static void End(QProcess& process);

 private:
  bool StartDisplay(const QString& screen);

  TestEnvironment m_env;
  QString m_error;
  QString m_display;
  QString m_waylandSocket;
  std::unique_ptr<QProcess> m_xServer;
  QList<QProcess*> m_programs;
  struct OutputFile {
    QString path;
    qint64 passedOn = 0;  // bytes already written to this program's standard error
  };
  QHash<const QProcess*, OutputFile> m_outputs;
};
