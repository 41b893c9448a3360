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

namespace platform {
namespace {

// A component that, as it goes, destroys an object of the same subtree (a
// rope clearing its own segments): the subtree still goes exactly once.
TEST_F(DestroyTest, DestroyingPartOfTheDyingSubtreeFromItsCallbacksIsHarmless) {
  struct ClearsChildren : ComponentOf<ClearsChildren> {
    bool onDisable = false;
    void Clear() {
      for (Transform* child : std::vector<Transform*>(GetTransform().Children()))
        Engine::Current().DestroyImmediate(child->Object());
    }
    void OnDisable() override {
      if (onDisable) Clear();
    }
    void OnDestroy() override { Clear(); }
  };
  for (bool fromDisable : {false, true}) {
    auto& root = Create("Root");
    root.AddComponent<ClearsChildren>().onDisable = fromDisable;
    auto& child = Create("Child", &root);
    Create("Grandchild", &child).AddComponent<testsupport::Recorder>(&journal);
    journal.clear();
    engine.DestroyImmediate(root);
    EXPECT_EQ(journal, (std::vector<std::string>{"Grandchild:Disable", "Grandchild:Destroy"})) << fromDisable;
    EXPECT_EQ(Scene().ObjectCount(), 0) << fromDisable;
    Frames(1);
  }
}

}  // namespace
}  // namespace platform
