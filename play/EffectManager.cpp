/*
 * Plays pooled particle effects: Play looks for an inactive object in the kind's pool, clones the
 * template if there is none, activates it and starts CRPlayParticle, which deactivates it again
 * after the busy time. The object's active flag is thus the only record of whether it is free.
 * Pools hold weak references, so an effect may vanish at any moment and is tested before use.
 */
#include "play/EffectManager.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace quillmoor {

using platform::ParticleEffect;
using platform::Ref;

void EffectManager::OnCreate() {
  // The newest manager wins: a play scene built again replaces the old one
  // at once, so its pools never play into a scene that is going away.
  if (instance && instance != this) {
    EffectManager* old = instance;
    instance = nullptr;
    platform::Engine::Current().DestroyImmediate(old->Owner());
  }
  instance = this;
}

void EffectManager::OnDestroy() {
  // A manager that was already replaced must not clear the pointer to its successor.
  if (instance == this) instance = nullptr;
}

EffectManager::PoolList& EffectManager::PoolOf(EffectKind kind) {
  // The order has to follow EffectKind, because the enum value is the index: RocketExplode is 11
  // and takes the twelfth entry.
  static constexpr std::array<PoolList EffectManager::*, EffectKindCount> lists = {
      &EffectManager::listRopeSpawnEffect,       &EffectManager::listFrozenBreakEffect,
      &EffectManager::listObjectDecayedEffect,   &EffectManager::listDecayCoolOffEffect,
      &EffectManager::listHolderCompletedEffect, &EffectManager::listPieceCompletedEffect,
      &EffectManager::listPieceSelectedEffect,   &EffectManager::listLockedUnlockEffect,
      &EffectManager::listDecayBreakEffect,      &EffectManager::listLockedBreakEffect,
      &EffectManager::listSlotUpdateEffect,      &EffectManager::listRocketExplodEffect,
  };
  return this->*lists[static_cast<size_t>(kind)];
}

const std::vector<Ref<ParticleEffect>>& EffectManager::Pool(EffectKind kind) const {
  return const_cast<EffectManager*>(this)->PoolOf(kind);
}

ParticleEffect* EffectManager::Play(EffectKind kind, glm::vec3 pos) {
  const auto index = static_cast<size_t>(kind);
  // Checked before PoolOf, which indexes without a test. A negative kind becomes a huge size_t and
  // is refused here too.
  if (index >= EffectKindCount || !IsActiveAndEnabled()) return nullptr;
  PoolList& pool = PoolOf(kind);

  ParticleEffect* effect = nullptr;
  for (const auto& entry : pool) {
    ParticleEffect* candidate = entry.Get();
    if (candidate && !candidate->Owner().ActiveSelf()) {
      effect = candidate;
      break;
    }
  }
  if (!effect) {
    const ParticleEffect* prototype = Templates[index];
    if (!prototype) return nullptr;
    platform::SceneObject& copy = platform::Instantiate(prototype->Owner(), pos, glm::quat(1, 0, 0, 0));
    copy.SetActive(false);
    effect = copy.GetComponent<ParticleEffect>();
    if (!effect) return nullptr;
    pool.emplace_back(effect);
  }

  // A request at height 1.0 puts a rope effect at 1.0 and the other kinds at 1.01.
  const glm::vec3 place = kind == EffectKind::RopeSpawn ? pos : pos + glm::vec3(0.0f, Lift, 0.0f);
  effect->GetTransform().SetPosition(place);
  effect->Owner().SetActive(true);
  StartTask(CRPlayParticle(Ref<ParticleEffect>(effect)));
  return effect;
}

platform::Task EffectManager::CRPlayParticle(Ref<ParticleEffect> par) {
  if (ParticleEffect* effect = par.Get()) effect->Play();
  co_await platform::Wait::Seconds(EffectBusySeconds);
  // Looked up again because the object may have been destroyed during the wait.
  if (ParticleEffect* effect = par.Get()) {
    effect->Owner().SetActive(false);
    // Whoever moved it under their own object gets it back free and loose,
    // so it is not destroyed with them.
    effect->GetTransform().SetParent(nullptr);
  }
}

}  // namespace quillmoor
