/*
 * Exercises how pooled particle effects are handed out, placed, retired and reused. The fixture
 * makes one burst template per effect kind and a manager that clones them; tests then play effects
 * through the manager, step the engine by frames and look into the pool of the kind concerned.
 * Waits are given in frames, with 60 frames to the second. The manager is also reached through a
 * static instance, which the last test follows through replacement and destruction.
 */
#include "play/EffectManager.h"

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/effects/ParticleEffect.h"

namespace quillmoor {
namespace {

using platform::ParticleEffect;

// An effect manager in the active scene with a burst template for every kind.
class EffectManagerTest : public ::testing::Test {
 protected:
  // Templates are stored in the numeric order of EffectKind, so a kind cast to size_t indexes its
  // own template. The names Effect0, Effect1 and so on differ by kind, which lets a test tell from
  // a clone's name which template it came from.
  EffectManagerTest() {
    for (size_t i = 0; i < EffectKindCount; ++i) {
      auto& root = engine.Templates().CreateRoot("Effect" + std::to_string(i));
      templates[i] =
          &root.AddComponent<ParticleEffect>(platform::ParticleSettings::Preset(platform::ParticleStyle::Burst));
    }
    manager = &Create("Effects", templates);
  }

  // Takes the templates as a parameter, so a test can build a second manager next to the fixture's
  // own. Activation comes last, because that is when the manager starts with whatever Templates
  // holds.
  EffectManager& Create(const std::string& name, const std::array<ParticleEffect*, EffectKindCount>& with) {
    auto& object = engine.ActiveScene().CreateObject(name);
    object.SetActive(false);  // settings first, as a template clone would have them
    auto& created = object.AddComponent<EffectManager>();
    created.Templates = with;
    object.SetActive(true);
    return created;
  }

  // The pointers below refer to components on objects that live in this engine. They are plain
  // pointers, so they are not cleared when such an object is destroyed.
  platform::Engine engine;
  std::array<ParticleEffect*, EffectKindCount> templates{};
  EffectManager* manager = nullptr;
};

TEST_F(EffectManagerTest, AnEffectIsBusyForTwoSecondsThenReused) {
  ParticleEffect *first = manager->PlayHolderCompletedEffect({0, 0, 0}), *second = nullptr, *third = nullptr;
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->IsPlaying());
  EXPECT_TRUE(first->Owner().ActiveInHierarchy());

  engine.RunFrames(60);  // 1 s: the first is still busy
  second = manager->PlayHolderCompletedEffect({1, 0, 0});
  EXPECT_NE(second, first);

  engine.RunFrames(60);  // 2 s after the first: it is free again
  EXPECT_FALSE(first->Owner().ActiveSelf());
  EXPECT_TRUE(second->Owner().ActiveSelf());

  engine.RunFrames(30);  // 2.5 s
  // At 2.5 s the first effect has been free for half a second, while the second, started at 1 s,
  // stays busy until 3 s. The third request must therefore take the first, and the pool stays at
  // two.
  third = manager->PlayHolderCompletedEffect({2, 0, 0});
  EXPECT_EQ(third, first);
  EXPECT_EQ(manager->Pool(EffectKind::HolderCompleted).size(), 2u);
  EXPECT_EQ(third->GetTransform().Position(), glm::vec3(2, 0.01f, 0));
  // Other kinds keep their own pools.
  EXPECT_TRUE(manager->Pool(EffectKind::PieceCompleted).empty());
}

TEST_F(EffectManagerTest, EveryKindButTheRopesIsLiftedOffTheSurface) {
  using Play = ParticleEffect* (*)(EffectManager&, glm::vec3);
  // Each row pairs a play method with the kind whose pool it must fill and the height it must add.
  // The lambdas capture nothing, which is what lets them convert to the plain function pointer
  // type Play.
  struct Case {
    const char* name;
    Play play;
    EffectKind kind;
    float lift;
  };
  const Case cases[] = {
      {"RopeSpawn", [](EffectManager& m, glm::vec3 p) { return m.PlayRopeSpawnEffect(p); }, EffectKind::RopeSpawn,
       0.0f},
      {"FrozenBreak", [](EffectManager& m, glm::vec3 p) { return m.PlayFrozenBreakEffect(p); }, EffectKind::FrozenBreak,
       0.01f},
      {"ObjectDecayed", [](EffectManager& m, glm::vec3 p) { return m.PlayObjectDecayedEffect(p); },
       EffectKind::ObjectDecayed, 0.01f},
      {"DecayCoolOff", [](EffectManager& m, glm::vec3 p) { return m.PlayDecayCoolOffEffect(p); },
       EffectKind::DecayCoolOff, 0.01f},
      {"HolderCompleted", [](EffectManager& m, glm::vec3 p) { return m.PlayHolderCompletedEffect(p); },
       EffectKind::HolderCompleted, 0.01f},
      {"PieceComplete", [](EffectManager& m, glm::vec3 p) { return m.PlayPieceCompleteEffect(p); },
       EffectKind::PieceCompleted, 0.01f},
      {"PieceSelected", [](EffectManager& m, glm::vec3 p) { return m.PlayPieceSelectedEffect(p); },
       EffectKind::PieceSelected, 0.01f},
      {"LockedUnlock", [](EffectManager& m, glm::vec3 p) { return m.PlayLockedUnlockEffect(p); },
       EffectKind::LockedUnlock, 0.01f},
      {"DecayBreak", [](EffectManager& m, glm::vec3 p) { return m.PlayDecayBreakEffect(p); }, EffectKind::DecayBreak,
       0.01f},
      {"LockedBreakExplode", [](EffectManager& m, glm::vec3 p) { return m.PlayLockedBreakExplodeEffect(p); },
       EffectKind::LockedBreak, 0.01f},
      {"SlotUpdate", [](EffectManager& m, glm::vec3 p) { return m.PlaySlotUpdateEffect(p); }, EffectKind::SlotUpdate,
       0.01f},
      {"RocketExplode", [](EffectManager& m, glm::vec3 p) { return m.PlayRocketExplodeEffect(p); },
       EffectKind::RocketExplode, 0.01f},
  };
  // Stops the build when a kind is added without a row here. A kind listed twice would pass this
  // count but fail the pool size check below, since its first effect is still busy.
  static_assert(std::size(cases) == EffectKindCount);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParticleEffect* effect = c.play(*manager, {1, 0, 5});
    ASSERT_NE(effect, nullptr);
    // Only y may change: a request at (1, 0, 5) lands at (1, 0.01, 5), or stays at (1, 0, 5) for
    // RopeSpawn.
    EXPECT_EQ(effect->GetTransform().Position(), glm::vec3(1, c.lift, 5));
    ASSERT_EQ(manager->Pool(c.kind).size(), 1u);
    EXPECT_EQ(manager->Pool(c.kind)[0].Get(), effect);
    // Cloned from its own kind's template.
    EXPECT_EQ(effect->Owner().Name(), templates[static_cast<size_t>(c.kind)]->Owner().Name());
  }
}

TEST_F(EffectManagerTest, AFinishedEffectIsDetachedFromWhereverItWasPut) {
  auto& holder = engine.ActiveScene().CreateObject("Holder");
  ParticleEffect* effect = manager->PlayPieceSelectedEffect({0, 0, 0});
  ASSERT_NE(effect, nullptr);
  effect->GetTransform().SetParent(&holder.Transform());
  // One frame more than the 120 that make up the two busy seconds.
  engine.RunFrames(121);
  EXPECT_EQ(effect->GetTransform().Parent(), nullptr);
  EXPECT_FALSE(effect->Owner().ActiveSelf());
  // Destroying the object it was under no longer takes the pooled effect.
  engine.DestroyImmediate(holder);
  // The pool's reference would read null here if the effect had been destroyed along with the
  // holder.
  EXPECT_NE(manager->Pool(EffectKind::PieceSelected)[0].Get(), nullptr);
}

TEST_F(EffectManagerTest, AKindWithoutTemplateOrADestroyedEffectIsSkipped) {
  manager->Templates[static_cast<size_t>(EffectKind::SlotUpdate)] = nullptr;
  EXPECT_EQ(manager->PlaySlotUpdateEffect({0, 0, 0}), nullptr);

  ParticleEffect* effect = manager->PlayFrozenBreakEffect({0, 0, 0});
  ASSERT_NE(effect, nullptr);
  engine.DestroyImmediate(effect->Owner());
  engine.RunFrames(121);  // its play task finds it gone
  ParticleEffect* next = manager->PlayFrozenBreakEffect({0, 0, 0});
  ASSERT_NE(next, nullptr);
  // The entry of the destroyed effect cannot be reused but is not removed either, so the new clone
  // brings the size to two.
  EXPECT_EQ(manager->Pool(EffectKind::FrozenBreak).size(), 2u);
}

TEST_F(EffectManagerTest, ANewManagerReplacesTheOldOneAtOnce) {
  EXPECT_EQ(EffectManager::Instance(), manager);
  // Taken before the replacement, because afterwards the manager pointer no longer leads to a live
  // component.
  platform::SceneObject& oldObject = manager->Owner();
  EffectManager& replacement = Create("Effects2", templates);
  EXPECT_EQ(EffectManager::Instance(), &replacement);
  EXPECT_TRUE(oldObject.IsDestroyed());
  engine.DestroyImmediate(replacement.Owner());
  EXPECT_EQ(EffectManager::Instance(), nullptr);
}

}  // namespace
}  // namespace quillmoor
