#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include <gtest/gtest.h>

#include "platform/core/UtcClock.h"

namespace {

using platform::ManualUtcClock;
using platform::UtcClock;

TEST(UtcClockTest, SystemClockIsUnixMilliseconds) {
  const int64_t now = UtcClock::NowMilliseconds();
  // 2020-01-01T00:00:00Z and 2100-01-01T00:00:00Z in Unix milliseconds: a
  // clock in seconds or microseconds falls outside.
  EXPECT_GT(now, 1577836800000LL);
  EXPECT_LT(now, 4102444800000LL);
  const auto viaTimeT = static_cast<int64_t>(std::time(nullptr)) * 1000;
  EXPECT_LT(std::llabs(now - viaTimeT), 5000);
}

TEST(UtcClockTest, ManualClockReplacesTheSourceWhileAlive) {
  {
    ManualUtcClock clock(1700000000123LL);
    EXPECT_EQ(UtcClock::NowMilliseconds(), 1700000000123LL);
    clock.Advance(877);
    EXPECT_EQ(UtcClock::NowMilliseconds(), 1700000001000LL);
    clock.Set(5'000'000'000'000LL);  // beyond 32 bits of milliseconds
    EXPECT_EQ(UtcClock::NowMilliseconds(), 5'000'000'000'000LL);
    {
      ManualUtcClock inner(42);
      EXPECT_EQ(UtcClock::NowMilliseconds(), 42);
    }
    EXPECT_EQ(UtcClock::NowMilliseconds(), 5'000'000'000'000LL);
  }
  EXPECT_GT(UtcClock::NowMilliseconds(), 1577836800000LL);
}

TEST(UtcClockTest, SetSourceAndBackToSystem) {
  int64_t fake = 10;
  UtcClock::SetSource([&] { return fake; });
  EXPECT_EQ(UtcClock::NowMilliseconds(), 10);
  fake = 20;
  EXPECT_EQ(UtcClock::NowMilliseconds(), 20);
  UtcClock::SetSource({});
  EXPECT_GT(UtcClock::NowMilliseconds(), 1577836800000LL);
}

TEST(UtcClockTest, ReadersOnOtherThreadsSurviveSourceChanges) {
  // Readers may be on SDK threads while a test swaps clocks; under the
  // sanitizers this shows any use of a freed source.
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop) (void)UtcClock::NowMilliseconds();
  });
  for (int i = 0; i < 200; ++i) {
    ManualUtcClock clock(i);
    EXPECT_EQ(UtcClock::NowMilliseconds(), i);
  }
  stop = true;
  reader.join();
}

}  // namespace
