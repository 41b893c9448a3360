#pragma once
#include <functional>
#include <vector>

#include <glm/vec3.hpp>

#include "board/CameraConfig.h"
#include "platform/core/CloneMap.h"
#include "platform/core/Component.h"
#include "platform/render/Camera.h"

namespace quillmoor {

/// The rig holding the play scene's camera: places the camera for the
/// board's width from a table of rows, widens the vertical field of view on
/// screens narrower than 9:16 so the same horizontal extent stays visible,
/// re-fits when the screen's shape changes, and shakes on request.
class CameraParentController : public platform::ComponentOf<CameraParentController> {
 public:
  /// Width ÷ height the authored field of view is meant for (9:16 portrait).
  static constexpr float ReferenceAspect = 0.5625f;

  /// Shake budget, used up at decreaseFactor units per second.
  float shakeDuration = 0.5f;
  /// Largest offset of the rig during a shake, world units.
  float shakeAmount = 0.25f;
  float decreaseFactor = 1.5f;
  /// Camera placements by board width, looked up in order.
  std::vector<CameraConfig> cameraConfigs;
  /// The camera, a child of the rig.
  platform::Camera* cam = nullptr;

  platform::Camera* MainCamera() const { return cam; }
  platform::Transform* CameraTrans() const { return cam ? &cam->GetTransform() : nullptr; }

  /// Places the camera for a board of that width: the first row whose range
  /// holds it; with no such row the camera stays where it is.
  void SetCameraWithLevel(int gridWidth);
  /// Shakes the rig after `delay` seconds of game time.
  void Shake(float delay);
  /// Glides the rig to `target` over 0.75 s after `delay`, then calls back.
  void MoveToPosition(float delay, glm::vec3 target, std::function<void()> callback = {});

  float ReferenceVerticalFov() const { return referenceVerticalFov; }

  void OnCreate() override;
  void OnLateUpdate() override;
  void RemapReferences(const platform::CloneMap& map) override { cam = map.Map(cam); }

 private:
  void FitCameraToAspect();
  platform::Task CRShake(float delay);
  platform::Task CRMoveToPosition(float delay, glm::vec3 target, std::function<void()> callback);

  float referenceVerticalFov = 60.0f;
  float lastAspect = 0.0f;
};

}  // namespace quillmoor
