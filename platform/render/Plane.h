#pragma once
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "platform/render/Ray.h"

namespace platform {

/// An infinite plane: the points p with dot(Normal, p) + Distance = 0.
struct Plane {
  glm::vec3 Normal{0.0f, 1.0f, 0.0f};
  float Distance = 0.0f;

  /// The plane through `point` facing `normal` (normalised here).
  static Plane FromNormalAndPoint(glm::vec3 normal, glm::vec3 point) {
    const glm::vec3 n = glm::normalize(normal);
    return {n, -glm::dot(n, point)};
  }

  /// Where the ray meets the plane ahead of its origin: true with the
  /// distance along the ray; false when parallel or behind.
  bool Raycast(const Ray& ray, float& enter) const {
    const float facing = glm::dot(ray.Direction, Normal);
    enter = 0.0f;
    if (facing > -1e-7f && facing < 1e-7f) return false;
    enter = -(glm::dot(ray.Origin, Normal) + Distance) / facing;
    return enter > 0.0f;
  }
};

}  // namespace platform
