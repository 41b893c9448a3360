/*
 * Draws small scenes into an off-screen window and checks the draw statistics and the colours of
 * single pixels. A test adds a camera and quads, draws one frame through the fixture, then finds
 * the pixel to check by projecting a world position with the same camera. Together the tests cover
 * batching by mesh and material, colours per instance, back faces, the background gradient, a
 * scene without a camera, and the window's part in screen size and quitting.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Shader.h"
#include "tests/platform/render/RenderFixture.h"

namespace {

using platform::MaterialPropertyBlock;

// A unit square facing a camera that looks along +z (corners counter-clockwise on screen).
std::shared_ptr<platform::Mesh> FacingQuad(bool wrongWinding = false) {
  platform::MeshData quad;
  quad.Positions = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
  // The wrong winding swaps the last two corners of each triangle, so 0, 1, 2 becomes 0, 2, 1. The
  // outline stays the same but the front is on the far side.
  quad.Indices = wrongWinding ? std::vector<uint32_t>{0, 2, 1, 0, 3, 2} : std::vector<uint32_t>{0, 1, 2, 0, 2, 3};
  return std::make_shared<platform::Mesh>(std::move(quad));
}

class RenderSystemTest : public rendertest::RenderTest {
 protected:
  platform::MeshRenderer& AddQuad(glm::vec3 position, const std::shared_ptr<platform::Mesh>& mesh,
                                  const std::shared_ptr<platform::Material>& material) {
    platform::SceneObject& o = Create("Quad");
    o.Transform().SetPosition(position);
    return o.AddComponent<platform::MeshRenderer>(mesh, material);
  }
  glm::u8vec4 PixelAt(const platform::Bitmap& image, const platform::Camera& camera, glm::vec3 world) {
    // The projected y goes to Pixel without a flip because row 0 is the bottom of the picture. The
    // point must be in view, as the result is used as a pixel index after its fraction is cut off.
    const glm::vec3 p = camera.WorldToScreenPoint(world);
    return image.Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
  }
};

TEST_F(RenderSystemTest, RenderersSharingMeshAndMaterialCostOneDrawCall) {
  AddCamera();
  const auto quad = FacingQuad();
  const auto material = std::make_shared<platform::Material>(platform::Shaders::Lit());
  MaterialPropertyBlock scratch;
  for (int i = 0; i < 50; ++i) {
    scratch.Clear();
    scratch.SetColor("_Color", {i / 50.0f, 0.5f, 0.2f, 1.0f});
    // This lays out ten columns and five rows, all at depth 20. For i = 37 the column is 7 and the
    // row 3, which gives x = 2 and y = 0.5.
    AddQuad({static_cast<float>(i % 10) - 5.0f, static_cast<float>(i / 10) - 2.5f, 20.0f}, quad, material)
        .SetPropertyBlock(scratch);
  }
  DrawFrame();
  EXPECT_EQ(renderer->Stats().DrawCalls, 1);
  EXPECT_EQ(renderer->Stats().Instances, 50);
  // Each quad has two triangles, so 50 instances make 100.
  EXPECT_EQ(renderer->Stats().Triangles, 100);

  // Another material is another call; switched-off renderers cost nothing.
  AddQuad({0, 0, 30}, quad, std::make_shared<platform::Material>(platform::Shaders::Lit()));
  AddQuad({0, 0, 30}, quad, material).SetEnabled(false);
  AddQuad({0, 0, 30}, quad, material).Owner().SetActive(false);
  DrawFrame();
  // The new material brings the second call and the 51st instance. The two switched-off quads use
  // the first material, so drawing them would leave the calls at 2 and show up as 53 instances.
  EXPECT_EQ(renderer->Stats().DrawCalls, 2);
  EXPECT_EQ(renderer->Stats().Instances, 51);
}

TEST_F(RenderSystemTest, EachInstanceShowsItsOwnPropertyBlockColour) {
  platform::Camera& camera = AddCamera();
  const auto quad = FacingQuad();
  const auto material = std::make_shared<platform::Material>(platform::Shaders::Unlit());
  material->SetColor("_Color", {0.9f, 0.9f, 0.1f, 1});
  struct Case {
    glm::vec3 Position;
    bool HasBlock;
    glm::vec4 Colour;
  };
  const Case cases[] = {
      {{-1.2f, 0, 5}, true, {1.0f, 0.0f, 0.0f, 1}},
      {{0.0f, 0, 5}, true, {0.2f, 0.4f, 0.8f, 1}},
      {{1.2f, 0, 5}, false, {0.9f, 0.9f, 0.1f, 1}},  // the material's own colour
  };
  MaterialPropertyBlock scratch;
  for (const Case& c : cases) {
    platform::MeshRenderer& r = AddQuad(c.Position, quad, material);
    scratch.Clear();
    scratch.SetColor("_Color", c.Colour);
    if (c.HasBlock) r.SetPropertyBlock(scratch);
  }
  const platform::Bitmap& frame = DrawFrame();
  // Renderers with and without a block must still share a call; the colours below are then known
  // to come from per-instance values.
  ASSERT_EQ(renderer->Stats().DrawCalls, 1);
  for (const Case& c : cases) EXPECT_TRUE(rendertest::ColourNear(PixelAt(frame, camera, c.Position), c.Colour, 1));
}

TEST_F(RenderSystemTest, FacesSeenFromBehindAreNotDrawn) {
  platform::Camera& camera = AddCamera();
  // Unlit draws white by default, so on black a culled quad is told apart from a drawn one.
  camera.BackgroundColor = {0, 0, 0, 1};
  const auto material = std::make_shared<platform::Material>(platform::Shaders::Unlit());
  AddQuad({-1, 0, 5}, FacingQuad(false), material);
  AddQuad({1, 0, 5}, FacingQuad(true), material);
  const platform::Bitmap& frame = DrawFrame();
  EXPECT_TRUE(rendertest::ColourNear(PixelAt(frame, camera, {-1, 0, 5}), glm::vec4(1), 1));
  EXPECT_TRUE(rendertest::ColourNear(PixelAt(frame, camera, {1, 0, 5}), glm::vec4(0, 0, 0, 1), 1));
}

TEST_F(RenderSystemTest, BackgroundIsAVerticalGradientBehindTheScene) {
  platform::Camera& camera = AddCamera();
  const auto background = std::make_shared<platform::Material>(platform::Shaders::Background());
  const glm::vec4 top{0.1f, 0.3f, 0.9f, 1};
  const glm::vec4 bottom{0.9f, 0.7f, 0.1f, 1};
  background->SetColor("_TopColor", top);
  background->SetColor("_BottomColor", bottom);
  // The background belongs to the scene's settings, not to the camera, and is drawn as a call of
  // its own; with the quad that makes two.
  Scene().Service<platform::RenderSettings>().Background = background;
  AddQuad({0, 0, 5}, FacingQuad(), std::make_shared<platform::Material>(platform::Shaders::Unlit()));

  const platform::Bitmap& frame = DrawFrame();
  const int w = frame.Width;
  const int h = frame.Height;
  // Row h - 1 is the top of the picture. The steepest channel changes by 0.8 * 255 = 204 units
  // over 240 rows, less than one unit a row, so a tolerance of 3 covers sampling slightly off the
  // exact end or middle.
  EXPECT_TRUE(rendertest::ColourNear(frame.Pixel(5, h - 1), top, 3));
  EXPECT_TRUE(rendertest::ColourNear(frame.Pixel(w - 5, 0), bottom, 3));
  EXPECT_TRUE(rendertest::ColourNear(frame.Pixel(5, h / 2), (top + bottom) * 0.5f, 3));
  EXPECT_TRUE(rendertest::ColourNear(PixelAt(frame, camera, {0, 0, 5}), glm::vec4(1), 1)) << "scene drawn over it";
  EXPECT_EQ(renderer->Stats().DrawCalls, 2);
}

TEST_F(RenderSystemTest, WindowSetsTheScreenSizeAndHearsQuit) {
  EXPECT_EQ(platform::Screen::Width(), 160);
  EXPECT_EQ(platform::Screen::Height(), 240);
  EXPECT_FALSE(window->QuitRequested());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  // The event goes straight to the window, so the test does not depend on what else waits in SDL's
  // queue.
  window->HandleEvent(quit);
  EXPECT_TRUE(window->QuitRequested());
}

TEST_F(RenderSystemTest, NoCameraClearsAndDrawsNothing) {
  AddQuad({0, 0, 5}, FacingQuad(), std::make_shared<platform::Material>(platform::Shaders::Unlit()));
  // A frame is still produced without a camera. Its centre pixel must be exactly black, as the
  // tolerance is 0.
  const platform::Bitmap& frame = DrawFrame();
  EXPECT_EQ(renderer->Stats().DrawCalls, 0);
  EXPECT_TRUE(rendertest::ColourNear(frame.Pixel(80, 120), glm::vec4(0, 0, 0, 1), 0));
}

}  // namespace
