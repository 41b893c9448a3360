// The build synthesises every clip the game plays; these check the files it
// wrote are real sound, not just present.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/core/Resources.h"

namespace {

struct ClipCase {
  const char* Name;
  float MinSeconds;
  float MaxSeconds;
  bool Loops = false;
};

// The sixteen effect clips the game plays by name, and the music loop.
const ClipCase Clips[] = {
    {"button", 0.05f, 0.5f},         {"collectCoin", 0.1f, 1.0f},     {"selectPiece", 0.05f, 0.6f},
    {"pieceComplete", 0.2f, 1.5f},   {"balloonRise", 0.1f, 1.5f},     {"balloonJump", 0.1f, 1.0f},
    {"holderComplete", 0.2f, 1.5f},  {"ropeBreak", 0.2f, 1.5f},       {"objectBurned", 0.2f, 1.5f},
    {"objectCoolOff", 0.2f, 1.5f},   {"frozenBreak", 0.2f, 1.5f},     {"hammerSmash", 0.2f, 1.5f},
    {"countStar", 0.2f, 1.2f},       {"levelCompleted", 0.8f, 3.0f},  {"levelFailed", 0.8f, 3.0f},
    {"rewarded", 0.3f, 2.0f},        {"music", 4.0f, 60.0f, true},
};

void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.Name; }

struct Pcm {
  SDL_AudioSpec Spec{};
  std::vector<float> Samples;  // first channel only
  float Seconds = 0.0f;
};

std::optional<Pcm> ReadWav(const std::string& path) {
  SDL_AudioSpec spec;
  Uint8* data = nullptr;
  Uint32 bytes = 0;
  if (SDL_LoadWAV(path.c_str(), &spec, &data, &bytes) == nullptr) return std::nullopt;
  Pcm pcm;
  pcm.Spec = spec;
  if (spec.format == AUDIO_S16LSB) {
    const auto* s = reinterpret_cast<const int16_t*>(data);
    const size_t frames = bytes / 2 / spec.channels;
    for (size_t i = 0; i < frames; ++i) pcm.Samples.push_back(static_cast<float>(s[i * spec.channels]) / 32768.0f);
    pcm.Seconds = static_cast<float>(frames) / static_cast<float>(spec.freq);
  }
  SDL_FreeWAV(data);
  return pcm;
}

class ClipAssetTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipAssetTest, IsAShortAudibleUnclippedWav) {
  const ClipCase c = GetParam();
  const auto path = platform::Resources::FindFile(std::string("Audio/") + c.Name + ".wav");
  ASSERT_TRUE(path.has_value()) << c.Name << " was not generated";
  const auto pcm = ReadWav(*path);
  ASSERT_TRUE(pcm.has_value()) << *path << ": " << SDL_GetError();
  ASSERT_EQ(pcm->Spec.format, AUDIO_S16LSB);
  EXPECT_GE(pcm->Spec.freq, 22050);

  EXPECT_GE(pcm->Seconds, c.MinSeconds);
  EXPECT_LE(pcm->Seconds, c.MaxSeconds);

  double sumSquares = 0.0;
  float peak = 0.0f;
  for (float s : pcm->Samples) {
    sumSquares += static_cast<double>(s) * s;
    peak = std::max(peak, std::abs(s));
  }
  const double rms = std::sqrt(sumSquares / static_cast<double>(pcm->Samples.size()));
  EXPECT_GT(rms, 0.02) << "too quiet to hear";
  EXPECT_GT(peak, 0.3f);
  EXPECT_LT(peak, 0.99f) << "clipped";

  // A jump in the wave is heard as a click: one-shots start and end at rest,
  // a loop's end runs smoothly into its start.
  if (c.Loops) {
    EXPECT_LT(std::abs(pcm->Samples.back() - pcm->Samples.front()), 0.05f);
  } else {
    EXPECT_LT(std::abs(pcm->Samples.front()), 0.02f);
    EXPECT_LT(std::abs(pcm->Samples.back()), 0.02f);
  }
}

INSTANTIATE_TEST_SUITE_P(GameClips, ClipAssetTest, ::testing::ValuesIn(Clips),
                         [](const ::testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.Name); });

}  // namespace
