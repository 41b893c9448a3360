/*
 * Keeps a bitmap in memory and uploads it to GL on the first Bind in each context generation.
 * Later binds only select the existing texture on unit 0, the unit Shader::Compile gives to
 * u_MainTex.
 */
#include "platform/render/Texture.h"

#include <algorithm>

#include "platform/render/Gl.h"

namespace platform {

Texture::Texture(Bitmap value, bool smoothSampling) : image(std::move(value)), smooth(smoothSampling) {}

Texture::~Texture() {
  if (id && generation == gl::ContextGeneration() && gl::HasContext()) glDeleteTextures(1, &id);
}

bool Texture::Bind() const {
  if (!gl::HasContext()) return false;
  glActiveTexture(GL_TEXTURE0);
  if (id && generation == gl::ContextGeneration()) {
    glBindTexture(GL_TEXTURE_2D, id);
    return true;
  }
  // An id from an earlier generation is overwritten rather than deleted, since it does not belong
  // to this context.
  generation = gl::ContextGeneration();
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  // Only level 0 is uploaded, while GL's default minifying filter expects mipmaps and would leave
  // the texture incomplete.
  const GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Bitmap rows run top to bottom while GL's run bottom to top, so a uv of
  // (0, 1) samples the picture's top-left: what mesh builders expect.
  std::vector<uint8_t> flipped(image.Rgba.size());
  const size_t row = static_cast<size_t>(image.Width) * 4;
  for (int y = 0; y < image.Height; ++y)
    std::copy_n(image.Rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y)), row,
                flipped.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(image.Height - 1 - y)));
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.Width, image.Height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  return true;
}

const Texture& Texture::White() {
  // This static is destroyed at program exit, when the context may be gone, so the destructor's
  // context check matters here.
  static const Texture white(Bitmap{1, 1, {255, 255, 255, 255}}, false);
  return white;
}

}  // namespace platform
