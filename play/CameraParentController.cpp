/*
 * Fits the camera's vertical field of view to the screen shape and moves the rig that carries it.
 * The authored angle is captured once at creation and each fit starts from it, so repeated fits do
 * not compound. Level placement sets the camera's own transform, while shakes and glides run as
 * tasks on the rig's transform.
 */
#include "play/CameraParentController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/trigonometric.hpp>

#include "platform/core/Random.h"
#include "platform/core/Time.h"

namespace quillmoor {
namespace {

// Equal up to about one part in a million, with a floor for values near 0.
bool NearlyEqual(float a, float b) {
  // The floor keeps the tolerance above zero, so two zero values still pass the strict comparison
  // below.
  const float tolerance = std::max(1e-6f * std::max(std::abs(a), std::abs(b)),
                                   8.0f * std::numeric_limits<float>::denorm_min());
  return std::abs(a - b) < tolerance;
}

}  // namespace

void CameraParentController::OnCreate() {
  if (cam) referenceVerticalFov = cam->FieldOfView;
  FitCameraToAspect();
}

void CameraParentController::OnLateUpdate() {
  if (cam && !NearlyEqual(cam->Aspect(), lastAspect)) FitCameraToAspect();
}

void CameraParentController::FitCameraToAspect() {
  if (!cam) return;
  // Stored before the early return, so a camera that needs no fit is not tried again every frame.
  lastAspect = cam->Aspect();
  if (cam->Orthographic || lastAspect <= 0.0f) return;
  // Half-angle tangents scale with visible extent, angles do not. At aspect 0.45, k is 1.25 and a
  // 60 degree reference becomes about 71.6; wider screens keep k at 1.
  const float k = std::max(1.0f, ReferenceAspect / lastAspect);
  cam->FieldOfView = glm::degrees(2.0f * std::atan(k * std::tan(glm::radians(referenceVerticalFov) / 2.0f)));
}

void CameraParentController::SetCameraWithLevel(int gridWidth) {
  if (!cam) return;
  for (const CameraConfig& row : cameraConfigs) {
    if (row.minGridWidth <= gridWidth && gridWidth <= row.maxGridWidth) {
      platform::Transform& t = cam->GetTransform();
      t.SetPosition({t.Position().x, row.camYPos, row.camZPos});
      return;
    }
  }
}

void CameraParentController::Shake(float delay) { StartTask(CRShake(delay)); }

platform::Task CameraParentController::CRShake(float delay) {
  co_await platform::Wait::Seconds(delay);
  platform::Transform& rig = GetTransform();
  const glm::vec3 rest = rig.Position();
  float budget = shakeDuration;
  while (budget > 0.0f) {
    const glm::vec3 r = platform::Random::InsideUnitSphere();
    rig.SetPosition(rest + glm::vec3(r.x * shakeAmount, r.y * shakeAmount, 0.0f));
    // With the default settings, 0.5 of budget at 1.5 per second lasts about a third of a second.
    budget -= platform::Time::Delta() * decreaseFactor;
    co_await platform::Wait::Frame();
  }
  rig.SetPosition(rest);
}

void CameraParentController::MoveToPosition(float delay, glm::vec3 target, std::function<void()> callback) {
  StartTask(CRMoveToPosition(delay, target, std::move(callback)));
}

platform::Task CameraParentController::CRMoveToPosition(float delay, glm::vec3 target,
                                                        std::function<void()> callback) {
  co_await platform::Wait::Seconds(delay);
  platform::Transform& rig = GetTransform();
  const glm::vec3 start = rig.Position();
  constexpr float Duration = 0.75f;
  float elapsed = 0.0f;
  for (;;) {
    elapsed += platform::Time::Delta();
    if (elapsed >= Duration) break;
    const float x = std::clamp(elapsed / Duration, 0.0f, 1.0f);
    const float s = x * x * (3.0f - 2.0f * x);
    rig.SetPosition(start + (target - start) * s);
    co_await platform::Wait::Frame();
  }
  // The loop leaves before placing its last step, so this lands the rig exactly on target before
  // the callback runs.
  rig.SetPosition(target);
  if (callback) callback();
}

}  // namespace quillmoor
