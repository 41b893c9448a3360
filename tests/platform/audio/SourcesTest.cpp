// Sound and music sources on SDL's dummy audio driver: no speaker, but the
// mixer runs for real, so voices start, overlap, pause and run out.
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/MusicSource.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace {

using platform::AudioClip;
using platform::MusicSource;
using platform::SoundSource;

// A new fixture object, and with it a new engine, is built for each test, but the audio device is
// closed just once, after the last test of the suite.
class AudioSourcesTest : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { platform::AudioDevice::Close(); }

  platform::SceneObject& Create(const char* name) { return engine.ActiveScene().CreateObject(name); }

  // The mixer runs on its own thread in real time; wait (bounded) for it.
  static bool WaitFor(const std::function<bool()>& condition, double seconds = 3.0) {
    // The deadline uses the steady clock, so a change to the system time during a run can neither
    // cut the wait short nor stretch it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last look after the deadline, so a condition that came true during the final 10 ms sleep
    // still counts.
    return condition();
  }

  platform::Engine engine;
};

TEST_F(AudioSourcesTest, ClipsLoadByNameAndAreShared) {
  const auto clip = AudioClip::Load("button");
  ASSERT_NE(clip, nullptr);
  ASSERT_TRUE(platform::AudioDevice::IsOpen()) << "the dummy driver should open";
  EXPECT_NE(clip->Chunk(), nullptr);
  EXPECT_EQ(clip->Name(), "button");
  EXPECT_NEAR(clip->Length(), 0.12f, 0.01f);  // the synthesised button click
  // Compares the pointers, not the sound: a second decoded copy of the same file would fail here.
  EXPECT_EQ(AudioClip::Load("button"), clip);
}

TEST_F(AudioSourcesTest, AMissingClipIsNullWithOneWarningNamingIt) {
  platform::LogCapture log;
  EXPECT_EQ(AudioClip::Load("noSuchClip"), nullptr);
  // Exactly one line may name the clip, so a failed load that warned at two levels would be
  // caught.
  EXPECT_EQ(log.Count("noSuchClip"), 1);
  EXPECT_EQ(AudioClip::FromFile("/nonexistent/x.wav"), nullptr);
  EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "/nonexistent/x.wav"));
}

TEST_F(AudioSourcesTest, OneShotsOverlapAndRunOut) {
  auto& source = Create("Sound").AddComponent<SoundSource>();
  const auto clip = AudioClip::Load("selectPiece");
  ASSERT_NE(clip, nullptr);
  source.PlayOneShot(clip);
  source.PlayOneShot(clip, 0.5f);
  EXPECT_EQ(source.PlayingCount(), 2);  // the second did not cut off the first
  EXPECT_TRUE(WaitFor([&] { return !source.IsPlaying(); })) << "a 0.2 s clip should end";
}

TEST_F(AudioSourcesTest, ABurstOfOneShotsGetsVoicesForAll) {
  auto& source = Create("Sound").AddComponent<SoundSource>();
  const auto clip = AudioClip::Load("music");  // long enough to still sound after the burst
  ASSERT_NE(clip, nullptr);
  // The ninety requested volumes of 0.01 add up to only 0.9, so the burst is about the number of
  // voices and not about loudness.
  for (int i = 0; i < 90; ++i) source.PlayOneShot(clip, 0.01f);
  EXPECT_EQ(source.PlayingCount(), 90);
  // One call has to end all ninety voices, since IsPlaying would stay true while even one went on.
  source.Stop();
  EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourcesTest, DisablingASoundSourceStopsItsVoicesOnly) {
  auto& a = Create("A").AddComponent<SoundSource>();
  auto& b = Create("B").AddComponent<SoundSource>();
  const auto clip = AudioClip::Load("levelCompleted");
  a.PlayOneShot(clip);
  b.PlayOneShot(clip);
  // Both sources play the same shared clip, so stopping voices by clip instead of by owning source
  // would silence b too.
  a.SetEnabled(false);
  EXPECT_FALSE(a.IsPlaying());
  EXPECT_TRUE(b.IsPlaying());
  b.Stop();
}

TEST_F(AudioSourcesTest, NullClipsAndOutOfRangeVolumesAreHarmless) {
  auto& source = Create("Sound").AddComponent<SoundSource>();
  // An empty pointer is what Load returns for a missing clip, so playing one must simply start no
  // voice.
  source.PlayOneShot(std::shared_ptr<const AudioClip>());
  EXPECT_FALSE(source.IsPlaying());
  // Volumes are clamped to the range 0 to 1: -1 is kept as 0, 7 as 1, and 0.3 passes through
  // unchanged.
  for (auto [given, kept] : {std::pair{-1.0f, 0.0f}, {0.3f, 0.3f}, {7.0f, 1.0f}}) {
    source.SetVolume(given);
    EXPECT_FLOAT_EQ(source.Volume(), kept);
  }
  auto& music = Create("Music").AddComponent<MusicSource>();
  music.Play();  // no clip
  EXPECT_FALSE(music.IsPlaying());
  // With nothing started the mixer volume reads -1, which stays distinct from 0, a real volume
  // that a fade may reach.
  EXPECT_FLOAT_EQ(music.MixerVolume(), -1.0f);
}

TEST_F(AudioSourcesTest, MusicPlaysPausesResumesAndStops) {
  auto& music = Create("Music").AddComponent<MusicSource>();
  music.SetClip(AudioClip::Load("music"));
  ASSERT_NE(music.Clip(), nullptr);
  music.Play();
  EXPECT_TRUE(music.IsPlaying());
  music.Pause();
  // Paused music does not count as playing; a caller that wants to know whether it can be resumed
  // has to ask IsPaused.
  EXPECT_FALSE(music.IsPlaying());
  EXPECT_TRUE(music.IsPaused());
  music.UnPause();
  EXPECT_TRUE(music.IsPlaying());
  EXPECT_FALSE(music.IsPaused());
  music.Stop();
  EXPECT_FALSE(music.IsPlaying());
  EXPECT_FALSE(music.IsPaused());
  music.UnPause();  // nothing to resume
  EXPECT_FALSE(music.IsPlaying());
}

TEST_F(AudioSourcesTest, MusicVolumeChangesReachTheMixerAtOnce) {
  auto& music = Create("Music").AddComponent<MusicSource>();
  music.SetClip(AudioClip::Load("music"));
  // Set before Play on purpose: the volume must be carried over when the music starts, not only
  // when it changes later.
  music.SetVolume(0.5f);
  music.Play();
  EXPECT_FLOAT_EQ(music.MixerVolume(), 0.5f);
  // A fade writes the volume every frame while the music plays.
  for (float v : {0.25f, 0.0f, 0.75f, 1.0f}) {
    // Read back with no frame or wait in between, so the change cannot be put off to a later
    // update. Each value is a whole number of 128ths (0.25 is 32), so even a mixer with 128 volume
    // steps would return it exactly.
    music.SetVolume(v);
    EXPECT_FLOAT_EQ(music.MixerVolume(), v);
  }
}

TEST_F(AudioSourcesTest, LoopingMusicOutlastsItsClipAndOneShotMusicEnds) {
  const auto shortClip = AudioClip::Load("button");  // 0.12 s
  auto& looping = Create("Loop").AddComponent<MusicSource>();
  auto& once = Create("Once").AddComponent<MusicSource>();
  looping.SetClip(shortClip);
  once.SetClip(shortClip);
  // Only this source sets the flag; the other one relies on looping being the default.
  once.SetLoop(false);
  looping.Play();
  once.Play();
  EXPECT_TRUE(WaitFor([&] { return !once.IsPlaying(); }));
  // Both sources started together, so when the one-shot has ended the looping one is near 0.12 s
  // as well. Another 0.3 s takes it to about 0.42 s, over three lengths of the clip.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // past two lengths of the clip
  EXPECT_TRUE(looping.IsPlaying());
}

TEST_F(AudioSourcesTest, ACloneKeepsTheSettingsButStartsSilent) {
  auto& original = Create("Music");
  auto& music = original.AddComponent<MusicSource>();
  music.SetClip(AudioClip::Load("music"));
  // Neither this volume nor the loop setting below is the default, so a clone that fell back to
  // fresh settings would be noticed.
  music.SetVolume(0.4f);
  music.SetLoop(false);
  music.Play();

  // Cloned while the original is playing, to show that playback state is not copied along with the
  // clip, volume and loop flag.
  MusicSource* clone = engine.Instantiate(original).GetComponent<MusicSource>();
  ASSERT_NE(clone, nullptr);
  MusicSource& copy = *clone;
  EXPECT_NE(&copy, &music);
  EXPECT_EQ(copy.Clip(), music.Clip());
  EXPECT_FLOAT_EQ(copy.Volume(), 0.4f);
  EXPECT_FALSE(copy.Loop());
  EXPECT_FALSE(copy.IsPlaying());
  EXPECT_TRUE(music.IsPlaying());
  copy.Play();  // its own channel: the original keeps playing
  EXPECT_TRUE(copy.IsPlaying());
  EXPECT_TRUE(music.IsPlaying());
}

TEST_F(AudioSourcesTest, DestroyingMusicFreesItsChannel) {
  // More music sources one after another than there are music channels.
  for (int i = 0; i < 10; ++i) {
    auto& object = Create("Music");
    auto& music = object.AddComponent<MusicSource>();
    music.SetClip(AudioClip::Load("music"));
    music.Play();
    ASSERT_TRUE(music.IsPlaying()) << "source " << i;
    // Destroyed at once because this test runs no frames, and a deferred destroy waits for the end
    // of one. If the channel were not given back here, a later Play in the loop would find none
    // free and the assert above would name the source.
    engine.DestroyImmediate(object);
  }
}

}  // namespace
