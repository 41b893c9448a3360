/*
 * Turns a rectangle of a texture into a textured quad and queues it for drawing. The constructor
 * settles rect, scale and pivot once and builds mesh and material from them; renderers share both
 * and add only a transform and a tint. The bounds methods read the corners of that same quad, so
 * box and picture agree.
 */
#include "platform/render/effects/Sprite.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Transform.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

namespace platform {

namespace {
const int ColorId = PropertyToID("_Color");

MeshData QuadData(glm::vec2 size, glm::vec2 pivot, glm::vec2 uvMin, glm::vec2 uvMax) {
  // Puts the pivot at the origin: a size of 2 with pivot 0.5 runs from -1 to 1, with pivot 0 from
  // 0 to 2.
  const glm::vec2 lo = -pivot * size;
  const glm::vec2 hi = lo + size;
  MeshData data;
  data.Positions = {{lo.x, lo.y, 0.0f}, {hi.x, lo.y, 0.0f}, {hi.x, hi.y, 0.0f}, {lo.x, hi.y, 0.0f}};
  data.Normals.assign(4, glm::vec3(0.0f, 0.0f, -1.0f));
  data.Uvs = {{uvMin.x, uvMin.y}, {uvMax.x, uvMin.y}, {uvMax.x, uvMax.y}, {uvMin.x, uvMax.y}};
  data.Colours.assign(4, glm::vec4(1.0f));
  // Counter-clockwise on the screen of a camera looking along +z.
  data.Indices = {0, 1, 2, 0, 2, 3};
  return data;
}
}  // namespace

Sprite::Sprite(std::shared_ptr<const Texture> tex, SpriteSettings s) : texture(std::move(tex)), settings(s) {
  // Without a texture the size falls back to 1 by 1, so the UV divisions below still have a
  // divisor.
  const glm::vec2 textureSize = texture ? glm::vec2(texture->Width(), texture->Height()) : glm::vec2(1.0f);
  if (settings.Rect.z <= 0.0f || settings.Rect.w <= 0.0f) settings.Rect = {0.0f, 0.0f, textureSize.x, textureSize.y};
  settings.PixelsPerUnit = std::max(settings.PixelsPerUnit, 1e-3f);
  size = glm::vec2(settings.Rect.z, settings.Rect.w) / settings.PixelsPerUnit;
  const glm::vec2 uvMin = glm::vec2(settings.Rect.x, settings.Rect.y) / textureSize;
  const glm::vec2 uvMax = glm::vec2(settings.Rect.x + settings.Rect.z, settings.Rect.y + settings.Rect.w) / textureSize;
  quad = std::make_shared<Mesh>(QuadData(size, settings.Pivot, uvMin, uvMax));
  material = std::make_shared<Material>(Shaders::Sprite());
  material->SetName("Sprite");
  material->SetTexture(texture);
  material->SetCullBackFaces(false);
  // Clear parts of the quad would otherwise write depth and hide things drawn behind them later.
  material->SetDepthWrite(false);
}

glm::vec3 SpriteRenderer::WorldBoundsMin() const {
  if (!sprite) return GetTransform().Position();
  glm::vec3 lo(1e30f);
  // All four corners are transformed, since a rotation can make any of them the lowest.
  for (const glm::vec3& p : sprite->Quad()->Data().Positions) lo = glm::min(lo, GetTransform().TransformPoint(p));
  return lo;
}

glm::vec3 SpriteRenderer::WorldBoundsMax() const {
  if (!sprite) return GetTransform().Position();
  glm::vec3 hi(-1e30f);
  for (const glm::vec3& p : sprite->Quad()->Data().Positions) hi = glm::max(hi, GetTransform().TransformPoint(p));
  return hi;
}

void SpriteRenderer::Submit(RenderQueue& queue, const Camera& /*camera*/) const {
  if (!sprite) return;
  tint.Clear();
  tint.SetColor(ColorId, Color);
  // The queue gets raw pointers; the sprite and this renderer own what they point to.
  queue.Submit({sprite->Quad().get(), sprite->SharedMaterial().get(), GetTransform().LocalToWorld(), &tint});
}

}  // namespace platform
