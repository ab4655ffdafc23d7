#pragma once

#include <QtGlobal>

#include <ctime>

// The program's clocks, behind one seam so that tests can set the time.
namespace platform {

// Milliseconds on a monotonic clock: it never jumps with the time of day, so the difference
// of two readings is the time that passed. Any thread may call it.
qint64 SteadyMs();
// The time of day in seconds since 1970, for time stamps.
std::time_t WallTime();

// What a test puts in place of the system's clocks; each reading it does not override
// comes from the system.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual qint64 SteadyMs();
  virtual std::time_t WallTime();
};

// Makes CLOCK the one in use (nullptr: the system's again). For tests: the clock must live
// until it is taken back, as worker threads may read it meanwhile.
void SetClockForTesting(Clock* clock);

}  // namespace platform
