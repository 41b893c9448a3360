#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/render/MeshData.h"

namespace platform::meshes {

/// One point of a lathe profile: distance from the axis and height, world units.
struct ProfilePoint {
  float Radius = 0.0f;
  float Height = 0.0f;
};

/// Accumulates triangles for the procedural shapes. Every primitive is placed
/// through the current transform and painted with the current colour, and
/// every triangle is wound so that it faces the way its normal points, so the
/// shapes can be written without minding the winding.
///
/// Winding: our picture is not mirrored (x right, y up, the camera looking
/// along +z), so a face is seen from its front when its corners run
/// counter-clockwise on screen; the right-hand cross product of its edges
/// then points away from the viewer, into the shape.
class MeshBuilder {
 public:
  /// Placement of what is added next (positions and normals).
  void SetTransform(const glm::mat4& transform);
  void ResetTransform() { SetTransform(glm::mat4(1.0f)); }
  /// Vertex colour of what is added next; white by default.
  void SetColour(glm::vec4 colour) { paint = colour; }

  /// Adds one vertex (object space before the transform) and returns its index.
  uint32_t Vertex(glm::vec3 position, glm::vec3 normal, glm::vec2 uv);
  /// Adds a triangle whose front is on the `facing` side; degenerate
  /// triangles (no area) are dropped.
  void Triangle(uint32_t a, uint32_t b, uint32_t c, glm::vec3 facing);
  /// A flat quad a-b-c-d (in order around its rim) facing `normal`.
  void FlatQuad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 normal);

  /// An axis-aligned box.
  void Box(glm::vec3 min, glm::vec3 max);
  /// A box whose top edges are chamfered by `bevel` (the top face is smaller).
  void BevelBox(glm::vec3 min, glm::vec3 max, float bevel);
  /// A vertical prism over an outline in the xz plane (x, z pairs, either
  /// winding) from y0 up to y1. The outline must be star-shaped around
  /// `centre`: the caps are fans from it.
  void Prism(std::span<const glm::vec2> outline, glm::vec2 centre, float y0, float y1);
  /// A surface of revolution about +y through the origin. The profile runs
  /// from bottom to top; ends at radius 0 close the shape. Smooth shading
  /// blends normals between profile edges; otherwise every profile edge keeps
  /// its own normal (a cylinder's caps stay flat).
  void Lathe(std::span<const ProfilePoint> profile, int segments, bool smooth);
  /// A closed cylinder from `base` along `axis` (any direction, its length is
  /// the height) with flat caps.
  void Cylinder(glm::vec3 base, glm::vec3 axis, float radius, int segments);

  /// Moves what was built out; the builder is empty afterwards.
  MeshData Build();

 private:
  MeshData mesh;
  glm::mat4 transform{1.0f};
  glm::mat3 normalTransform{1.0f};
  glm::vec4 paint{1.0f};
};

}  // namespace platform::meshes
