#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Starts child NAME of this test program with ARGS; the caller waits for it.
void StartTestChild(QProcess& process, const QString& name, const QStringList& args);
// Waits until a window titled TITLE is on the session bus; false after 10 s.
bool WaitForBusWindow(const QString& title);
// Waits until no window titled TITLE is on the session bus; false after 10 s.
bool WaitForBusWindowGone(const QString& title);
