#pragma once
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/core/Component.h"
#include "platform/render/Ray.h"

namespace platform {

/// A camera looking along its object's +z, with its +x to the right of the
/// picture and +y up. The aspect ratio follows the screen every frame. Screen
/// points are pixels from the bottom-left corner; their z is the distance in
/// front of the camera, in world units along its forward axis.
class Camera : public ComponentOf<Camera> {
 public:
  /// Vertical field of view in degrees (perspective only).
  float FieldOfView = 60.0f;
  /// Distances of the near and far clipping planes, world units.
  float NearClipPlane = 0.3f;
  float FarClipPlane = 1000.0f;
  bool Orthographic = false;
  /// Half the visible height in world units when orthographic.
  float OrthographicSize = 5.0f;
  /// Cameras draw in increasing depth; the lowest is the main camera.
  float Depth = 0.0f;
  /// What the screen is cleared to before anything is drawn (RGBA 0..1).
  glm::vec4 BackgroundColor{0.0f, 0.0f, 0.0f, 1.0f};

  /// Width ÷ height of the screen this frame.
  float Aspect() const;
  /// World to camera space (camera at the origin looking along +z).
  glm::mat4 ViewMatrix() const;
  /// Camera space to clip space (depth −1..1).
  glm::mat4 ProjectionMatrix() const;

  /// Pixels from the bottom-left, and the distance in front of the camera.
  glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
  /// The world point under a screen pixel at the given distance (z) in front.
  glm::vec3 ScreenToWorldPoint(glm::vec3 screen) const;
  /// The ray from the near plane through the screen point, direction unit length.
  Ray ScreenPointToRay(glm::vec2 screen) const;
  Ray ScreenPointToRay(glm::vec3 screen) const { return ScreenPointToRay(glm::vec2(screen)); }

  /// The enabled camera with the lowest depth in the active or kept-alive
  /// scene, or null; of equally deep ones the first in scene order. Cheap:
  /// it looks at the enabled cameras only, never at the whole scene.
  static Camera* Main();

  void OnEnable() override;
  void OnDisable() override;
};

/// The scene's sun: light arriving along its object's +z. Only the first
/// enabled one counts; without one the renderer uses a light from above-left
/// behind the viewer.
class DirectionalLight : public ComponentOf<DirectionalLight> {
 public:
  glm::vec3 Color{1.0f, 1.0f, 1.0f};
  float Intensity = 0.75f;
};

}  // namespace platform
