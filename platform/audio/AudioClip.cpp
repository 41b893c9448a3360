/*
 * Loads sounds through SDL_mixer, which converts them to the open device's format. Load goes
 * through a loader registered with Resources, while FromFile reads a path directly; both end in
 * Read, which opens the device before decoding because the result depends on the device's format.
 */
#include "platform/audio/AudioClip.h"

#include <SDL_mixer.h>

#include "platform/audio/AudioDevice.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"

namespace platform {
namespace {

// Bytes per second of the mixer's own format, to turn a chunk into seconds.
float BytesPerSecond() {
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&frequency, &format, &channels) == 0) return 0.0f;
  // At 44100 Hz, stereo, 16-bit samples this gives 44100 * 2 * 2 = 176400, so a chunk of 88200
  // bytes lasts 0.5 seconds.
  return static_cast<float>(frequency) * static_cast<float>(channels) * static_cast<float>(SDL_AUDIO_BITSIZE(format) / 8);
}

}  // namespace

AudioClip::~AudioClip() {
  if (chunk != nullptr) Mix_FreeChunk(chunk);
}

std::shared_ptr<const AudioClip> AudioClip::Load(const std::string& name) {
  // The static initializer runs once, so the loader is registered on the first call only.
  static const bool registered = [] {
    Resources::RegisterLoader<AudioClip>([](const std::string& clipName) -> std::shared_ptr<AudioClip> {
      // Resources names the clip in its one warning when this gives null.
      const std::optional<std::string> path = Resources::FindFile("Audio/" + clipName + ".wav");
      return path ? Read(*path, clipName, false) : nullptr;
    });
    return true;
  }();
  (void)registered;
  return Resources::Load<AudioClip>(name);
}

std::shared_ptr<AudioClip> AudioClip::FromFile(const std::string& path, std::string name) {
  return Read(path, std::move(name), true);
}

std::shared_ptr<AudioClip> AudioClip::Read(const std::string& path, std::string name, bool warn) {
  SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
  if (file == nullptr) {
    if (warn) Log::Warning("Audio: cannot open " + path + " (" + SDL_GetError() + ")");
    return nullptr;
  }
  // make_shared cannot reach the private constructor.
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->name = name.empty() ? path : std::move(name);
  if (!AudioDevice::Open()) {
    SDL_RWclose(file);
    return clip;  // silent, but the game carries on
  }
  // The 1 makes the mixer close the file, also on failure, so only the branch above closes it by
  // hand.
  clip->chunk = Mix_LoadWAV_RW(file, 1);
  if (clip->chunk == nullptr) {
    if (warn) Log::Warning("Audio: cannot read " + path + " (" + Mix_GetError() + ")");
    return nullptr;
  }
  const float rate = BytesPerSecond();
  clip->length = rate > 0.0f ? static_cast<float>(clip->chunk->alen) / rate : 0.0f;
  return clip;
}

}  // namespace platform
