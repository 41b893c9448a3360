/*
 * Checks how a scene change treats objects, running tasks and callers that wait for it. Each test
 * starts with two registered scenes whose builders put a recording component on one root object,
 * so a load leaves a trace in the shared journal, while scene change events land in a second list.
 * A test then loads directly, from inside a frame or asynchronously, and compares the active
 * scene, the traces and the surviving objects.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "tests/support/EngineFixture.h"

namespace platform {
namespace {

using testsupport::EngineTest;
using testsupport::Recorder;
using Journal = std::vector<std::string>;

class SceneLoadTest : public EngineTest {
 protected:
  void SetUp() override {
    // The builder runs when the scene is loaded, not here, so a test must go through Load or
    // LoadAsync before it can find HomeRoot.
    engine.Scenes().Register("Home", [this](platform::Scene& s) { s.CreateObject("HomeRoot").AddComponent<Recorder>(&j); });
    engine.Scenes().Register("Level", [this](platform::Scene& s) { s.CreateObject("LevelRoot").AddComponent<Recorder>(&j); });
    engine.Scenes().ActiveSceneChanged.Connect(
        [this](const std::string& from, const std::string& to) { changes.push_back(from + "->" + to); });
  }
  Journal& j = journal;
  std::vector<std::string> changes;
};

TEST_F(SceneLoadTest, LoadReplacesObjectsButKeepsSurvivors) {
  engine.Scenes().Load("Home");
  auto& keeper = Create("Keeper");
  auto& keeperChild = Create("KeeperChild", &keeper);
  engine.KeepAcrossLoads(keeperChild);  // keeps the whole hierarchy
  Ref<SceneObject> home(Scene().Find("HomeRoot"));
  // Drops what loading Home recorded, so the final comparison covers only the switch to Level.
  j.clear();
  engine.Scenes().Load("Level");
  EXPECT_EQ(Scene().Name(), "Level");
  EXPECT_FALSE(home);
  EXPECT_FALSE(keeper.IsDestroyed());
  EXPECT_EQ(&keeperChild.GetScene(), &engine.Scenes().Persistent());
  EXPECT_NE(Scene().Find("LevelRoot"), nullptr);
  EXPECT_EQ(j, (Journal{"HomeRoot:Disable", "HomeRoot:Destroy", "LevelRoot:Create", "LevelRoot:Enable"}));
  EXPECT_EQ(changes, (std::vector<std::string>{"->Home", "Home->Level"}));
}

TEST_F(SceneLoadTest, LoadFromInsideAFrameWaitsForTheFrameToEnd) {
  engine.Scenes().Load("Home");
  struct Loader : ComponentOf<Loader> {
    bool asked = false;
    void OnUpdate() override {
      if (asked) return;
      asked = true;
      Engine::Current().Scenes().Load("Level");
      // Still in the old scene for the rest of this frame.
      EXPECT_EQ(Engine::Current().ActiveScene().Name(), "Home");
    }
  };
  Scene().Find("HomeRoot")->AddComponent<Loader>();
  Frames(1);
  EXPECT_EQ(Scene().Name(), "Level");
}

TEST_F(SceneLoadTest, AsyncLoadReportsProgressUntilDone) {
  engine.Scenes().Load("Home");
  auto op = engine.Scenes().LoadAsync("Level");
  std::vector<float> progress{op->Progress()};
  // The cap of ten samples turns a load that never finishes into a failure instead of an endless
  // loop.
  while (!op->IsDone() && progress.size() < 10) {
    EXPECT_EQ(Scene().Name(), "Home");
    Frames(1);
    progress.push_back(op->Progress());
  }
  EXPECT_TRUE(op->IsDone());
  EXPECT_FALSE(op->Failed());
  EXPECT_EQ(Scene().Name(), "Level");
  EXPECT_GT(progress.size(), 2u);  // took more than one frame
  for (size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i], progress[i - 1]);
  EXPECT_FLOAT_EQ(progress.back(), 1.0f);
}

TEST_F(SceneLoadTest, TaskWaitsForAnAsyncLoad) {
  engine.Scenes().Load("Home");
  auto& keeper = Create("Loader");
  // The task's owner has to outlive Home, or replacing the scene would end the task before it sees
  // Level.
  engine.KeepAcrossLoads(keeper);
  struct Host : ComponentOf<Host> {};
  auto& host = keeper.AddComponent<Host>();
  bool arrived = false;
  auto task = [](bool& done) -> Task {
    auto op = Engine::Current().Scenes().LoadAsync("Level");
    // op lives in the coroutine frame, so the captured reference stays valid while the task is
    // suspended.
    co_await Wait::Until([&op] { return op->IsDone(); });
    done = Engine::Current().ActiveScene().Name() == "Level";
  };
  host.StartTask(task(arrived));
  Frames(5);
  EXPECT_TRUE(arrived);
}

TEST_F(SceneLoadTest, UnknownSceneIsAnError) {
  LogCapture log;
  EXPECT_FALSE(engine.Scenes().Load("Nowhere"));
  auto op = engine.Scenes().LoadAsync("Nowhere");
  EXPECT_TRUE(op->IsDone());
  EXPECT_TRUE(op->Failed());
  // One message comes from Load and one from LoadAsync.
  EXPECT_EQ(log.Count("Scene 'Nowhere' is not registered"), 2);
}

}  // namespace
}  // namespace platform
