#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

namespace platform {
class Camera;
class Material;
class Scene;
class SceneManager;
class SceneObject;
}  // namespace platform

namespace quillmoor {

/// The name the showcase scene is registered under ("--scene Showcase").
inline constexpr const char* ShowcaseSceneName = "Showcase";

/// The 3D part of the showcase, for the parts added after it and for tests.
struct ShowcaseWorld {
  platform::Camera* Camera = nullptr;
  /// The background gradient's material ("_TopColor", "_BottomColor").
  std::shared_ptr<platform::Material> Background;
  /// Every shape, coloured through its own property block.
  std::vector<platform::SceneObject*> Shapes;
};

/// Camera, sun, gradient background and a few lit shapes, each coloured
/// through the shared scratch property block the way the game colours its
/// blocks and balloons.
ShowcaseWorld AddShowcaseWorld(platform::Scene& scene);

/// Builds the whole showcase: the 3D world, then each facility's part (UI
/// controls, the overlay window), one call each.
void BuildShowcase(platform::Scene& scene);

/// Registers BuildShowcase under ShowcaseSceneName.
void RegisterShowcase(platform::SceneManager& scenes);

}  // namespace quillmoor
