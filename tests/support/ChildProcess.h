#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Lets a test program start copies of itself as real second processes (locks,
// concurrent writers, bus peers). A child is registered under a name with
// TARVIK_TEST_CHILD and started with StartChild/RunChild; the test main runs it
// instead of the tests when the program is called as "prog --tarvik-child NAME ARGS...".

using ChildMain = std::function<int(const QStringList& args)>;

bool RegisterTestChild(const char* name, ChildMain main);

#define TARVIK_TEST_CHILD(name)                                                          \
  static int name##_ChildMain(const QStringList& args);                                  \
  [[maybe_unused]] static const bool name##_registered = RegisterTestChild(#name, name##_ChildMain); \
  static int name##_ChildMain([[maybe_unused]] const QStringList& args)

// Runs the child NAME if argv asks for one; returns true and sets exitCode then.
bool RunRequestedChild(int argc, char** argv, int* exitCode);

// Starts child NAME with ARGS and waits for it; returns its exit code (-1 on failure).
int RunChild(const QString& name, const QStringList& args = {}, int timeoutMs = 60000);
// The program and arguments that start child NAME, for tests that manage the process.
QStringList ChildCommandLine(const QString& name, const QStringList& args = {});
