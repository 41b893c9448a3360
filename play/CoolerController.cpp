/*
 * Plays one use of the canister as a single task: tilt, pause, tip, spray, callback, then reset
 * and deactivation. The pose is recorded at the start and restored at the end, so a pooled cooler
 * begins its next use unrotated by this one. A missing part or particle skips its own steps, but
 * the pause and spray time still pass.
 */
#include "play/CoolerController.h"

#include <utility>

#include "play/ToolSwing.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/effects/ParticleEffect.h"

namespace quillmoor {

void CoolerController::RemapReferences(const platform::CloneMap& map) {
  coolerTrans = map.Map(coolerTrans);
  particle = map.Map(particle);
}

platform::Task CoolerController::CRCoolerAnim(std::function<void()> callback) {
  // Members may be touched after a wait only while this reference still holds, hence the check
  // after each one.
  platform::Ref<platform::Component> self(this);
  if (coolerTrans) {
    initialPosition = coolerTrans->Position();
    initialRotation = coolerTrans->LocalRotation();
  }
  if (particle) particle->Stop();
  if (coolerTrans) {
    co_await CRSwingPhase(self, coolerTrans, SwingSpace::Local, initialRotation,
                          platform::Transform::FromEuler(TiltEuler), animationCurve, TiltDuration);
    if (!self) co_return;
  }
  co_await platform::Wait::Seconds(PauseDuration);
  if (!self) co_return;
  if (coolerTrans) {
    // The tip starts where the tilt ended, so the canister does not jump.
    co_await CRSwingPhase(self, coolerTrans, SwingSpace::Local, coolerTrans->LocalRotation(),
                          platform::Transform::FromEuler(TipEuler), animationCurve, TipDuration);
    if (!self) co_return;
  }
  if (particle) particle->Play();
  co_await platform::Wait::Seconds(SprayDuration);
  if (!self) co_return;
  if (callback) callback();
  // The callback can destroy this cooler, so it is checked again before the pose is restored.
  if (!self) co_return;
  if (coolerTrans) {
    coolerTrans->SetPosition(initialPosition);
    coolerTrans->SetLocalRotation(initialRotation);
  }
  Owner().SetActive(false);
}

}  // namespace quillmoor
