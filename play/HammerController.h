#pragma once
#include <functional>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "play/LerpType.h"
#include "platform/core/CloneMap.h"
#include "platform/core/Component.h"

namespace quillmoor {

/// The hammer power-up's tool: a pooled object whose head swings back, waits,
/// and strikes the frozen block it was placed on.
class HammerController : public platform::ComponentOf<HammerController> {
 public:
  /// Seconds of game time of the wind-up, the pause and the strike.
  static constexpr float WindUpDuration = 0.3f;
  static constexpr float PauseDuration = 0.15f;
  static constexpr float StrikeDuration = 0.2f;
  /// World rotations (Euler degrees) at the top of the wind-up and at the strike.
  static constexpr glm::vec3 WindUpEuler{-20.0f, -35.0f, 0.0f};
  static constexpr glm::vec3 StrikeEuler{90.0f, -35.0f, 0.0f};

  // ---- template settings ----
  /// Timing of both swings; a curve from 0 at 0 to 1 at 1 ends each swing
  /// exactly on its target.
  LerpType animationCurve = LerpType::EaseInQuad;
  /// The swinging part (in the hammer's own tree).
  platform::Transform* hammerTrans = nullptr;

  // ---- recorded at the start of each swing ----
  /// World pose of hammerTrans, put back after the callback.
  glm::vec3 initialPosition{0.0f};
  glm::quat initialRotation{1.0f, 0.0f, 0.0f, 0.0f};

  /// Winds up (0.3 s), pauses (0.15 s) and strikes (0.2 s); the callback
  /// comes at the end of the strike. Then the part goes back to its recorded
  /// world pose and the hammer deactivates itself (back to its pool).
  platform::Task CRHammerAnim(std::function<void()> callback);

  void RemapReferences(const platform::CloneMap& map) override;
};

}  // namespace quillmoor
