/*
 * Queues one draw item per Submit, with null properties when the renderer has no overrides.
 */
#include "platform/render/MeshRenderer.h"

namespace platform {

void MeshRenderer::Submit(RenderQueue& queue, const Camera& /*camera*/) const {
  if (!mesh || !material) return;
  queue.Submit({mesh.get(), material.get(), GetTransform().LocalToWorld(), properties.IsEmpty() ? nullptr : &properties});
}

}  // namespace platform
