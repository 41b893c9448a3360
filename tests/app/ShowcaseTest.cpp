/*
 * Draws the showcase off a 1080 by 1920 window and judges it by its pixels. The first test loads
 * the registered scene, reads each shape's colour from its property block, projects the shape's
 * centre through the main camera and compares the pixel found there. The second builds the
 * showcase world in the fixture's own scene and samples two opposite corners of the background.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "content/showcase/Showcase.h"
#include "platform/render/MeshRenderer.h"
#include "tests/platform/render/RenderFixture.h"

namespace {

// The showcase at the reference size, as `--headless --scene Showcase` draws it.
class ShowcaseTest : public rendertest::RenderTest {
 protected:
  void SetUp() override { OpenWindow(1080, 1920); }
};

// Cosine of the angle between two colours taken as vectors, so brightness cancels out: (0.2, 0.1,
// 0) against (0.8, 0.4, 0) gives 1. A black input has no direction and yields NaN, which fails the
// comparisons below.
float Similarity(glm::vec3 a, glm::vec3 b) { return glm::dot(glm::normalize(a), glm::normalize(b)); }

TEST_F(ShowcaseTest, EachShapeShowsItsPropertyBlockColourAtItsProjectedCentre) {
  quillmoor::RegisterShowcase(engine.Scenes());
  ASSERT_TRUE(engine.Scenes().Load(quillmoor::ShowcaseSceneName));
  const platform::Bitmap& frame = DrawFrame();
  ASSERT_EQ(frame.Width, 1080);
  ASSERT_EQ(frame.Height, 1920);
  platform::Camera* camera = platform::Camera::Main();
  ASSERT_NE(camera, nullptr);

  const auto renderers = engine.ActiveScene().FindAll<platform::MeshRenderer>();
  ASSERT_GE(renderers.size(), 3u);
  std::vector<glm::vec3> colours;
  platform::MaterialPropertyBlock scratch;
  for (const platform::MeshRenderer* r : renderers) {
    r->GetPropertyBlock(scratch);
    ASSERT_TRUE(scratch.Has("_Color")) << r->Name();
    colours.emplace_back(scratch.GetColor("_Color"));
  }
  // Lighting changes brightness, not hue: the pixel at each shape's centre
  // points the way of its own colour, closer than to any other shape's.
  for (size_t i = 0; i < renderers.size(); ++i) {
    const glm::vec3 centre = camera->WorldToScreenPoint(renderers[i]->GetTransform().Position());
    ASSERT_GT(centre.z, 0.0f);
    const glm::u8vec4 pixel = frame.Pixel(static_cast<int>(centre.x), static_cast<int>(centre.y));
    const glm::vec3 seen = glm::vec3(pixel) / 255.0f;
    // The 0.97 limit allows about 14 degrees of drift. Two shapes with the same hue would fail the
    // strict comparison that follows.
    const float own = Similarity(seen, colours[i]);
    EXPECT_GT(own, 0.97f) << renderers[i]->Owner().Name();
    for (size_t j = 0; j < colours.size(); ++j) {
      if (j != i) {
        EXPECT_GT(own, Similarity(seen, colours[j])) << renderers[i]->Owner().Name() << " vs " << j;
      }
    }
  }
  EXPECT_LE(renderer->Stats().DrawCalls, 3) << "background, blocks, balloons";
}

TEST_F(ShowcaseTest, BackgroundRunsFromBottomColourToTopColour) {
  const quillmoor::ShowcaseWorld world = quillmoor::AddShowcaseWorld(Scene());
  ASSERT_TRUE(world.Background);
  const platform::Bitmap& frame = DrawFrame();
  // Row 1919 is expected to hold the top colour, so pixel rows count upwards from the bottom.
  EXPECT_TRUE(rendertest::ColourNear(frame.Pixel(20, 1919), world.Background->GetColor("_TopColor"), 3));
  EXPECT_TRUE(rendertest::ColourNear(frame.Pixel(1060, 0), world.Background->GetColor("_BottomColor"), 3));
}

}  // namespace
