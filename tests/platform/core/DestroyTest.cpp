#include <functional>

#include <gtest/gtest.h>

#include "platform/core/Ref.h"
#include "tests/support/EngineFixture.h"

namespace platform {
namespace {

using testsupport::EngineTest;
using testsupport::Recorder;
using Journal = std::vector<std::string>;

class Action : public ComponentOf<Action> {
 public:
  std::function<void()> onUpdate;
  void OnUpdate() override {
    // A copy: the callback may replace itself while it runs.
    if (auto f = onUpdate) f();
  }
};

class DestroyTest : public EngineTest {};

TEST_F(DestroyTest, DeferredDestroyHappensAtTheEndOfTheFrame) {
  Journal& j = journal;
  auto& killer = Create("Killer");
  auto& victim = Create("Victim");
  auto& rec = victim.AddComponent<Recorder>(&j);
  Frames(1);
  killer.AddComponent<Action>().onUpdate = [&] { engine.Destroy(victim); };
  j.clear();
  Ref<SceneObject> ref(victim);
  Frames(1);
  // Still updated in the frame it was destroyed in (it comes after the killer).
  EXPECT_EQ(j, (Journal{"Victim:Update", "Victim:Late", "Victim:Disable", "Victim:Destroy"}));
  EXPECT_FALSE(ref);
  EXPECT_EQ(Scene().Find("Victim"), nullptr);
  (void)rec;
}

TEST_F(DestroyTest, ImmediateDestroyDuringIterationSkipsTheRestOfTheFrame) {
  Journal& j = journal;
  auto& killer = Create("Killer");
  auto& action = killer.AddComponent<Action>();  // updates before the victims
  auto& victim = Create("Victim");
  auto& child = Create("Child", &victim);
  victim.AddComponent<Recorder>(&j);
  child.AddComponent<Recorder>(&j);
  Ref<Recorder> childRec(child.GetComponent<Recorder>());
  Frames(1);
  action.onUpdate = [&] {
    engine.DestroyImmediate(victim);
    action.onUpdate = nullptr;
  };
  j.clear();
  Frames(2);
  EXPECT_EQ(j, (Journal{"Victim:Disable", "Child:Disable", "Victim:Destroy", "Child:Destroy"}));
  EXPECT_FALSE(childRec);
  EXPECT_EQ(Scene().ObjectCount(), 1);
}

TEST_F(DestroyTest, AComponentMayDestroyItsOwnObjectImmediately) {
  auto& self = Create("Self");
  auto& action = self.AddComponent<Action>();
  action.onUpdate = [&] {
    engine.DestroyImmediate(self);
    // The memory is still valid until the end of the frame.
    EXPECT_TRUE(self.IsDestroyed());
  };
  Frames(2);
  EXPECT_EQ(Scene().ObjectCount(), 0);
}

TEST_F(DestroyTest, DestroyingTwiceOrInsideOnDestroyIsHarmless) {
  auto& a = Create("A");
  auto& b = Create("B");
  struct Chain : ComponentOf<Chain> {
    SceneObject* next = nullptr;
    void OnDestroy() override {
      if (next) Engine::Current().Destroy(*next);
    }
  };
  a.AddComponent<Chain>().next = &b;
  engine.Destroy(a);
  engine.Destroy(a);
  Frames(1);
  EXPECT_EQ(Scene().ObjectCount(), 0);  // b went in the same end-of-frame pass
}

TEST_F(DestroyTest, DestroyingOneComponentKeepsTheObject) {
  Journal& j = journal;
  auto& o = Create("O");
  auto& rec = o.AddComponent<Recorder>(&j);
  Ref<Recorder> ref(rec);
  engine.Destroy(rec);
  EXPECT_TRUE(ref);
  Frames(1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(o.GetComponent<Recorder>(), nullptr);
  EXPECT_FALSE(o.IsDestroyed());
}

}  // namespace
}  // namespace platform
