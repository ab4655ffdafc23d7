#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Lets a test program start copies of itself as real second processes (locks,
// concurrent writers, bus peers). A child is registered under a name with
// TARVIK_TEST_CHILD and started with StartChild/RunChild; the test main runs it
// instead of the tests when the program is called as "prog --tarvik-child NAME ARGS...".

using ChildMain = std::function<int(const QStringList& args)>;

bool RegisterTestChild(const char* name, ChildMain main);

#define TARVIK_TEST_CHILD(name)                                                                      \
  static int name##_ChildMain(const QStringList& args);                                              \
  [[maybe_unused]] static const bool name##_registered = RegisterTestChild(#name, name##_ChildMain); \
  static int name##_ChildMain([[maybe_unused]] const QStringList& args)

// Runs the child NAME if argv asks for one; returns true and sets exitCode then.
bool RunRequestedChild(int argc, char** argv, int* exitCode);

// Starts child NAME with ARGS and waits for it; returns its exit code (-1 on failure).
int RunChild(const QString& name, const QStringList& args = {}, int timeoutMs = 60000);
// Starts child NAME once per entry of ARG_LISTS, all at the same time, and waits for them
// all; returns their exit codes in the same order (-1 for one that did not end normally).
QList<int> RunChildrenTogether(const QString& name, const QList<QStringList>& argLists,
                               int timeoutMs = 120000);
// The program and arguments that start child NAME, for tests that manage the process.
QStringList ChildCommandLine(const QString& name, const QStringList& args = {});
