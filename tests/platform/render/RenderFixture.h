#pragma once
#include <memory>

#include <gtest/gtest.h>

#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/Bitmap.h"  // the old picture name, still used by the effects and overlay tests
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "tests/support/EngineFixture.h"

namespace rendertest {

/// Keeps the software GL driver loaded for the whole run (see GlDriverLeaks.cpp).
void PinGlDriver();

/// An off-screen window, the 3D pass and a camera at the origin looking along
/// +z. Frames keep their picture for LastFrame().
class RenderTest : public testsupport::EngineTest {
 protected:
  void OpenWindow(int width, int height) {
    PinGlDriver();
    window = platform::Window::Create({.Width = width, .Height = height, .Headless = true});
    ASSERT_NE(window, nullptr) << "the software GL driver must be available headless";
    renderer = std::make_unique<platform::RenderSystem>(engine);
    window->AttachTo(engine);
    window->SetKeepLastFrame(true);
  }
  void SetUp() override { OpenWindow(160, 240); }
  void TearDown() override {
    renderer.reset();
    window.reset();
    platform::Screen::SetSize(540, 960);
  }
  platform::Camera& AddCamera() { return Create("Camera").AddComponent<platform::Camera>(); }
  const platform::Bitmap& DrawFrame() {
    engine.RunFrames(1);
    return window->LastFrame();
  }

  std::unique_ptr<platform::Window> window;
  std::unique_ptr<platform::RenderSystem> renderer;
};

/// Each channel within tolerance (0..255 units).
inline ::testing::AssertionResult ColourNear(glm::u8vec4 pixel, glm::vec4 expected, int tolerance) {
  for (int c = 0; c < 3; ++c) {
    const int want = static_cast<int>(expected[c] * 255.0f + 0.5f);
    if (std::abs(static_cast<int>(pixel[c]) - want) > tolerance)
      return ::testing::AssertionFailure() << "pixel (" << int(pixel.r) << ", " << int(pixel.g) << ", "
                                           << int(pixel.b) << ") is not near (" << expected.r * 255 << ", "
                                           << expected.g * 255 << ", " << expected.b * 255 << ")";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace rendertest
