#pragma once
#include <memory>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderQueue.h"

namespace platform {

/// Draws a mesh with a material at its object's pose. Clones share the mesh
/// and material and copy the property block.
class MeshRenderer : public ComponentOf<MeshRenderer, Renderer> {
 public:
  MeshRenderer() = default;
  MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material)
      : mesh(std::move(mesh)), material(std::move(material)) {}

  const std::shared_ptr<Mesh>& GetMesh() const { return mesh; }
  void SetMesh(std::shared_ptr<Mesh> value) { mesh = std::move(value); }
  /// The shared material: changing it changes every renderer using it.
  const std::shared_ptr<Material>& GetMaterial() const { return material; }
  void SetMaterial(std::shared_ptr<Material> value) { material = std::move(value); }

  /// Copies the block's values into this renderer (the block may be reused at once).
  void SetPropertyBlock(const MaterialPropertyBlock& block) { properties = block; }
  /// Copies this renderer's current values into the block (replacing its contents).
  void GetPropertyBlock(MaterialPropertyBlock& block) const { block = properties; }
  bool HasPropertyBlock() const { return !properties.IsEmpty(); }

  void Submit(RenderQueue& queue, const Camera& camera) const override;

 private:
  std::shared_ptr<Mesh> mesh;
  std::shared_ptr<Material> material;
  MaterialPropertyBlock properties;
};

}  // namespace platform
