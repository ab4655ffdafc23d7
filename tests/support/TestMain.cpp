#include <QCoreApplication>

#include <gtest/gtest.h>

#include "ChildProcess.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int exitCode = 0;
  if (RunRequestedChild(argc, argv, &exitCode)) {
    return exitCode;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
