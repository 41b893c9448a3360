/*
 * Tests UI input from the hit test up to buttons, sliders and text fields. A test builds controls
 * on a canvas, then Press, Hold, Release, Type or Key queue one PointerState each and run one
 * engine frame, during which the event system pulls that state through PointerSource and passes it
 * to the controls. Results are read back from the controls, from their notifications, or from the
 * counters behind the text input handlers. InputFieldTest adds a ready-made text field to the same
 * fixture.
 */
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "UiTestSupport.h"

namespace {
using namespace platform;

// Pointer frames are fed through the event system's source, one per engine
// frame, so controls see them exactly as they would from the input layer.
class EventSystemTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    canvas = &MakeCanvas();
    SceneObject& es = Scene().CreateObject("EventSystem");
    events = &es.AddComponent<EventSystem>();
    // An empty queue yields a default PointerState, so a frame with nothing queued sees an idle
    // pointer.
    events->PointerSource = [this] {
      if (queued.empty()) return PointerState{};
      PointerState s = queued.front();
      queued.pop_front();
      return s;
    };
    // These handlers are set on the class, not on this event system, and they capture the fixture.
    // TearDown has to clear them, or they would outlive the counters they increment.
    EventSystem::SetTextInputHandlers([this] { ++textInputStarts; }, [this] { ++textInputStops; });
  }
  void TearDown() override {
    EventSystem::SetTextInputHandlers(nullptr, nullptr);
    UiTest::TearDown();
  }

  // The state is queued before the frame runs, so that same frame consumes it and a test can check
  // the outcome as soon as this returns.
  void Frame(PointerState s) {
    queued.push_back(std::move(s));
    engine.RunFrames(1);
  }
  void Press(glm::vec2 at) { Frame(uitest::PressAt(at)); }
  void Hold(glm::vec2 at) { Frame(uitest::HoldAt(at)); }
  void Release(glm::vec2 at) { Frame(uitest::ReleaseAt(at)); }
  // Press and release need a frame each, because a click is made of two successive pointer states.
  void Tap(glm::vec2 at) {
    Press(at);
    Release(at);
  }
  void Type(const std::string& text) { Frame(uitest::Typed(text)); }
  void Key(SDL_Keycode key, bool ctrl = false) { Frame(uitest::KeyDown(key, ctrl)); }

  Image& MakeImage(const std::string& name, SceneObject& parent, glm::vec2 position, glm::vec2 size) {
    return MakeRect(name, parent, position, size).AddComponent<Image>();
  }
  // Keeps the order RaycastAll reports, topmost first, so the tests compare stacking as well as
  // membership.
  std::vector<std::string> HitNames(glm::vec2 at) {
    std::vector<UiRaycastResult> hits;
    EventSystem::RaycastAll(at, hits);
    std::vector<std::string> names;
    for (const auto& h : hits) names.push_back(h.Object->Name());
    return names;
  }

  SceneObject* canvas = nullptr;
  EventSystem* events = nullptr;
  std::deque<PointerState> queued;
  int textInputStarts = 0;
  int textInputStops = 0;
};

// The middle of the 1080 × 1920 screen, which is also the middle of a rectangle made at position
// {0, 0} directly on the canvas.
const glm::vec2 Centre{540, 960};

// Outer and Inner carry only a group, so they never appear in the hit lists themselves; Panel and
// Button carry the images that do. The panel spans x 240 to 840 and the button x 440 to 640, so a
// point 250 right of the centre, x 790, meets the panel alone.
TEST_F(EventSystemTest, HitTestListsTargetsTopmostFirstThroughGroupFlags) {
  SceneObject& outer = MakeRect("Outer", *canvas, {0, 0}, {800, 800});
  auto& outerGroup = outer.AddComponent<CanvasGroup>();
  Image& panel = MakeImage("Panel", outer, {0, 0}, {600, 600});
  SceneObject& inner = MakeRect("Inner", panel.Owner(), {0, 0}, {400, 400});
  auto& innerGroup = inner.AddComponent<CanvasGroup>();
  Image& button = MakeImage("Button", inner, {0, 0}, {200, 200});

  struct Case {
    const char* Name;
    bool OuterBlocks, InnerBlocks, InnerIgnoresParents, ButtonTarget, ButtonActive;
    glm::vec2 At;
    std::vector<std::string> Hits;
  };
  const Case cases[] = {
      {"both hit, child on top", true, true, false, true, true, Centre, {"Button", "Panel"}},
      {"outside the button", true, true, false, true, true, Centre + glm::vec2(250, 0), {"Panel"}},
      {"outside everything", true, true, false, true, true, {10, 10}, {}},
      {"outer group hides its subtree", false, true, false, true, true, Centre, {}},
      {"inner group hides only the button", true, false, false, true, true, Centre, {"Panel"}},
      {"ignoring parent groups undoes the outer flag", false, true, true, true, true, Centre, {"Button"}},
      {"not a raycast target", true, true, false, false, true, Centre, {"Panel"}},
      {"inactive objects are not hit", true, true, false, true, false, Centre, {"Panel"}},
  };
  // Each row sets all five flags again, so no row depends on what the one before it left behind.
  for (const Case& c : cases) {
    outerGroup.BlocksRaycasts = c.OuterBlocks;
    innerGroup.BlocksRaycasts = c.InnerBlocks;
    innerGroup.IgnoreParentGroups = c.InnerIgnoresParents;
    button.RaycastTarget = c.ButtonTarget;
    button.Owner().SetActive(c.ButtonActive);
    EXPECT_EQ(HitNames(c.At), c.Hits) << c.Name;
    // The yes-or-no query must agree with the full list: true exactly when at least one target is
    // hit.
    EXPECT_EQ(EventSystem::IsPointerOverUI(c.At), !c.Hits.empty()) << c.Name;
  }
}

TEST_F(EventSystemTest, LaterSiblingsAndHigherCanvasesAreOnTop) {
  MakeImage("First", *canvas, {0, 0}, {300, 300});
  Image& second = MakeImage("Second", *canvas, {0, 0}, {300, 300});
  EXPECT_EQ(HitNames(Centre), (std::vector<std::string>{"Second", "First"}));
  // Only the sibling order changes here; both images keep their place and size, so the swapped
  // result comes from the order alone.
  canvas->Transform().Find("First")->SetAsLastSibling();
  EXPECT_EQ(HitNames(Centre), (std::vector<std::string>{"First", "Second"}));

  // A canvas made later but sorted lower stays below; one sorted higher covers both.
  SceneObject& below = MakeCanvas("Below", -5);
  MakeImage("Backdrop", below, {0, 0}, {300, 300});
  SceneObject& above = MakeCanvas("Above", 32767);
  MakeImage("Toast", above, {0, 0}, {300, 300});
  // Canvas order is decided first and sibling order inside a canvas second: 32767 puts Toast in
  // front, the two siblings keep their order, and -5 puts Backdrop last although its canvas was
  // made after theirs.
  EXPECT_EQ(HitNames(Centre), (std::vector<std::string>{"Toast", "First", "Second", "Backdrop"}));
  (void)second;
}

// One pointer gesture: press at PressAt, stay there for HeldFrames frames, release at ReleaseAt.
// Clicks is the count expected from this gesture alone.
struct ClickCase {
  const char* Name;
  glm::vec2 PressAt, ReleaseAt;
  bool Interactable, GroupInteractable;
  int HeldFrames;
  int Clicks;
};

TEST_F(EventSystemTest, ButtonClicksOnceForAPressAndReleaseOverIt) {
  SceneObject& group = MakeRect("Group", *canvas, {0, 0}, {1080, 1920});
  auto& canvasGroup = group.AddComponent<CanvasGroup>();
  Image& image = MakeImage("Button", group, {0, 0}, {300, 120});
  auto& button = image.Owner().AddComponent<Button>();
  button.TargetGraphic = &image;
  int clicks = 0;
  button.OnClick.Connect([&] { ++clicks; });

  // The button covers y 900 to 1020, so this point at y 1260 misses it but still lies within the
  // group.
  const glm::vec2 outside = Centre + glm::vec2(0, 300);
  const ClickCase cases[] = {
      {"press and release inside", Centre, Centre, true, true, 0, 1},
      {"held for frames, then released inside", Centre, Centre + glm::vec2(20, 0), true, true, 5, 1},
      {"released outside", Centre, outside, true, true, 0, 0},
      {"pressed outside, released inside", outside, Centre, true, true, 0, 0},
      {"not interactable", Centre, Centre, false, true, 0, 0},
      {"group not interactable", Centre, Centre, true, false, 0, 0},
  };
  // A click needs both ends of the gesture on the button, and both the button and its group
  // interactable. The count is reset per row, since the listener stays connected throughout.
  for (const ClickCase& c : cases) {
    clicks = 0;
    button.SetInteractable(c.Interactable);
    canvasGroup.Interactable = c.GroupInteractable;
    Press(c.PressAt);
    for (int i = 0; i < c.HeldFrames; ++i) Hold(c.PressAt);
    Release(c.ReleaseAt);
    // An idle frame separates the gestures, and a click delivered one frame late would still be
    // counted against its own row.
    Frame({});
    EXPECT_EQ(clicks, c.Clicks) << c.Name;
  }
}

TEST_F(EventSystemTest, PressedButtonShowsItsPressColourUntilReleased) {
  Image& image = MakeImage("Button", *canvas, {0, 0}, {300, 120});
  auto& button = image.Owner().AddComponent<Button>();
  button.TargetGraphic = &image;
  button.PressedColor = {0.5f, 0.5f, 0.5f, 1.0f};
  Frame({});
  EXPECT_EQ(image.Tint(), button.NormalColor);
  Press(Centre);
  EXPECT_EQ(image.Tint(), button.PressedColor);
  Hold(Centre);
  EXPECT_EQ(image.Tint(), button.PressedColor);
  Release(Centre);
  EXPECT_EQ(image.Tint(), button.NormalColor);
  // No frame runs between this call and the check, so the disabled colour has to be applied at
  // once.
  button.SetInteractable(false);
  EXPECT_EQ(image.Tint(), button.DisabledColor);
}

// The value is the pointer's share of the track width scaled to the range: x 440 is 100 of 400
// units in, which gives 0.25 × 10 = 2.5.
TEST_F(EventSystemTest, SliderFollowsPressAndDragAlongItsTrack) {
  SceneObject& track = MakeRect("Slider", *canvas, {0, 0}, {400, 40});  // x 340 .. 740
  Image& background = track.AddComponent<Image>();
  auto& slider = track.AddComponent<Slider>();
  slider.TargetGraphic = &background;
  SceneObject& fill = Scene().CreateObject("Fill", &track.Transform());
  slider.FillRect = &fill.AddComponent<RectTransform>();
  fill.AddComponent<Image>();
  slider.SetRange(0, 10);
  std::vector<float> changes;
  slider.OnValueChanged.Connect([&](float v) { changes.push_back(v); });

  Press({440, 960});
  EXPECT_FLOAT_EQ(slider.Value(), 2.5f);
  Hold({640, 975});  // off the track vertically still drags
  EXPECT_FLOAT_EQ(slider.Value(), 7.5f);
  // The fill shows the value through its right anchor: 7.5 out of 10 puts it at 0.75 of the
  // parent's width.
  EXPECT_FLOAT_EQ(slider.FillRect->AnchorMax().x, 0.75f);
  Hold({900, 960});
  EXPECT_FLOAT_EQ(slider.Value(), 10.0f) << "clamped at the end of the track";
  Hold({900, 960});
  Release({900, 960});
  Hold({340, 960});  // no press: moving does nothing
  EXPECT_FLOAT_EQ(slider.Value(), 10.0f);
  // Five frames had the pointer pressed, held or released on the slider, yet there are three
  // entries: staying at the clamped end and releasing there report nothing.
  EXPECT_EQ(changes, (std::vector<float>{2.5f, 7.5f, 10.0f})) << "one notice per change";

  slider.SetWholeNumbers(true);
  Press({461, 960});  // 3.025 rounds to 3
  EXPECT_FLOAT_EQ(slider.Value(), 3.0f);
  Release({461, 960});
  // The value is set to 5, but the last recorded change must still be the 3 from the press.
  slider.SetValueWithoutNotify(5);
  EXPECT_FLOAT_EQ(changes.back(), 3.0f);
}

// Cloning has to redirect references inside the copied object to the copy's own components, while
// listeners are not carried over. Otherwise a press on the clone would tint the original or run
// its callbacks.
TEST_F(EventSystemTest, ClonedControlsPointIntoTheirOwnCopy) {
  Image& image = MakeImage("Button", *canvas, {0, 0}, {300, 120});
  auto& button = image.Owner().AddComponent<Button>();
  button.TargetGraphic = &image;
  int originalClicks = 0;
  button.OnClick.Connect([&] { ++originalClicks; });

  SceneObject& copy = engine.Instantiate(image.Owner(), &canvas->Transform());
  auto* copied = copy.GetComponent<Button>();
  ASSERT_TRUE(copied);
  EXPECT_EQ(copied->TargetGraphic.Get(), copy.GetComponent<Image>());
  EXPECT_EQ(copied->OnClick.Count(), 0) << "a clone is wired by whoever made it";
  int copyClicks = 0;
  copied->OnClick.Connect([&] { ++copyClicks; });
  Tap(Centre);  // the copy is the later sibling, so it is on top
  EXPECT_EQ(copyClicks, 1);
  EXPECT_EQ(originalClicks, 0);

  // With the copy gone the original is topmost again, and its first click shows that cloning left
  // its own listener connected.
  Engine::Current().DestroyImmediate(copy);
  Tap(Centre);
  EXPECT_EQ(originalClicks, 1);
}

// A field holding "old" with its label and listeners wired, not yet focused. Both lists record
// notifications in order, so tests can check how many came as well as what they said.
class InputFieldTest : public EventSystemTest {
 protected:
  void SetUp() override {
    EventSystemTest::SetUp();
    SceneObject& box = MakeRect("Input", *canvas, {0, 0}, {600, 100});
    Image& background = box.AddComponent<Image>();
    field = &box.AddComponent<InputField>();
    field->TargetGraphic = &background;
    SceneObject& labelObject = Scene().CreateObject("Text", &box.Transform());
    labelObject.AddComponent<RectTransform>().Stretch({10, 10, 10, 10});
    label = &labelObject.AddComponent<Text>();
    // The label lies over the box, so it is taken out of the hit test and presses reach the
    // field's background.
    label->RaycastTarget = false;
    field->TextComponent = label;
    field->OnValueChanged.Connect([this](const std::string& t) { values.push_back(t); });
    field->OnEndEdit.Connect([this](const std::string& t) { ends.push_back(t); });
    field->SetText("old");
    // Drops anything reported for the initial text, so the list starts with the test's own edits.
    values.clear();
  }
  InputField* field = nullptr;
  Text* label = nullptr;
  std::vector<std::string> values;
  std::vector<std::string> ends;
};

// Follows one edit from focus to Return. The steps build on each other: each key acts on the caret
// and selection left by the one before it.
TEST_F(InputFieldTest, FocusTypingEditingAndEnding) {
  Tap(Centre);
  ASSERT_TRUE(field->IsFocused());
  EXPECT_EQ(textInputStarts, 1);
  EXPECT_EQ(events->Selected(), field);
  EXPECT_TRUE(field->HasSelection()) << "focusing selects the whole text";

  Type("Hi");
  EXPECT_EQ(field->GetText(), "Hi") << "typing replaces the selection";
  EXPECT_EQ(label->GetText(), "Hi");
  Key(SDLK_BACKSPACE);
  EXPECT_EQ(field->GetText(), "H");
  // The caret moves in front of the "H", so the next letter is inserted there rather than
  // appended.
  Key(SDLK_LEFT);
  Type("e");
  EXPECT_EQ(field->GetText(), "eH");
  Key(SDLK_END);
  Type("\xC3\xA9");  // é, two bytes
  Key(SDLK_BACKSPACE);
  EXPECT_EQ(field->GetText(), "eH") << "backspace removes a whole code point";
  Key(SDLK_DELETE);
  EXPECT_EQ(field->GetText(), "eH") << "nothing after the caret";
  Key(SDLK_a, true);
  EXPECT_EQ(field->SelectionAnchor(), 0);
  EXPECT_EQ(field->CaretIndex(), 2);
  Type("x");
  EXPECT_EQ(field->GetText(), "x");
  // Six entries for six changes of text. Moving the caret, selecting, and Delete at the end of the
  // text add none.
  EXPECT_EQ(values, (std::vector<std::string>{"Hi", "H", "eH", "eH\xC3\xA9", "eH", "x"}));

  Key(SDLK_RETURN);
  EXPECT_FALSE(field->IsFocused());
  EXPECT_EQ(textInputStops, 1);
  // The end of the edit is reported once, with the final text.
  EXPECT_EQ(ends, (std::vector<std::string>{"x"}));
  Type("ignored");
  EXPECT_EQ(field->GetText(), "x") << "an unfocused field takes no text";
}

TEST_F(InputFieldTest, PressingElsewhereEndsTheEditAndLimitsApply) {
  field->CharacterLimit = 3;
  Tap(Centre);
  // The tap selected "old", so the typing replaces it, and only the first three characters fit the
  // limit.
  Type("abcdef");
  EXPECT_EQ(field->GetText(), "abc");
  Type("\n\t");  // control characters are not text
  EXPECT_EQ(field->GetText(), "abc");
  // The box covers x 240 to 840 and y 910 to 1010, so this tap misses it and clears the selection,
  // which ends the edit just as Return does.
  Tap({20, 20});  // on nothing
  EXPECT_FALSE(field->IsFocused());
  EXPECT_EQ(events->Selected(), nullptr);
  EXPECT_EQ(textInputStops, 1);
  EXPECT_EQ(ends, (std::vector<std::string>{"abc"}));
  // The limit also cuts text set from code, without focus.
  field->SetText("longer than three");
  EXPECT_EQ(field->GetText(), "lon");
}

}  // namespace
