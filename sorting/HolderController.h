#pragma once
#include <array>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "board/LevelData.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class MeshRenderer;
}

namespace quillmoor {

class BalloonController;

/// One holder: a pooled object of one colour with three balloon slots,
/// standing in a lane of the holder lanes. Balloons of its colour reserve a
/// slot before they fly; a landed balloon sits in its slot; the third landing
/// makes the holder put on its cap, lift away, shrink, pay a coin, tell the
/// lanes it is gone and deactivate. It bobs while it travels.
///
/// A slot is free, reserved (a balloon is on its way) or occupied (landed).
class HolderController : public platform::ComponentOf<HolderController> {
 public:
  static constexpr int SlotCount = 3;
  /// Seconds from the third landing until the holder is gone: a 0.5 s pause,
  /// 0.1 s squash, 0.3 s rise, 0.2 s shrink.
  static constexpr float LiftAwayDuration = 1.1f;

  HolderController() = default;
  /// Copies the settings; a copy starts empty.
  HolderController(const HolderController& other);

  // ---- template settings (in the holder's own tree) ----
  /// The body, coloured with the holder's colour.
  platform::MeshRenderer* meshRenderer = nullptr;
  /// The cap, coloured the same.
  platform::MeshRenderer* capMeshRenderer = nullptr;
  /// The visible body, bobbed while the holder moves. May be absent.
  platform::Transform* meshParent = nullptr;
  /// The cap, hidden until the holder completes.
  platform::Transform* capTrans = nullptr;
  /// World units per second.
  float moveSpeed = 5.0f;
  /// World units: amplitude of the bob.
  float bounceHeight = 0.25f;
  /// Radians per second of the bob.
  float bounceSpeed = 15.0f;
  /// Where landed balloons sit; slot i is the target of the balloon that reserved i.
  std::array<platform::Transform*, SlotCount> balloonSlots{};

  /// Prepares a pooled holder (already placed and activated) and sends it to
  /// targetPos. A reused holder gets back the template's scale and cap pose,
  /// and balloons left in its slots from its last use go back to their pool.
  void OnInit(PuzzleColor color, int laneIndex, glm::vec3 targetPos);
  /// Travels to a world position, bobbing on the way (restarts the bob).
  void MoveTo(glm::vec3 targetPos);

  /// Some slot is not reserved.
  bool HasAvailableSlot() const;
  /// Some slot has no landed balloon.
  bool HasEmptySlot() const;
  /// Reserves the lowest free slot; its index, or −1 when all are reserved.
  int ReserveSlot();
  /// Gives back a reservation, and the landed balloon if there is one.
  /// Indexes outside 0..2 are ignored.
  void FreeSlot(int slotIndex);
  /// A balloon has landed in its reserved slot: it becomes a child of the
  /// slot. The third landing starts the lift-away.
  void OnBalloonArrived(int slotIndex, BalloonController* balloon);

  PuzzleColor Color() const { return puzzleColor; }
  /// True once the lift-away has finished.
  bool IsDead() const { return isDead; }
  const std::array<platform::Transform*, SlotCount>& BalloonSlots() const { return balloonSlots; }
  /// A holder marked as target is never offered by the slot searches.
  bool MarkAsTarget() const { return isTarget; }
  void SetMarkAsTarget(bool value) { isTarget = value; }
  /// True while the holder travels; a moving holder is never offered.
  bool IsMoving() const { return isMoving; }
  void SetIsMoving(bool value) { isMoving = value; }
  /// The lane whose list holds this holder.
  int LaneIndex() const { return laneIndex; }
  void SetLaneIndex(int value) { laneIndex = value; }
  int ArrivedBalloonsCount() const { return arrivedBalloonsCount; }
  bool IsSlotReserved(int slotIndex) const;
  /// The balloon landed in a slot, or null.
  BalloonController* OccupiedBalloon(int slotIndex) const;

  void OnCreate() override;
  void RemapReferences(const platform::CloneMap& map) override;

 private:
  platform::Task CRMoveTo(glm::vec3 targetPos);
  platform::Task CRBounce();
  platform::Task CRRiseAndDisable();
  void ResetMeshHeight();
  /// Puts the template's scale and cap pose back and sends leftover balloons home.
  void RestoreTemplateState();

  // Runtime state.
  std::array<platform::Ref<BalloonController>, SlotCount> occupiedBalloons{};
  std::array<bool, SlotCount> slotReserved{};
  PuzzleColor puzzleColor = PuzzleColor::None;
  platform::TaskHandle moveTask;
  platform::TaskHandle bounceTask;
  glm::vec3 meshLocalStartPos{0.0f};
  int arrivedBalloonsCount = 0;
  int laneIndex = -1;
  bool isDead = false;
  bool isMoving = false;
  bool isTarget = false;

  // The template's pose, taken when the holder is first created.
  glm::vec3 templateScale{1.0f};
  glm::vec3 capStartPos{0.0f};
  glm::quat capStartRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 capStartScale{1.0f};
};

}  // namespace quillmoor
