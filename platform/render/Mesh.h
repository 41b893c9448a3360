#pragma once
#include <cstdint>

#include <glm/vec3.hpp>

#include "platform/render/MeshData.h"

namespace platform {

/// A mesh on the GPU, made from MeshData. Uploads lazily on its first draw in
/// the current GL context, so meshes can be built (and tested) without one.
/// Share it through a shared_ptr: renderers with the same mesh and material
/// are drawn together.
class Mesh {
 public:
  Mesh() = default;
  explicit Mesh(MeshData data);
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  const MeshData& Data() const { return data; }
  /// Replaces the vertices and triangles; uploaded again before the next draw.
  void SetData(MeshData value);
  int TriangleCount() const { return data.TriangleCount(); }
  int IndexCount() const { return static_cast<int>(data.Indices.size()); }
  /// Object-space bounding box (zero when empty).
  glm::vec3 BoundsMin() const { return boundsMin; }
  glm::vec3 BoundsMax() const { return boundsMax; }

  /// Binds the vertex array, uploading first if needed. Leaves attribute
  /// locations 4 and up (instance data) to the caller. False when there is no
  /// GL context or nothing to draw.
  bool Bind() const;

 private:
  void Upload() const;
  void Release() const;

  MeshData data;
  glm::vec3 boundsMin{0.0f};
  glm::vec3 boundsMax{0.0f};
  mutable unsigned vao = 0;
  mutable unsigned vbo = 0;
  mutable unsigned ibo = 0;
  mutable uint64_t generation = 0;
  mutable bool dirty = true;
};

}  // namespace platform
