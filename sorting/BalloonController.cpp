/*
 * Runs a balloon as a chain of tasks: OnInit starts the rise and the holder search together, the
 * search passes a reserved slot to CRFlyToSlot, and a landing ends in CRShine. ForceFlyToHolder is
 * the second way in: it stops the running tasks and joins the same flight. The slot is reserved
 * before the flight starts, so a flight that fails has to give it back. OnDespawn undoes what
 * these tasks leave behind in flags, physics, scale and parent. Shader values pass through a
 * shared property block, which is cleared or reloaded before each use.
 */
#include "sorting/BalloonController.h"

#include <algorithm>

#include <glm/common.hpp>

#include "platform/core/CloneMap.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "sorting/HolderController.h"
#include "sorting/HolderManager.h"
#include "sorting/LevelAttempt.h"

namespace quillmoor {
namespace {

using platform::Task;
namespace Wait = platform::Wait;

const int ColorID = platform::PropertyToID("_Color");
const int ShineStrengthID = platform::PropertyToID("_ShineStrength");
const int ShineProgressID = platform::PropertyToID("_ShineProgress");
const int FlashStrengthID = platform::PropertyToID("_FlashStrength");

// The attempt's shared scratch block; a balloon shown outside a level attempt
// (a test, a tool) uses one of its own.
platform::MaterialPropertyBlock& Scratch() {
  if (LevelAttempt* attempt = LevelAttempt::Current()) return attempt->MPB();
  static platform::MaterialPropertyBlock fallback;
  return fallback;
}

bool IsPlaying() {
  const LevelAttempt* attempt = LevelAttempt::Current();
  return attempt && attempt->GetIngameState() == IngameState::Ingame_Playing;
}

// A holder a balloon may still land in: not destroyed, active in the scene.
bool IsThere(const platform::Ref<HolderController>& holder) {
  HolderController* h = holder.Get();
  return h && h->Owner().ActiveInHierarchy();
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

// The colour and both flags are left out on purpose of the list, so they take their default
// values. The copied pointers still refer to the source's parts until RemapReferences replaces
// them with the clone's own.
BalloonController::BalloonController(const BalloonController& other)
    : ComponentOf(other),
      rigidbody3D(other.rigidbody3D),
      sphereCollider(other.sphereCollider),
      meshRenderer(other.meshRenderer),
      animationDuration(other.animationDuration) {}

void BalloonController::RemapReferences(const platform::CloneMap& map) {
  rigidbody3D = map.Map(rigidbody3D);
  sphereCollider = map.Map(sphereCollider);
  meshRenderer = map.Map(meshRenderer);
}

glm::vec3 BalloonController::CalculateQuadraticBezierPoint(float t, glm::vec3 from, glm::vec3 middle, glm::vec3 to) {
  const float u = 1.0f - t;
  return u * u * from + 2.0f * u * t * middle + t * t * to;
}

void BalloonController::OnInit(PuzzleColor color) {
  isFlyingToHolder = false;
  isInHolder = false;
  balloonColor = color;
  if (rigidbody3D) {
    rigidbody3D->SetLinearVelocity(glm::vec3(0.0f));
    rigidbody3D->SetAngularVelocity(glm::vec3(0.0f));
  }
  if (meshRenderer) {
    platform::MaterialPropertyBlock& block = Scratch();
    // Starting from an empty block also drops shine and flash values left on the renderer by an
    // earlier use.
    block.Clear();
    const LevelAttempt* attempt = LevelAttempt::Current();
    block.SetColor(ColorID, attempt ? attempt->GetColor(color) : glm::vec4(1.0f));
    meshRenderer->SetPropertyBlock(block);
  }
  // The two run side by side: the search waits 2 s, the rise is over after 0.7 s.
  StartTask(CRRiseAndScale());
  StartTask(CRCheckAndFlyToHolder());
}

// Leaves the gravity setting alone; the flight paths switch it off themselves.
void BalloonController::MakeKinematic() {
  if (sphereCollider) sphereCollider->SetEnabled(false);
  if (rigidbody3D) {
    rigidbody3D->SetKinematic(true);
    rigidbody3D->SetConstraints(platform::BodyConstraints::None);
  }
}

Task BalloonController::CRRiseAndScale() {
  MakeKinematic();
  platform::Transform& t = GetTransform();
  const glm::vec3 startPos = t.Position();
  const glm::vec3 targetPos{startPos.x, 0.5f, startPos.z};
  const glm::vec3 startScale = t.LocalScale();
  // The target is relative to the current scale, so OnDespawn's reset to 1 keeps a reused balloon
  // from doubling a size left over from its last flight.
  const glm::vec3 targetScale = 2.0f * startScale;
  double elapsed = 0.0;
  while (elapsed < animationDuration) {
    // Time advances before the pose is set, so the loop's last pass already reaches k = 1.
    elapsed += platform::Time::Delta();
    const float k = Clamp01(static_cast<float>(elapsed / animationDuration));
    t.SetPosition(glm::mix(startPos, targetPos, k));
    t.SetLocalScale(glm::mix(startScale, targetScale, k));
    co_await Wait::Frame();
  }
  PlayGameSound(&SoundManager::BalloonRise);
  t.SetPosition(targetPos);
  t.SetLocalScale(targetScale);

  // From here it waits as a physics body that moves only in the horizontal
  // plane, pulled by the scene's sideways gravity.
  if (rigidbody3D) {
    // The height is locked before the body becomes dynamic, so gravity cannot move it off the
    // plane in between.
    rigidbody3D->SetConstraints(platform::BodyConstraints::FreezePositionY);
    rigidbody3D->SetKinematic(false);
    rigidbody3D->SetUseGravity(true);
  }
  co_await Wait::Seconds(0.5);
  if (sphereCollider) sphereCollider->SetEnabled(true);
}

Task BalloonController::CRCheckAndFlyToHolder() {
  // The rise task has to be finished before a flight begins, because its last steps turn physics
  // and the collider back on. An animationDuration above about 1.5 s would let them run into the
  // flight.
  co_await Wait::Seconds(FirstSearchDelay);
  platform::Ref<HolderController> target;
  int slot = -1;
  for (;;) {
    const LevelAttempt* attempt = LevelAttempt::Current();
    if (HolderManager* lanes = attempt ? attempt->GetHolderManager() : nullptr) {
      // The front holder is looked up again on each round, since it can change between searches.
      // The slot stays -1 while there is no matching holder or no free place.
      target.Reset(lanes->GetFrontHolderByColor(balloonColor));
      if (HolderController* holder = target.Get()) slot = holder->ReserveSlot();
    }
    if (slot == -1) co_await Wait::Seconds(SearchInterval);
    // Once the attempt is over a balloon never leaves, even with a slot it
    // has just reserved.
    while (!IsPlaying()) co_await Wait::Frame();
    if (slot != -1) break;
  }
  // From here on ForceFlyToHolder ignores this balloon, so it cannot be given a second slot.
  isFlyingToHolder = true;
  StartTask(CRFlyToSlot(target, slot));
}

Task BalloonController::CRFlyToSlot(platform::Ref<HolderController> targetHolder, int slotIndex) {
  // Staggers the take-off of balloons bound for one holder: slot 0 leaves at once, slot 3 after
  // 0.3 s.
  if (slotIndex > 0) co_await Wait::Seconds(slotIndex * 0.1);
  PlayGameSound(&SoundManager::BalloonJump);
  MakeKinematic();
  if (rigidbody3D) rigidbody3D->SetUseGravity(false);

  platform::Transform& self = GetTransform();
  // Read after the stagger and after physics is off, because a waiting balloon can still drift
  // until then.
  const glm::vec3 startPos = self.Position();
  // The squash blends from the current scale, so a balloon whose rise was cut short does not jump
  // in size.
  const glm::vec3 startScale = self.LocalScale();
  const glm::vec3 squashScale = NormalScale * glm::vec3(1.1f, 0.8f, 1.1f);
  const glm::vec3 stretchScale = NormalScale * glm::vec3(0.8f, 1.1f, 0.8f);
  constexpr float squashPhaseEnd = 0.15f;
  constexpr float stretchTransitionEnd = 0.45f;

  // Looks the slot up afresh on each call and gives null when the holder is destroyed or the index
  // is out of range, so no slot pointer is kept across a wait.
  auto slotTransform = [&]() -> platform::Transform* {
    HolderController* holder = targetHolder.Get();
    if (!holder || slotIndex < 0 || slotIndex >= HolderController::SlotCount) return nullptr;
    return holder->BalloonSlots()[static_cast<size_t>(slotIndex)];
  };

  // The slot's position is read again every frame, so the balloon follows a
  // holder that moves up its lane meanwhile. t is not clamped: the last frame
  // may fall a little short of 1 and the landing snaps to the slot.
  bool holderGone = false;
  double elapsed = 0.0;
  while (elapsed < TotalFlightTime) {
    platform::Transform* targetTrans = slotTransform();
    if (!IsThere(targetHolder) || !targetTrans) {
      holderGone = true;
      break;
    }
    const float t = static_cast<float>(elapsed / TotalFlightTime);
    const glm::vec3 end = targetTrans->Position();
    // The control point sits 6 above the midpoint, but the curve reaches only half of that: at t =
    // 0.5 the balloon is 3 above the midpoint.
    const glm::vec3 middle = (startPos + end) * 0.5f + glm::vec3(0.0f, 6.0f, 0.0f);
    self.SetPosition(CalculateQuadraticBezierPoint(t, startPos, middle, end));
    // Squashes until 0.15 of the flight (about 0.11 s), turns into the stretch by 0.45 (about 0.34
    // s) and keeps it until landing.
    if (t < squashPhaseEnd)
      self.SetLocalScale(glm::mix(startScale, squashScale, Clamp01(t / squashPhaseEnd)));
    else if (t < stretchTransitionEnd)
      self.SetLocalScale(glm::mix(squashScale, stretchScale,
                                  Clamp01((t - squashPhaseEnd) / (stretchTransitionEnd - squashPhaseEnd))));
    else
      self.SetLocalScale(stretchScale);
    elapsed += platform::Time::Delta();
    co_await Wait::Frame();
  }

  // Checked again because the holder may have gone during the loop's last wait, after its own
  // test.
  platform::Transform* targetTrans = slotTransform();
  if (holderGone || !IsThere(targetHolder) || !targetTrans) {
    // The holder went away: give the slot back and vanish.
    if (HolderController* holder = targetHolder.Get()) holder->FreeSlot(slotIndex);
    OnDespawn();
    co_return;
  }

  self.SetPosition(targetTrans->Position());
  // Set before the holder is told, so code it runs in response already sees the balloon as landed.
  // isFlyingToHolder stays true until OnDespawn or OnInit clears it.
  isInHolder = true;
  targetHolder->OnBalloonArrived(slotIndex, this);

  double landElapsed = 0.0;
  while (landElapsed < LandSquashDuration) {
    landElapsed += platform::Time::Delta();
    const float u = Clamp01(static_cast<float>(landElapsed / LandSquashDuration));
    // The first half goes from normal to squashed, the second half back, so the flattest point
    // comes at 0.075 s.
    if (u < 0.5f)
      self.SetLocalScale(glm::mix(NormalScale, squashScale, Clamp01(2.0f * u)));
    else
      self.SetLocalScale(glm::mix(squashScale, NormalScale, Clamp01(2.0f * (u - 0.5f))));
    co_await Wait::Frame();
  }
  self.SetLocalScale(NormalScale);
  StartTask(CRShine());
}

void BalloonController::SetShine(int idA, float valueA, int idB, float valueB) {
  if (!meshRenderer) return;
  platform::MaterialPropertyBlock& block = Scratch();
  // Loads the renderer's current values first; without this, setting the block would lose the
  // balloon's colour.
  meshRenderer->GetPropertyBlock(block);
  block.SetFloat(idA, valueA);
  if (idB >= 0) block.SetFloat(idB, valueB);
  meshRenderer->SetPropertyBlock(block);
}

Task BalloonController::CRShine() {
  // A glint sweeps across the balloon while a flash builds, then the flash fades.
  constexpr double duration = 1.0;
  SetShine(ShineStrengthID, 1.0f);
  double elapsed = 0.0;
  while (elapsed < duration) {
    elapsed += platform::Time::Delta();
    const float t = Clamp01(static_cast<float>(elapsed / duration));
    // Halfway through, the progress is 0.5 and the flash 1.5. The progress range runs half a unit
    // past 0 and 1 at either end.
    SetShine(ShineProgressID, glm::mix(-0.5f, 1.5f, t), FlashStrengthID, glm::mix(0.0f, 3.0f, t));
    co_await Wait::Frame();
  }
  // The glint is switched off in one step while the flash is still at 3; only the flash fades,
  // over the next 0.5 s.
  SetShine(ShineProgressID, -0.5f, ShineStrengthID, 0.0f);
  constexpr double fade = 0.5;
  elapsed = 0.0;
  while (elapsed < fade) {
    elapsed += platform::Time::Delta();
    const float t = Clamp01(static_cast<float>(elapsed / fade));
    SetShine(FlashStrengthID, glm::mix(3.0f, 0.0f, t));
    co_await Wait::Frame();
  }
}

void BalloonController::ForceFlyToHolder(HolderController* targetHolder, int slotIndex, float extraDelay) {
  // These tests come before any change, so a refused call leaves the balloon's own search running.
  if (slotIndex < 0 || !targetHolder || !Owner().ActiveInHierarchy() || isInHolder || isFlyingToHolder) return;
  StopAllTasks();  // its search, and its rise if it is still rising
  // The stopped rise may have left the body in any of its stages, so the physics state is set
  // again here.
  MakeKinematic();
  if (rigidbody3D) rigidbody3D->SetUseGravity(false);
  StartTask(CRForceFlyToHolder(platform::Ref<HolderController>(targetHolder), slotIndex, extraDelay));
}

Task BalloonController::CRForceFlyToHolder(platform::Ref<HolderController> targetHolder, int slotIndex,
                                           float extraDelay) {
  isFlyingToHolder = true;
  co_await Wait::Frame();
  // This delay adds to the stagger in CRFlyToSlot: slot 2 with an extra 0.5 s leaves after about
  // 0.7 s.
  if (extraDelay > 0.0f) co_await Wait::Seconds(extraDelay);
  co_await CRFlyToSlot(targetHolder, slotIndex);
}

void BalloonController::OnDespawn() {
  StopAllTasks();
  isFlyingToHolder = false;
  isInHolder = false;
  platform::Transform& t = GetTransform();
  t.SetParent(nullptr);
  // Set after the detach, so that a scale of 1 is not relative to a former parent.
  t.SetLocalScale(glm::vec3(1.0f));
  if (rigidbody3D) {
    rigidbody3D->SetLinearVelocity(glm::vec3(0.0f));
    rigidbody3D->SetAngularVelocity(glm::vec3(0.0f));
    rigidbody3D->SetKinematic(true);
    rigidbody3D->SetUseGravity(false);
    rigidbody3D->SetConstraints(platform::BodyConstraints::None);
  }
  if (sphereCollider) sphereCollider->SetEnabled(false);
  // Comes last because deactivating returns the balloon to its pool, and by then its state has to
  // be neutral.
  Owner().SetActive(false);
}

}  // namespace quillmoor
