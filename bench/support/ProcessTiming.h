#pragma once

#include <QByteArray>

#include <vector>

// One run of a measured program.
struct ProcessRun {
  double seconds = 0;  // wall time from start to exit
  long peakKb = 0;     // peak resident memory of the process
  int exitCode = -1;   // -1 when it did not start or did not exit normally
};

// Starts ARGS without a shell, waits for it and measures it. Its standard output goes to
// *OUTPUT, or is thrown away when OUTPUT is null.
ProcessRun Measure(const std::vector<QByteArray>& args, QByteArray* output = nullptr);

// Over several runs of one program: the median and the best wall time, and the highest
// peak, in kilobytes. RUNS must not be empty.
double MedianSeconds(const std::vector<ProcessRun>& runs);
double BestSeconds(const std::vector<ProcessRun>& runs);
long PeakKb(const std::vector<ProcessRun>& runs);
