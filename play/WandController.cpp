/*
 * Spins the wand frame by frame; the running total of degrees decides both when the callback fires
 * and when the spin ends.
 */
#include "play/WandController.h"

#include <algorithm>
#include <utility>

#include <glm/vec3.hpp>

#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/render/effects/ParticleEffect.h"

namespace quillmoor {

void WandController::RemapReferences(const platform::CloneMap& map) {
  parentTrans = map.Map(parentTrans);
  trailEffect = map.Map(trailEffect);
}

platform::Task WandController::CRWandAnim(std::function<void()> callback) {
  // Tested after the callback and after each wait, before members are touched again, as the wand
  // may be gone by then.
  platform::Ref<WandController> self(this);
  if (trailEffect) trailEffect->Play();
  float rotated = 0.0f;
  bool called = false;
  while (rotated < TotalTurn) {
    // At 0.02 s a frame this is 9.6°, so the callback comes on step 53 (508.8°); the min keeps the
    // total from passing 720°.
    const float step = std::min(TotalTurn / SpinDuration * platform::Time::Delta(), TotalTurn - rotated);
    if (parentTrans) parentTrans->Rotate(glm::vec3(0.0f, 1.0f, 0.0f), step);
    rotated += step;
    if (!called && rotated >= CallbackTurn) {
      called = true;
      if (callback) callback();
      if (!self) co_return;
    }
    co_await platform::Wait::Frame();
    if (!self) co_return;
  }
  if (parentTrans) parentTrans->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  Owner().SetActive(false);
}

}  // namespace quillmoor
