#pragma once
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace platform {

/// The CPU side of a mesh: what a procedural shape builder fills and what a
/// `Mesh` uploads. Positions, normals, uvs and colours run in parallel (one
/// entry per vertex); normals, uvs and colours may be left empty, in which case
/// the mesh uses an up normal, zero uv and white. Indices list triangles,
/// three per face, with corners running counter-clockwise on screen when seen
/// from the outside; faces seen from behind are culled. Careful: in this y-up,
/// left-handed world that means cross(b − a, c − a) points *into* the shape
/// (cross(c − a, b − a) is the outward normal).
struct MeshData {
  std::vector<glm::vec3> Positions;  ///< object space, world units
  std::vector<glm::vec3> Normals;    ///< unit length, object space
  std::vector<glm::vec2> Uvs;        ///< texture coordinates, 0..1
  std::vector<glm::vec4> Colours;    ///< vertex colour, multiplied with the material colour
  std::vector<uint32_t> Indices;     ///< three per triangle

  int VertexCount() const { return static_cast<int>(Positions.size()); }
  int TriangleCount() const { return static_cast<int>(Indices.size() / 3); }

  /// Appends another mesh's vertices and triangles (indices are offset).
  /// Missing optional streams are filled with their defaults so the parallel
  /// arrays stay aligned.
  void Append(const MeshData& other);

  /// True when every optional stream is empty or as long as Positions and
  /// every index names an existing vertex.
  bool IsValid() const;
};

}  // namespace platform
