/*
 * Checks that cloning an object tree copies component settings, redirects references that point
 * into the tree and leaves outside references alone. The fixture registers a template whose
 * builder makes a root with a Holder and a Slot child; Get hands out that inactive original and
 * Instantiate clones it. OnCreate counts its calls, which shows that it runs on active clones and
 * not on the template.
 */
#include <gtest/gtest.h>

#include "platform/core/CloneMap.h"
#include "platform/core/Log.h"
#include "tests/support/EngineFixture.h"

namespace platform {
namespace {

using testsupport::EngineTest;
using testsupport::Recorder;

// A component with settings, a reference into its own tree and one outside it.
class Holder : public ComponentOf<Holder> {
 public:
  // Differs from the 5 and 9 set by the tests, so a clone that kept the default is noticed.
  int capacity = 3;
  Transform* slot = nullptr;
  Ref<SceneObject> target;
  SceneObject* outside = nullptr;
  int created = 0;
  void OnCreate() override { ++created; }
  // Map gives the clone's counterpart for something inside the cloned tree and returns an outside
  // object unchanged; without this the copy's slot would still point into the original.
  void RemapReferences(const CloneMap& map) override {
    slot = map.Map(slot);
    target = map.Map(target);
    outside = map.Map(outside);
  }
};

class TemplateTest : public EngineTest {
 protected:
  void SetUp() override {
    engine.Templates().Register("Holder", [this](SceneObject& root) {
      auto& body = engine.Templates().CreateRoot("tmp");  // unrelated root, stays on the shelf
      (void)body;
      auto& slot = root.GetScene().CreateObject("Slot", &root.Transform());
      slot.Transform().SetLocalPosition({0, 1, 0});
      auto& h = root.AddComponent<Holder>();
      h.capacity = 5;
      h.slot = &slot.Transform();
      h.target = &slot;
      // world is assigned after Register, so this relies on the builder running later than that.
      h.outside = world;
    });
    world = &Create("World");
  }
  SceneObject* world = nullptr;
};

TEST_F(TemplateTest, TemplatesNeverRunAndCloneWithSettingsAndInternalReferences) {
  SceneObject* tmpl = engine.Templates().Get("Holder");
  ASSERT_NE(tmpl, nullptr);
  EXPECT_FALSE(tmpl->ActiveInHierarchy());
  EXPECT_EQ(tmpl->GetComponent<Holder>()->created, 0);

  SceneObject& copy = Instantiate(*tmpl, glm::vec3(4, 0, 2), glm::quat(1, 0, 0, 0));
  auto* h = copy.GetComponent<Holder>();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->capacity, 5);
  EXPECT_EQ(h->created, 1);
  EXPECT_TRUE(copy.ActiveInHierarchy());
  ASSERT_NE(h->slot, nullptr);
  // The fallback to null makes a missing Slot fail the check instead of crashing.
  EXPECT_EQ(&h->slot->Object(), copy.Transform().Find("Slot") ? &copy.Transform().Find("Slot")->Object() : nullptr);
  EXPECT_EQ(h->target.Get(), &h->slot->Object());
  EXPECT_EQ(h->outside, world);  // outside the cloned tree: unchanged
  // Root at (4, 0, 2) plus the slot's local (0, 1, 0).
  EXPECT_EQ(h->slot->Position(), glm::vec3(4, 1, 2));

  // The template itself is untouched.
  auto* th = tmpl->GetComponent<Holder>();
  EXPECT_EQ(&th->slot->Object().Transform().Root().Object(), &tmpl->Transform().Root().Object());
  EXPECT_EQ(th->created, 0);
}

TEST_F(TemplateTest, CloneUnderAParentKeepsTheLocalPose) {
  SceneObject* tmpl = engine.Templates().Get("Holder");
  auto& parent = Create("Parent");
  parent.Transform().SetPosition({10, 0, 0});
  SceneObject& copy = Instantiate(*tmpl, &parent.Transform());
  EXPECT_EQ(copy.Transform().Parent(), &parent.Transform());
  EXPECT_EQ(copy.Transform().Position(), glm::vec3(10, 0, 0));
}

TEST_F(TemplateTest, CloneOfAnInactiveOriginalStaysInactiveUntilActivated) {
  auto& original = Create("Orig");
  original.SetActive(false);
  auto& h = original.AddComponent<Holder>();
  h.capacity = 9;
  SceneObject& copy = Instantiate(original);
  EXPECT_FALSE(copy.ActiveSelf());
  // Cloning alone doesn't run OnCreate here; the first activation does.
  EXPECT_EQ(copy.GetComponent<Holder>()->created, 0);
  copy.SetActive(true);
  EXPECT_EQ(copy.GetComponent<Holder>()->created, 1);
  EXPECT_EQ(copy.GetComponent<Holder>()->capacity, 9);
}

TEST_F(TemplateTest, UnknownTemplateIsNullWithAWarning) {
  LogCapture log;
  EXPECT_EQ(engine.Templates().Get("Nope"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Template 'Nope' is not registered"));
}

}  // namespace
}  // namespace platform
