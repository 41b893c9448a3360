/*
 * Runs particle effects frame by frame and checks how many particles live, where they are and when
 * an effect counts as finished. An effect is created idle from its settings; Play starts it,
 * emission ends by itself or through Stop, and the effect goes on playing until its last particle
 * is gone. Most tests need only the engine and no window, while the drawing test uses the render
 * fixture to check draw calls and pixels. Random numbers and the time scale are global state, so
 * the tests that rely on them set them explicitly.
 */
#include <gtest/gtest.h>

#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/render/effects/ParticleEffect.h"
#include "tests/platform/render/RenderFixture.h"
#include "tests/support/EngineFixture.h"

namespace {

using platform::ParticleEffect;
using platform::ParticleSettings;
using platform::ParticleStyle;

class ParticleEffectTest : public testsupport::EngineTest {
 protected:
  ParticleEffect& AddEffect(ParticleSettings settings, glm::vec3 at = {0, 0, 0}) {
    platform::SceneObject& o = Create("Effect");
    o.Transform().SetPosition(at);
    return o.AddComponent<ParticleEffect>(std::move(settings));
  }
  // Frames until the effect has finished, or -1 after maxFrames.
  int FramesUntilDone(const ParticleEffect& effect, int maxFrames = 600) {
    // A frame is run before each check, so the result is at least 1 even for an effect that is
    // already done. Callers can therefore test for a value above 0 to mean that it finished in
    // time.
    for (int i = 1; i <= maxFrames; ++i) {
      Frames(1);
      if (!effect.IsPlaying()) return i;
    }
    return -1;
  }
};

TEST_F(ParticleEffectTest, EveryStyleRunsItsCourseAndEnds) {
  struct Case {
    ParticleStyle Style;
    int AtPlay;       // particles alive right after Play
    int MinEmitted;   // at least this many alive at some point
  };
  for (const Case& c : {Case{ParticleStyle::Burst, 24, 24}, Case{ParticleStyle::Confetti, 40, 40},
                        Case{ParticleStyle::Spray, 0, 20}}) {
    ParticleEffect& effect = AddEffect(ParticleSettings::Preset(c.Style));
    EXPECT_FALSE(effect.IsPlaying());
    effect.Play();
    EXPECT_TRUE(effect.IsPlaying());
    EXPECT_EQ(effect.ParticleCount(), c.AtPlay) << static_cast<int>(c.Style);
    // The peak starts from the count right after Play, so a burst that begins to die at once is
    // still measured in full. Spray starts at 0 and has to reach 20 alive at the same time.
    int most = effect.ParticleCount();
    for (int i = 0; i < 30; ++i) {
      Frames(1);
      most = std::max(most, effect.ParticleCount());
    }
    EXPECT_GE(most, c.MinEmitted) << static_cast<int>(c.Style);
    // Emission and lifetimes are all under 2.5 s (2 s is the pooled slot time).
    EXPECT_GT(FramesUntilDone(effect, 150), 0) << static_cast<int>(c.Style);
    EXPECT_EQ(effect.ParticleCount(), 0);
  }
}

TEST_F(ParticleEffectTest, RateEmitsThatManyPerSecondForTheDuration) {
  ParticleSettings s;
  // With no burst and no jitter, and a lifetime far longer than the run, the living particles are
  // exactly those emitted: 30 a second for 1 second gives 30.
  s.BurstCount = 0;
  s.Rate = 30;
  s.Duration = 1;
  s.Lifetime = 10;
  s.Jitter = 0;
  ParticleEffect& effect = AddEffect(s);
  effect.Play();
  Frames(90);
  EXPECT_EQ(effect.ParticleCount(), 30);
  // Emitting and playing are separate states: emission stops with the duration, while the living
  // particles keep the effect playing.
  EXPECT_FALSE(effect.IsEmitting());
  EXPECT_TRUE(effect.IsPlaying());
}

TEST_F(ParticleEffectTest, StopEndsAtOnceOrLetsTheParticlesFinish) {
  ParticleEffect& effect = AddEffect(ParticleSettings::Preset(ParticleStyle::Trail));
  effect.Play();
  Frames(200);
  EXPECT_TRUE(effect.IsEmitting()) << "a looping trail keeps going past its duration";
  // Passing false halts emission only; the particles already out live to their end, and the effect
  // counts as playing until then.
  effect.Stop(false);
  EXPECT_FALSE(effect.IsEmitting());
  EXPECT_GT(effect.ParticleCount(), 0);
  EXPECT_TRUE(effect.IsPlaying());
  EXPECT_GT(FramesUntilDone(effect, 60), 0);

  effect.Play();
  Frames(5);
  // Without an argument Stop also removes the living particles, so the effect is finished before
  // another frame runs.
  effect.Stop();
  EXPECT_FALSE(effect.IsPlaying());
  EXPECT_EQ(effect.ParticleCount(), 0);
}

TEST_F(ParticleEffectTest, ATrailLeavesItsPuffsBehindInTheWorld) {
  ParticleSettings s = ParticleSettings::Preset(ParticleStyle::Trail);
  // Without speed a puff's place shows where it was emitted. After the move to x = 5, a puff left
  // of x = 1 must date from before it.
  s.Speed = 0;
  ParticleEffect& effect = AddEffect(s, {0, 0, 0});
  effect.Play();
  Frames(6);
  const int early = effect.ParticleCount();
  ASSERT_GT(early, 0);
  effect.GetTransform().SetPosition({5, 0, 0});
  Frames(3);
  int left = 0, right = 0;
  // The condition picks which of the two counters is incremented.
  for (const auto& p : effect.Particles()) (p.Position.x < 1 ? left : right)++;
  EXPECT_GT(left, 0) << "puffs from before the move stay where they were";
  EXPECT_GT(right, 0) << "new puffs come out where the object is now";
}

TEST_F(ParticleEffectTest, SameSeedSameEffect) {
  auto run = [&](uint64_t seed) {
    // The generator is global, so it is seeded just before each effect is made and played; drawing
    // a number in between would shift the whole sequence.
    platform::Random::Seed(seed);
    ParticleEffect& effect = AddEffect(ParticleSettings::Preset(ParticleStyle::Confetti), {1, 2, 3});
    effect.Play();
    Frames(20);
    std::vector<glm::vec3> positions;
    for (const auto& p : effect.Particles()) positions.push_back(p.Position);
    // Deactivating clears this effect, so it takes no part in the next run.
    effect.Owner().SetActive(false);
    return positions;
  };
  const auto first = run(7);
  ASSERT_FALSE(first.empty());
  // The positions are compared exactly and in order, so a repeated run must match in particle
  // count and in each coordinate.
  EXPECT_EQ(first, run(7));
  EXPECT_NE(first, run(8));
}

TEST_F(ParticleEffectTest, MovesByGameTime) {
  ParticleSettings s = ParticleSettings::Preset(ParticleStyle::Burst);
  ParticleEffect& effect = AddEffect(s);
  effect.Play();
  // At scale 0 the frames go by but game time stands still: after 60 of them no particle has died
  // or left the origin. One frame at scale 1 is then enough to move them.
  platform::Time::SetScale(0);
  Frames(60);
  EXPECT_EQ(effect.ParticleCount(), s.BurstCount);
  for (const auto& p : effect.Particles()) EXPECT_EQ(p.Position, glm::vec3(0));
  platform::Time::SetScale(1);
  Frames(1);
  EXPECT_NE(effect.Particles().front().Position, glm::vec3(0));
}

TEST_F(ParticleEffectTest, DeactivatingClearsAndClonesStartIdle) {
  ParticleEffect& effect = AddEffect(ParticleSettings::Preset(ParticleStyle::Burst));
  effect.Play();
  // The effect is playing when it is cloned; a copy of an idle one would be idle in any case and
  // prove nothing.
  platform::SceneObject& copy = engine.Instantiate(effect.Owner());
  const ParticleEffect* cloned = copy.GetComponent<ParticleEffect>();
  ASSERT_NE(cloned, nullptr);
  EXPECT_EQ(cloned->Settings.BurstCount, effect.Settings.BurstCount);
  EXPECT_FALSE(cloned->IsPlaying()) << "a clone copies the settings, not the running particles";

  effect.Owner().SetActive(false);
  EXPECT_FALSE(effect.IsPlaying());
  EXPECT_EQ(effect.ParticleCount(), 0);
}

TEST_F(ParticleEffectTest, MaxParticlesCapsEmission) {
  ParticleSettings s = ParticleSettings::Preset(ParticleStyle::Burst);
  s.BurstCount = 500;
  s.MaxParticles = 100;
  ParticleEffect& effect = AddEffect(s);
  effect.Play();
  EXPECT_EQ(effect.ParticleCount(), 100);
}

// Drawing needs the window and render system, which the engine-only fixture above does not set up.
class ParticleDrawTest : public rendertest::RenderTest {};

TEST_F(ParticleDrawTest, AllParticlesOfAnEffectCostOneDrawCall) {
  platform::Camera& camera = AddCamera();
  camera.BackgroundColor = {0, 0, 0, 1};
  platform::SceneObject& o = Create("Burst");
  o.Transform().SetPosition({0, 0, 6});
  ParticleSettings s = ParticleSettings::Preset(ParticleStyle::Burst);
  s.Speed = 0;  // all at the centre, so the middle pixel is lit
  // Equal start and end values keep size and colour the same at any age, so the expected pixel
  // does not depend on how long the particles have lived.
  s.StartSize = s.EndSize = 1;
  s.StartColor = s.EndColor = {1, 0.5f, 0, 1};
  auto& effect = o.AddComponent<ParticleEffect>(s);
  effect.Play();
  const platform::Bitmap& frame = DrawFrame();
  EXPECT_EQ(renderer->Stats().DrawCalls, 1);
  // The count is read after the frame, so it is compared with the particles that are alive once
  // that frame has run.
  EXPECT_EQ(renderer->Stats().Instances, effect.ParticleCount());
  const glm::vec3 centre = camera.WorldToScreenPoint({0, 0, 6});
  EXPECT_TRUE(rendertest::ColourNear(frame.Pixel(static_cast<int>(centre.x), static_cast<int>(centre.y)),
                                     {1, 0.5f, 0, 1}, 8));
  EXPECT_TRUE(rendertest::ColourNear(frame.Pixel(2, 2), {0, 0, 0, 1}, 1));

  // An effect without particles must cost no call at all, not an empty one.
  effect.Stop();
  DrawFrame();
  EXPECT_EQ(renderer->Stats().DrawCalls, 0);
}

}  // namespace
