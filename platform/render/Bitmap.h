#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

namespace platform {

/// An 8-bit RGBA picture held in memory, rows stored top to bottom (the order
/// PNG files use). Pixel() takes screen coordinates: x from the left, y from
/// the bottom, like every other screen point in the engine.
struct Bitmap {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Rgba;  ///< Width × Height × 4 bytes

  bool Empty() const { return Width <= 0 || Height <= 0; }
  /// The pixel at (x, y) from the bottom-left; (0, 0, 0, 0) outside the picture.
  glm::u8vec4 Pixel(int x, int y) const;
  /// Writes a PNG file; false (and one log line) when the file cannot be written.
  bool WritePng(const std::string& path) const;
};

}  // namespace platform
