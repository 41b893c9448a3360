/*
 * Looks the sound manager up afresh on each call, reads the clip through the member pointer and
 * stays silent without an engine.
 */
#include "board/BoardFeedback.h"

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace quillmoor {

void PlayBoardSound(const SoundManager::Clip& (SoundManager::*clip)() const) {
  if (!platform::Engine::HasCurrent()) return;
  SoundManager* sound = platform::Engine::Current().Scenes().Persistent().FindFirst<SoundManager>();
  if (sound) sound->PlaySound((sound->*clip)());
}

}  // namespace quillmoor
