/*
 * Plays a key's unlocking: after a delay the key rises and turns, an effect plays, the callback
 * runs, and the object is switched off with the key back in its starting pose.
 */
#include "play/KeyController.h"

#include <algorithm>
#include <utility>

#include <glm/common.hpp>

#include "play/EasyType.h"
#include "play/EffectManager.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/effects/ParticleEffect.h"

namespace quillmoor {

void KeyController::RemapReferences(const platform::CloneMap& map) {
  keyTrans = map.Map(keyTrans);
  sparksParticle = map.Map(sparksParticle);
}

platform::Task KeyController::CRKeyAnim(std::function<void()> callback) {
  // The object may be destroyed during a wait, so self is checked after each one before members
  // are touched.
  platform::Ref<KeyController> self(this);
  float startYaw = 0.0f;
  if (keyTrans) {
    // The pose is saved here and put back at the end, so another run starts from the same place.
    initialPosition = keyTrans->LocalPosition();
    initialRotation = keyTrans->LocalRotation();
    startYaw = keyTrans->LocalEulerAngles().y;
  }
  if (sparksParticle) sparksParticle->Stop();
  co_await platform::Wait::Seconds(StartDelay);
  if (!self) co_return;
  const glm::vec3 raised(initialPosition.x, RaisedHeight, initialPosition.z);
  float elapsed = 0.0f;
  do {
    elapsed += platform::Time::Delta();
    const float f = std::clamp(elapsed / TurnDuration, 0.0f, 1.0f);
    const float a = EasyType::MatchedLerpType(animationCurve, f);
    if (keyTrans) {
      // The height is clamped but the turn below is not, so a curve going past 1 turns the key
      // further without lifting it above RaisedHeight.
      keyTrans->SetLocalPosition(glm::mix(initialPosition, raised, std::clamp(a, 0.0f, 1.0f)));
      keyTrans->SetLocalEulerAngles({0.0f, startYaw + a * TotalTurn, 0.0f});
    }
    co_await platform::Wait::Frame();
    if (!self) co_return;
  } while (elapsed + static_cast<float>(platform::Time::Epsilon) < TurnDuration);
  if (EffectManager* effects = EffectManager::Instance())
    effects->PlayLockedUnlockEffect(GetTransform().Position() + glm::vec3(0.0f, 1.0f, 0.0f));
  co_await platform::Wait::Seconds(AfterEffectDelay);
  if (!self) co_return;
  if (callback) callback();
  // The callback itself may destroy this object.
  if (!self) co_return;
  if (keyTrans) {
    keyTrans->SetLocalPosition(initialPosition);
    keyTrans->SetLocalRotation(initialRotation);
  }
  Owner().SetActive(false);
}

}  // namespace quillmoor
