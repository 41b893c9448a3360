#pragma once
#include <functional>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "play/LerpType.h"
#include "platform/core/CloneMap.h"
#include "platform/core/Component.h"

namespace platform {
class ParticleEffect;
}

namespace quillmoor {

/// A key tool for locked blocks: it rises while turning two full turns,
/// then the unlock effect plays above it. Pooled like the other tools;
/// nothing in a level attempt uses it yet.
class KeyController : public platform::ComponentOf<KeyController> {
 public:
  /// Seconds of game time before the key moves, of the turn, and after the effect.
  static constexpr float StartDelay = 0.15f;
  static constexpr float TurnDuration = 0.75f;
  static constexpr float AfterEffectDelay = 1.0f;
  /// Local height the key rises to, and degrees it turns.
  static constexpr float RaisedHeight = 1.0f;
  static constexpr float TotalTurn = 720.0f;

  // ---- template settings ----
  LerpType animationCurve = LerpType::EaseInOutCubic;
  /// The turning part (in the key's own tree).
  platform::Transform* keyTrans = nullptr;
  platform::ParticleEffect* sparksParticle = nullptr;

  // ---- recorded at the start of each use ----
  /// Local pose of keyTrans, put back after the callback.
  glm::vec3 initialPosition{0.0f};
  glm::quat initialRotation{1.0f, 0.0f, 0.0f, 0.0f};

  /// Waits 0.15 s, rises to local height 1 while turning 720° about the
  /// vertical over 0.75 s, plays the unlock effect 1 unit above the key's
  /// object, and calls back 1 s later. Then the part goes back to its
  /// recorded local pose and the key deactivates itself (back to its pool).
  platform::Task CRKeyAnim(std::function<void()> callback);

  void RemapReferences(const platform::CloneMap& map) override;
};

}  // namespace quillmoor
