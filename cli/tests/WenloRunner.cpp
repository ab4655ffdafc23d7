/*
 * Runs the built wenlo program with the caller's arguments, minus any proxy variables, and gathers
 * its exit code and its output decoded as UTF-8.
 */
#include "cli/tests/WenloRunner.h"

#include <QProcess>

WenloRun Wenlo(const QStringList& args) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name :
       {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) {
    environment.remove(name);
  }
  process.setProcessEnvironment(environment);
  process.start(WENLO_PROGRAM, args);
  WenloRun run;
  // A run that outlasts 60 seconds or crashes is killed and reaped, and comes back with exit code
  // -1 and empty output.
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.exitCode = process.exitCode();
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

QString WenloProgram() { return QStringLiteral(WENLO_PROGRAM); }
