/*
 * Keeps one process-wide mixer device and hands out its channels. Open reserves channels 0 to 3
 * for music, which sources claim and release, and groups the rest for one-shots, where an idle one
 * may be taken without a claim. Calls that need the device check the open flag in the shared state
 * first, and a counter kept outside that state tells callers which opening their channel belongs
 * to.
 */
#include "platform/audio/AudioDevice.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/core/Log.h"

namespace platform {
namespace {

// The first channels belong to music sources; the rest play one-shots and
// form one group so a free one can be found without touching the music.
constexpr int MusicChannels = 4;
constexpr int InitialChannels = 32;
constexpr int MaxChannels = 256;
constexpr int EffectGroup = 1;

struct DeviceState {
  bool open = false;
  bool failed = false;  // tried and failed: do not retry (and warn) every call
  // Set only when Open started SDL audio itself, so Close leaves a subsystem that was already
  // running alone.
  bool ownsSubsystem = false;
  int channels = 0;
  std::array<bool, MusicChannels> musicTaken{};
};

DeviceState& D() {
  static DeviceState state;
  return state;
}

// Kept out of DeviceState because Close resets that struct, and a counter falling back to 0 would
// make old channel numbers look current again.
int generation = 0;

}  // namespace

bool AudioDevice::Open() {
  DeviceState& d = D();
  if (d.open) return true;
  if (d.failed) return false;
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      Log::Warning(std::string("Audio: no sound device, playing silently (") + SDL_GetError() + ")");
      d.failed = true;
      return false;
    }
    d.ownsSubsystem = true;
  }
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    Log::Warning(std::string("Audio: no sound device, playing silently (") + Mix_GetError() + ")");
    if (d.ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    d.ownsSubsystem = false;
    d.failed = true;
    return false;
  }
  d.channels = Mix_AllocateChannels(InitialChannels);
  Mix_ReserveChannels(MusicChannels);
  // With 32 channels allocated the group covers 4 to 31.
  Mix_GroupChannels(MusicChannels, d.channels - 1, EffectGroup);
  d.musicTaken = {};
  d.open = true;
  ++generation;
  return true;
}

bool AudioDevice::IsOpen() { return D().open; }

void AudioDevice::Close() {
  DeviceState& d = D();
  if (!d.open) return;
  Mix_HaltChannel(-1);
  Mix_CloseAudio();
  if (d.ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  d = DeviceState{};
}

int AudioDevice::FreeEffectChannel() {
  DeviceState& d = D();
  if (!d.open) return -1;
  int channel = Mix_GroupAvailable(EffectGroup);
  if (channel < 0 && d.channels < MaxChannels) {
    // Many overlapping one-shots (a burst of balloons): more voices, not
    // dropped sounds.
    const int before = d.channels;
    // Grows from 32 to 64, 128 and at most 256; only the new channels need tagging, since the
    // earlier ones are already in the group.
    d.channels = Mix_AllocateChannels(std::min(MaxChannels, d.channels * 2));
    Mix_GroupChannels(before, d.channels - 1, EffectGroup);
    channel = Mix_GroupAvailable(EffectGroup);
  }
  return channel;
}

int AudioDevice::ClaimMusicChannel() {
  DeviceState& d = D();
  if (!d.open) return -1;
  for (int i = 0; i < MusicChannels; ++i) {
    if (!d.musicTaken[i]) {
      d.musicTaken[i] = true;
      return i;
    }
  }
  Log::Warning("Audio: more than " + std::to_string(MusicChannels) + " music sources at once; this one stays silent");
  return -1;
}

void AudioDevice::ReleaseMusicChannel(int channel) {
  DeviceState& d = D();
  // Close has already wiped the claims, so a release that comes after it is ignored.
  if (channel < 0 || channel >= MusicChannels || !d.open) return;
  Mix_HaltChannel(channel);
  d.musicTaken[channel] = false;
}

int AudioDevice::Generation() { return generation; }

int AudioDevice::MixerVolume(float volume) {
  if (!(volume > 0.0f)) return 0;  // also NaN
  // A volume of 0.5 gives 64 of 128, and anything above 1 gives 128.
  return static_cast<int>(std::lround(std::min(volume, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace platform
