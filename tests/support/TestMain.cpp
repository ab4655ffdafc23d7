// The main of every test program: GUI tests get a QApplication (built with
// TARVIK_GUI_TEST_MAIN), the others a QCoreApplication.
#ifdef TARVIK_GUI_TEST_MAIN
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <gtest/gtest.h>

#include "tests/support/ChildProcess.h"

int main(int argc, char** argv) {
  TestApplication app(argc, argv);
  int exitCode = 0;
  if (RunRequestedChild(argc, argv, &exitCode)) {
    return exitCode;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
