#pragma once
#include <functional>
#include <optional>
#include <vector>

#include <SDL.h>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/input/Input.h"
#include "platform/render/Plane.h"
#include "platform/ui/EventSystem.h"

namespace platform {
class Camera;
class SceneObject;
}  // namespace platform

namespace quillmoor {

/// The pointer as the game samples it: one press state per frame from the
/// current pointer (mouse, pen or primary touch), whether a press began over
/// the UI, and hit tests of the UI under screen points. The in-game
/// controller and the level map call Update once per frame from their own
/// update and then ask the button queries.
class InputManager {
 public:
  /// What the current pointer device reports; none means no pointer device.
  struct PointerReading {
    bool Pressed = false;
    glm::vec2 Position{0.0f};  ///< pixels, origin bottom-left
    glm::vec2 Delta{0.0f};     ///< pixels since the last frame
  };
  using PointerSource = std::function<std::optional<PointerReading>()>;

  /// Turns on multi-touch tracking once; later calls do nothing.
  static void Initialize();
  /// Samples the pointer; call once per frame before the queries.
  static void Update();

  /// The press began on the last sampled frame; with checkUI, also the
  /// pointer is not over the UI now.
  static bool GetMouseButtonDown(bool checkUI);
  /// The pointer is pressed; with checkUI, also not over the UI now.
  static bool GetMouseButton(bool checkUI);
  /// The press ended on the last sampled frame; with checkUI, also the press
  /// did not begin over the UI.
  static bool GetMouseButtonUp(bool checkUI);
  /// The current pointer in pixels; (0, 0) without a pointer device.
  static glm::vec2 GetMousePosition();
  static bool IsPointerOverUI();

  // ---- available, not used by the game itself ----
  static glm::vec2 GetPointerDelta();
  /// The first UI element under the pointer, or null.
  static platform::SceneObject* GetCurrentUIObject();
  static bool IsTouchingUIObject(const platform::SceneObject* uiObject);
  /// Where the camera's ray through the pointer meets the plane; (0, 0, 0)
  /// without a camera, for a parallel ray or a plane behind the camera. The
  /// main camera when none is given.
  static glm::vec3 GetWorldPosition(const platform::Plane& plane, const platform::Camera* camera = nullptr);
  /// The same with the horizontal plane at that height.
  static glm::vec3 GetWorldPosition(float yHeight, const platform::Camera* camera = nullptr);
  static int GetTouchCount();
  static std::vector<glm::vec2> GetAllTouchPositions();
  /// (0, 0) when out of range.
  static glm::vec2 GetTouchPosition(int index);
  /// Canceled (the "no phase" value here) when out of range.
  static platform::TouchPhase GetTouchPhase(int index);
  static bool IsAnyTouchOverUI();
  /// The first UI element under each active touch, each element once.
  static std::vector<platform::SceneObject*> GetAllTouchedUIObjects();
  static bool IsTouchOverUI(int touchIndex);
  static glm::vec3 GetTouchWorldPosition(int touchIndex, const platform::Plane& plane,
                                         const platform::Camera* camera = nullptr);
  static glm::vec3 GetTouchWorldPosition(int touchIndex, float yHeight, const platform::Camera* camera = nullptr);
  static bool IsTouchSupported();
  static bool GetKeyDown(SDL_Keycode key);
  static bool GetKey(SDL_Keycode key);
  static bool GetKeyUp(SDL_Keycode key);

  /// Replaces where the pointer is read from (the platform's input by
  /// default); a source returning none means "no pointer device". An empty
  /// function restores the default.
  static void SetPointerSource(PointerSource source);
  /// Back to the state at start: not initialised, nothing pressed.
  static void ResetForTests();

 private:
  static std::optional<PointerReading> ReadPointer();
  static bool HitTest(glm::vec2 screenPoint);
  static glm::vec3 WorldPoint(glm::vec2 screenPoint, const platform::Plane& plane, const platform::Camera* camera);

  static inline bool isInitialized = false;
  static inline bool isPressed = false;
  static inline bool wasPressed = false;
  static inline bool pressStartedOverUI = false;
  static inline std::vector<platform::UiRaycastResult> _raycastResults;
  static inline PointerSource pointerSource;
};

}  // namespace quillmoor
