#pragma once
#include <memory>

#include <glm/vec3.hpp>

#include "platform/core/Scene.h"
#include "platform/render/Material.h"

namespace platform {

/// A scene's look beyond its objects: the background drawn behind
/// everything, and the ambient light. Discarded with the scene.
class RenderSettings : public SceneService {
 public:
  explicit RenderSettings(Scene& /*scene*/) {}

  /// Fills the screen before the scene is drawn, usually a material of
  /// Shaders::Background() (its "_TopColor" and "_BottomColor" make the
  /// gradient). Null: the camera's background colour.
  std::shared_ptr<Material> Background;
  /// Light every surface receives from all around, added to the sun's.
  glm::vec3 AmbientColor{0.5f, 0.5f, 0.55f};
};

}  // namespace platform
