#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/net/HttpClient.h"
#include "tests/platform/net/LoopbackServer.h"
#include "tests/support/EngineFixture.h"

namespace platform {
namespace {

class Fetcher : public ComponentOf<Fetcher> {
 public:
  HttpResult Result = HttpResult::InProgress;
  std::string Body;
  int FramesWaited = 0;
};

// The way game code reads a URL: start, wait frame by frame on the done
// flag, read the outcome, release the request.
Task CRFetch(Fetcher& self, std::string url, double timeoutSeconds) {
  auto request = HttpClient::Current().Get(url, timeoutSeconds);
  co_await Wait::Until([&] {
    if (!request->IsDone()) ++self.FramesWaited;
    return request->IsDone();
  });
  self.Result = request->Result();
  self.Body = request->Body();
}

class HttpEngineTest : public testsupport::EngineTest {
 protected:
  httplib::Server server;
  testsupport::LoopbackServer loopback{server};
  HttpClient http{engine};
  Fetcher& fetcher = Create("Fetcher").AddComponent<Fetcher>();

  // Frames of 1/60 s with a short real pause, as the windowed loop would run.
  bool RunFramesUntil(const std::function<bool()>& condition, int maxFrames) {
    for (int i = 0; i < maxFrames && !condition(); ++i) {
      engine.Frame(1.0 / 60.0);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
  }
};

TEST_F(HttpEngineTest, ClientForTheEngineIsCurrent) {
  EXPECT_TRUE(HttpClient::HasCurrent());
  EXPECT_EQ(&HttpClient::Current(), &http);
}

TEST_F(HttpEngineTest, TaskWaitsOnTheDoneFlagWhileFramesRun) {
  fetcher.StartTask(CRFetch(fetcher, loopback.Url("/hello"), 5.0));
  ASSERT_TRUE(RunFramesUntil([&] { return fetcher.Result != HttpResult::InProgress; }, 5000));
  EXPECT_EQ(fetcher.Result, HttpResult::Success);
  EXPECT_EQ(fetcher.Body, "hello, balloons");
  EXPECT_GE(fetcher.FramesWaited, 1);  // it took at least one frame's poll
  EXPECT_EQ(http.ActiveCount(), 0);
}

TEST_F(HttpEngineTest, FramesKeepRunningWhileAServerIsSilent) {
  fetcher.StartTask(CRFetch(fetcher, loopback.Url("/slow"), 5.0));
  // The server holds its answer for 5 s; a client that blocked the frame
  // would make these 30 frames take that long.
  const auto start = std::chrono::steady_clock::now();
  engine.RunFrames(30);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(took, 2.0);
  EXPECT_EQ(fetcher.Result, HttpResult::InProgress);
  EXPECT_GE(fetcher.FramesWaited, 30);
  loopback.Release();
  ASSERT_TRUE(RunFramesUntil([&] { return fetcher.Result != HttpResult::InProgress; }, 5000));
  EXPECT_EQ(fetcher.Result, HttpResult::Success);
  EXPECT_EQ(fetcher.Body, "late");
}

TEST_F(HttpEngineTest, TimeOutEndsTheTask) {
  fetcher.StartTask(CRFetch(fetcher, loopback.Url("/slow"), 0.3));
  ASSERT_TRUE(RunFramesUntil([&] { return fetcher.Result != HttpResult::InProgress; }, 5000));
  EXPECT_EQ(fetcher.Result, HttpResult::TimeOut);
}

TEST(HttpEngineLifetimeTest, CurrentFollowsNestedClients) {
  Engine engine;
  EXPECT_FALSE(HttpClient::HasCurrent());
  {
    HttpClient outer(engine);
    {
      HttpClient inner(engine);
      EXPECT_EQ(&HttpClient::Current(), &inner);
    }
    EXPECT_EQ(&HttpClient::Current(), &outer);
    engine.RunFrames(2);  // the inner client's hook is gone
  }
  EXPECT_FALSE(HttpClient::HasCurrent());
  engine.RunFrames(2);
}

}  // namespace
}  // namespace platform
