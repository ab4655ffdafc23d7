/*
 * Answers each time reading from the clock SetClockForTesting installed, or else from a temporary
 * default Clock over steady_clock and std::time.
 */
#include "common/platform/SteadyClock.h"

#include <atomic>
#include <chrono>

namespace platform {

namespace {

std::atomic<Clock*> g_testClock{nullptr};

}  // namespace

qint64 Clock::SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::time_t Clock::WallTime() { return std::time(nullptr); }

qint64 SteadyMs() {
  // Acquire pairs with the release store in SetClockForTesting, so a clock installed from another
  // thread is seen fully constructed.
  Clock* clock = g_testClock.load(std::memory_order_acquire);
  return clock != nullptr ? clock->SteadyMs() : Clock().SteadyMs();
}

std::time_t WallTime() {
  Clock* clock = g_testClock.load(std::memory_order_acquire);
  return clock != nullptr ? clock->WallTime() : Clock().WallTime();
}

void SetClockForTesting(Clock* clock) { g_testClock.store(clock, std::memory_order_release); }

}  // namespace platform
