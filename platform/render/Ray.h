#pragma once
#include <glm/vec3.hpp>

namespace platform {

/// A half-line in world space: the points Origin + t × Direction for t ≥ 0.
/// Direction is unit length when made by a camera.
struct Ray {
  glm::vec3 Origin{0.0f};
  glm::vec3 Direction{0.0f, 0.0f, 1.0f};

  glm::vec3 GetPoint(float distance) const { return Origin + Direction * distance; }
};

}  // namespace platform
