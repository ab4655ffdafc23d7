#pragma once

#include <QString>
#include <QStringList>

// What one run of the wenlo tool gave back.
struct WenloRun {
  int exitCode = -1;  // -1 when it did not end normally within a minute
  QString out;
  QString err;
};

// Runs the wenlo program built with the tests, with ARGS, in the test's environment
// (HOME, XDG_* and TARVIK_ROOT as the test set them), without any proxy variables so
// that loopback requests stay on loopback.
WenloRun Wenlo(const QStringList& args);

// The path of the wenlo program built with the tests.
QString WenloProgram();
