/*
 * Holds UI pixels on the CPU with a version number that tells the renderer when its GPU copy is
 * out of date. Destroying a texture hands its GL name back to the renderer.
 */
#include "platform/ui/UiTexture.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace platform {

// Defined by the renderer: deletes a GL texture of the live generation.
void ReleaseUiTextureHandle(const UiTexture& texture);

UiTexture::UiTexture(int w, int h, std::vector<uint8_t> rgba) : width(w), height(h), pixels(std::move(rgba)) {
  assert(w > 0 && h > 0 && pixels.size() == static_cast<size_t>(w) * static_cast<size_t>(h) * 4 &&
         "a UI texture needs width × height RGBA pixels");
}

UiTexture::~UiTexture() { ReleaseUiTextureHandle(*this); }

std::shared_ptr<UiTexture> UiTexture::Solid(int w, int h, glm::vec4 color) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  // Clamped and rounded to the nearest byte: 0.5 gives 127.5, stored as 128.
  const uint8_t rgba[4] = {
      static_cast<uint8_t>(std::lround(std::clamp(color.r, 0.0f, 1.0f) * 255.0f)),
      static_cast<uint8_t>(std::lround(std::clamp(color.g, 0.0f, 1.0f) * 255.0f)),
      static_cast<uint8_t>(std::lround(std::clamp(color.b, 0.0f, 1.0f) * 255.0f)),
      static_cast<uint8_t>(std::lround(std::clamp(color.a, 0.0f, 1.0f) * 255.0f))};
  for (size_t i = 0; i < px.size(); ++i) px[i] = rgba[i % 4];
  return std::make_shared<UiTexture>(w, h, std::move(px));
}

std::vector<uint8_t>& UiTexture::EditPixels() {
  // Counts the call, not the writes: ask again for each later edit, since writes through a kept
  // reference go unnoticed once uploaded.
  ++version;
  return pixels;
}

std::shared_ptr<UiSprite> UiSprite::FromTexture(std::shared_ptr<UiTexture> texture) {
  auto sprite = std::make_shared<UiSprite>();
  // The size must be read before the pointer is moved away below. A null texture leaves it zero.
  if (texture) sprite->PixelSize = {static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
  sprite->Texture = std::move(texture);
  return sprite;
}

}  // namespace platform
