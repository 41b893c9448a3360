#include "play/SoundManager.h"

#include <gtest/gtest.h>

#include "platform/audio/AudioDevice.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "platform/store/PreferenceStore.h"
#include "playerdata/PlayerDataHandler.h"

namespace quillmoor {
namespace {

using platform::MusicSource;
using platform::SoundSource;

// A sound manager with its two sources on one object, over an in-memory
// player document whose music volume is 0.8 and sound volume 0.6. Frames
// are 1/60 s, so 30 frames are 0.5 s.
class SoundManagerTest : public ::testing::Test {
 protected:
  SoundManagerTest() {
    // Clips are cached for the process; an earlier suite may have closed the
    // device they were loaded for, and a cached clip does not reopen it.
    platform::AudioDevice::Open();
    PlayerDataHandler::CurrentTotalCoin = -1;
    PlayerDataHandler::UpdateMusicValue(0.8f);
    PlayerDataHandler::UpdateSoundValue(0.6f);
    auto& object = engine.ActiveScene().CreateObject("Services");
    sound = &object.AddComponent<SoundSource>();
    music = &object.AddComponent<MusicSource>();
    manager = &object.AddComponent<SoundManager>();
    manager->soundSource.Reset(sound);
    manager->musicSource.Reset(music);
    manager->LoadClips();
    engine.RunFrames(2);  // start, then the volumes one frame later
  }
  ~SoundManagerTest() override { PlayerDataHandler::CurrentTotalCoin = -1; }
  static void TearDownTestSuite() { platform::AudioDevice::Close(); }

  platform::ScopedPrefs<platform::MemoryPreferenceStore> prefs;
  platform::Engine engine;
  SoundSource* sound = nullptr;
  MusicSource* music = nullptr;
  SoundManager* manager = nullptr;
};

TEST_F(SoundManagerTest, TheSixteenClipsLoadByName) {
  for (std::string_view name : SoundManager::ClipNames) {
    SCOPED_TRACE(name);
    SoundManager::Clip* clip = manager->ClipByName(name);
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(*clip, nullptr);
    EXPECT_EQ((*clip)->Name(), name);
  }
  EXPECT_EQ(manager->ClipByName("music"), nullptr);
  EXPECT_EQ(manager->CollectCoin(), manager->collectCoin);
  EXPECT_EQ(manager->Rewarded()->Name(), "rewarded");
}

TEST_F(SoundManagerTest, VolumesComeFromThePlayerDocument) {
  EXPECT_FLOAT_EQ(sound->Volume(), 0.6f);
  EXPECT_FLOAT_EQ(music->Volume(), 0.8f);
  // The settings slider: the new value is on the source before the next one-shot.
  PlayerDataHandler::UpdateSoundValue(0.25f);
  manager->UpdateVolumes();
  EXPECT_FLOAT_EQ(sound->Volume(), 0.25f);
  manager->PlaySound(manager->Button());
  EXPECT_TRUE(sound->IsPlaying());
}

TEST_F(SoundManagerTest, MusicFadesInToTheMusicVolumeAndOutToAStop) {
  manager->PlayMusic(manager->LevelCompleted(), 0.5f);
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_TRUE(music->Loop());
  engine.RunFrames(14);  // 15 steps of the fade so far: half way
  EXPECT_NEAR(music->Volume(), 0.4f, 1e-4f);
  engine.RunFrames(16);
  EXPECT_NEAR(music->Volume(), 0.8f, 1e-5f);
  const int fadesLeft = manager->RunningTaskCount();
  engine.RunFrames(1);
  EXPECT_EQ(manager->RunningTaskCount(), 0) << "tasks before: " << fadesLeft;

  manager->StopMusic(0.5f);
  engine.RunFrames(14);
  EXPECT_NEAR(music->Volume(), 0.4f, 1e-4f);
  EXPECT_TRUE(music->IsPlaying());
  engine.RunFrames(17);
  EXPECT_NEAR(music->Volume(), 0.0f, 1e-6f);
  EXPECT_FALSE(music->IsPlaying());
  EXPECT_FALSE(music->IsPaused());
}

TEST_F(SoundManagerTest, PauseFadesOutThenHoldsTheVolumeForTheResume) {
  manager->PlayMusic(manager->LevelCompleted(), 0.0f);
  EXPECT_FLOAT_EQ(music->Volume(), 0.8f) << "a fade-in of no length arrives at once";
  manager->PauseMusic(0.5f);
  engine.RunFrames(31);
  EXPECT_TRUE(music->IsPaused());
  EXPECT_FLOAT_EQ(music->Volume(), 0.8f);

  manager->ResumeMusic(0.5f);
  EXPECT_FALSE(music->IsPaused());
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_LT(music->Volume(), 0.1f);  // the fade-in starts again from 0
  engine.RunFrames(31);
  EXPECT_NEAR(music->Volume(), 0.8f, 1e-5f);
}

TEST_F(SoundManagerTest, AStopOfNoLengthStopsAtOnce) {
  manager->PlayMusic(manager->LevelFailed(), 0.5f);
  manager->StopMusic(0.0f);
  EXPECT_FALSE(music->IsPlaying());
}

TEST_F(SoundManagerTest, TwoFadesRunSideBySide) {
  manager->PlayMusic(manager->LevelCompleted(), 1.0f);
  engine.RunFrames(29);  // the fade-in is at 0.4
  manager->StopMusic(0.5f);
  EXPECT_EQ(manager->RunningTaskCount(), 2);
  engine.RunFrames(31);
  // The stop won the last word and stopped the source; the fade-in goes on
  // writing its volume until its own time is up.
  EXPECT_FALSE(music->IsPlaying());
  engine.RunFrames(31);
  EXPECT_EQ(manager->RunningTaskCount(), 0);
}

}  // namespace
}  // namespace quillmoor
