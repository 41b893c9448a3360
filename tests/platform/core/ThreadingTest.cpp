#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/LockedQueue.h"
#include "platform/core/ManualResetEvent.h"

namespace {

using platform::LockedQueue;
using platform::ManualResetEvent;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

TEST(ManualResetEventTest, StaysSetUntilReset) {
  ManualResetEvent event;
  EXPECT_FALSE(event.IsSet());
  EXPECT_FALSE(event.WaitFor(0));
  event.Set();
  // Unlike an auto-reset event, every wait passes while it is set.
  EXPECT_TRUE(event.WaitFor(0));
  EXPECT_TRUE(event.WaitFor(10));
  event.Wait();
  EXPECT_TRUE(event.IsSet());
  event.Reset();
  EXPECT_FALSE(event.IsSet());
  EXPECT_FALSE(event.WaitFor(-5));
}

TEST(ManualResetEventTest, InitiallySetPassesAtOnce) {
  ManualResetEvent event(true);
  EXPECT_TRUE(event.WaitFor(0));
}

TEST(ManualResetEventTest, WaitEndsAtTimeOutWhenNobodySets) {
  ManualResetEvent event;
  const auto start = Clock::now();
  EXPECT_FALSE(event.WaitFor(150));
  const double waited = SecondsSince(start);
  EXPECT_GE(waited, 0.145);
  EXPECT_LT(waited, 5.0);
}

TEST(ManualResetEventTest, SetOnAnotherThreadWakesTheWaiter) {
  ManualResetEvent event;
  std::atomic<bool> workDone{false};
  std::thread worker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    workDone = true;
    event.Set();
  });
  const auto start = Clock::now();
  // Generous limit: the point is that Set ends the wait long before it.
  EXPECT_TRUE(event.WaitFor(10000));
  EXPECT_LT(SecondsSince(start), 5.0);
  // The waiter sees what the setter wrote before setting.
  EXPECT_TRUE(workDone.load());
  worker.join();
}

TEST(ManualResetEventTest, OneSetReleasesEveryWaiter) {
  ManualResetEvent event;
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i)
    waiters.emplace_back([&] {
      if (event.WaitFor(10000)) ++released;
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  event.Set();
  for (auto& t : waiters) t.join();
  EXPECT_EQ(released.load(), 4);
}

TEST(ManualResetEventTest, TimedOutWaiterCanBeSetLater) {
  // The dispatcher's pattern: a thread gives up waiting, the main thread
  // sets the event afterwards; nothing hangs and the state is still kept.
  ManualResetEvent event;
  bool result = true;
  std::thread waiter([&] { result = event.WaitFor(20); });
  waiter.join();
  EXPECT_FALSE(result);
  event.Set();
  EXPECT_TRUE(event.IsSet());
}

TEST(LockedQueueTest, PopsInPushOrder) {
  LockedQueue<std::string> queue;
  std::string item;
  EXPECT_FALSE(queue.TryPop(item));
  queue.Push("a");
  queue.Push("b");
  queue.Push("c");
  EXPECT_EQ(queue.Size(), 3u);
  ASSERT_TRUE(queue.TryPop(item));
  EXPECT_EQ(item, "a");
  auto rest = queue.TakeAll();
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_EQ(rest[0], "b");
  EXPECT_EQ(rest[1], "c");
  EXPECT_TRUE(queue.Empty());
}

TEST(LockedQueueTest, WorkTakenFromTheQueueMayQueueMore) {
  // Draining runs each item outside the lock, so an item that pushes another
  // neither deadlocks nor is lost: it runs in the same drain.
  LockedQueue<std::function<void()>> queue;
  std::vector<int> ran;
  queue.Push([&] {
    ran.push_back(1);
    queue.Push([&] { ran.push_back(2); });
  });
  std::function<void()> action;
  while (queue.TryPop(action)) action();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST(LockedQueueTest, ConcurrentProducersLoseNothingAndKeepTheirOrder) {
  constexpr int Producers = 4;
  constexpr int PerProducer = 5000;
  LockedQueue<std::pair<int, int>> queue;
  std::vector<std::thread> producers;
  for (int p = 0; p < Producers; ++p)
    producers.emplace_back([&, p] {
      for (int i = 0; i < PerProducer; ++i) queue.Push({p, i});
    });

  std::vector<int> next(Producers, 0);
  int received = 0;
  bool ordered = true;
  const auto start = Clock::now();
  while (received < Producers * PerProducer && SecondsSince(start) < 20.0) {
    std::pair<int, int> item;
    while (queue.TryPop(item)) {
      if (item.second != next[item.first]) ordered = false;
      next[item.first] = item.second + 1;
      ++received;
    }
  }
  for (auto& t : producers) t.join();
  EXPECT_EQ(received, Producers * PerProducer);
  EXPECT_TRUE(ordered);
}

}  // namespace
