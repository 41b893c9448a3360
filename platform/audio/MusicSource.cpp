/*
 * Plays music on one mixer channel, claimed by the first Play that can sound and kept through Stop
 * until Release, so later plays reuse it. The mixer is touched only after HoldsChannel or a fresh
 * claim, because a channel number from an earlier opening of the device may by now belong to
 * another source.
 */
#include "platform/audio/MusicSource.h"

#include <algorithm>

#include <SDL_mixer.h>

#include "platform/audio/AudioDevice.h"

namespace platform {

MusicSource::MusicSource(const MusicSource& other)
    : ComponentOf<MusicSource>(other), clip(other.clip), loop(other.loop), volume(other.volume) {}

MusicSource::~MusicSource() { Release(); }

bool MusicSource::HoldsChannel() const {
  return channel >= 0 && AudioDevice::IsOpen() && generation == AudioDevice::Generation();
}

void MusicSource::Release() {
  if (HoldsChannel()) AudioDevice::ReleaseMusicChannel(channel);
  // Cleared so that a second Release, from OnDestroy and then the destructor, does nothing.
  channel = -1;
}

void MusicSource::SetClip(std::shared_ptr<const AudioClip> value) {
  if (value == clip) return;
  Stop();
  clip = std::move(value);
}

void MusicSource::Play() {
  if (clip == nullptr || clip->Chunk() == nullptr || !AudioDevice::IsOpen()) return;
  if (!HoldsChannel()) {
    channel = AudioDevice::ClaimMusicChannel();
    generation = AudioDevice::Generation();
    if (channel < 0) return;
  }
  Mix_HaltChannel(channel);
  Mix_Volume(channel, AudioDevice::MixerVolume(volume));
  // A loop count of -1 repeats without end, and 0 plays once.
  Mix_PlayChannel(channel, clip->Chunk(), loop ? -1 : 0);
}

void MusicSource::Stop() {
  if (HoldsChannel()) Mix_HaltChannel(channel);
}

void MusicSource::Pause() {
  if (HoldsChannel() && Mix_Playing(channel) != 0) Mix_Pause(channel);
}

void MusicSource::UnPause() {
  if (HoldsChannel() && Mix_Playing(channel) != 0) Mix_Resume(channel);
}

bool MusicSource::IsPlaying() const {
  // Mix_Playing stays nonzero for a paused channel, so the pause has to be asked for separately.
  return HoldsChannel() && clip != nullptr && Mix_Playing(channel) != 0 && Mix_Paused(channel) == 0 &&
         Mix_GetChunk(channel) == clip->Chunk();
}

bool MusicSource::IsPaused() const { return HoldsChannel() && Mix_Playing(channel) != 0 && Mix_Paused(channel) != 0; }

void MusicSource::SetVolume(float value) {
  // The clamped volume is stored even without a channel, and the next Play applies it.
  volume = std::clamp(value, 0.0f, 1.0f);
  if (HoldsChannel()) Mix_Volume(channel, AudioDevice::MixerVolume(volume));
}

float MusicSource::MixerVolume() const {
  if (!HoldsChannel()) return -1.0f;
  return static_cast<float>(Mix_Volume(channel, -1)) / MIX_MAX_VOLUME;
}

}  // namespace platform
