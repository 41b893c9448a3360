#include "sorting/LevelAttempt.h"

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace quillmoor {

void PlayGameSound(const SoundManager::Clip& (SoundManager::*clip)() const) {
  if (!platform::Engine::HasCurrent()) return;
  // The sound manager lives on the services object kept across loads, so
  // only that (small) scene is searched.
  SoundManager* sound = platform::Engine::Current().Scenes().Persistent().FindFirst<SoundManager>();
  if (sound) sound->PlaySound((sound->*clip)());
}

}  // namespace quillmoor
