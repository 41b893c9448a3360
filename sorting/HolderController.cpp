/*
 * Carries one holder from its reuse out of the pool to its lift-away. OnInit resets the runtime
 * state and calls MoveTo, which runs two tasks side by side: one moves the whole object, the other
 * bobs only the mesh. Callers then reserve a slot and report the landing with that same index;
 * slotReserved and occupiedBalloons run in parallel by index, and arrivedBalloonsCount decides
 * when CRRiseAndDisable starts. That task ends by telling HolderManager and deactivating the
 * object, so OnInit has to run again before the next use.
 */
#include "sorting/HolderController.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "play/EffectManager.h"
#include "platform/core/CloneMap.h"
#include "platform/core/Time.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "sorting/BalloonController.h"
#include "sorting/HolderManager.h"
#include "sorting/LevelAttempt.h"

namespace quillmoor {
namespace {

using platform::Task;
namespace Wait = platform::Wait;

const int ColorID = platform::PropertyToID("_Color");

// Eased progress from 0 to 1, flat at both ends. With elapsed 0.025 of 0.1, t is 0.25 and the
// result is 0.0625 × 2.5 = 0.156. The clamp holds a frame that overshoots the length at exactly 1,
// so a mix ends on its target value. length must not be zero.
float SmoothStep01(double elapsed, double length) {
  const float t = std::clamp(static_cast<float>(elapsed / length), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

bool ValidSlot(int slotIndex) { return slotIndex >= 0 && slotIndex < HolderController::SlotCount; }

}  // namespace

// Reservations, task handles and the saved pose stay at their defaults, so a copy has no hold on
// the source's balloons or tasks. The copied pointers name the source's tree until RemapReferences
// replaces them.
HolderController::HolderController(const HolderController& other)
    : ComponentOf(other),
      meshRenderer(other.meshRenderer),
      capMeshRenderer(other.capMeshRenderer),
      meshParent(other.meshParent),
      capTrans(other.capTrans),
      moveSpeed(other.moveSpeed),
      bounceHeight(other.bounceHeight),
      bounceSpeed(other.bounceSpeed),
      balloonSlots(other.balloonSlots) {}

void HolderController::RemapReferences(const platform::CloneMap& map) {
  meshRenderer = map.Map(meshRenderer);
  capMeshRenderer = map.Map(capMeshRenderer);
  meshParent = map.Map(meshParent);
  capTrans = map.Map(capTrans);
  for (platform::Transform*& slot : balloonSlots) slot = map.Map(slot);
}

void HolderController::OnCreate() {
  // The pose the template gave this holder, to come back to each time it is reused.
  templateScale = GetTransform().LocalScale();
  if (capTrans) {
    capStartPos = capTrans->LocalPosition();
    capStartRotation = capTrans->LocalRotation();
    capStartScale = capTrans->LocalScale();
  }
}

void HolderController::RestoreTemplateState() {
  // A holder that lifted away was left shrunk to nothing with its cap on and
  // its three balloons still in their slots.
  GetTransform().SetLocalScale(templateScale);
  if (capTrans) {
    capTrans->SetLocalPosition(capStartPos);
    capTrans->SetLocalRotation(capStartRotation);
    capTrans->SetLocalScale(capStartScale);
  }
  // Collected first and despawned afterwards, so OnDespawn may change a slot's children without
  // disturbing the loop that walks them.
  std::vector<BalloonController*> leftovers;
  for (platform::Transform* slot : balloonSlots) {
    if (!slot) continue;
    for (platform::Transform* child : slot->Children())
      if (auto* balloon = child->Object().GetComponent<BalloonController>()) leftovers.push_back(balloon);
  }
  for (BalloonController* balloon : leftovers) balloon->OnDespawn();
}

void HolderController::OnInit(PuzzleColor color, int lane, glm::vec3 targetPos) {
  // Has to run while last use's balloons are still children of the slots: resetting
  // occupiedBalloons further down only drops references and sends nothing home.
  RestoreTemplateState();
  isDead = false;
  isTarget = false;
  puzzleColor = color;
  laneIndex = lane;
  arrivedBalloonsCount = 0;
  slotReserved.fill(false);
  for (auto& occupant : occupiedBalloons) occupant.Reset();
  if (capTrans) capTrans->Object().SetActive(false);
  if (meshParent) meshLocalStartPos = meshParent->LocalPosition();
  MoveTo(targetPos);

  LevelAttempt* attempt = LevelAttempt::Current();
  platform::MaterialPropertyBlock fallback;
  platform::MaterialPropertyBlock& block = attempt ? attempt->MPB() : fallback;
  // The attempt's block is reused between callers, so older values are cleared before the colour
  // goes in. Without an attempt the local block is used and the holder turns white.
  block.Clear();
  block.SetColor(ColorID, attempt ? attempt->GetColor(color) : glm::vec4(1.0f));
  if (meshRenderer) meshRenderer->SetPropertyBlock(block);
  if (capMeshRenderer) capMeshRenderer->SetPropertyBlock(block);
}

void HolderController::MoveTo(glm::vec3 targetPos) {
  // Both old tasks stop first, or two moves would write the same position. The bob is started
  // before the move so that bounceTask already holds the new handle when CRMoveTo stops it on
  // arrival.
  StopTask(moveTask);
  StopTask(bounceTask);
  bounceTask = StartTask(CRBounce());
  moveTask = StartTask(CRMoveTo(targetPos));
}

void HolderController::ResetMeshHeight() {
  if (!meshParent) return;
  glm::vec3 p = meshParent->LocalPosition();
  p.y = meshLocalStartPos.y;
  meshParent->SetLocalPosition(p);
}

Task HolderController::CRMoveTo(glm::vec3 targetPos) {
  isMoving = true;
  platform::Transform& t = GetTransform();
  while (glm::distance(t.Position(), targetPos) > 0.02f) {
    const glm::vec3 position = t.Position();
    const glm::vec3 toTarget = targetPos - position;
    const float distance = glm::length(toTarget);
    const float step = moveSpeed * platform::Time::Delta();
    // At speed 5 a 0.02 s frame gives a step of 0.1: from 0.5 away the holder covers a fifth of
    // the way, from 0.05 away it lands on the target instead of passing it. The loop condition
    // keeps distance above 0.02, so the division never meets zero.
    t.SetPosition(step >= distance ? targetPos : position + toTarget / distance * step);
    co_await Wait::Frame();
  }
  t.SetPosition(targetPos);
  StopTask(bounceTask);
  bounceTask = {};
  // The bob can be stopped at any point of its sine, so the mesh is put back to its resting
  // height.
  ResetMeshHeight();
  isMoving = false;
  moveTask = {};
}

// Has no end of its own; it runs until someone stops bounceTask. With the default settings the
// mesh swings 0.25 above and below its resting height, about once every 0.42 s.
Task HolderController::CRBounce() {
  double time = 0.0;
  for (;;) {
    if (meshParent) {
      glm::vec3 p = meshParent->LocalPosition();
      p.y = meshLocalStartPos.y + bounceHeight * std::sin(static_cast<float>(time) * bounceSpeed);
      meshParent->SetLocalPosition(p);
    }
    co_await Wait::Frame();
    time += platform::Time::Delta();
  }
}

bool HolderController::HasAvailableSlot() const {
  return std::any_of(slotReserved.begin(), slotReserved.end(), [](bool reserved) { return !reserved; });
}

bool HolderController::HasEmptySlot() const {
  return std::any_of(occupiedBalloons.begin(), occupiedBalloons.end(), [](const auto& b) { return !b.Get(); });
}

int HolderController::ReserveSlot() {
  for (int i = 0; i < SlotCount; ++i) {
    if (!slotReserved[static_cast<size_t>(i)]) {
      slotReserved[static_cast<size_t>(i)] = true;
      return i;
    }
  }
  return -1;
}

void HolderController::FreeSlot(int slotIndex) {
  if (!ValidSlot(slotIndex)) return;
  const auto i = static_cast<size_t>(slotIndex);
  slotReserved[i] = false;
  // Only a landed balloon was counted, so giving back a reservation still in flight leaves
  // arrivedBalloonsCount alone.
  if (occupiedBalloons[i].Get()) {
    occupiedBalloons[i].Reset();
    arrivedBalloonsCount = std::max(0, arrivedBalloonsCount - 1);
  }
}

bool HolderController::IsSlotReserved(int slotIndex) const {
  return ValidSlot(slotIndex) && slotReserved[static_cast<size_t>(slotIndex)];
}

BalloonController* HolderController::OccupiedBalloon(int slotIndex) const {
  return ValidSlot(slotIndex) ? occupiedBalloons[static_cast<size_t>(slotIndex)].Get() : nullptr;
}

// Call once per landing, with the index ReserveSlot returned: the count rises on each call with a
// valid index.
void HolderController::OnBalloonArrived(int slotIndex, BalloonController* balloon) {
  if (!ValidSlot(slotIndex)) return;
  const auto i = static_cast<size_t>(slotIndex);
  occupiedBalloons[i].Reset(balloon);
  ++arrivedBalloonsCount;
  if (balloon && balloonSlots[i]) {
    // From now on it moves, scales and hides with the holder.
    platform::Transform& b = balloon->GetTransform();
    b.SetParent(balloonSlots[i], true);
    b.SetLocalPosition(glm::vec3(0.0f));
  }
  if (arrivedBalloonsCount > 2) {
    PlayGameSound(&SoundManager::HolderComplete);
    if (CoinEffectScreen* screen = CoinEffectScreen::Current(); screen && screen->IsScreenActive())
      screen->CreateCoinEffect(GetTransform().Position(), LevelData::CoinsPerCompletedHolder);
    StartTask(CRRiseAndDisable());
  }
}

Task HolderController::CRRiseAndDisable() {
  platform::Transform& t = GetTransform();
  co_await Wait::Seconds(0.5);

  // Read after the pause, so the animation starts from wherever the holder stands by then.
  const glm::vec3 baseScale = t.LocalScale();
  const glm::vec3 basePos = t.Position();
  const glm::vec3 squashedScale = baseScale * glm::vec3(1.2f, 0.8f, 1.2f);
  double elapsed = 0.0;
  while (elapsed < 0.1) {
    elapsed += platform::Time::Delta();
    t.SetLocalScale(glm::mix(baseScale, squashedScale, SmoothStep01(elapsed, 0.1)));
    co_await Wait::Frame();
  }
  t.SetLocalScale(squashedScale);

  if (capTrans) capTrans->Object().SetActive(true);
  // The cap slides from its template position to the holder's local origin while the whole holder
  // rises 2 units.
  const glm::vec3 capPos = capTrans ? capTrans->LocalPosition() : glm::vec3(0.0f);
  const glm::vec3 raisedPos = basePos + glm::vec3(0.0f, 2.0f, 0.0f);
  elapsed = 0.0;
  while (elapsed < 0.3) {
    elapsed += platform::Time::Delta();
    const float s = SmoothStep01(elapsed, 0.3);
    t.SetLocalScale(glm::mix(squashedScale, baseScale, s));
    t.SetPosition(glm::mix(basePos, raisedPos, s));
    if (capTrans) capTrans->SetLocalPosition(glm::mix(capPos, glm::vec3(0.0f), s));
    co_await Wait::Frame();
  }
  t.SetLocalScale(baseScale);
  t.SetPosition(raisedPos);
  if (capTrans) capTrans->SetLocalPosition(glm::vec3(0.0f));

  elapsed = 0.0;
  while (elapsed < 0.2) {
    elapsed += platform::Time::Delta();
    t.SetLocalScale(glm::mix(baseScale, glm::vec3(0.0f), SmoothStep01(elapsed, 0.2)));
    co_await Wait::Frame();
  }

  StopTask(moveTask);
  StopTask(bounceTask);
  ResetMeshHeight();
  // Set before the lanes are told, because that call can go as far as ending the attempt.
  // Deactivation waits until the lanes and the effect have been served.
  isDead = true;
  if (LevelAttempt* attempt = LevelAttempt::Current())
    if (HolderManager* lanes = attempt->GetHolderManager()) lanes->OnHolderDestroyed(this, laneIndex);
  if (EffectManager* effects = EffectManager::Instance()) effects->PlayHolderCompletedEffect(t.Position());
  Owner().SetActive(false);
}

}  // namespace quillmoor
