#pragma once

#include <QByteArray>

// The machine's load averages over 1, 5 and 15 minutes as /proc/loadavg gives them
// ("2.08 2.43 3.98"); empty when they cannot be read. Benchmarks print it beside
// their figures, since other work on the machine moves them.
QByteArray MachineLoad();

// Prints "load (1, 5, 15 min): ..." with WHEN ("before", "after") on standard output.
void PrintMachineLoad(const char* when);
