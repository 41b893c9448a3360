/*
 * Collects simple solids into one mesh. The shape methods work in local space and end in two
 * primitives: one adds a vertex, applying the current transform and colour at that moment, and the
 * other adds a triangle and picks its winding from a facing direction. Shape code can therefore
 * list corners either way round, as long as the facing is right. Transform and colour affect only
 * what is added after they are set, and building hands over the mesh and leaves the builder empty.
 */
#include "platform/render/meshes/MeshBuilder.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

namespace platform::meshes {

namespace {
constexpr float Tau = 6.28318530718f;

// Turns d a quarter clockwise, which points out of a counter-clockwise outline: a bottom side (1,
// 0) gives (0, -1).
glm::vec2 Perpendicular(glm::vec2 d) { return {d.y, -d.x}; }

// The shoelace sum: positive for a counter-clockwise outline in (x, z), negative for a clockwise
// one. The last point joins back to the first, so it must not be repeated.
float SignedArea(std::span<const glm::vec2> outline) {
  float area = 0.0f;
  for (size_t i = 0; i < outline.size(); ++i) {
    const glm::vec2 a = outline[i];
    const glm::vec2 b = outline[(i + 1) % outline.size()];
    area += a.x * b.y - b.x * a.y;
  }
  return area * 0.5f;
}
}  // namespace

void MeshBuilder::SetTransform(const glm::mat4& m) {
  transform = m;
  // The inverse transpose keeps normals at right angles to their surface under uneven scaling. The
  // matrix must be invertible, so no axis may be scaled to zero.
  normalTransform = glm::transpose(glm::inverse(glm::mat3(m)));
}

uint32_t MeshBuilder::Vertex(glm::vec3 position, glm::vec3 normal, glm::vec2 uv) {
  mesh.Positions.push_back(glm::vec3(transform * glm::vec4(position, 1.0f)));
  mesh.Normals.push_back(glm::normalize(normalTransform * normal));
  mesh.Uvs.push_back(uv);
  mesh.Colours.push_back(paint);
  return static_cast<uint32_t>(mesh.Positions.size() - 1);
}

void MeshBuilder::Triangle(uint32_t a, uint32_t b, uint32_t c, glm::vec3 facing) {
  const glm::vec3& pa = mesh.Positions[a];
  const glm::vec3& pb = mesh.Positions[b];
  const glm::vec3& pc = mesh.Positions[c];
  const glm::vec3 cross = glm::cross(pb - pa, pc - pa);
  // Drops triangles without area, whose winding could not be decided. The lathe relies on this
  // where a ring shrinks to a point on the axis.
  if (glm::dot(cross, cross) < 1e-14f) return;
  // `facing` is given before the transform, like the positions.
  const glm::vec3 worldFacing = normalTransform * facing;
  // Counter-clockwise on screen seen from the front: the right-hand cross
  // product points away from the front (see the class comment).
  if (glm::dot(cross, worldFacing) <= 0.0f) {
    mesh.Indices.insert(mesh.Indices.end(), {a, b, c});
  } else {
    mesh.Indices.insert(mesh.Indices.end(), {a, c, b});
  }
}

// The corners must go round the edge, in either direction, because the quad is split along a to c.
// Each quad has four vertices of its own, so neighbouring faces keep hard edges.
void MeshBuilder::FlatQuad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 normal) {
  const uint32_t ia = Vertex(a, normal, {0, 0});
  const uint32_t ib = Vertex(b, normal, {1, 0});
  const uint32_t ic = Vertex(c, normal, {1, 1});
  const uint32_t id = Vertex(d, normal, {0, 1});
  Triangle(ia, ib, ic, normal);
  Triangle(ia, ic, id, normal);
}

void MeshBuilder::Box(glm::vec3 lo, glm::vec3 hi) { BevelBox(lo, hi, 0.0f); }

void MeshBuilder::BevelBox(glm::vec3 lo, glm::vec3 hi, float bevel) {
  // The bevel stays just below half the width and depth and below the full height, so the top face
  // and the walls keep some size. A box 0.02 high asked for a bevel of 0.08 gets 0.0199; a
  // negative bevel becomes 0.
  const float b = std::max(0.0f, std::min({bevel, (hi.x - lo.x) * 0.5f - 1e-4f, (hi.z - lo.z) * 0.5f - 1e-4f,
                                            hi.y - lo.y - 1e-4f}));
  const float shoulder = hi.y - b;
  // Bottom and top.
  FlatQuad({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}, {0, -1, 0});
  FlatQuad({lo.x + b, hi.y, lo.z + b}, {hi.x - b, hi.y, lo.z + b}, {hi.x - b, hi.y, hi.z - b},
           {lo.x + b, hi.y, hi.z - b}, {0, 1, 0});
  // Walls up to the shoulder.
  FlatQuad({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, shoulder, lo.z}, {lo.x, shoulder, lo.z}, {0, 0, -1});
  FlatQuad({lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, shoulder, hi.z}, {lo.x, shoulder, hi.z}, {0, 0, 1});
  FlatQuad({lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, shoulder, hi.z}, {lo.x, shoulder, lo.z}, {-1, 0, 0});
  FlatQuad({hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {hi.x, shoulder, hi.z}, {hi.x, shoulder, lo.z}, {1, 0, 0});
  // Without a bevel the walls already meet the top, and the slanted strips would have no area.
  if (b <= 0.0f) return;
  const glm::vec3 slantFront = glm::normalize(glm::vec3(0, 1, -1));
  const glm::vec3 slantBack = glm::normalize(glm::vec3(0, 1, 1));
  const glm::vec3 slantLeft = glm::normalize(glm::vec3(-1, 1, 0));
  const glm::vec3 slantRight = glm::normalize(glm::vec3(1, 1, 0));
  FlatQuad({lo.x, shoulder, lo.z}, {hi.x, shoulder, lo.z}, {hi.x - b, hi.y, lo.z + b}, {lo.x + b, hi.y, lo.z + b},
           slantFront);
  FlatQuad({lo.x, shoulder, hi.z}, {hi.x, shoulder, hi.z}, {hi.x - b, hi.y, hi.z - b}, {lo.x + b, hi.y, hi.z - b},
           slantBack);
  FlatQuad({lo.x, shoulder, lo.z}, {lo.x, shoulder, hi.z}, {lo.x + b, hi.y, hi.z - b}, {lo.x + b, hi.y, lo.z + b},
           slantLeft);
  FlatQuad({hi.x, shoulder, lo.z}, {hi.x, shoulder, hi.z}, {hi.x - b, hi.y, hi.z - b}, {hi.x - b, hi.y, lo.z + b},
           slantRight);
}

// Caps are fans around the centre, so every outline point must be visible from it in a straight
// line; a dented outline is fine while that holds. Fewer than three points add nothing.
void MeshBuilder::Prism(std::span<const glm::vec2> outline, glm::vec2 centre, float y0, float y1) {
  const size_t n = outline.size();
  if (n < 3) return;
  const float orientation = SignedArea(outline) >= 0.0f ? 1.0f : -1.0f;
  for (float y : {y0, y1}) {
    // The exact comparison works because y is a copy of y0 or y1.
    const glm::vec3 normal(0.0f, y == y1 ? 1.0f : -1.0f, 0.0f);
    const uint32_t hub = Vertex({centre.x, y, centre.y}, normal, {0.5f, 0.5f});
    const uint32_t first = static_cast<uint32_t>(mesh.Positions.size());
    for (const glm::vec2 p : outline) Vertex({p.x, y, p.y}, normal, {0.5f + p.x - centre.x, 0.5f + p.y - centre.y});
    for (size_t i = 0; i < n; ++i) {
      Triangle(hub, first + static_cast<uint32_t>(i), first + static_cast<uint32_t>((i + 1) % n), normal);
    }
  }
  for (size_t i = 0; i < n; ++i) {
    const glm::vec2 a = outline[i];
    const glm::vec2 b = outline[(i + 1) % n];
    const glm::vec2 side = b - a;
    // A repeated point gives a side without length, which cannot be normalised.
    if (glm::dot(side, side) < 1e-12f) continue;
    const glm::vec2 out = glm::normalize(Perpendicular(side)) * orientation;
    FlatQuad({a.x, y0, a.y}, {b.x, y0, b.y}, {b.x, y1, b.y}, {a.x, y1, a.y}, {out.x, 0.0f, out.y});
  }
}

// Sweeps the profile around the y axis. Flat shading gives each profile edge two rings of its own,
// while smooth shading shares the ring between neighbouring edges: 5 points and 24 segments need
// 200 vertices flat and 125 smooth.
void MeshBuilder::Lathe(std::span<const ProfilePoint> profile, int segments, bool smooth) {
  const size_t n = profile.size();
  if (n < 2 || segments < 3) return;
  // Normal of each profile edge in the (radius, height) plane, pointing away
  // from the axis side of the profile.
  std::vector<glm::vec2> edgeNormals;
  for (size_t i = 0; i + 1 < n; ++i) {
    const glm::vec2 tangent(profile[i + 1].Radius - profile[i].Radius, profile[i + 1].Height - profile[i].Height);
    const float length = glm::length(tangent);
    edgeNormals.push_back(length > 1e-8f ? glm::vec2(tangent.y, -tangent.x) / length : glm::vec2(1, 0));
  }
  auto ringNormal = [&](size_t point, size_t edge) -> glm::vec2 {
    if (!smooth) return edgeNormals[edge];
    // At the poles the surface is flat across the axis.
    if (profile[point].Radius < 1e-6f) return {0.0f, point == 0 ? -1.0f : 1.0f};
    // Averages the edges on both sides of the point; an end point has just one.
    glm::vec2 sum(0.0f);
    if (point > 0) sum += edgeNormals[point - 1];
    if (point + 1 < n) sum += edgeNormals[point];
    return glm::length(sum) > 1e-8f ? glm::normalize(sum) : edgeNormals[edge];
  };
  auto ring = [&](size_t point, size_t edge) {
    const uint32_t first = static_cast<uint32_t>(mesh.Positions.size());
    const glm::vec2 rn = ringNormal(point, edge);
    // One vertex more than there are segments: the last repeats the first one's place with u = 1
    // instead of 0, so a texture does not run backwards across the seam.
    for (int s = 0; s <= segments; ++s) {
      const float angle = Tau * static_cast<float>(s) / static_cast<float>(segments);
      const glm::vec3 around(std::sin(angle), 0.0f, std::cos(angle));
      const glm::vec3 position = around * profile[point].Radius + glm::vec3(0, profile[point].Height, 0);
      const glm::vec3 normal = around * rn.x + glm::vec3(0, rn.y, 0);
      Vertex(position, normal,
             {static_cast<float>(s) / static_cast<float>(segments), static_cast<float>(point) / static_cast<float>(n - 1)});
    }
    return first;
  };
  uint32_t lower = 0;
  for (size_t e = 0; e + 1 < n; ++e) {
    if (e == 0 || !smooth) lower = ring(e, e);
    const uint32_t upper = ring(e + 1, e);
    for (int s = 0; s < segments; ++s) {
      const uint32_t a = lower + s, b = lower + s + 1, c = upper + s + 1, d = upper + s;
      // These stored normals have already been transformed, so the step below undoes that before
      // the triangle call applies it again.
      const glm::vec3 facing = mesh.Normals[a] + mesh.Normals[b] + mesh.Normals[c] + mesh.Normals[d];
      // Triangle() expects the facing before the transform.
      const glm::vec3 local = glm::inverse(normalTransform) * facing;
      Triangle(a, b, c, local);
      Triangle(a, c, d, local);
    }
    // Matters for smooth shading, where the next edge starts from this ring; with flat shading it
    // is replaced at once.
    lower = upper;
  }
}

// The axis gives both direction and height. A closed profile is lathed along +y, turned onto the
// axis, moved to the base and then put through the caller's transform. For an axis of (0, 0, 2)
// the turn is 90 degrees about x.
void MeshBuilder::Cylinder(glm::vec3 base, glm::vec3 axis, float radius, int segments) {
  const float height = glm::length(axis);
  if (height < 1e-8f) return;
  const glm::vec3 up = axis / height;
  glm::quat turn(1.0f, 0.0f, 0.0f, 0.0f);
  const float along = glm::dot(up, glm::vec3(0, 1, 0));
  // Near straight up or down the cross product below vanishes and gives no turning axis. Down uses
  // a half turn about x, and up needs no turn.
  if (along < -0.9999f) {
    turn = glm::angleAxis(Tau * 0.5f, glm::vec3(1, 0, 0));
  } else if (along < 0.9999f) {
    turn = glm::angleAxis(std::acos(along), glm::normalize(glm::cross(glm::vec3(0, 1, 0), up)));
  }
  const glm::mat4 saved = transform;
  SetTransform(saved * glm::translate(glm::mat4(1.0f), base) * glm::mat4_cast(turn));
  const ProfilePoint profile[] = {{0, 0}, {radius, 0}, {radius, height}, {0, height}};
  Lathe(profile, segments, false);
  // Restored through the setter so that the normal matrix goes back as well.
  SetTransform(saved);
}

MeshData MeshBuilder::Build() {
  MeshData out = std::move(mesh);
  // A moved-from mesh has no guaranteed contents, so it is reset before the builder is used again.
  // Transform and colour carry over.
  mesh = {};
  return out;
}

}  // namespace platform::meshes
