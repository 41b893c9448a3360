#pragma once
#include <glm/vec3.hpp>

#include "board/LevelData.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class RigidBody;
class SphereCollider;
class MeshRenderer;
}  // namespace platform

namespace quillmoor {

class HolderController;

/// One balloon: a pooled object with a rigid body, a sphere collider and a
/// renderer. A block of a tapped piece places it, activates it and calls
/// OnInit; it rises and grows, waits as a physics body at height 0.5 (pushed
/// about by the scene's sideways gravity, the rope and other balloons), and
/// from 2 s on asks the holder lanes for a front holder of its colour. With a
/// slot reserved it flies there along a curve, lands, squashes and shines.
///
/// While it is active, not in a holder and not flying to one, it is a
/// waiting balloon: those are what the rope has to hold.
class BalloonController : public platform::ComponentOf<BalloonController> {
 public:
  BalloonController() = default;
  /// Copies the settings; a copy starts in the neutral state.
  BalloonController(const BalloonController& other);

  // ---- template settings (in the balloon's own tree) ----
  platform::RigidBody* rigidbody3D = nullptr;
  /// Off while the balloon rises, flies and rests in a holder.
  platform::SphereCollider* sphereCollider = nullptr;
  platform::MeshRenderer* meshRenderer = nullptr;
  /// Seconds of game time the rise takes.
  float animationDuration = 0.2f;

  /// Seconds from OnInit until the first search for a holder.
  static constexpr double FirstSearchDelay = 2.0;
  /// Seconds between two searches that found no free slot.
  static constexpr double SearchInterval = 0.1;
  /// Seconds of game time of the flight itself (after the slot's start delay).
  static constexpr float TotalFlightTime = 0.75f;
  /// Seconds of game time of the squash after landing.
  static constexpr float LandSquashDuration = 0.15f;
  /// Local scale of a balloon sitting in a holder.
  static constexpr glm::vec3 NormalScale{1.5f, 1.5f, 1.5f};

  /// Starts a released balloon of that colour. The block has placed and
  /// activated it.
  void OnInit(PuzzleColor color);
  /// Sends a waiting balloon to a slot the caller has already reserved (the
  /// wand). Ignored (the reservation untouched) for a negative slot, a
  /// missing holder, an inactive balloon, or one already flying or in a holder.
  void ForceFlyToHolder(HolderController* targetHolder, int slotIndex, float extraDelay);
  /// Back to the neutral, inactive state: careful, this deactivates the
  /// balloon, which returns it to its pool.
  void OnDespawn();

  PuzzleColor BalloonColor() const { return balloonColor; }
  /// True from the moment it has a slot and starts its flight.
  bool IsFlyingToHolder() const { return isFlyingToHolder; }
  /// True from its landing on.
  bool IsInHolder() const { return isInHolder; }

  /// (1 − t)² from + 2(1 − t)t middle + t² to.
  static glm::vec3 CalculateQuadraticBezierPoint(float t, glm::vec3 from, glm::vec3 middle, glm::vec3 to);

  void RemapReferences(const platform::CloneMap& map) override;

 private:
  platform::Task CRRiseAndScale();
  platform::Task CRCheckAndFlyToHolder();
  platform::Task CRFlyToSlot(platform::Ref<HolderController> targetHolder, int slotIndex);
  platform::Task CRForceFlyToHolder(platform::Ref<HolderController> targetHolder, int slotIndex, float extraDelay);
  platform::Task CRShine();

  /// Kinematic, no collider: moved by code only.
  void MakeKinematic();
  /// Sets the shine values on the renderer, keeping its other values
  /// (a negative id is skipped).
  void SetShine(int idA, float valueA, int idB = -1, float valueB = 0.0f);

  PuzzleColor balloonColor = PuzzleColor::None;
  bool isFlyingToHolder = false;
  bool isInHolder = false;
};

}  // namespace quillmoor
