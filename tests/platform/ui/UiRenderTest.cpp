/*
 * Renders real UI frames into an offscreen GL surface, then checks the pixels read back and the
 * renderer's counts for that frame. Each test builds canvases and graphics, calls Draw to clear
 * the surface and run one engine frame, and samples chosen points. On the full-size screen one UI
 * unit is one pixel and the canvas centre is pixel (540, 960), with y counted upwards, so a
 * rectangle placed at (100, -200) is centred on pixel (640, 760).
 */
#include <cmath>

#include <gtest/gtest.h>

#include "GlContext.h"
#include "UiTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRenderer.h"

namespace {
using namespace platform;

// Rounds to the nearest byte rather than cutting off: 0.2 becomes 51 and 0.6 becomes 153.
glm::ivec4 Bytes(glm::vec4 c) {
  return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
          static_cast<int>(std::lround(c.b * 255)), static_cast<int>(std::lround(c.a * 255))};
}

// Compares red, green and blue but not alpha. The tolerance of 2 absorbs rounding in blending,
// such as 127.5 landing on 127 or 128.
void ExpectColour(glm::ivec4 actual, glm::ivec4 expected, const char* what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 2) << what << " channel " << i;
}

// A diamond touching the middle of each edge: a custom mesh drawn as given.
class Diamond : public ComponentOf<Diamond, MeshGraphic> {
 protected:
  // The rectangle r is x, y, width and height. The four triangles share the centre vertex and run
  // the same way round, so the mesh has 5 vertices, a number the draw statistics test relies on.
  void OnPopulateMesh(UiMesh& mesh, glm::vec4 r) override {
    const glm::vec2 c{r.x + r.z / 2, r.y + r.w / 2};
    const uint32_t centre = mesh.AddVertex(c, Color());
    const uint32_t top = mesh.AddVertex({c.x, r.y + r.w}, Color());
    const uint32_t right = mesh.AddVertex({r.x + r.z, c.y}, Color());
    const uint32_t bottom = mesh.AddVertex({c.x, r.y}, Color());
    const uint32_t left = mesh.AddVertex({r.x, c.y}, Color());
    mesh.AddTriangle(centre, top, right);
    mesh.AddTriangle(centre, right, bottom);
    mesh.AddTriangle(centre, bottom, left);
    mesh.AddTriangle(centre, left, top);
  }
};

class UiRenderTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // Stops before the test body when no context could be made, since the pixel checks would have
    // nothing to read.
    ASSERT_TRUE(gl.Ok()) << "no GL 3.3 context on the offscreen driver: " << gl.Error();
  }
  // Clears to opaque black first, so any pixel the UI leaves alone reads as black. The frame it
  // runs also handles input, so pointer state must be set before the call.
  void Draw() {
    gl.Clear({0, 0, 0, 1});
    engine.RunFrames(1);
  }
  // Same size as the screen set by the base fixture, which makes UI units and pixels match. It
  // stays this size when a test shrinks the screen.
  uitest::GlContext gl{1080, 1920};
};

TEST_F(UiRenderTest, ButtonShowsItsColourAtItsCentreAndItsPressColourWhilePressed) {
  SceneObject& canvas = MakeCanvas();
  SceneObject& o = MakeRect("Button", canvas, {100, -200}, {300, 120});
  Image& image = o.AddComponent<Image>();
  const glm::vec4 colour{0.2f, 0.6f, 0.9f, 1.0f};
  image.SetColor(colour);
  Button& button = o.AddComponent<Button>();
  button.TargetGraphic = &image;
  button.PressedColor = {0.5f, 0.5f, 0.5f, 1.0f};
  auto& events = Scene().CreateObject("EventSystem").AddComponent<EventSystem>();
  PointerState next;
  // Hands over the pending state once and leaves an idle one behind, so a press lasts a single
  // frame instead of repeating on later ones.
  events.PointerSource = [&] { return std::exchange(next, PointerState{}); };

  Draw();
  ExpectColour(gl.Pixel(640, 760), Bytes(colour), "centre");
  // The button is 300 wide, so its right edge is at 640 + 150 = 790 and this sample lies 10 pixels
  // beyond it.
  ExpectColour(gl.Pixel(640 + 160, 760), {0, 0, 0, 255}, "just right of the button");
  EXPECT_EQ(UiRenderer::LastFrame().DrawCalls, 1);

  next = uitest::PressAt({640, 760});
  Draw();
  // The press colour multiplies the image's own colour instead of replacing it: green goes from
  // 0.6 to 0.6 × 0.5 = 0.3, within the same frame as the press.
  ExpectColour(gl.Pixel(640, 760), Bytes(colour * button.PressedColor), "pressed");
}

TEST_F(UiRenderTest, LabelPixelsLieInsideItsMeasuredRectangle) {
  SceneObject& canvas = MakeCanvas();
  SceneObject& o = MakeRect("Label", canvas, {0, 0}, {800, 300});
  Text& label = o.AddComponent<Text>();
  label.SetText("Hello, Quillmoor");
  label.SetFontSize(64);
  label.SetAlignment(TextAnchor::MiddleCenter);
  const float w = label.PreferredWidth();
  const float h = label.PreferredHeight();
  ASSERT_GT(w, 100.0f);
  Draw();

  // The measured block, centred in the label's rectangle, with a pixel of slack.
  const int x0 = static_cast<int>(std::floor(540 - w / 2)) - 1, x1 = static_cast<int>(std::ceil(540 + w / 2)) + 1;
  const int y0 = static_cast<int>(std::floor(960 - h / 2)) - 1, y1 = static_cast<int>(std::ceil(960 + h / 2)) + 1;
  // Lower left corner of the label's 800 × 300 rectangle, at (140, 810). The pixels read back
  // cover just that rectangle.
  const int left = 540 - 400, bottom = 960 - 150;
  const auto px = gl.Pixels(left, bottom, 800, 300);
  int inside = 0, outside = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 800; ++x) {
      // Looks at the first of the four bytes per pixel and skips dim ones, so faint glyph edges
      // count neither as inside nor as outside.
      if (px[(static_cast<size_t>(y) * 800 + x) * 4] < 128) continue;
      const int sx = left + x, sy = bottom + y;
      (sx >= x0 && sx <= x1 && sy >= y0 && sy <= y1 ? inside : outside)++;
    }
  // Without this check an empty frame would pass the next one.
  EXPECT_GT(inside, 500) << "the label drew its glyphs";
  EXPECT_EQ(outside, 0) << "nothing lit outside the measured rectangle";
}

TEST_F(UiRenderTest, CanvasesDrawBySortOrderAndGroupsFade) {
  // Created first yet given the higher order, so drawing in order of creation would put red on top
  // and fail.
  SceneObject& top = MakeCanvas("Top", 10);
  SceneObject& bottom = MakeCanvas("Bottom", 0);  // enabled later, sorted lower
  MakeRect("Red", bottom, {0, 0}, {400, 400}).AddComponent<Image>().SetColor({1, 0, 0, 1});
  SceneObject& green = MakeRect("Green", top, {0, 0}, {200, 200});
  green.AddComponent<Image>().SetColor({0, 1, 0, 1});
  Draw();
  ExpectColour(gl.Pixel(540, 960), {0, 255, 0, 255}, "higher sort order on top");
  // 150 from the centre is past the green square's half width of 100 but within the red one's 200.
  ExpectColour(gl.Pixel(540 + 150, 960), {255, 0, 0, 255}, "the lower canvas around it");

  green.AddComponent<CanvasGroup>().Alpha = 0.5f;
  Draw();
  // Half of green over full red gives (0.5, 0.5, 0), or about 128 in the first two channels.
  ExpectColour(gl.Pixel(540, 960), {128, 128, 0, 255}, "half-faded group over red");
}

TEST_F(UiRenderTest, CustomMeshDrawsItsOwnTrianglesAndLikeGraphicsShareADraw) {
  SceneObject& canvas = MakeCanvas();
  MakeRect("Diamond", canvas, {0, 0}, {400, 400}).AddComponent<Diamond>().SetColor({1, 1, 1, 1});
  // Dots are 10 wide and 20 apart, and sit near the lower left corner, clear of the diamond and
  // its sampled pixels.
  for (int i = 0; i < 5; ++i)
    MakeRect("Dot" + std::to_string(i), canvas, {-500 + 20 * i, -900}, {10, 10}).AddComponent<Image>();
  Draw();
  ExpectColour(gl.Pixel(540, 960), {255, 255, 255, 255}, "diamond centre");
  // Inside the 400 × 400 rectangle, but 180 + 180 = 360 exceeds the 200 at which the diamond's
  // edges lie.
  ExpectColour(gl.Pixel(540 + 180, 960 + 180), {0, 0, 0, 255}, "the rectangle's corner stays empty");
  const auto stats = UiRenderer::LastFrame();
  EXPECT_EQ(stats.Graphics, 6);
  EXPECT_EQ(stats.DrawCalls, 1) << "untextured graphics in a row are one draw";
  // Five vertices for the diamond plus four for each of the five plain images, 25 in total.
  EXPECT_EQ(stats.Vertices, 5 + 5 * 4);
}

TEST_F(UiRenderTest, HalfSizeScreenDrawsAtHalfScale) {
  // Set before the canvas is made. The scaler works against 1080 × 1920, so half the height gives
  // a scale of 0.5, and the UI fills just the lower left quarter of the unchanged GL surface.
  Screen::SetSize(540, 960);
  SceneObject& canvas = MakeCanvas();
  MakeRect("Box", canvas, {200, 0}, {200, 200}).AddComponent<Image>().SetColor({0, 0, 1, 1});
  Draw();
  // UI centre (740, 960) is pixel (370, 480); the box spans 50 pixels each way.
  ExpectColour(gl.Pixel(370, 480), {0, 0, 255, 255}, "box centre");
  // The scaled box ends at 370 + 50 = 420, so this sample is 5 pixels past it.
  ExpectColour(gl.Pixel(370 + 55, 480), {0, 0, 0, 255}, "past its right edge");
}

}  // namespace
