/*
 * Fills a graphic's rectangle with one quad, either plain colour or a sprite's part of its
 * texture, optionally shrunk to the sprite's proportions.
 */
#include "platform/ui/Image.h"

namespace platform {

void Image::SetSprite(std::shared_ptr<UiSprite> value) {
  sprite = std::move(value);
  SetVerticesDirty();
}

void Image::SetPreserveAspect(bool value) {
  preserveAspect = value;
  SetVerticesDirty();
}

void Image::OnPopulateMesh(UiMesh& mesh, glm::vec4 rect) {
  if (!sprite || !sprite->Texture) {
    mesh.AddQuad(rect, Color());
    return;
  }
  if (preserveAspect && sprite->PixelSize.x > 0.0f && sprite->PixelSize.y > 0.0f && rect.z > 0.0f && rect.w > 0.0f) {
    const float spriteAspect = sprite->PixelSize.x / sprite->PixelSize.y;
    const float rectAspect = rect.z / rect.w;
    if (spriteAspect > rectAspect) {
      // A 200×100 sprite in a 100×100 rectangle has aspect 2, so the height becomes 50 and y moves
      // up by 25.
      const float h = rect.z / spriteAspect;
      rect.y += (rect.w - h) * 0.5f;
      rect.w = h;
    } else {
      const float w = rect.w * spriteAspect;
      rect.x += (rect.z - w) * 0.5f;
      rect.z = w;
    }
  }
  mesh.AddQuad(rect, Color(), sprite->Uv);
}

}  // namespace platform
