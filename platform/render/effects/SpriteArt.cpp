/*
 * Paints small RGBA pictures pixel by pixel and wraps them as sprites of a chosen world width.
 * Each painter starts from a clear bitmap, maps pixel centres to fractions of the picture, works
 * out a colour from distances and noise, and stores it through one helper that clamps and flips
 * rows. The noise depends only on coordinates and a seed, so the same arguments give the same
 * picture. Only the soft dot is cached; the other sprite functions paint anew on each call.
 */
#include "platform/render/effects/SpriteArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "platform/render/Texture.h"

namespace platform::SpriteArt {

namespace {
Bitmap Blank(int width, int height) {
  Bitmap image;
  image.Width = width;
  image.Height = height;
  // All zero means transparent, so painters can simply skip pixels outside their shape. The casts
  // come before the product so that it is not computed in int.
  image.Rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  return image;
}

// (x, y) from the bottom-left, like Bitmap::Pixel; rows are stored top first.
void Put(Bitmap& image, int x, int y, glm::vec4 colour) {
  const size_t row = static_cast<size_t>(image.Height - 1 - y);
  // There is no bounds check: x and y must lie inside the image. Colours may overshoot, as they
  // are clamped below; 0.5 is stored as 128.
  uint8_t* p = &image.Rgba[(row * static_cast<size_t>(image.Width) + static_cast<size_t>(x)) * 4];
  for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(std::lround(std::clamp(colour[k], 0.0f, 1.0f) * 255.0f));
}

// A cheap repeatable hash noise in 0..1, so the pictures never touch the
// game's random source.
float Hash(int x, int y, int seed) {
  // Unsigned arithmetic wraps by definition, so large or negative coordinates still give a
  // repeatable value.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
}

float SmoothNoise(float x, float y, int seed) {
  // Floor, not a plain cast, keeps the cells even below zero: -0.3 belongs to cell -1 with
  // fraction 0.7. The flame passes negative coordinates.
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
  // Eases the blend so its slope is zero at the lattice points and no creases show there; a
  // fraction of 0.25 becomes about 0.156.
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed);
  const float c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
  return glm::mix(glm::mix(a, b, sx), glm::mix(c, d, sx), sy);
}

std::shared_ptr<const Sprite> SpriteOf(Bitmap image, float worldWidth, glm::vec2 pivot = {0.5f, 0.5f}) {
  // Must be read before the image is moved away. A 64 by 96 picture at width 0.8 gives 80 pixels
  // per unit, hence a height of 1.2.
  const float pixelsPerUnit = static_cast<float>(image.Width) / worldWidth;
  auto texture = std::make_shared<const Texture>(std::move(image));
  return std::make_shared<const Sprite>(texture, SpriteSettings{.Pivot = pivot, .PixelsPerUnit = pixelsPerUnit});
}
}  // namespace

std::shared_ptr<const Sprite> MakeSoftDot() {
  constexpr int Size = 32;
  Bitmap image = Blank(Size, Size);
  for (int y = 0; y < Size; ++y) {
    for (int x = 0; x < Size; ++x) {
      const glm::vec2 d = (glm::vec2(x, y) + 0.5f) / (Size * 0.5f) - 1.0f;
      const float r = glm::length(d);
      const float alpha = std::clamp(1.0f - r, 0.0f, 1.0f);
      // The factor keeps the middle solid: alpha stays 1 up to a radius of about 0.55, is 0.44 at
      // 0.8 and reaches 0 at 1.
      Put(image, x, y, {1, 1, 1, std::min(1.0f, alpha * 2.2f)});
    }
  }
  return SpriteOf(std::move(image), 1.0f);
}

const std::shared_ptr<const Sprite>& SoftDot() {
  // Painted on the first call and kept for the rest of the program; later calls return the same
  // sprite.
  static const std::shared_ptr<const Sprite> dot = MakeSoftDot();
  return dot;
}

Bitmap FrozenOverlayImage(int size) {
  size = std::max(size, 8);
  Bitmap image = Blank(size, size);
  const float corner = 0.14f;  // rounded corners, as a fraction of the side
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const glm::vec2 uv = (glm::vec2(x, y) + 0.5f) / static_cast<float>(size);
      // How far the pixel lies beyond an inner square of half side 0.36. At uv (0.02, 0.02) that
      // is (0.12, 0.12), length 0.17, so it is cut off; at (0.02, 0.5) it is (0.12, 0), so it
      // stays.
      const glm::vec2 q = glm::max(glm::abs(uv - 0.5f) - (0.5f - corner), 0.0f);
      if (glm::length(q) > corner) continue;
      // Diagonal frost streaks over a translucent ice blue, brighter at the rim.
      const float streak = SmoothNoise(uv.x * 6 + uv.y * 6, (uv.x - uv.y) * 18, 7);
      // Zero until 0.38 from the centre, then rising to about 0.96 at the edge.
      const float rim = std::clamp((std::max(std::abs(uv.x - 0.5f), std::abs(uv.y - 0.5f)) - 0.38f) * 8.0f, 0.0f, 1.0f);
      const float light = 0.75f + 0.25f * streak + 0.2f * rim;
      Put(image, x, y, {0.7f * light, 0.9f * light, 1.0f, 0.55f + 0.3f * rim + 0.1f * streak});
    }
  }
  return image;
}

std::shared_ptr<const Sprite> FrozenOverlay() { return SpriteOf(FrozenOverlayImage(), 0.9f); }

Bitmap FlameImage(int frame, int frameCount, int width, int height) {
  width = std::max(width, 8);
  height = std::max(height, 8);
  frameCount = std::max(frameCount, 1);
  Bitmap image = Blank(width, height);
  // Runs from 0 up to just below 1 over the frames, and the sway makes one full sine turn in that
  // time.
  const float phase = static_cast<float>(frame % frameCount) / static_cast<float>(frameCount);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width) - 0.5f;
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
      // A teardrop narrowing upwards, its tip swaying with the frame.
      const float sway = 0.08f * std::sin(6.2831853f * (phase + v * 0.8f)) * v;
      const float flicker = 0.85f + 0.3f * SmoothNoise(u * 5, v * 4 - phase * 8, 3);
      // The root narrows the flame to nothing at the tip, while the second factor pinches the base
      // to 0.4 of its width and lets go from v = 0.15 upwards.
      const float halfWidth = 0.42f * std::sqrt(std::max(0.0f, 1.0f - v)) * std::min(1.0f, v * 4 + 0.4f) * flicker;
      const float d = std::abs(u - sway);
      if (d > halfWidth) continue;
      // 1 on the flame's centre line, 0 at its rim; the floor avoids dividing by zero near the
      // tip.
      const float core = 1.0f - d / std::max(halfWidth, 1e-4f);
      const glm::vec4 outer{1.0f, 0.35f, 0.1f, 0.9f};
      const glm::vec4 inner{1.0f, 0.9f, 0.35f, 1.0f};
      // Yellow inside, orange outside, with the yellow shrinking upwards: a core of 0.5 blends at
      // 0.7 near the base but at 0.3 at v = 0.8.
      Put(image, x, y, glm::mix(outer, inner, std::clamp(core * 1.4f - v * 0.5f, 0.0f, 1.0f)));
    }
  }
  return image;
}

std::vector<std::shared_ptr<const Sprite>> FlameFrames(int frameCount) {
  std::vector<std::shared_ptr<const Sprite>> frames;
  // A count below 1 still yields one frame, matching the clamp inside the painter.
  for (int i = 0; i < std::max(frameCount, 1); ++i) frames.push_back(SpriteOf(FlameImage(i, frameCount), 0.8f, {0.5f, 0.0f}));
  return frames;
}

// The variant is the noise seed. Noise above 0.7 becomes a hard-edged tuft; the path is pure sand
// up to 0.3 of the width from the middle and half blended from there to 0.32.
Bitmap MapArtworkImage(int variant, int width, int height) {
  width = std::max(width, 8);
  height = std::max(height, 8);
  Bitmap image = Blank(width, height);
  const glm::vec4 meadow{0.6f, 0.84f, 0.48f, 1.0f};
  const glm::vec4 tuft{0.48f, 0.74f, 0.4f, 1.0f};
  const glm::vec4 sand{0.96f, 0.88f, 0.66f, 1.0f};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
      glm::vec4 colour = glm::mix(meadow, tuft, SmoothNoise(u * 10, v * 15, variant) > 0.7f ? 1.0f : 0.0f);
      // The path band covers the stops' swing (two units either side of eight).
      if (std::abs(u - 0.5f) < 0.32f) colour = glm::mix(sand, colour, std::abs(u - 0.5f) > 0.3f ? 0.5f : 0.0f);
      Put(image, x, y, colour);
    }
  }
  return image;
}

std::shared_ptr<const Sprite> MapArtwork(int variant, float width, float length) {
  // Square texels: the picture's height follows the piece's proportions.
  const int texWidth = 128;
  // A piece 8 wide and 12 long gets 128 by 192 pixels.
  const int texHeight = std::max(8, static_cast<int>(std::lround(texWidth * length / std::max(width, 1e-3f))));
  return SpriteOf(MapArtworkImage(variant, texWidth, texHeight), width);
}

}  // namespace platform::SpriteArt
