/*
 * Draws frames in a 240 by 240 window and judges the ImGui overlay from outside, by pixel colour,
 * visibility flags and click counts. The fixture sets up a camera with a black background before
 * it builds the overlay on the engine, so a pixel of another colour points to the overlay. Input
 * goes in as SDL events through EventPump::Dispatch. Pointer tests draw a frame after sending an
 * event, because ImGui works out hovering and clicks while a frame is being built.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui/imgui.h>

#include "platform/input/EventPump.h"
#include "platform/render/overlay/Overlay.h"
#include "tests/platform/render/RenderFixture.h"

namespace {

using platform::EventPump;
using platform::Overlay;

class OverlayTest : public rendertest::RenderTest {
 protected:
  void SetUp() override {
    OpenWindow(240, 240);
    AddCamera().BackgroundColor = {0, 0, 0, 1};
    overlay = std::make_unique<Overlay>(engine);
  }
  void TearDown() override {
    // Released before the base teardown, because the overlay was built on the engine that the base
    // fixture supplies.
    overlay.reset();
    RenderTest::TearDown();
  }
  // ImGui places windows in pixels from the top-left; frames read from the bottom-left.
  glm::u8vec4 PixelTopDown(const platform::Bitmap& image, int x, int y) { return image.Pixel(x, image.Height - 1 - y); }
  static void Send(SDL_Event event) { EventPump::Dispatch(event); }
  // Fills both the keycode and the scancode, so a handler that looks at either one sees the same
  // key.
  static SDL_Event Key(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    return e;
  }
  // SDL_Event is a union, so the branch fills only the member that belongs to the type. Whatever
  // is not a motion becomes a left-button event, and the type alone tells a press from a release.
  static SDL_Event Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    return e;
  }

  std::unique_ptr<Overlay> overlay;
};

TEST_F(OverlayTest, AWindowIsDrawnOverTheFrameWhereItIs) {
  overlay->AddPanel([] {
    ImGui::SetNextWindowPos(ImVec2(20, 30));
    ImGui::SetNextWindowSize(ImVec2(100, 80));
    // The colour has to be in place before Begin, which uses it for the background. The pop
    // afterwards keeps ImGui's style stack balanced.
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.2f, 0.8f, 0.3f, 1.0f));
    ImGui::Begin("Test", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoDecoration);
    ImGui::End();
    ImGui::PopStyleColor();
  });
  const platform::Bitmap& frame = DrawFrame();
  // The window covers x 20 to 120 and y 30 to 110. So (70, 70) is inside, x 150 is past the right
  // edge, y 150 is past the bottom, and (10, 20) falls short of both near edges.
  EXPECT_TRUE(rendertest::ColourNear(PixelTopDown(frame, 70, 70), {0.2f, 0.8f, 0.3f, 1}, 3)) << "inside the window";
  EXPECT_TRUE(rendertest::ColourNear(PixelTopDown(frame, 150, 70), {0, 0, 0, 1}, 1)) << "right of it";
  EXPECT_TRUE(rendertest::ColourNear(PixelTopDown(frame, 70, 150), {0, 0, 0, 1}, 1)) << "below it";
  EXPECT_TRUE(rendertest::ColourNear(PixelTopDown(frame, 10, 20), {0, 0, 0, 1}, 1)) << "above-left of it";
}

TEST_F(OverlayTest, F1TogglesTheDeveloperPanel) {
  const platform::Bitmap before = DrawFrame();
  EXPECT_FALSE(overlay->DeveloperPanelVisible());
  Send(Key(SDLK_F1, true));
  Send(Key(SDLK_F1, false));
  EXPECT_TRUE(overlay->DeveloperPanelVisible());
  // A window that sizes itself to its contents measures them on its first
  // frame and shows from the second.
  DrawFrame();
  const platform::Bitmap shown = DrawFrame();
  // The panel sits near the top-left corner.
  EXPECT_TRUE(rendertest::ColourNear(PixelTopDown(before, 40, 30), {0, 0, 0, 1}, 1));
  EXPECT_FALSE(rendertest::ColourNear(PixelTopDown(shown, 40, 30), {0, 0, 0, 1}, 4));

  // The press alone flips the panel. The release sent earlier did not flip it back.
  Send(Key(SDLK_F1, true));
  EXPECT_FALSE(overlay->DeveloperPanelVisible());
  const platform::Bitmap hidden = DrawFrame();
  EXPECT_TRUE(rendertest::ColourNear(PixelTopDown(hidden, 40, 30), {0, 0, 0, 1}, 1));
}

TEST_F(OverlayTest, PointerEventsReachOverlayButtons) {
  int clicks = 0;
  overlay->AddPanel([&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(200, 100));
    ImGui::Begin("Buttons", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::SetCursorPos(ImVec2(50, 40));
    // The window starts at the origin, so the button covers x 50 to 150 and y 40 to 70, and (100,
    // 55) is its centre.
    if (ImGui::Button("Retry", ImVec2(100, 30))) ++clicks;
    ImGui::End();
  });
  DrawFrame();
  // The move gets a frame of its own, so the button is already hovered when the press arrives.
  Send(Mouse(SDL_MOUSEMOTION, 100, 55));
  DrawFrame();
  EXPECT_TRUE(overlay->WantsPointer());
  Send(Mouse(SDL_MOUSEBUTTONDOWN, 100, 55));
  DrawFrame();
  EXPECT_EQ(clicks, 0) << "a button fires on release";
  Send(Mouse(SDL_MOUSEBUTTONUP, 100, 55));
  DrawFrame();
  EXPECT_EQ(clicks, 1);

  Send(Mouse(SDL_MOUSEMOTION, 220, 200));
  DrawFrame();
  EXPECT_FALSE(overlay->WantsPointer()) << "outside every overlay window the game keeps the pointer";
}

TEST_F(OverlayTest, RemovedPanelsAreNoLongerDrawn) {
  int calls = 0;
  const int id = overlay->AddPanel([&] { ++calls; });
  DrawFrame();
  overlay->RemovePanel(id);
  DrawFrame();
  EXPECT_EQ(calls, 1);
}

}  // namespace
