/*
 * Keeps named child entry points and starts the test program again as a child that runs one of
 * them. TARVIK_TEST_CHILD fills the map during static initialisation, and main hands argv to
 * RunRequestedChild before any test runs. ChildCommandLine writes the layout that
 * RunRequestedChild reads: program, marker, name, then the child's own arguments.
 */
#include "tests/support/ChildProcess.h"

#include <QCoreApplication>
#include <QProcess>

#include <memory>
#include <vector>

#include <map>
#include <string>

namespace {

// A function-local static, so registrations from other files' static initialisers find the map
// built, whatever order those initialisers run in.
std::map<std::string, ChildMain>& Children() {
  static std::map<std::string, ChildMain> children;
  return children;
}

}  // namespace

bool RegisterTestChild(const char* name, ChildMain main) {
  Children()[name] = std::move(main);
  return true;
}

bool RunRequestedChild(int argc, char** argv, int* exitCode) {
  if (argc < 3 || std::string(argv[1]) != "--tarvik-child") {
    return false;
  }
  const auto found = Children().find(argv[2]);
  // An unknown name still returns true, so main exits with 127 instead of running the tests.
  if (found == Children().end()) {
    *exitCode = 127;
    return true;
  }
  QStringList args;
  for (int i = 3; i < argc; ++i) {
    args << QString::fromLocal8Bit(argv[i]);
  }
  *exitCode = found->second(args);
  return true;
}

QStringList ChildCommandLine(const QString& name, const QStringList& args) {
  return QStringList{QCoreApplication::applicationFilePath(), "--tarvik-child", name} + args;
}

QList<int> RunChildrenTogether(const QString& name, const QList<QStringList>& argLists, int timeoutMs) {
  std::vector<std::unique_ptr<QProcess>> processes;
  for (const QStringList& args : argLists) {
    const QStringList command = ChildCommandLine(name, args);
    auto& process = processes.emplace_back(std::make_unique<QProcess>());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(command.first(), command.mid(1));
  }
  QList<int> exitCodes;
  for (const auto& process : processes) {
    // The waits run one after another, each with the full timeout from its own start, so the whole
    // call can last longer than TIMEOUTMS.
    if (!process->waitForFinished(timeoutMs) || process->exitStatus() != QProcess::NormalExit) {
      process->kill();
      process->waitForFinished();
      exitCodes.append(-1);
    } else {
      exitCodes.append(process->exitCode());
    }
  }
  return exitCodes;
}

int RunChild(const QString& name, const QStringList& args, int timeoutMs) {
  const QStringList command = ChildCommandLine(name, args);
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start(command.first(), command.mid(1));
  if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit) {
    process.kill();
    process.waitForFinished();
    return -1;
  }
  return process.exitCode();
}
