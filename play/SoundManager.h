#pragma once
#include <array>
#include <memory>
#include <string_view>

#include "platform/audio/AudioClip.h"
#include "platform/audio/MusicSource.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace quillmoor {

/// The game's sound: one-shot clips on one source, the background music with
/// fades on another, both at the volumes stored in the player document. Lives
/// on the persistent services object, so music keeps playing across scene
/// changes until it is stopped.
class SoundManager : public platform::ComponentOf<SoundManager> {
 public:
  using Clip = std::shared_ptr<const platform::AudioClip>;

  /// The names of the sixteen effect clips, as built into "Audio/<name>.wav".
  static constexpr std::array<std::string_view, 16> ClipNames = {
      "button",         "collectCoin",    "selectPiece",  "pieceComplete", "balloonRise", "balloonJump",
      "holderComplete", "ropeBreak",      "objectBurned", "objectCoolOff", "frozenBreak", "hammerSmash",
      "countStar",      "levelCompleted", "levelFailed",  "rewarded"};

  // Settings (the services object's template sets them).
  /// Source of the one-shot sounds (in this object's tree).
  platform::Ref<platform::SoundSource> soundSource;
  /// Source of the music (in this object's tree).
  platform::Ref<platform::MusicSource> musicSource;
  Clip button, collectCoin, selectPiece, pieceComplete, balloonRise, balloonJump, holderComplete, ropeBreak,
      objectBurned, objectCoolOff, frozenBreak, hammerSmash, countStar, levelCompleted, levelFailed, rewarded;

  /// Loads every clip of ClipNames into its field (a missing file leaves the
  /// clip null, with the loader's warning; playing a null clip is silent).
  void LoadClips();
  /// The clip field of a name of ClipNames, or null for any other name.
  Clip* ClipByName(std::string_view name);

  // The clips, each under its name with a capital first letter.
  const Clip& Button() const { return button; }
  const Clip& CollectCoin() const { return collectCoin; }
  const Clip& SelectPiece() const { return selectPiece; }
  const Clip& PieceComplete() const { return pieceComplete; }
  const Clip& BalloonRise() const { return balloonRise; }
  const Clip& BalloonJump() const { return balloonJump; }
  const Clip& HolderComplete() const { return holderComplete; }
  const Clip& RopeBreak() const { return ropeBreak; }
  const Clip& ObjectBurned() const { return objectBurned; }
  const Clip& ObjectCoolOff() const { return objectCoolOff; }
  const Clip& FrozenBreak() const { return frozenBreak; }
  const Clip& HammerSmash() const { return hammerSmash; }
  const Clip& CountStar() const { return countStar; }
  const Clip& LevelCompleted() const { return levelCompleted; }
  const Clip& LevelFailed() const { return levelFailed; }
  const Clip& Rewarded() const { return rewarded; }

  /// Plays the clip once on the sound source at its current volume; one-shots
  /// overlap freely.
  void PlaySound(const Clip& audioClip);
  /// Starts the clip looping on the music source and fades it in from 0 to
  /// the music volume over increaseVolumeTime seconds of game time (at once
  /// when that is 0 or less).
  void PlayMusic(const Clip& audioClip, float increaseVolumeTime);
  /// Fades the music out over decreaseVolumeTime seconds, then stops it (at
  /// once when that is 0 or less).
  void StopMusic(float decreaseVolumeTime);
  /// Fades out, then pauses and puts the volume back where the fade began.
  void PauseMusic(float decreaseVolumeTime);
  /// Unpauses and fades in from 0 to the music volume.
  void ResumeMusic(float increaseVolumeTime);
  /// Re-reads both volumes from the player document. Called one frame after
  /// start and by the settings sliders; a one-shot started after this uses
  /// the new volume.
  void UpdateVolumes();

  void OnStart() override;
  void RemapReferences(const platform::CloneMap& map) override;

 private:
  // Fades are independent tasks: starting one stops none, and two running
  // fades both write the volume every frame.
  platform::Task CRStart();
  platform::Task CRIncreaseVolume(float increasingTime);
  platform::Task CRDecreaseVolume(float decreasingTime);
  platform::Task CRPauseMusic(float decreasingTime);
  platform::Task CRResumeMusic(float increasingTime);
  /// Sets the volume every frame from startVolume down to 0 over the time.
  platform::Task CRFadeOut(float decreasingTime, float startVolume);
};

}  // namespace quillmoor
