/*
 * Runs coroutines on a component and checks in which frame each step happens. StartTask runs a
 * task up to its first suspension, Frames then advances the engine, and waiting tasks are resumed
 * in the order they were started. The coroutines report through references to locals or to the
 * fixture's step list, so those must outlive the task. The later tests cover ways a task ends
 * early: its owner is deactivated, it is stopped by handle, or it throws.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "tests/support/EngineFixture.h"

namespace platform {
namespace {

using testsupport::EngineTest;

class Host : public ComponentOf<Host> {};

class TaskTest : public EngineTest {
 protected:
  // Declared before host, whose initializer uses it.
  SceneObject& object = Create("Host");
  Host& host = object.AddComponent<Host>();
  std::vector<std::string> steps;
};

Task CRSteps(std::vector<std::string>& steps) {
  steps.push_back("first");
  co_await Wait::Frame();
  steps.push_back("second");
  co_await Wait::Frame();
  steps.push_back("third");
}

TEST_F(TaskTest, FirstStepRunsInsideStartThenOneStepPerFrame) {
  TaskHandle h = host.StartTask(CRSteps(steps));
  EXPECT_EQ(steps, (std::vector<std::string>{"first"}));
  EXPECT_TRUE(host.IsTaskRunning(h));
  Frames(1);
  EXPECT_EQ(steps.size(), 2u);
  Frames(1);
  EXPECT_EQ(steps.size(), 3u);
  EXPECT_FALSE(host.IsTaskRunning(h));
  EXPECT_EQ(engine.Tasks().Count(), 0);
}

TEST_F(TaskTest, TaskWithoutWaitsEndsInsideStart) {
  auto once = [](int& n) -> Task {
    ++n;
    co_return;
  };
  int n = 0;
  TaskHandle h = host.StartTask(once(n));
  EXPECT_EQ(n, 1);
  // The task is already over when StartTask returns, so there is nothing left to refer to.
  EXPECT_FALSE(h.IsValid());
}

Task CRWaitGame(double seconds, int& done) {
  co_await Wait::Seconds(seconds);
  ++done;
}
Task CRWaitReal(double seconds, int& done) {
  co_await Wait::RealSeconds(seconds);
  ++done;
}

// "2 s after" is an exact frame count at 1/60 s frames: frame 120, not 119.
TEST_F(TaskTest, TimedWaitsEndOnTheExactFrame) {
  struct Case {
    double seconds;
    bool real;
    int framesBefore;
  };
  // framesBefore is one less than seconds times 60: 0.1 s takes 6 frames, so after 5 the wait must
  // still hold.
  for (const Case c : {Case{2.0, false, 119}, Case{0.5, false, 29}, Case{0.1, true, 5}, Case{1.0, true, 59}}) {
    int done = 0;
    host.StartTask(c.real ? CRWaitReal(c.seconds, done) : CRWaitGame(c.seconds, done));
    Frames(c.framesBefore);
    EXPECT_EQ(done, 0) << c.seconds;
    Frames(1);
    EXPECT_EQ(done, 1) << c.seconds;
  }
}

TEST_F(TaskTest, ZeroSecondWaitEndsOnTheNextFrame) {
  int done = 0;
  host.StartTask(CRWaitGame(0.0, done));
  // Even a zero wait suspends once, so nothing has happened inside StartTask.
  EXPECT_EQ(done, 0);
  Frames(1);
  EXPECT_EQ(done, 1);
}

TEST_F(TaskTest, GameTimeFreezesAtTimeScaleZeroWhileRealTimeGoesOn) {
  int game = 0, real = 0;
  host.StartTask(CRWaitGame(1.0, game));
  host.StartTask(CRWaitReal(1.0, real));
  Time::SetScale(0.0f);
  // 120 frames are two real seconds, enough for the real wait, while the game wait has used up
  // none of its second.
  Frames(120);
  EXPECT_EQ(game, 0);
  EXPECT_EQ(real, 1);
  EXPECT_FLOAT_EQ(Time::Delta(), 0.0f);
  Time::SetScale(2.0f);  // one game second now passes in 30 frames
  Frames(29);
  EXPECT_EQ(game, 0);
  Frames(1);
  EXPECT_EQ(game, 1);
}

TEST_F(TaskTest, ConditionWaitChecksAtOnceThenEveryFrame) {
  bool flag = true;
  int done = 0;
  auto task = [](bool& f, int& d) -> Task {
    co_await Wait::Until([&] { return f; });
    ++d;
    // Resets the caller's flag so that the second wait has to suspend.
    f = false;
    co_await Wait::Until([&] { return f; });
    ++d;
  };
  host.StartTask(task(flag, done));
  EXPECT_EQ(done, 1);  // already true: no suspension
  Frames(5);
  EXPECT_EQ(done, 1);
  flag = true;
  Frames(1);
  EXPECT_EQ(done, 2);
}

Task CRChild(std::vector<std::string>& steps) {
  steps.push_back("child start");
  co_await Wait::Frame();
  steps.push_back("child end");
}

Task CRParent(std::vector<std::string>& steps) {
  steps.push_back("parent start");
  // The child begins in the same step, and the parent goes on in the frame the child ends, so no
  // frame is lost on either side.
  co_await CRChild(steps);
  steps.push_back("parent after child");
  co_await Wait::Frame();
  steps.push_back("parent end");
}

TEST_F(TaskTest, AwaitingAnotherTaskRunsItToItsEndFirst) {
  host.StartTask(CRParent(steps));
  EXPECT_EQ(steps, (std::vector<std::string>{"parent start", "child start"}));
  Frames(1);
  EXPECT_EQ(steps, (std::vector<std::string>{"parent start", "child start", "child end", "parent after child"}));
  Frames(1);
  EXPECT_EQ(steps.back(), "parent end");
}

TEST_F(TaskTest, WaitingForAStartedTaskToEnd) {
  int done = 0;
  TaskHandle slow = host.StartTask(CRWaitGame(0.5, done));
  auto waiter = [](TaskHandle other, int& d) -> Task {
    co_await Wait::Ended(other);
    d += 10;
  };
  // The waiter starts second and adds 10, so 11 shows that both tasks ended in the same frame.
  host.StartTask(waiter(slow, done));
  Frames(29);
  EXPECT_EQ(done, 0);
  Frames(1);
  // The slow task ends in frame 30; the waiter, later in the same task pass.
  EXPECT_EQ(done, 11);
}

TEST_F(TaskTest, DeactivatingTheOwnerStopsItsTasksAndDestroysTheirFrames) {
  struct Guard {
    int* destroyed;
    ~Guard() { ++*destroyed; }
  };
  int destroyed = 0, done = 0;
  auto task = [](int& destroyedCount, int& d) -> Task {
    // Lives in the coroutine frame, so its destructor counts destroyed frames even though the task
    // is not resumed.
    Guard g{&destroyedCount};
    co_await Wait::Seconds(1.0);
    ++d;
  };
  host.StartTask(task(destroyed, done));
  host.StartTask(task(destroyed, done));
  object.SetActive(false);
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(host.RunningTaskCount(), 0);
  // Activating again must not revive the stopped tasks; 120 frames is twice their wait.
  object.SetActive(true);
  Frames(120);
  EXPECT_EQ(done, 0);
}

TEST_F(TaskTest, StartingOnAnInactiveObjectIsRefused) {
  LogCapture log;
  object.SetActive(false);
  int done = 0;
  EXPECT_FALSE(host.StartTask(CRWaitGame(0.0, done)).IsValid());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Task not started"));
  EXPECT_EQ(engine.Tasks().Count(), 0);
}

TEST_F(TaskTest, StopOneTaskLeavesTheOthers) {
  int a = 0, b = 0;
  TaskHandle ha = host.StartTask(CRWaitGame(0.1, a));
  host.StartTask(CRWaitGame(0.1, b));
  host.StopTask(ha);
  EXPECT_FALSE(ha.IsValid());
  Frames(10);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
}

TEST_F(TaskTest, ATaskThatDeactivatesItsOwnObjectFinishesItsStepAndStops) {
  std::vector<std::string> log;
  auto task = [](SceneObject& o, std::vector<std::string>& l) -> Task {
    co_await Wait::Frame();
    // A running coroutine can't be destroyed, so the step goes on to its next co_await and is not
    // resumed from there.
    o.SetActive(false);
    l.push_back("after deactivate");
    co_await Wait::Frame();
    l.push_back("never");
  };
  host.StartTask(task(object, log));
  Frames(3);
  EXPECT_EQ(log, (std::vector<std::string>{"after deactivate"}));
  EXPECT_EQ(engine.Tasks().Count(), 0);
}

TEST_F(TaskTest, AnExceptionEndsOnlyThatTaskAndIsLoggedWithTheOwner) {
  LogCapture log;
  int other = 0;
  auto throwing = []() -> Task {
    co_await Wait::Frame();
    throw std::runtime_error("boom");
  };
  host.StartTask(throwing());
  host.StartTask(CRWaitGame(0.1, other));
  Frames(10);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Task of 'Host' ended by an exception: boom"));
  EXPECT_EQ(other, 1);
  EXPECT_EQ(engine.Tasks().Count(), 0);
}

TEST_F(TaskTest, AnExceptionInAChildTaskReachesItsParent) {
  LogCapture log;
  bool caught = false;
  auto child = []() -> Task {
    co_await Wait::Frame();
    throw std::runtime_error("inner");
  };
  // This lambda captures by reference, and a coroutine reaches captures through the closure
  // object, so parent has to stay in scope until the task ends.
  auto parent = [&]() -> Task {
    try {
      co_await child();
    } catch (const std::runtime_error&) {
      caught = true;
    }
  };
  host.StartTask(parent());
  Frames(2);
  EXPECT_TRUE(caught);
  // An exception that the parent catches is not logged as a task failure.
  EXPECT_FALSE(log.Contains(LogLevel::Error, "inner"));
}

TEST_F(TaskTest, InvokeCallsBackAfterGameSeconds) {
  int calls = 0;
  // 0.25 s at 60 frames a second is frame 15.
  host.Invoke([&] { ++calls; }, 0.25f);
  Frames(14);
  EXPECT_EQ(calls, 0);
  Frames(1);
  EXPECT_EQ(calls, 1);
}

TEST_F(TaskTest, ManyTasksStartAndEndInOrder) {
  std::vector<int> order;
  auto task = [](int i, std::vector<int>& o) -> Task {
    co_await Wait::Frame();
    o.push_back(i);
  };
  // i is passed by value, so each coroutine frame keeps its own number.
  for (int i = 0; i < 100; ++i) host.StartTask(task(i, order));
  Frames(1);
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
}

}  // namespace
}  // namespace platform
