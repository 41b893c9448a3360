/*
 * Pins down when the engine calls component hooks as objects are created, activated, reparented,
 * disabled and destroyed. Recorder components append "Object:Hook" entries to the fixture's
 * journal, and Frames drives the engine forward. Tests usually clear the journal after their
 * set-up and then compare all of it, so an extra, missing or misplaced call fails just as a wrong
 * one does. Hooked lets a test change the scene from inside a running hook, where ordering matters
 * most. The last test uses its own engine to check the same kind of mid-run change for frame
 * hooks.
 */
#include <functional>

#include <gtest/gtest.h>

#include "tests/support/EngineFixture.h"

namespace platform {
namespace {

using testsupport::EngineTest;
using testsupport::Recorder;
using Journal = std::vector<std::string>;

// Runs a callback from inside one hook of the frame.
class Hooked : public ComponentOf<Hooked> {
 public:
  // An empty callback is skipped. onUpdate is used up by its first run, while the other two stay
  // set and run each time their hook does.
  std::function<void()> onUpdate, onCreate, onDisable;
  void OnCreate() override {
    if (onCreate) onCreate();
  }
  void OnUpdate() override {
    if (onUpdate) {
      // Taken out of the member before the call, so it runs once and may even assign a new
      // onUpdate without destroying the function being executed. The explicit reset is needed
      // because a moved-from std::function is not guaranteed to be empty.
      auto f = std::move(onUpdate);
      onUpdate = nullptr;
      f();
    }
  }
  void OnDisable() override {
    if (onDisable) onDisable();
  }
};

class LifecycleTest : public EngineTest {};

TEST_F(LifecycleTest, HooksRunInFrameOrder) {
  Journal& j = journal;
  auto& a = Create("A");
  a.AddComponent<Recorder>(&j);
  EXPECT_EQ(j, (Journal{"A:Create", "A:Enable"}));  // at once, inside AddComponent
  Frames(2);
  // Start waits for the first frame and comes just before the first Update; the second frame adds
  // only Update and Late.
  EXPECT_EQ(j, (Journal{"A:Create", "A:Enable", "A:Start", "A:Update", "A:Late", "A:Update", "A:Late"}));
  j.clear();
  a.SetActive(false);
  // The object is already inactive, so destroying it must add Destroy alone and not a second
  // Disable.
  engine.DestroyImmediate(a);
  EXPECT_EQ(j, (Journal{"A:Disable", "A:Destroy"}));
}

TEST_F(LifecycleTest, ObjectCreatedDuringUpdateStartsNextFrame) {
  Journal& j = journal;
  auto& spawner = Create("Spawner");
  auto& hook = spawner.AddComponent<Hooked>();
  hook.onUpdate = [&] { Create("Child").AddComponent<Recorder>(&j); };
  Frames(1);
  // Created and enabled inside the spawner's update; no start, update or late update yet.
  EXPECT_EQ(j, (Journal{"Child:Create", "Child:Enable"}));
  // The spawner's callback was used up in the first frame, so no second Child appears to confuse
  // the journal.
  Frames(1);
  EXPECT_EQ(j, (Journal{"Child:Create", "Child:Enable", "Child:Start", "Child:Update", "Child:Late"}));
}

TEST_F(LifecycleTest, InactiveObjectCreatesComponentsOnFirstActivation) {
  Journal& j = journal;
  auto& o = Create("O");
  o.SetActive(false);
  o.AddComponent<Recorder>(&j);
  Frames(1);
  EXPECT_TRUE(j.empty());
  o.SetActive(true);
  EXPECT_EQ(j, (Journal{"O:Create", "O:Enable"}));
  // Toggled before any frame has run: the second activation enables again but does not create
  // again, and the pending Start still comes only once.
  o.SetActive(false);
  o.SetActive(true);
  Frames(1);
  // Created once, started once; enable/disable each time.
  EXPECT_EQ(j, (Journal{"O:Create", "O:Enable", "O:Disable", "O:Enable", "O:Start", "O:Update", "O:Late"}));
}

TEST_F(LifecycleTest, ActivationCascadesThroughTheSubtree) {
  Journal& j = journal;
  auto& root = Create("Root");
  auto& mid = Create("Mid", &root);
  auto& leaf = Create("Leaf", &mid);
  for (SceneObject* o : {&root, &mid, &leaf}) o->AddComponent<Recorder>(&j);
  j.clear();

  root.SetActive(false);
  EXPECT_EQ(j, (Journal{"Root:Disable", "Mid:Disable", "Leaf:Disable"}));
  EXPECT_TRUE(leaf.ActiveSelf());
  EXPECT_FALSE(leaf.ActiveInHierarchy());

  j.clear();
  // Mid now has two reasons to be off. When Root returns, the cascade stops at Mid, and Leaf stays
  // off below it although its own flag is on.
  mid.SetActive(false);  // own flag off while the parent is off: nothing to call
  root.SetActive(true);
  EXPECT_EQ(j, (Journal{"Root:Enable"}));
  EXPECT_FALSE(leaf.ActiveInHierarchy());

  j.clear();
  mid.SetActive(true);
  EXPECT_EQ(j, (Journal{"Mid:Enable", "Leaf:Enable"}));
}

TEST_F(LifecycleTest, ReparentingUnderAnInactiveParentDisables) {
  Journal& j = journal;
  auto& off = Create("Off");
  off.SetActive(false);
  auto& o = Create("O");
  o.AddComponent<Recorder>(&j);
  j.clear();
  // O's own flag is never touched; the calls come purely from the state it inherits from its new
  // parent.
  o.Transform().SetParent(&off.Transform());
  EXPECT_EQ(j, (Journal{"O:Disable"}));
  o.Transform().SetParent(nullptr);
  EXPECT_EQ(j, (Journal{"O:Disable", "O:Enable"}));
}

TEST_F(LifecycleTest, DisablingAComponentFromItsSiblingSkipsItsUpdateThisFrame) {
  Journal& j = journal;
  auto& o = Create("O");
  auto& hook = o.AddComponent<Hooked>();
  auto& rec = o.AddComponent<Recorder>(&j);
  Frames(1);
  j.clear();
  // The hook was added before the recorder and so updates first. The recorder then misses both
  // Update and Late in this same frame.
  hook.onUpdate = [&] { rec.SetEnabled(false); };
  Frames(1);
  EXPECT_EQ(j, (Journal{"O:Disable"}));
  EXPECT_FALSE(rec.IsActiveAndEnabled());
}

TEST_F(LifecycleTest, DeactivatingFromOnCreateStopsTheCascade) {
  Journal& j = journal;
  auto& o = Create("O");
  o.SetActive(false);
  auto& hook = o.AddComponent<Hooked>();
  o.AddComponent<Recorder>(&j);
  // Activation reaches this component first. Switching the object off here must stop the recorder
  // behind it from getting even its Create.
  hook.onCreate = [&] { o.SetActive(false); };
  o.SetActive(true);
  EXPECT_TRUE(j.empty());
  EXPECT_FALSE(o.ActiveInHierarchy());
}

TEST_F(LifecycleTest, AppNoticesReachEveryLiveComponent) {
  Journal& j = journal;
  Create("A").AddComponent<Recorder>(&j);
  auto& b = Create("B");
  b.AddComponent<Recorder>(&j);
  // C has a disabled component on an active object, B an enabled component on an inactive one;
  // both kinds of being off keep the notices away, leaving only A.
  Create("C").AddComponent<Recorder>(&j).SetEnabled(false);
  b.SetActive(false);
  Frames(1);
  j.clear();
  engine.SendAppPause(true);
  engine.SendAppPause(false);
  engine.SendAppQuit();
  EXPECT_EQ(j, (Journal{"A:Pause", "A:Resume", "A:Quit"}));
}

TEST_F(LifecycleTest, FindsComponentsInChildrenIncludingInactiveWhenAsked) {
  auto& root = Create("Root");
  auto& a = Create("A", &root);
  auto& b = Create("B", &a);
  auto& rb = b.AddComponent<Recorder>();
  a.SetActive(false);
  // B's own flag is on, but its parent A is off, and that is enough for the default search to pass
  // it over.
  EXPECT_EQ(root.GetComponentInChildren<Recorder>(), nullptr);
  EXPECT_EQ(root.GetComponentInChildren<Recorder>(true), &rb);
  EXPECT_EQ(root.GetComponentsInChildren<Recorder>(true).size(), 1u);
  // The upward search starts at the object itself, which is why B finds its own component.
  EXPECT_EQ(b.GetComponentInParent<Recorder>(), &rb);
  EXPECT_EQ(Scene().Find("Root/A/B"), &b);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

TEST(FrameHookTest, AHookRemovedByAnotherDuringThePhaseDoesNotRun) {
  Engine engine;
  std::vector<std::string> ran;
  // Captured by reference because the id is only known once the second hook has been added, after
  // the lambda that uses it.
  int second = 0;
  engine.AddFrameHook(FramePhase::AfterUpdate, [&] {
    ran.push_back("first");
    engine.RemoveFrameHook(second);  // its owner may already be gone
  });
  second = engine.AddFrameHook(FramePhase::AfterUpdate, [&] { ran.push_back("second"); });
  int self = 0;
  self = engine.AddFrameHook(FramePhase::Render3D, [&] {
    ran.push_back("self");
    // The callback goes on using its captures after removing itself, so the engine must keep the
    // function alive until it returns.
    engine.RemoveFrameHook(self);
    engine.AddFrameHook(FramePhase::Render3D, [&] { ran.push_back("added"); });
  });
  engine.RunFrames(2);
  // Frame one runs "first", which removes "second", then "self", whose newly added hook has to
  // wait. Frame two runs "first" again, where removing the same id changes nothing, and then
  // "added".
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "self", "first", "added"}));
}

}  // namespace
}  // namespace platform
