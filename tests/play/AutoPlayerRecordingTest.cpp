// The recording format of pointer events and the one-line attempt result.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "play/AttemptResult.h"
#include "play/InputRecording.h"

namespace {

using quillmoor::AttemptResult;
using quillmoor::InputRecording;
using quillmoor::LossReason;
using Kind = quillmoor::RecordedPointerEvent::Kind;

TEST(InputRecordingTest, EveryKindOfEventSurvivesTheText) {
  InputRecording recording;
  // The largest 64-bit unsigned value, which would not survive a trip through a signed integer or
  // a double.
  recording.Seed = 18446744073709551615ull;
  recording.Level = 4;
  recording.Width = 540;
  recording.Height = 960;
  // Two events share frame 3, so equal frames are legal and their order must be kept. Values such
  // as 101.1 have no exact binary form, so the text must carry enough digits to give back the same
  // float. Releases keep a zero position here because their text line names just the button.
  recording.Events = {
      {3, Kind::Move, {270.0f, 480.0f}, 0},         {3, Kind::Press, {270.0f, 480.0f}, 0},
      {7, Kind::Release, {0.0f, 0.0f}, 0},          {9, Kind::Press, {1.0f, 2.0f}, 1},
      {12, Kind::TouchDown, {100.25f, 33.125f}, 5}, {13, Kind::TouchMove, {101.1f, 35.7f}, 5},
      {15, Kind::TouchUp, {0.0f, 0.0f}, 5},
  };
  std::string error;
  const auto back = InputRecording::FromText(recording.ToText(), &error);
  // Stops before the result is dereferenced, and shows the parser's reason.
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->Seed, recording.Seed);
  EXPECT_EQ(back->Level, 4);
  EXPECT_EQ(back->Width, 540);
  EXPECT_EQ(back->Height, 960);
  EXPECT_EQ(back->Events, recording.Events) << recording.ToText();
}

TEST(InputRecordingTest, RefusesWhatIsNotARecording) {
  // A valid opening, so a case built on it can be refused only for the line that follows.
  const std::string header = "quillmoor-input 1\nseed 1\nlevel 0\nsize 10 10\n";
  const std::vector<std::pair<const char*, std::string>> bad = {
      {"empty", ""},
      {"another format", "something else 1\n"},
      {"a later version", "quillmoor-input 2\n"},
      {"an unknown event", header + "3 wiggle 1 2\n"},
      {"a press without its button", header + "3 press 1 2\n"},
      {"trailing words", header + "3 release 0 now\n"},
      {"a negative frame", header + "-1 move 1 2\n"},
      {"frames going backwards", header + "5 move 1 2\n4 move 1 2\n"},
      {"a zero size", "quillmoor-input 1\nsize 0 10\n"},
  };
  for (const auto& [what, text] : bad) {
    // Fresh for each case, so a message left by an earlier refusal can't satisfy the check that
    // this one explained itself.
    std::string error;
    EXPECT_FALSE(InputRecording::FromText(text, &error)) << what;
    EXPECT_FALSE(error.empty()) << what;
  }
  // Comments and blank lines are not events.
  const auto ok = InputRecording::FromText("# made by hand\n" + header + "\n# a tap\n3 press 1 2 0\n");
  ASSERT_TRUE(ok);
  // The press is the one event; the comment placed ahead of the format line must not stop the
  // header from being recognised.
  EXPECT_EQ(ok->Events.size(), 1u);
}

TEST(AttemptResultTest, OneLinePerOutcome) {
  struct Case {
    AttemptResult Result;
    const char* Line;
  };
  // Each row gives outcome, stars, time left, loss reason, level and frames. The outcome decides
  // what is printed: stars and time for a win, the reason for a loss, the level just when it is
  // unavailable. Time is rounded to two decimals, so 171.456 prints as 171.46.
  const std::vector<Case> cases = {
      {{AttemptResult::Outcome::Won, 3, 171.456f, LossReason::None, 1, 1524}, "result: won stars=3 time_left=171.46 frames=1524"},
      {{AttemptResult::Outcome::Won, 1, 0.0f, LossReason::None, 2, 9}, "result: won stars=1 time_left=0.00 frames=9"},
      {{AttemptResult::Outcome::Lost, 0, 0.0f, LossReason::Timer, 1, 13245}, "result: lost reason=timer frames=13245"},
      {{AttemptResult::Outcome::Lost, 0, 0.0f, LossReason::Rope, 1, 300}, "result: lost reason=rope frames=300"},
      {{AttemptResult::Outcome::Lost, 0, 0.0f, LossReason::Decay, 5, 2701}, "result: lost reason=decay frames=2701"},
      {{AttemptResult::Outcome::Unavailable, 0, 0.0f, LossReason::None, 9999, 2}, "result: unavailable level=9999 frames=2"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.Result.Line(), c.Line);
}

}  // namespace
