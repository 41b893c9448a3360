#pragma once
#include <cstdint>

#include "platform/render/Bitmap.h"

namespace platform {

/// An RGBA picture on the GPU for a material's main texture (sprites,
/// particles). Uploads lazily in the current GL context, like Mesh.
class Texture {
 public:
  /// Smooth (linear) or blocky (nearest) sampling; edges always clamp.
  explicit Texture(Bitmap image, bool smooth = true);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int Width() const { return image.Width; }
  int Height() const { return image.Height; }
  const Bitmap& Pixels() const { return image; }

  /// Binds to texture unit 0; false without a GL context.
  bool Bind() const;
  /// A 1 × 1 white texture: what untextured materials sample.
  static const Texture& White();

 private:
  Bitmap image;
  bool smooth;
  mutable unsigned id = 0;
  mutable uint64_t generation = 0;
};

}  // namespace platform
