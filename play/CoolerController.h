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

/// The cooler power-up's tool: a pooled canister that tilts back, waits,
/// tips over the decaying block it was placed on and sprays it.
class CoolerController : public platform::ComponentOf<CoolerController> {
 public:
  /// Seconds of game time of the tilt back, the pause, the tip and the spray.
  static constexpr float TiltDuration = 0.3f;
  static constexpr float PauseDuration = 0.15f;
  static constexpr float TipDuration = 0.2f;
  static constexpr float SprayDuration = 1.0f;
  /// Local rotations (Euler degrees) of the tilt back and of the tip.
  static constexpr glm::vec3 TiltEuler{-20.0f, -70.0f, 0.0f};
  static constexpr glm::vec3 TipEuler{40.0f, -70.0f, 0.0f};

  // ---- template settings ----
  /// Timing of both swings (from 0 at 0 to 1 at 1).
  LerpType animationCurve = LerpType::EaseInOutQuad;
  /// The tilting part (in the cooler's own tree).
  platform::Transform* coolerTrans = nullptr;
  /// The spray.
  platform::ParticleEffect* particle = nullptr;

  // ---- recorded at the start of each use ----
  /// World position and local rotation of coolerTrans, put back after the callback.
  glm::vec3 initialPosition{0.0f};
  glm::quat initialRotation{1.0f, 0.0f, 0.0f, 0.0f};

  /// Tilts back (0.3 s), pauses (0.15 s), tips (0.2 s), sprays, and calls
  /// back 1 s after the spray started. Then the part goes back to its
  /// recorded pose and the cooler deactivates itself (back to its pool).
  platform::Task CRCoolerAnim(std::function<void()> callback);

  void RemapReferences(const platform::CloneMap& map) override;
};

}  // namespace quillmoor
