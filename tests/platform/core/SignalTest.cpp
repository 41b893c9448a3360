/*
 * Exercises subscribing, raising and unsubscribing on one signal, including changes made by a
 * running callback and from several threads.
 */
#include <thread>

#include <gtest/gtest.h>

#include "platform/core/Signal.h"

namespace platform {
namespace {

TEST(SignalTest, EverySubscriberHearsEachRaise) {
  Signal<int> s;
  int a = 0, b = 0;
  s.Connect([&](int v) { a += v; });
  const int id = s.Connect([&](int v) { b += v; });
  s(2);
  s.Disconnect(id);
  s(3);
  // a hears both raises, 2 + 3 = 5; b left after the first and stays at 2.
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(s.Count(), 1);
}

TEST(SignalTest, ChangesDuringARaiseApplyFromTheNextRaise) {
  Signal<> s;
  int late = 0, self = 0;
  int selfId = 0;
  selfId = s.Connect([&] {
    ++self;
    s.Disconnect(selfId);
    s.Connect([&] { ++late; });
  });
  s();
  EXPECT_EQ(self, 1);
  EXPECT_EQ(late, 0);
  s();
  EXPECT_EQ(self, 1);
  EXPECT_EQ(late, 1);
}

TEST(SignalTest, ConnectingFromManyThreadsLosesNoSubscriber) {
  Signal<> s;
  std::vector<std::thread> threads;
  // Eight threads with 200 connections each must add up to 1600.
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) s.Connect([] {});
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(s.Count(), 1600);
}

}  // namespace
}  // namespace platform
