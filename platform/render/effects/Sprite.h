#pragma once
#include <memory>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderQueue.h"

namespace platform {

class Texture;

/// How a sprite is cut from its texture and sized in the world.
struct SpriteSettings {
  /// The part of the texture, in pixels from its bottom-left corner
  /// (x, y, width, height); a zero size takes the whole texture.
  glm::vec4 Rect{0.0f};
  /// The point of the picture that sits at the renderer's origin, 0..1 of its
  /// width and height from the bottom-left; the centre by default.
  glm::vec2 Pivot{0.5f, 0.5f};
  /// Texture pixels per world unit.
  float PixelsPerUnit = 100.0f;
};

/// A picture to draw on a flat quad: a texture, the part of it shown, and its
/// size in the world. The quad lies in the xy plane, its front towards −z (so a
/// camera looking along +z sees it the right way round); both sides are drawn.
/// Sprites of the same texture and rect share one quad, so many renderers of
/// one sprite are drawn in a single call.
class Sprite {
 public:
  explicit Sprite(std::shared_ptr<const Texture> texture, SpriteSettings settings = {});

  const std::shared_ptr<const Texture>& GetTexture() const { return texture; }
  const SpriteSettings& Settings() const { return settings; }
  /// Width and height in world units.
  glm::vec2 Size() const { return size; }
  /// The quad (origin at the pivot), built once.
  const std::shared_ptr<Mesh>& Quad() const { return quad; }
  /// An unlit, alpha-blended material showing the texture, shared by every
  /// renderer of this sprite; renderers tint it through their property block.
  const std::shared_ptr<Material>& SharedMaterial() const { return material; }

 private:
  std::shared_ptr<const Texture> texture;
  SpriteSettings settings;
  glm::vec2 size{0.0f};
  std::shared_ptr<Mesh> quad;
  std::shared_ptr<Material> material;
};

/// Draws a sprite at its object's pose, tinted by Color ("_Color"). Used for
/// the frozen overlay, the flame frames of a decaying block and the map
/// artwork. Clones share the sprite.
class SpriteRenderer : public ComponentOf<SpriteRenderer, Renderer> {
 public:
  SpriteRenderer() = default;
  explicit SpriteRenderer(std::shared_ptr<const Sprite> sprite) : sprite(std::move(sprite)) {}

  /// Tint multiplied with the picture (RGBA 0..1).
  glm::vec4 Color{1.0f};

  const std::shared_ptr<const Sprite>& GetSprite() const { return sprite; }
  /// Swaps the picture (a flame animation swaps one frame for the next).
  void SetSprite(std::shared_ptr<const Sprite> value) { sprite = std::move(value); }

  /// The world-space box around the quad as placed now (both corners at the
  /// object's position when there is no sprite).
  glm::vec3 WorldBoundsMin() const;
  glm::vec3 WorldBoundsMax() const;

  void Submit(RenderQueue& queue, const Camera& camera) const override;

 private:
  std::shared_ptr<const Sprite> sprite;
  mutable MaterialPropertyBlock tint;
};

}  // namespace platform
