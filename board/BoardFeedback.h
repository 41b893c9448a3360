#pragma once
#include "play/SoundManager.h"

namespace quillmoor {

/// Plays one of the sound manager's clips when there is a sound manager (it
/// lives on the services object kept across scene loads).
void PlayBoardSound(const SoundManager::Clip& (SoundManager::*clip)() const);

}  // namespace quillmoor
