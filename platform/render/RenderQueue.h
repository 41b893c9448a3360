#pragma once
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/core/Component.h"

namespace platform {

class Mesh;
class Material;
class MaterialPropertyBlock;
class Camera;

/// One thing to draw this frame: a mesh with a material at a pose, with the
/// renderer's own property values. The pointers must stay valid until the
/// frame's 3D pass ends (renderers point at what they own).
struct DrawItem {
  const Mesh* MeshToDraw = nullptr;
  const Material* MaterialToUse = nullptr;
  glm::mat4 Model{1.0f};
  /// Overrides of the material's values; null: the material's alone.
  const MaterialPropertyBlock* Properties = nullptr;
};

/// What the renderers of a frame submit. Items that share mesh and material
/// are drawn in one instanced call; transparent ones are sorted back to front
/// and drawn in runs of equal mesh and material.
class RenderQueue {
 public:
  void Submit(const DrawItem& item) {
    if (item.MeshToDraw && item.MaterialToUse) items.push_back(item);
  }
  const std::vector<DrawItem>& Items() const { return items; }
  std::vector<DrawItem>& MutableItems() { return items; }
  void Clear() { items.clear(); }

 private:
  std::vector<DrawItem> items;
};

/// Base of every component that draws in the 3D pass (mesh renderers, and the
/// sprite and particle renderers built on this). Each frame the renderer asks
/// every enabled one on an active object to Submit its items.
///
/// To add a kind of renderer: derive with ComponentOf<YourRenderer, Renderer>,
/// keep the Mesh and Material it draws in shared_ptr fields (and a property
/// block if it wants per-object values), and push DrawItems in Submit.
class Renderer : public Component {
 public:
  /// Adds this frame's items; the camera is the one being drawn for (for
  /// facing the camera or culling).
  virtual void Submit(RenderQueue& queue, const Camera& camera) const = 0;

 protected:
  Renderer() = default;
  Renderer(const Renderer&) = default;
};

}  // namespace platform
