#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/effects/ParticleEffect.h"

namespace quillmoor {

/// The kinds of short particle effect the play scene shows. The values index
/// EffectManager::Templates.
enum class EffectKind : int32_t {
  RopeSpawn = 0,
  FrozenBreak,
  ObjectDecayed,
  DecayCoolOff,
  HolderCompleted,
  PieceCompleted,
  PieceSelected,
  LockedUnlock,
  DecayBreak,
  LockedBreak,
  SlotUpdate,
  RocketExplode,
};
inline constexpr size_t EffectKindCount = 12;

/// Plays short particle effects at world positions, each kind from its own
/// pool of objects cloned from that kind's template. An effect object is busy
/// for EffectBusySeconds whatever its particles do, then it is deactivated
/// and free again; a burst within that time simply creates more objects (no
/// limit). One per play scene, reached through Instance(); the pools live and
/// die with the scene.
class EffectManager : public platform::ComponentOf<EffectManager> {
 public:
  /// Seconds of game time an effect object stays busy after it was played.
  static constexpr float EffectBusySeconds = 2.0f;
  /// World units every kind but the rope's is raised above the requested
  /// point, so the effect is not hidden inside the surface it appears on.
  static constexpr float Lift = 0.01f;

  EffectManager() = default;
  /// Copies the templates; the pools of a clone start empty.
  EffectManager(const EffectManager& other) : ComponentOf(other), Templates(other.Templates) {}

  /// The live effect manager, or null; callers that may run without one
  /// (the rope in the home scene) check.
  static EffectManager* Instance() { return instance; }

  /// One template per kind (a setting; null leaves that kind silent). The
  /// templates are not owned: they live on the template shelf.
  std::array<platform::ParticleEffect*, EffectKindCount> Templates{};

  /// Exactly at pos: each rope segment as the rope is built or strengthened.
  platform::ParticleEffect* PlayRopeSpawnEffect(glm::vec3 pos) { return Play(EffectKind::RopeSpawn, pos); }
  // The others appear Lift above pos.
  platform::ParticleEffect* PlayFrozenBreakEffect(glm::vec3 pos) { return Play(EffectKind::FrozenBreak, pos); }
  platform::ParticleEffect* PlayObjectDecayedEffect(glm::vec3 pos) { return Play(EffectKind::ObjectDecayed, pos); }
  platform::ParticleEffect* PlayDecayCoolOffEffect(glm::vec3 pos) { return Play(EffectKind::DecayCoolOff, pos); }
  platform::ParticleEffect* PlayHolderCompletedEffect(glm::vec3 pos) { return Play(EffectKind::HolderCompleted, pos); }
  platform::ParticleEffect* PlayPieceCompleteEffect(glm::vec3 pos) { return Play(EffectKind::PieceCompleted, pos); }
  platform::ParticleEffect* PlayPieceSelectedEffect(glm::vec3 pos) { return Play(EffectKind::PieceSelected, pos); }
  platform::ParticleEffect* PlayLockedUnlockEffect(glm::vec3 pos) { return Play(EffectKind::LockedUnlock, pos); }
  platform::ParticleEffect* PlayDecayBreakEffect(glm::vec3 pos) { return Play(EffectKind::DecayBreak, pos); }
  platform::ParticleEffect* PlayLockedBreakExplodeEffect(glm::vec3 pos) { return Play(EffectKind::LockedBreak, pos); }
  platform::ParticleEffect* PlaySlotUpdateEffect(glm::vec3 pos) { return Play(EffectKind::SlotUpdate, pos); }
  platform::ParticleEffect* PlayRocketExplodeEffect(glm::vec3 pos) { return Play(EffectKind::RocketExplode, pos); }

  /// Takes the kind's first free effect (or clones a new one from its
  /// template), places it and plays it; returns it, or null when the kind
  /// has no template or this manager is not active.
  platform::ParticleEffect* Play(EffectKind kind, glm::vec3 pos);

  /// The effects created so far for a kind, in creation order. Entries whose
  /// object was destroyed by someone else read as null and are skipped.
  const std::vector<platform::Ref<platform::ParticleEffect>>& Pool(EffectKind kind) const;

  void OnCreate() override;
  void OnDestroy() override;

 private:
  using PoolList = std::vector<platform::Ref<platform::ParticleEffect>>;
  PoolList& PoolOf(EffectKind kind);
  platform::Task CRPlayParticle(platform::Ref<platform::ParticleEffect> par);

  static inline EffectManager* instance = nullptr;

  PoolList listRopeSpawnEffect;
  PoolList listFrozenBreakEffect;
  PoolList listObjectDecayedEffect;
  PoolList listDecayCoolOffEffect;
  PoolList listHolderCompletedEffect;
  PoolList listPieceCompletedEffect;
  PoolList listPieceSelectedEffect;
  PoolList listLockedUnlockEffect;
  PoolList listDecayBreakEffect;
  PoolList listLockedBreakEffect;
  PoolList listSlotUpdateEffect;
  PoolList listRocketExplodEffect;
};

}  // namespace quillmoor
