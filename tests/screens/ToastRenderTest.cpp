/*
 * Draws one toast card through an offscreen OpenGL context and checks the pixels that come back.
 * The fixture adds the context to the shared toast engine; the test lets the card fade in, clears
 * to white, draws one more frame and samples points placed relative to the card's screen
 * rectangle.
 */
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "ToastTestSupport.h"
#include "tests/platform/ui/GlContext.h"

namespace {
using namespace quillmoor;

class ToastRenderTest : public toasttest::ToastTest {
 protected:
  void SetUp() override {
    ToastTest::SetUp();
    ASSERT_TRUE(gl.Ok()) << "no GL 3.3 context on the offscreen driver: " << gl.Error();
  }
  // Base class members are built first, so the engine exists before this context and outlives it.
  // The size equals the screen set in the base SetUp, which makes one pixel one UI unit.
  uitest::GlContext gl{1080, 1920};
};

bool Near(glm::ivec4 pixel, int value, int tolerance) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(pixel[i] - value) > tolerance) return false;
  return true;
}

TEST_F(ToastRenderTest, CardDrawsItsRoundedBackgroundAndItsLabelOverTheScene) {
  const uint64_t id = Toast::Show("Progress cannot be saved on this device.");
  engine.RunFrames(10);  // past the fade-in
  gl.Clear({1, 1, 1, 1});
  engine.RunFrames(1);
  const Toast::Card* card = CardOf(id);
  ASSERT_NE(card, nullptr);
  ASSERT_FLOAT_EQ(card->Alpha(), 1.0f);
  const glm::vec4 r = card->Rect->ScreenRect();
  const int left = static_cast<int>(r.x), bottom = static_cast<int>(r.y);
  const int right = static_cast<int>(r.x + r.z), top = static_cast<int>(r.y + r.w);
  const int middle = (bottom + top) / 2;

  // Black at 0.85 over white leaves 15% of the white.
  EXPECT_TRUE(Near(gl.Pixel(left + 10, middle), 38, 3)) << "background inside the padding";
  EXPECT_TRUE(Near(gl.Pixel(right - 10, middle), 38, 3));
  EXPECT_TRUE(Near(gl.Pixel(left - 4, middle), 255, 1)) << "left of the card";
  // For a corner radius r this point is outside the arc when (r - 1)² + (r - 2)² > r², which holds
  // for r above 5.
  EXPECT_TRUE(Near(gl.Pixel(left + 1, top - 2), 255, 8)) << "outside the rounded corner";
  EXPECT_TRUE(Near(gl.Pixel(left + 18, top - 2), 38, 3)) << "along the top edge";

  // The white label shows through the dark card between the paddings.
  const int labelLeft = left + 28, labelBottom = bottom + 16;
  const int w = right - 28 - labelLeft, h = top - 16 - labelBottom;
  const std::vector<unsigned char> px = gl.Pixels(labelLeft, labelBottom, w, h);
  int bright = 0, dark = 0;
  // Four bytes per pixel; red alone is enough to tell white text from the dark card.
  for (size_t i = 0; i < px.size(); i += 4) {
    if (px[i] > 200) ++bright;
    if (px[i] < 60) ++dark;
  }
  EXPECT_GT(bright, w * h / 50) << "text pixels";
  EXPECT_GT(dark, w * h / 2) << "mostly background";
}

}  // namespace
