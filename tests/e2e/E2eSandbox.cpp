#include "tests/e2e/E2eSandbox.h"

#include <QtCore/qtestsupport_core.h>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace {

constexpr int kStartMs = 30000;
constexpr int kEndMs = 10000;
constexpr int kToolMs = 20000;
// The process group a started program leads (its pid), kept after it has ended.
constexpr char kGroupProperty[] = "tarvikProcessGroup";
constexpr char kStartupLoggingRule[] = "tarvik.startup.info=true";
constexpr char kFirstPaintMessage[] = "tarvik.startup: first paint at ";

}  // namespace

bool CopyFolderTree(const QString& from, const QString& to) {
  if (!QDir().mkpath(to)) {
    return false;
  }
  const QFileInfoList entries =
      QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  for (const QFileInfo& entry : entries) {
    const QString target = to + '/' + entry.fileName();
    if (entry.isDir() && !entry.isSymLink()) {
      if (!CopyFolderTree(entry.filePath(), target)) {
        return false;
      }
      continue;
    }
    QFile::remove(target);
    if (!QFile::copy(entry.filePath(), target)) {
      return false;
    }
  }
  return true;
}

E2eSandbox::E2eSandbox() { QDir().mkpath(ProgramFolder()); }

E2eSandbox::~E2eSandbox() {
  for (QProcess* program : m_programs) {
    End(*program);
    Output(*program);  // its last words, for a failing test's record
    delete program;
  }
  if (m_xServer && m_xServer->state() != QProcess::NotRunning) {
    ::kill(static_cast<pid_t>(m_xServer->processId()), SIGTERM);
    m_xServer->waitForFinished(kEndMs);
  }
}

bool E2eSandbox::Start(const QString& screen) {
  if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
      !QDBusConnection::sessionBus().isConnected()) {
    m_error = QStringLiteral("no private session bus: run the test under dbus-run-session");
    return false;
  }
  return StartDisplay(screen);
}

bool E2eSandbox::StartDisplay(const QString& screen) {
  // Xvfb picks a free display itself and writes its number to the descriptor given
  // with -displayfd (here its standard output) once it accepts clients. Without
  // -noreset it resets whenever its last client leaves (a test's xdotool call, a
  // program that ended), and a program connecting during that reset is refused.
  m_xServer = std::make_unique<QProcess>();
  m_xServer->setProcessChannelMode(QProcess::SeparateChannels);
  m_xServer->setStandardErrorFile(Root() + QStringLiteral("xvfb.log"));
  m_xServer->start(
      QStringLiteral("Xvfb"),
      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
       screen, QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
  if (!m_xServer->waitForStarted(kStartMs)) {
    m_error = QStringLiteral("cannot start Xvfb: %1 (scripts/install-deps.sh installs it)")
                  .arg(m_xServer->errorString());
    return false;
  }
  while (!m_xServer->canReadLine()) {
    if (!m_xServer->waitForReadyRead(kStartMs)) {
      m_error = QStringLiteral("Xvfb gave no display number; see %1xvfb.log").arg(Root());
      return false;
    }
  }
  bool ok = false;
  const int number = m_xServer->readLine().trimmed().toInt(&ok);
  if (!ok) {
    m_error = QStringLiteral("Xvfb gave no display number; see %1xvfb.log").arg(Root());
    return false;
  }
  m_display = QStringLiteral(":%1").arg(number);
  return true;
}

bool E2eSandbox::InstallProgram(const QString& file, const QString& name) {
  const QString target = ProgramFolder() + name;
  QFile::remove(target);
  return QFile::copy(file, target) &&
         QFile::setPermissions(target, QFileInfo(file).permissions() | QFile::ExeOwner | QFile::ReadOwner);
}

bool E2eSandbox::WriteProgramFile(const QString& relative, const QByteArray& text) {
  return WriteTestFile(ProgramFolder() + relative, text);
}

bool E2eSandbox::CopyIntoProgramFolder(const QString& folder) {
  return CopyFolderTree(folder, ProgramFolder());
}

QByteArray E2eSandbox::RunOnDisplay(const QString& tool, const QStringList& args) const {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), m_display);
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.start(tool, args);
  if (!process.waitForFinished(kToolMs)) {
    process.kill();
    process.waitForFinished(kEndMs);
    return {};
  }
  return process.readAllStandardOutput();
}

QProcess* E2eSandbox::StartProgram(const QString& program, const QStringList& args) {
  // The test's own environment is already the sandbox's (TestEnvironment); the
  // programs get the display and Qt's X11 platform on top.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), m_display);
  if (m_waylandSocket.isEmpty()) {
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  } else {
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), m_waylandSocket);
  }
  // The main window reports its first paint in this category, off unless asked for.
  const QString rules = environment.value(QStringLiteral("QT_LOGGING_RULES"));
  environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                     (rules.isEmpty() ? QString() : rules + ';') + QLatin1String(kStartupLoggingRule));
  auto* process = new QProcess;
  process->setProcessEnvironment(environment);
  process->setWorkingDirectory(Root());
  process->setProcessChannelMode(QProcess::MergedChannels);
  const QString outputFile =
      Root() + QStringLiteral("output-%1-%2.log").arg(m_programs.size()).arg(QFileInfo(program).fileName());
  process->setStandardOutputFile(outputFile);
  m_outputs.insert(process, {outputFile});
  // Each program leads a process group of its own, so that ending the group also ends
  // the programs it started.
  process->setChildProcessModifier([] { ::setpgid(0, 0); });
  process->start(program, args);
  if (process->waitForStarted(kStartMs)) {
    process->setProperty(kGroupProperty, process->processId());
  }
  m_programs.append(process);
  return process;
}

QByteArray E2eSandbox::Output(QProcess& program) {
  auto output = m_outputs.find(&program);
  if (output == m_outputs.end()) {
    return {};
  }
  const QByteArray text = ReadTestFile(output->path);
  if (text.size() > output->passedOn) {
    std::fwrite(text.constData() + output->passedOn, 1, size_t(text.size() - output->passedOn), stderr);
    std::fflush(stderr);
    output->passedOn = text.size();
  }
  return text;
}

bool E2eSandbox::WaitForFirstPaint(QProcess& program, int timeoutMs) {
  const auto painted = [&] { return Output(program).contains(kFirstPaintMessage); };
  // A program that ended may have painted just before: look once more then.
  return QTest::qWaitFor([&] { return painted() || program.state() == QProcess::NotRunning; }, timeoutMs) &&
         painted();
}

void E2eSandbox::End(QProcess& process) {
  const qint64 pid = process.property(kGroupProperty).toLongLong();
  if (pid <= 0) {
    return;
  }
  // The whole group: the program and whatever it started (the tray program starts the
  // main program), also when the program itself has ended already.
  const auto group = static_cast<pid_t>(-pid);
  ::kill(group, SIGTERM);
  if (process.state() != QProcess::NotRunning && !process.waitForFinished(kEndMs)) {
    ::kill(group, SIGKILL);
    process.waitForFinished(kEndMs);
  }
  // Members that were not our children and ignored the request.
  ::kill(group, SIGKILL);
}
