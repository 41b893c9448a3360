/*
 * Runs the complete showcase screen rather than controls built by the test. BuildShowcaseUi fills
 * the scene, the fixture takes over the pointer of the event system it finds there, and Frame
 * feeds one state per engine frame. One test checks what the controls do, the other renders
 * offscreen and reads a pixel back.
 */
#include <gtest/gtest.h>

#include "GlContext.h"
#include "UiTestSupport.h"
#include "content/showcase/ShowcaseUi.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace {
using namespace platform;

// The showcase's controls work end to end with the pointer, and draw.
class ShowcaseUiTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    quillmoor::BuildShowcaseUi(Scene());
    events = Scene().FindFirst<EventSystem>();
    ASSERT_TRUE(events);
    // The state is handed out once and replaced by an idle one, so a press is not repeated in
    // later frames.
    events->PointerSource = [this] { return std::exchange(next, PointerState{}); };
    // Empty handlers make starting and stopping text input do nothing here.
    EventSystem::SetTextInputHandlers([] {}, [] {});
  }
  void TearDown() override {
    EventSystem::SetTextInputHandlers(nullptr, nullptr);
    UiTest::TearDown();
  }
  void Frame(PointerState s) {
    next = std::move(s);
    engine.RunFrames(1);
  }
  // ScreenRect holds left, bottom, width and height, so half the size is added to the corner.
  glm::vec2 CentreOf(const char* path) {
    SceneObject* o = Scene().Find(path);
    EXPECT_TRUE(o) << path;
    const glm::vec4 r = o->GetComponent<RectTransform>()->ScreenRect();
    return {r.x + r.z / 2, r.y + r.w / 2};
  }
  void Tap(glm::vec2 at) {
    Frame(uitest::PressAt(at));
    Frame(uitest::ReleaseAt(at));
  }
  EventSystem* events = nullptr;
  PointerState next;
};

TEST_F(ShowcaseUiTest, ControlsRespondToThePointer) {
  Text* label = Scene().Find("Showcase UI/Label/Text")->GetComponent<Text>();
  Tap(CentreOf("Showcase UI/Button"));
  EXPECT_EQ(label->GetText(), "Clicked once");

  Slider* slider = Scene().Find("Showcase UI/Slider")->GetComponent<Slider>();
  EXPECT_FLOAT_EQ(slider->Value(), 0.5f);
  const glm::vec4 track = Scene().Find("Showcase UI/Slider")->GetComponent<RectTransform>()->ScreenRect();
  const float y = track.y + track.w / 2;
  Frame(uitest::PressAt({track.x + track.z * 0.25f, y}));
  // The drag ends away from the press point, so 0.9 can only come from following the pointer.
  Frame(uitest::HoldAt({track.x + track.z * 0.9f, y}));
  Frame(uitest::ReleaseAt({track.x + track.z * 0.9f, y}));
  EXPECT_NEAR(slider->Value(), 0.9f, 1e-4f);
  EXPECT_EQ(Scene().Find("Showcase UI/Value/Text")->GetComponent<Text>()->GetText(), "0.90");

  InputField* input = Scene().Find("Showcase UI/Input")->GetComponent<InputField>();
  // The tap gives the field focus, without which typed text is ignored.
  Tap(CentreOf("Showcase UI/Input"));
  Frame(uitest::Typed("hello"));
  EXPECT_EQ(input->GetText(), "hello");
  EXPECT_FALSE(Scene().Find("Showcase UI/Input/Placeholder")->GetComponent<Text>()->Enabled());
  EXPECT_TRUE(Scene().Find("Showcase UI/Input/Text/Caret")->ActiveSelf()) << "the caret shows while typing";
}

TEST_F(ShowcaseUiTest, DrawsTheButtonColourAtItsCentre) {
  // The context must exist before the frame that draws. As a local it is destroyed before
  // TearDown, while the scene still stands.
  uitest::GlContext gl(1080, 1920);
  ASSERT_TRUE(gl.Ok()) << gl.Error();
  gl.Clear({0, 0, 0, 1});
  engine.RunFrames(1);
  // Left of the button's caption, where only the button's face shows.
  const glm::vec2 c = CentreOf("Showcase UI/Button");
  // Pixel counts from the bottom-left like ScreenRect, so y needs no flipping.
  const glm::ivec4 px = gl.Pixel(static_cast<int>(c.x) - 200, static_cast<int>(c.y));
  EXPECT_NEAR(px.r, 41, 2);
  EXPECT_NEAR(px.g, 140, 2);
  EXPECT_NEAR(px.b, 242, 2);
}

}  // namespace
