#include <gtest/gtest.h>

#include "common/platform/SteadyClock.h"

namespace {

class SetClock : public platform::Clock {
 public:
  qint64 SteadyMs() override { return 42; }
};

TEST(SteadyClock, NeverGoesBackAndYieldsToATestClock) {
  const qint64 first = platform::SteadyMs();
  EXPECT_GE(platform::SteadyMs(), first);
  EXPECT_GT(first, 0);

  SetClock clock;
  platform::SetClockForTesting(&clock);
  EXPECT_EQ(platform::SteadyMs(), 42);
  // What the test clock leaves alone still comes from the system.
  EXPECT_GT(platform::WallTime(), std::time_t(1700000000));
  platform::SetClockForTesting(nullptr);
  EXPECT_GE(platform::SteadyMs(), first);
}

}  // namespace
