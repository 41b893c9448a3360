/*
 * Plays one-shot effects and looping music through two separate sources, with the music's fades
 * run as tasks over many frames. The fades share the music source's volume as their only state and
 * look the source up again after each wait, since it may have gone meanwhile. Fading in aims at
 * the stored music volume, while fading out starts from whatever volume is current.
 */
#include "play/SoundManager.h"

#include <algorithm>
#include <string>

#include "platform/core/CloneMap.h"
#include "platform/core/Time.h"
#include "playerdata/PlayerDataHandler.h"

namespace quillmoor {

namespace Wait = platform::Wait;

void SoundManager::LoadClips() {
  // The result needs no null check because each name comes from ClipNames itself.
  for (std::string_view name : ClipNames) *ClipByName(name) = platform::AudioClip::Load(std::string(name));
}

SoundManager::Clip* SoundManager::ClipByName(std::string_view name) {
  // Must keep the order of ClipNames, since the index of the name picks the field: "balloonRise"
  // is entry 4 in both. A new clip needs a place in each.
  Clip* fields[] = {&button,         &collectCoin,    &selectPiece,  &pieceComplete, &balloonRise, &balloonJump,
                    &holderComplete, &ropeBreak,      &objectBurned, &objectCoolOff, &frozenBreak, &hammerSmash,
                    &countStar,      &levelCompleted, &levelFailed,  &rewarded};
  for (size_t i = 0; i < ClipNames.size(); ++i)
    if (ClipNames[i] == name) return fields[i];
  return nullptr;
}

void SoundManager::RemapReferences(const platform::CloneMap& map) {
  soundSource = map.Map(soundSource);
  musicSource = map.Map(musicSource);
}

void SoundManager::OnStart() { StartTask(CRStart()); }

platform::Task SoundManager::CRStart() {
  // One frame later, so the player document the host loads at start-up is
  // in place before the volumes are read.
  co_await Wait::Frame();
  UpdateVolumes();
}

void SoundManager::UpdateVolumes() {
  if (auto* source = soundSource.Get()) source->SetVolume(PlayerDataHandler::GetSoundValue());
  if (auto* source = musicSource.Get()) source->SetVolume(PlayerDataHandler::GetMusicValue());
}

void SoundManager::PlaySound(const Clip& audioClip) {
  if (auto* source = soundSource.Get()) source->PlayOneShot(audioClip);
}

void SoundManager::PlayMusic(const Clip& audioClip, float increaseVolumeTime) {
  auto* source = musicSource.Get();
  if (!source) return;
  source->SetClip(audioClip);
  source->SetLoop(true);
  source->Play();
  StartTask(CRIncreaseVolume(increaseVolumeTime));
}

void SoundManager::StopMusic(float decreaseVolumeTime) { StartTask(CRDecreaseVolume(decreaseVolumeTime)); }

void SoundManager::PauseMusic(float decreaseVolumeTime) { StartTask(CRPauseMusic(decreaseVolumeTime)); }

void SoundManager::ResumeMusic(float increaseVolumeTime) { StartTask(CRResumeMusic(increaseVolumeTime)); }

platform::Task SoundManager::CRIncreaseVolume(float increasingTime) {
  if (auto* source = musicSource.Get()) source->SetVolume(0.0f);
  // Read once, so every step of this fade scales to the same volume.
  const float target = PlayerDataHandler::GetMusicValue();
  // A fade of no length arrives at once; it must not leave the music silent.
  if (increasingTime <= 0.0f) {
    if (auto* source = musicSource.Get()) source->SetVolume(target);
    co_return;
  }
  float t = 0.0f;
  while (t < increasingTime) {
    // Time is added before the volume is set, and the clamp makes the last step land exactly on
    // the target: a 1 s fade with 0.4 s frames gives 0.4, 0.8, then 1.
    t += platform::Time::Delta();
    if (auto* source = musicSource.Get()) source->SetVolume(std::clamp(t / increasingTime, 0.0f, 1.0f) * target);
    co_await Wait::Frame();
  }
}

// With a time of 0 or less the loop is skipped without waiting a frame, and the volume stays as it
// was.
platform::Task SoundManager::CRFadeOut(float decreasingTime, float startVolume) {
  float t = 0.0f;
  while (t < decreasingTime) {
    t += platform::Time::Delta();
    if (auto* source = musicSource.Get())
      source->SetVolume(startVolume * (1.0f - std::clamp(t / decreasingTime, 0.0f, 1.0f)));
    co_await Wait::Frame();
  }
}

platform::Task SoundManager::CRDecreaseVolume(float decreasingTime) {
  auto* source = musicSource.Get();
  // Starting from the current volume avoids a jump when the music is not at its full level.
  const float startVolume = source ? source->Volume() : 0.0f;
  co_await CRFadeOut(decreasingTime, startVolume);
  if (auto* music = musicSource.Get()) music->Stop();
}

platform::Task SoundManager::CRPauseMusic(float decreasingTime) {
  auto* source = musicSource.Get();
  const float startVolume = source ? source->Volume() : 0.0f;
  co_await CRFadeOut(decreasingTime, startVolume);
  if (auto* music = musicSource.Get()) {
    // Pausing comes first, so the restored volume is not heard at the end of the fade.
    music->Pause();
    music->SetVolume(startVolume);
  }
}

platform::Task SoundManager::CRResumeMusic(float increasingTime) {
  // The fade sets the volume to 0 before it rises, so the level restored by the pause is not where
  // it starts.
  if (auto* source = musicSource.Get()) source->UnPause();
  co_await CRIncreaseVolume(increasingTime);
}

}  // namespace quillmoor
