#pragma once
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace platform {

/// Plays one clip at a time, looping by default: the background music.
/// Volume changes are heard at once, so a fade is a task that sets the volume
/// every frame. Disabling or destroying the source stops it.
class MusicSource : public ComponentOf<MusicSource> {
 public:
  MusicSource() = default;
  /// Copies the settings (clip, loop, volume); a clone starts silent.
  MusicSource(const MusicSource& other);
  ~MusicSource() override;

  /// The clip Play starts; changing it stops the music.
  const std::shared_ptr<const AudioClip>& Clip() const { return clip; }
  void SetClip(std::shared_ptr<const AudioClip> value);
  bool Loop() const { return loop; }
  /// Takes effect at the next Play.
  void SetLoop(bool value) { loop = value; }

  /// Starts the clip from its beginning (restarts it when playing or paused).
  void Play();
  void Stop();
  /// Holds the music where it is; UnPause goes on from there.
  void Pause();
  void UnPause();
  /// Sounding now: started, not paused, not stopped and not run out.
  bool IsPlaying() const;
  bool IsPaused() const;

  /// 0 (silent) … 1 (full); applies at once.
  float Volume() const { return volume; }
  void SetVolume(float value);
  /// The volume the mixer is using for this source now (0 … 1), or -1 when the
  /// source holds no channel; for checking that changes reached the mixer.
  float MixerVolume() const;

  void OnDisable() override { Stop(); }
  void OnDestroy() override { Release(); }

 private:
  bool HoldsChannel() const;
  void Release();

  std::shared_ptr<const AudioClip> clip;
  bool loop = true;
  float volume = 1.0f;
  int channel = -1;
  int generation = 0;
};

}  // namespace platform
