/*
 * Feeds scripted or hand-built SDL events through an event pump and checks what Input reports
 * frame by frame. A ScriptedInput holds actions under frame numbers counted from 1, RunFrames
 * delivers them, and the test then reads mouse, touch, key and text state. Down and up flags last
 * for one frame, while held state stays until a release. Some tests call Dispatch directly, which
 * changes the state at once without running a frame. Positions are in pixels with y pointing up,
 * unlike SDL's window coordinates.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Screen.h"
#include "platform/input/EventPump.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"

namespace {

using platform::Input;
using platform::ScriptedInput;
using platform::TouchPhase;

// A fresh engine with an event pump; records, per frame, what game code sees.
class InputTest : public ::testing::Test {
 protected:
  // The height of 960 is what the y flip in the SDL mouse test relies on.
  void SetUp() override { platform::Screen::SetSize(540, 960); }

  struct FrameView {
    bool Down, Held, Up;
    glm::vec2 Position;
  };

  // Runs n frames and samples the left button on each, the way a component's
  // update would.
  std::vector<FrameView> Sample(int n, int button = platform::MouseLeft) {
    std::vector<FrameView> frames;
    for (int i = 0; i < n; ++i) {
      // State is read after the frame has run, so frames[i] holds what frame i + 1 saw.
      engine.RunFrames(1);
      frames.push_back({Input::GetMouseButtonDown(button), Input::GetMouseButton(button),
                        Input::GetMouseButtonUp(button), Input::MousePosition()});
    }
    return frames;
  }

  static int Count(const std::vector<FrameView>& frames, bool FrameView::*flag) {
    int n = 0;
    for (const FrameView& f : frames) n += f.*flag ? 1 : 0;
    return n;
  }

  platform::Engine engine;
  // Built from engine, so it is declared after it and destroyed before it.
  platform::EventPump pump{engine};
};

TEST_F(InputTest, PressHoldReleaseGivesExactlyOneDownAndOneUp) {
  ScriptedInput script;
  script.Press(3, {100, 200}).Release(8);
  const auto frames = Sample(12);

  EXPECT_EQ(Count(frames, &FrameView::Down), 1);
  EXPECT_EQ(Count(frames, &FrameView::Up), 1);
  EXPECT_TRUE(frames[2].Down);  // frame 3
  EXPECT_TRUE(frames[7].Up);    // frame 8
  // Held covers frames 3 to 7, indices 2 to 6; in frame 8 the release has already cleared it.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(frames[i].Held, i >= 2 && i < 7) << "frame " << i + 1;
  EXPECT_TRUE(script.Finished());
}

TEST_F(InputTest, PressAndReleaseInOneFrameStillCountOnce) {
  ScriptedInput script;
  // Press and release both fall in frame 2. Held is already false when it is sampled, so only the
  // down and up flags reveal the click.
  script.Click(2, 2, {10, 10});
  const auto frames = Sample(4);
  EXPECT_EQ(Count(frames, &FrameView::Down), 1);
  EXPECT_EQ(Count(frames, &FrameView::Up), 1);
  EXPECT_EQ(Count(frames, &FrameView::Held), 0);
  EXPECT_TRUE(frames[1].Down && frames[1].Up);
}

TEST_F(InputTest, MousePositionHasItsOriginBottomLeft) {
  ScriptedInput script;
  script.Press(1, {100, 900}).Move(2, {150, 40}).Release(3);
  const auto frames = Sample(3);
  EXPECT_EQ(frames[0].Position, glm::vec2(100, 900));
  EXPECT_EQ(frames[1].Position, glm::vec2(150, 40));
  EXPECT_EQ(Input::MouseDelta(), glm::vec2(0, 0));  // release did not move it
  EXPECT_EQ(frames[2].Position, glm::vec2(150, 40));
}

TEST_F(InputTest, RealSdlMouseEventsAreFlippedToYUp) {
  // Events as SDL reports them: window coordinates, y down from the top.
  engine.RunFrames(1);
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  e.button.x = 30;
  e.button.y = 60;
  platform::EventPump::Dispatch(e);
  // 60 from the top in a window 960 high is 900 from the bottom.
  EXPECT_EQ(Input::MousePosition(), glm::vec2(30, 960 - 60));
  EXPECT_TRUE(Input::GetMouseButtonDown(platform::MouseRight));
  EXPECT_FALSE(Input::GetMouseButton(platform::MouseLeft));

  // Mouse events SDL makes up from touches are not a second pointer.
  e.button.which = SDL_TOUCH_MOUSEID;
  e.button.button = SDL_BUTTON_LEFT;
  platform::EventPump::Dispatch(e);
  EXPECT_FALSE(Input::GetMouseButton(platform::MouseLeft));
}

TEST_F(InputTest, OutOfRangeButtonsAreNeverPressed) {
  ScriptedInput script;
  // With a real button down, a bad index that slipped through to it would show.
  script.Press(1, {1, 1});
  engine.RunFrames(1);
  for (int button : {-1, 5, 99}) {
    EXPECT_FALSE(Input::GetMouseButtonDown(button));
    EXPECT_FALSE(Input::GetMouseButton(button));
    EXPECT_FALSE(Input::GetMouseButtonUp(button));
  }
}

TEST_F(InputTest, TouchPhasesFollowTheFinger) {
  ScriptedInput script;
  script.TouchDown(1, 7, {100, 100}).TouchMove(3, 7, {120, 90}).TouchUp(5, 7);
  struct Expected {
    int TouchCount;
    TouchPhase Phase;
  };
  // Row i is frame i + 1. An ended touch is still listed in the frame of its release; after that
  // the list is empty and GetTouch(0) answers with a Canceled touch.
  const std::vector<Expected> expected = {
      {1, TouchPhase::Began},      {1, TouchPhase::Stationary}, {1, TouchPhase::Moved},
      {1, TouchPhase::Stationary}, {1, TouchPhase::Ended},      {0, TouchPhase::Canceled},
  };
  for (size_t i = 0; i < expected.size(); ++i) {
    engine.RunFrames(1);
    ASSERT_EQ(Input::TouchCount(), expected[i].TouchCount) << "frame " << i + 1;
    EXPECT_EQ(Input::GetTouch(0).Phase, expected[i].Phase) << "frame " << i + 1;
    if (expected[i].TouchCount > 0) {
      EXPECT_EQ(Input::GetTouch(0).FingerId, 7);
    }
  }
}

TEST_F(InputTest, TouchPositionAndDeltaInPixels) {
  ScriptedInput script;
  script.TouchDown(1, 1, {100, 100}).TouchMove(2, 1, {130, 60});
  engine.RunFrames(2);
  const platform::Touch t = Input::GetTouch(0);
  // SDL reports finger positions as fractions of the window, so converting to pixels can leave
  // small rounding errors.
  EXPECT_NEAR(t.Position.x, 130, 1e-3);
  EXPECT_NEAR(t.Position.y, 60, 1e-3);
  EXPECT_NEAR(t.Delta.x, 30, 1e-3);
  EXPECT_NEAR(t.Delta.y, -40, 1e-3);
}

TEST_F(InputTest, PrimaryTouchIsThePointerOthersAreNot) {
  ScriptedInput script;
  script.TouchDown(1, 1, {100, 100})
      .TouchDown(2, 2, {400, 800})
      .TouchMove(3, 2, {410, 810})  // the second finger does not move the pointer
      .TouchMove(3, 1, {110, 120})
      .TouchUp(4, 2)  // lifting the second finger releases nothing
      .TouchUp(6, 1);
  // Finger 1 went down first and drives the left button from frame 1 to frame 6; in frame 3 both
  // fingers move, but the pointer goes to (110, 120).
  const auto frames = Sample(7);

  EXPECT_EQ(Count(frames, &FrameView::Down), 1);
  EXPECT_EQ(Count(frames, &FrameView::Up), 1);
  EXPECT_TRUE(frames[0].Down);
  EXPECT_TRUE(frames[5].Up);
  EXPECT_NEAR(frames[2].Position.x, 110, 1e-3);
  EXPECT_NEAR(frames[2].Position.y, 120, 1e-3);
  EXPECT_NEAR(frames[4].Position.x, 110, 1e-3);
}

TEST_F(InputTest, TouchesAreListedInTheOrderTheyWentDown) {
  ScriptedInput script;
  // The ids are out of numeric order, so a list sorted by id would fail.
  script.TouchDown(1, 30, {1, 1}).TouchDown(1, 10, {2, 2}).TouchDown(2, 20, {3, 3});
  engine.RunFrames(2);
  ASSERT_EQ(Input::TouchCount(), 3);
  EXPECT_EQ(Input::GetTouch(0).FingerId, 30);
  EXPECT_EQ(Input::GetTouch(1).FingerId, 10);
  EXPECT_EQ(Input::GetTouch(2).FingerId, 20);
  EXPECT_EQ(Input::GetTouch(2).Phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(3).Phase, TouchPhase::Canceled);  // out of range
  EXPECT_EQ(Input::GetTouch(-1).Phase, TouchPhase::Canceled);
}

TEST_F(InputTest, KeysDownHeldUp) {
  ScriptedInput script;
  script.KeyPress(2, 4, SDLK_F1).KeyDown(3, SDLK_a).KeyUp(3, SDLK_a);
  struct Expected {
    bool Down, Held, Up;
  };
  const std::vector<Expected> f1 = {
      {false, false, false}, {true, true, false}, {false, true, false}, {false, false, true}, {false, false, false}};
  for (size_t i = 0; i < f1.size(); ++i) {
    engine.RunFrames(1);
    EXPECT_EQ(Input::GetKeyDown(SDLK_F1), f1[i].Down) << "frame " << i + 1;
    EXPECT_EQ(Input::GetKey(SDLK_F1), f1[i].Held) << "frame " << i + 1;
    EXPECT_EQ(Input::GetKeyUp(SDLK_F1), f1[i].Up) << "frame " << i + 1;
    const bool aFrame = i == 2;  // a tapped down and up within frame 3
    EXPECT_EQ(Input::GetKeyDown(SDLK_a), aFrame);
    EXPECT_EQ(Input::GetKeyUp(SDLK_a), aFrame);
    EXPECT_FALSE(Input::GetKey(SDLK_a));
  }
}

TEST_F(InputTest, KeyRepeatIsNotASecondPress) {
  engine.RunFrames(1);
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_SPACE;
  platform::EventPump::Dispatch(e);
  // Ends the frame of the first press; otherwise its down flag would still be set when the repeat
  // is checked.
  engine.RunFrames(1);
  e.key.repeat = 1;
  platform::EventPump::Dispatch(e);
  EXPECT_FALSE(Input::GetKeyDown(SDLK_SPACE));
  EXPECT_TRUE(Input::GetKey(SDLK_SPACE));
}

TEST_F(InputTest, LosingFocusReleasesWhatWasHeld) {
  ScriptedInput script;
  script.Press(1, {5, 5}).KeyDown(1, SDLK_LSHIFT).TouchDown(1, 4, {9, 9});
  // The second frame clears the down flags, so what follows comes from the focus loss alone.
  engine.RunFrames(2);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  platform::EventPump::Dispatch(e);
  EXPECT_TRUE(Input::GetMouseButtonUp(platform::MouseLeft));
  EXPECT_TRUE(Input::GetKeyUp(SDLK_LSHIFT));
  EXPECT_EQ(Input::GetTouch(0).Phase, TouchPhase::Canceled);
  // The canceled touch stays readable until the next frame runs, then leaves the list.
  engine.RunFrames(1);
  EXPECT_FALSE(Input::GetMouseButton(platform::MouseLeft));
  EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, TextIsTypedOnlyWhileTextInputIsOn) {
  ScriptedInput script;
  // SDL's text event holds 32 bytes with the terminator, so this text needs several events, and
  // the umlauts take two bytes each in UTF-8.
  const std::string longText = "Grüße aus Quillmoor, ein längerer Satz über dreißig Bytes";
  script.Type(1, "ignored").Type(2, longText).Type(3, "x");
  engine.RunFrames(1);
  EXPECT_EQ(Input::TextTyped(), "");
  Input::StartTextInput();
  engine.RunFrames(1);
  // Exactly longText: what was typed while text input was off is dropped, not saved for later.
  EXPECT_EQ(Input::TextTyped(), longText);  // arrived in several events, rejoined whole
  Input::StopTextInput();
  engine.RunFrames(1);
  EXPECT_EQ(Input::TextTyped(), "");
}

TEST_F(InputTest, ListenersSeeEveryEventAndMayRemoveThemselves) {
  std::vector<uint32_t> seenByA, seenByB;
  // Declared before the first listener, which captures it by reference and reads it only when an
  // event arrives, after the second AddListener has filled it in.
  int idB = 0;
  const int idA = platform::EventPump::AddListener([&](const SDL_Event& e) {
    seenByA.push_back(e.type);
    platform::EventPump::RemoveListener(idB);  // B must not hear this event
  });
  idB = platform::EventPump::AddListener([&](const SDL_Event& e) { seenByB.push_back(e.type); });

  ScriptedInput script;
  script.KeyPress(1, 2, SDLK_RETURN);
  engine.RunFrames(2);
  platform::EventPump::RemoveListener(idA);
  platform::EventPump::RemoveListener(12345);  // unknown: ignored
  engine.RunFrames(1);

  EXPECT_EQ(seenByA, (std::vector<uint32_t>{SDL_KEYDOWN, SDL_KEYUP}));
  EXPECT_TRUE(seenByB.empty());
}

TEST_F(InputTest, ActionsForFramesThatAlreadyRanArriveOnTheNextFrame) {
  engine.RunFrames(5);
  ScriptedInput script;
  // Frame 2 is long past, so the press comes in frame 6, but LastFrame still gives the number from
  // the script.
  script.Press(2, {50, 50});
  EXPECT_FALSE(script.Finished());
  engine.RunFrames(1);
  EXPECT_TRUE(Input::GetMouseButtonDown(platform::MouseLeft));
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(script.LastFrame(), 2);
}

TEST_F(InputTest, AScriptDestroyedEarlyDeliversNothingMore) {
  {
    ScriptedInput script;
    // The release due in frame 3 goes away with the script, so the button stays down through frame
    // 4.
    script.Press(1, {1, 1}).Release(3);
    engine.RunFrames(1);
  }
  engine.RunFrames(3);
  EXPECT_TRUE(Input::GetMouseButton(platform::MouseLeft));  // nobody released it
}

}  // namespace
