/*
 * Starts each one-shot on a free effect channel and records it as a voice. Channels are not owned
 * and get reused once idle, so the methods that act on or count voices call Prune first, which
 * drops entries that no longer match what the mixer is playing.
 */
#include "platform/audio/SoundSource.h"

#include <algorithm>

#include <SDL_mixer.h>

#include "platform/audio/AudioDevice.h"

namespace platform {

SoundSource::SoundSource(const SoundSource& other) : ComponentOf<SoundSource>(other), volume(other.volume) {}

void SoundSource::PlayOneShot(const AudioClip* clip, float volumeScale) {
  if (clip == nullptr || clip->Chunk() == nullptr || !AudioDevice::IsOpen()) return;
  // Pruning first keeps a finished entry from matching again when the same clip starts on the same
  // channel, which would count one sound twice.
  Prune();
  const int channel = AudioDevice::FreeEffectChannel();
  if (channel < 0) return;
  // The volume is set before the voice starts, so it never sounds louder for
  // the first few milliseconds.
  Mix_Volume(channel, AudioDevice::MixerVolume(volume * volumeScale));
  if (Mix_PlayChannel(channel, clip->Chunk(), 0) < 0) return;
  voices.push_back({channel, clip->Chunk(), volumeScale, AudioDevice::Generation()});
}

void SoundSource::Prune() const {
  std::erase_if(voices, [](const Voice& v) {
    return v.Generation != AudioDevice::Generation() || !AudioDevice::IsOpen() || Mix_Playing(v.Channel) == 0 ||
           Mix_GetChunk(v.Channel) != v.Chunk;
  });
}

void SoundSource::Stop() {
  Prune();
  for (const Voice& v : voices) Mix_HaltChannel(v.Channel);
  voices.clear();
}

bool SoundSource::IsPlaying() const { return PlayingCount() > 0; }

int SoundSource::PlayingCount() const {
  Prune();
  return static_cast<int>(voices.size());
}

void SoundSource::SetVolume(float value) {
  volume = std::clamp(value, 0.0f, 1.0f);
  Prune();
  // Volume 0.5 with scale 0.5 gives 0.25, which is 32 of the mixer's 128.
  for (const Voice& v : voices) Mix_Volume(v.Channel, AudioDevice::MixerVolume(volume * v.Scale));
}

}  // namespace platform
