#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace platform {

/// RGBA8 pixels kept on the CPU and uploaded to the GPU by the UI renderer
/// when first drawn or after a change. Rows run bottom to top.
class UiTexture {
 public:
  UiTexture(int width, int height, std::vector<uint8_t> rgba);
  ~UiTexture();
  UiTexture(const UiTexture&) = delete;
  UiTexture& operator=(const UiTexture&) = delete;

  /// A texture of one colour (the renderer's plain white uses this).
  static std::shared_ptr<UiTexture> Solid(int width, int height, glm::vec4 color);

  int Width() const { return width; }
  int Height() const { return height; }
  const std::vector<uint8_t>& Pixels() const { return pixels; }
  /// Gives write access; bumps the version so the renderer uploads again.
  std::vector<uint8_t>& EditPixels();
  uint64_t Version() const { return version; }

  // ---- used by the UI renderer ----
  struct GpuHandle {
    unsigned Id = 0;
    uint64_t UploadedVersion = 0;
    uint64_t Generation = 0;  // the renderer's resource generation it belongs to
  };
  GpuHandle& Gpu() const { return gpu; }

 private:
  int width;
  int height;
  std::vector<uint8_t> pixels;
  uint64_t version = 1;
  mutable GpuHandle gpu;
};

/// A region of a texture drawn by an Image: the texture, the region's UV
/// rectangle (u0, v0, u1, v1) and its size in pixels (for preserving aspect).
struct UiSprite {
  std::shared_ptr<UiTexture> Texture;
  glm::vec4 Uv{0.0f, 0.0f, 1.0f, 1.0f};
  glm::vec2 PixelSize{0.0f};

  /// The whole texture as a sprite.
  static std::shared_ptr<UiSprite> FromTexture(std::shared_ptr<UiTexture> texture);
};

}  // namespace platform
