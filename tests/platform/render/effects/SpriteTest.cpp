/*
 * Checks the size, bounds and drawing of sprites, and the shapes of the generated sprite pictures.
 * The sprite tests build a texture in memory whose two halves differ in colour, wrap it in a
 * sprite with settings, and attach that to renderers; several renderers may share one sprite and
 * then share a draw call. The picture tests need no window and read pixels straight from the
 * bitmaps, whose rows count from the bottom.
 */
#include <gtest/gtest.h>

#include "platform/render/Texture.h"
#include "platform/render/effects/Sprite.h"
#include "platform/render/effects/SpriteArt.h"
#include "tests/platform/render/RenderFixture.h"

namespace {

using platform::Bitmap;
using platform::Sprite;
using platform::SpriteRenderer;

// Left half red, right half blue, so a mirrored or flipped quad shows.
Bitmap TwoColours(int width, int height) {
  Bitmap image;
  image.Width = width;
  image.Height = height;
  image.Rgba.resize(static_cast<size_t>(width * height * 4));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Pixels lie row by row with four bytes each and no padding. In a picture 64 wide, pixel (3,
      // 2) starts at byte (2 * 64 + 3) * 4 = 524.
      uint8_t* p = &image.Rgba[static_cast<size_t>((y * width + x) * 4)];
      p[0] = x < width / 2 ? 255 : 0;
      p[1] = 0;
      p[2] = x < width / 2 ? 0 : 255;
      p[3] = 255;
    }
  }
  return image;
}

class SpriteTest : public rendertest::RenderTest {};

TEST_F(SpriteTest, SizeAndBoundsFollowPixelsPerUnitPivotAndPose) {
  auto texture = std::make_shared<const platform::Texture>(TwoColours(200, 100));
  struct Case {
    platform::SpriteSettings Settings;
    glm::vec2 Size;
    glm::vec3 Min, Max;  // bounds at the origin with no turn
  };
  // Size is pixels divided by PixelsPerUnit: 200 x 100 pixels give 2 x 1 by default and 4 x 2 at
  // 50 per unit. A pivot of (0.5, 0) puts the origin on the bottom edge, so y runs from 0 to 1
  // instead of -0.5 to 0.5. The Rect case uses only a 100 x 100 part of the texture and so
  // measures 1 x 1.
  const Case cases[] = {
      {{}, {2, 1}, {-1, -0.5f, 0}, {1, 0.5f, 0}},
      {{.Pivot = {0.5f, 0}}, {2, 1}, {-1, 0, 0}, {1, 1, 0}},
      {{.PixelsPerUnit = 50}, {4, 2}, {-2, -1, 0}, {2, 1, 0}},
      {{.Rect = {0, 0, 100, 100}}, {1, 1}, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
  };
  for (const Case& c : cases) {
    auto sprite = std::make_shared<const Sprite>(texture, c.Settings);
    EXPECT_EQ(sprite->Size(), c.Size);
    auto& r = Create("Sprite").AddComponent<SpriteRenderer>(sprite);
    EXPECT_LT(glm::length(r.WorldBoundsMin() - c.Min), 1e-5f);
    EXPECT_LT(glm::length(r.WorldBoundsMax() - c.Max), 1e-5f);
  }
  // Laid flat on the ground (a map piece), the height becomes a length along z.
  auto& flat = Create("Flat").AddComponent<SpriteRenderer>(std::make_shared<const Sprite>(texture));
  flat.GetTransform().SetEulerAngles({90, 0, 0});
  // The default sprite is 1 unit high, so that length must reappear along z while the extent along
  // y shrinks to nothing.
  EXPECT_NEAR(flat.WorldBoundsMax().z - flat.WorldBoundsMin().z, 1.0f, 1e-5f);
  EXPECT_NEAR(flat.WorldBoundsMax().y - flat.WorldBoundsMin().y, 0.0f, 1e-5f);
}

TEST_F(SpriteTest, DrawsThePictureTheRightWayRoundTintedByItsColour) {
  platform::Camera& camera = AddCamera();
  camera.BackgroundColor = {0, 0, 0, 1};
  // At 32 pixels per unit the picture is 2 units wide. Centred at x = -1.2 and 1.2, the two
  // sprites cover -2.2 to -0.2 and 0.2 to 2.2, which leaves a gap around 0 for the background
  // check.
  auto sprite = std::make_shared<const Sprite>(std::make_shared<const platform::Texture>(TwoColours(64, 64)),
                                               platform::SpriteSettings{.PixelsPerUnit = 32});
  auto& left = Create("A").AddComponent<SpriteRenderer>(sprite);
  left.GetTransform().SetPosition({-1.2f, 0, 8});
  auto& right = Create("B").AddComponent<SpriteRenderer>(sprite);
  right.GetTransform().SetPosition({1.2f, 0, 8});
  // The colour multiplies the texture, so the red half of this sprite must come out as (0.5, 0,
  // 0).
  right.Color = {0.5f, 0.5f, 0.5f, 1};

  const platform::Bitmap& frame = DrawFrame();
  EXPECT_EQ(renderer->Stats().DrawCalls, 1) << "renderers of one sprite share a call";
  auto at = [&](glm::vec3 world) {
    const glm::vec3 p = camera.WorldToScreenPoint(world);
    return frame.Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
  };
  EXPECT_TRUE(rendertest::ColourNear(at({-1.7f, 0, 8}), {1, 0, 0, 1}, 2)) << "red on the left";
  EXPECT_TRUE(rendertest::ColourNear(at({-0.7f, 0, 8}), {0, 0, 1, 1}, 2)) << "blue on the right";
  EXPECT_TRUE(rendertest::ColourNear(at({0.7f, 0, 8}), {0.5f, 0, 0, 1}, 3)) << "tinted";
  EXPECT_TRUE(rendertest::ColourNear(at({0, 0, 8}), {0, 0, 0, 1}, 1)) << "nothing between them";

  // A flame animation swaps frames by swapping the sprite.
  right.SetSprite(nullptr);
  // A renderer without a sprite stays on its object but adds no instance, leaving just the left
  // one.
  DrawFrame();
  EXPECT_EQ(renderer->Stats().Instances, 1);
}

TEST(SpriteArt, PicturesHaveTheirShapes) {
  const Bitmap frozen = platform::SpriteArt::FrozenOverlayImage(64);
  EXPECT_EQ(frozen.Pixel(0, 0).a, 0) << "rounded corners are clear";
  EXPECT_GT(frozen.Pixel(32, 32).a, 100);
  EXPECT_LT(frozen.Pixel(32, 32).a, 255) << "the block shows through the ice";
  EXPECT_GT(frozen.Pixel(32, 32).b, frozen.Pixel(32, 32).r);

  const auto flames = platform::SpriteArt::FlameFrames(6);
  ASSERT_EQ(flames.size(), 6u);
  // The frames are compared by pixel content, since two separate textures could still hold the
  // same picture.
  EXPECT_NE(flames[0]->GetTexture()->Pixels().Rgba, flames[3]->GetTexture()->Pixels().Rgba);
  EXPECT_EQ(flames[0]->Settings().Pivot, glm::vec2(0.5f, 0.0f)) << "flames stand on their block";
  const Bitmap flame = platform::SpriteArt::FlameImage(0, 6);
  // An eighth of the height up is near the base, and Height - 2 below is just under the top edge.
  EXPECT_GT(flame.Pixel(flame.Width / 2, flame.Height / 8).a, 200) << "solid at the base";
  EXPECT_EQ(flame.Pixel(2, flame.Height - 2).a, 0) << "clear above the tip";

  const auto map = platform::SpriteArt::MapArtwork(2, 8, 12);
  // Sizes are in world units, so the 8 and 12 passed in come back whatever the picture's
  // resolution, give or take the tolerance.
  EXPECT_NEAR(map->Size().x, 8, 1e-3f);
  EXPECT_NEAR(map->Size().y, 12, 0.1f);
}

}  // namespace
