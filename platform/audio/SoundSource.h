#pragma once
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

struct Mix_Chunk;

namespace platform {

/// Plays one-shot clips that overlap freely: every call starts a new voice,
/// and voices never cut each other off. Disabling or destroying the source
/// stops what it is playing.
class SoundSource : public ComponentOf<SoundSource> {
 public:
  SoundSource() = default;
  /// Copies the settings (volume); nothing a clone would play carries over.
  SoundSource(const SoundSource& other);

  /// Starts the clip once at this source's volume times volumeScale. Ignored
  /// for a null clip or a silent device.
  void PlayOneShot(const AudioClip* clip, float volumeScale = 1.0f);
  void PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volumeScale = 1.0f) {
    PlayOneShot(clip.get(), volumeScale);
  }
  /// Stops every voice this source started.
  void Stop();
  /// Some voice this source started is still sounding.
  bool IsPlaying() const;
  /// Voices of this source sounding now.
  int PlayingCount() const;

  /// 0 (silent) … 1 (full); applies at once, also to voices already sounding.
  float Volume() const { return volume; }
  void SetVolume(float value);

  void OnDisable() override { Stop(); }
  void OnDestroy() override { Stop(); }

 private:
  struct Voice {
    int Channel;
    Mix_Chunk* Chunk;
    float Scale;
    int Generation;
  };
  // Drops voices that finished (their channel may be playing someone else's now).
  void Prune() const;

  float volume = 1.0f;
  mutable std::vector<Voice> voices;
};

}  // namespace platform
