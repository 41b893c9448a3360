/*
 * Runs the hammer's swing as one coroutine: wind-up, pause, strike, callback, then restoring the
 * recorded pose and deactivating the hammer. Without hammerTrans the swings are skipped, but the
 * pause, the callback and the deactivation still happen.
 */
#include "play/HammerController.h"

#include <utility>

#include "play/ToolSwing.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace quillmoor {

void HammerController::RemapReferences(const platform::CloneMap& map) { hammerTrans = map.Map(hammerTrans); }

platform::Task HammerController::CRHammerAnim(std::function<void()> callback) {
  // The hammer may be destroyed while the coroutine is suspended, so self is tested after each
  // wait before a member is touched.
  platform::Ref<platform::Component> self(this);
  if (hammerTrans) {
    initialPosition = hammerTrans->Position();
    initialRotation = hammerTrans->Rotation();
    co_await CRSwingPhase(self, hammerTrans, SwingSpace::World, initialRotation,
                          platform::Transform::FromEuler(WindUpEuler), animationCurve, WindUpDuration);
    if (!self) co_return;
  }
  co_await platform::Wait::Seconds(PauseDuration);
  if (!self) co_return;
  if (hammerTrans) {
    // The strike starts where the wind-up ended, so the head does not jump.
    co_await CRSwingPhase(self, hammerTrans, SwingSpace::World, hammerTrans->Rotation(),
                          platform::Transform::FromEuler(StrikeEuler), animationCurve, StrikeDuration);
    if (!self) co_return;
  }
  if (callback) callback();
  // The callback is outside code and may have destroyed the hammer.
  if (!self) co_return;
  if (hammerTrans) hammerTrans->SetPositionAndRotation(initialPosition, initialRotation);
  Owner().SetActive(false);
}

}  // namespace quillmoor
