/*
 * Pins down how command-line arguments become host options. Each parse yields either options or an
 * error text, so the tests assert that options are present before reading them. Good input is
 * checked field by field, bad input for missing options and a non-empty error. The last test ties
 * the usage text to the flags it must mention.
 */
#include <gtest/gtest.h>

#include "app/HostOptions.h"

namespace {

using quillmoor::ParseHostOptions;

TEST(HostOptionsTest, DefaultsAreAPortraitWindowInTheDefaultScene) {
  const auto parsed = ParseHostOptions({});
  ASSERT_TRUE(parsed.Options);
  EXPECT_FALSE(parsed.Options->Headless);
  EXPECT_EQ(parsed.Options->Width, 540);
  EXPECT_EQ(parsed.Options->Height, 960);
  EXPECT_TRUE(parsed.Options->Screenshot.empty());
  EXPECT_TRUE(parsed.Options->Scene.empty());
  EXPECT_FALSE(parsed.Options->Frames);
  EXPECT_EQ(parsed.Options->Level, 1);
}

TEST(HostOptionsTest, ReadsEveryFlag) {
  // Each value differs from its default, so a flag that was read but not stored would fail here.
  const auto parsed = ParseHostOptions({"--headless", "--scene", "Showcase", "--size", "1080x1920", "--frames", "5",
                                        "--screenshot", "shot.png", "--seed", "7", "--data-dir", "/tmp/q", "--level", "12"});
  ASSERT_TRUE(parsed.Options) << parsed.Error;
  const quillmoor::HostOptions& o = *parsed.Options;
  EXPECT_TRUE(o.Headless);
  EXPECT_EQ(o.Scene, "Showcase");
  EXPECT_EQ(o.Width, 1080);
  EXPECT_EQ(o.Height, 1920);
  EXPECT_EQ(o.Frames, 5);
  EXPECT_EQ(o.Screenshot, "shot.png");
  EXPECT_EQ(o.Seed, 7u);
  EXPECT_TRUE(o.SeedGiven);
  EXPECT_EQ(o.DataDir, "/tmp/q");
  EXPECT_EQ(o.Level, 12);
  EXPECT_TRUE(o.LevelGiven);
}

TEST(HostOptionsTest, AttemptFlags) {
  const auto plain = ParseHostOptions({"--headless"});
  ASSERT_TRUE(plain.Options);
  EXPECT_FALSE(plain.Options->Autoplay);
  // Level is 1 both by default and after "--level 1"; this flag is what tells the two apart.
  EXPECT_FALSE(plain.Options->LevelGiven) << "without --level the play scene plays the player's own level";
  EXPECT_TRUE(plain.Options->RecordFile.empty());
  EXPECT_TRUE(plain.Options->ReplayFile.empty());

  const auto played = ParseHostOptions({"--autoplay", "--record", "a.rec", "--level", "3"});
  ASSERT_TRUE(played.Options) << played.Error;
  EXPECT_TRUE(played.Options->Autoplay);
  EXPECT_EQ(played.Options->RecordFile, "a.rec");
  EXPECT_EQ(played.Options->Level, 3);

  // Replaying and recording may be combined, whereas the rejection list below has autoplay
  // together with replay.
  const auto replayed = ParseHostOptions({"--replay", "a.rec", "--record", "b.rec"});
  ASSERT_TRUE(replayed.Options) << replayed.Error;
  EXPECT_EQ(replayed.Options->ReplayFile, "a.rec");
  EXPECT_EQ(replayed.Options->RecordFile, "b.rec");
}

TEST(HostOptionsTest, RejectsBadValuesAndUnknownFlags) {
  // Each row is a whole argument list that must fail by itself. They cover missing, empty, zero,
  // negative, fractional and non-numeric values, sizes with too few or too many parts, an unknown
  // flag, a bare word and a pair of flags that exclude each other.
  const std::vector<std::vector<std::string>> bad = {
      {"--size"},           {"--size", "1080"},     {"--size", "0x100"},  {"--size", "100x"},
      {"--size", "-5x10"},  {"--size", "10x10x10"}, {"--screenshot"},     {"--scene"},
      {"--frames", "-1"},   {"--frames", "many"},   {"--seed"},           {"--data-dir", ""},
      {"--fullscreen"},     {"Showcase"},           {"--level"},          {"--level", "0"},
      {"--level", "-3"},    {"--level", "two"},     {"--level", "2.5"},   {"--record"},
      {"--replay"},         {"--record", ""},       {"--autoplay", "--replay", "a.rec"},
  };
  for (const auto& args : bad) {
    const auto parsed = ParseHostOptions(args);
    // The message shows the first two arguments to identify the row; args[0] needs each row to be
    // non-empty.
    EXPECT_FALSE(parsed.Options) << args[0] << (args.size() > 1 ? " " + args[1] : "");
    EXPECT_FALSE(parsed.Error.empty());
  }
}

TEST(HostOptionsTest, UsageNamesTheNewFlags) {
  const std::string usage = quillmoor::HostUsage();
  // A plain substring search, so the order and layout of the usage text are free to change.
  for (const char* flag : {"--size", "--scene", "--screenshot", "--headless", "--frames", "--level", "--autoplay",
                           "--record", "--replay"})
    EXPECT_NE(usage.find(flag), std::string::npos) << flag;
}

}  // namespace
