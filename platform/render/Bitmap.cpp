/*
 * Reads single pixels out of a picture in memory and saves the whole picture as a PNG.
 */
#include "platform/render/Bitmap.h"

#include <stb_image_write.h>

#include "platform/core/Log.h"

namespace platform {

glm::u8vec4 Bitmap::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= Width || y >= Height) return glm::u8vec4(0);
  // Rows are stored top first but y counts from the bottom: with Height 4, y = 0 reads row 3.
  const size_t row = static_cast<size_t>(Height - 1 - y);
  const size_t at = (row * static_cast<size_t>(Width) + static_cast<size_t>(x)) * 4;
  return {Rgba[at], Rgba[at + 1], Rgba[at + 2], Rgba[at + 3]};
}

bool Bitmap::WritePng(const std::string& path) const {
  if (Empty() || Rgba.size() < static_cast<size_t>(Width) * static_cast<size_t>(Height) * 4) {
    Log::Error("Screenshot: no frame to write to " + path);
    return false;
  }
  // The flip setting is global to stb, so it is cleared before each write.
  stbi_flip_vertically_on_write(0);
  if (!stbi_write_png(path.c_str(), Width, Height, 4, Rgba.data(), Width * 4)) {
    Log::Error("Screenshot: cannot write " + path);
    return false;
  }
  return true;
}

}  // namespace platform
