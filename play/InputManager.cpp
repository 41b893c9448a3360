/*
 * Turns the current pointer into press, hold and release answers, and tests screen points against
 * the UI or a world plane. Update keeps the newest press state beside the one before it, and the
 * three mouse-button queries work from that stored pair, so they need one Update per frame ahead
 * of them. Positions, deltas, touches and keys are read live at the call instead. UI checks go
 * through HitTest, which fills one shared result list, and world positions go through WorldPoint.
 * The state is static, so its callers share one pointer.
 */
#include "play/InputManager.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/render/Camera.h"

namespace quillmoor {

using platform::Input;

void InputManager::Initialize() {
  if (isInitialized) return;
  isInitialized = true;
  // Touches are always tracked by the event pump; this is where a phone build
  // would switch the platform's multi-touch tracking on.
}

// The platform branch always yields a value, so an empty reading can come only from an installed
// source.
std::optional<InputManager::PointerReading> InputManager::ReadPointer() {
  if (pointerSource) return pointerSource();
  return PointerReading{Input::GetMouseButton(platform::MouseLeft), Input::MousePosition(), Input::MouseDelta()};
}

void InputManager::Update() {
  if (!isInitialized) {
    platform::Log::Warning(
        "[InputManager] Update() called before Initialize(). Call InputManager.Initialize() in OnCreate.");
    Initialize();
  }
  // The old state must be saved before the new sample replaces it, because a press or release is
  // the difference between the two. For the samples up, down, down, up, the press shows on the
  // second and the release on the fourth. A second Update in the same frame, with the pointer
  // unchanged, would make both states equal and hide the change.
  wasPressed = isPressed;
  const auto pointer = ReadPointer();
  // An empty reading counts as not pressed, so a device lost during a press reads as a release.
  isPressed = pointer && pointer->Pressed;
  // Taken on the first pressed sample and kept until the next press, so GetMouseButtonUp can still
  // ask about it after the pointer has moved away.
  if (isPressed && !wasPressed) pressStartedOverUI = IsPointerOverUI();
}

bool InputManager::GetMouseButtonDown(bool checkUI) {
  return isPressed && !wasPressed && (!checkUI || !IsPointerOverUI());
}

bool InputManager::GetMouseButton(bool checkUI) { return isPressed && (!checkUI || !IsPointerOverUI()); }

bool InputManager::GetMouseButtonUp(bool checkUI) {
  // With checkUI, a drag from a button to the board gives no release, while a drag from the board
  // to a button does.
  return !isPressed && wasPressed && (!checkUI || !pressStartedOverUI);
}

glm::vec2 InputManager::GetMousePosition() {
  const auto pointer = ReadPointer();
  return pointer ? pointer->Position : glm::vec2(0.0f);
}

glm::vec2 InputManager::GetPointerDelta() {
  const auto pointer = ReadPointer();
  return pointer ? pointer->Delta : glm::vec2(0.0f);
}

bool InputManager::HitTest(glm::vec2 screenPoint) {
  // Cleared before the event system check, so a false result leaves an empty list and not old
  // hits. Callers read the list straight after a true result, as the next HitTest overwrites it.
  _raycastResults.clear();
  if (!platform::EventSystem::Current()) return false;
  platform::EventSystem::RaycastAll(screenPoint, _raycastResults);
  return !_raycastResults.empty();
}

bool InputManager::IsPointerOverUI() { return HitTest(GetMousePosition()); }

platform::SceneObject* InputManager::GetCurrentUIObject() {
  return HitTest(GetMousePosition()) ? _raycastResults.front().Object : nullptr;
}

bool InputManager::IsTouchingUIObject(const platform::SceneObject* uiObject) {
  if (!uiObject || !HitTest(GetMousePosition())) return false;
  // The whole hit list counts here, so an element lying under another one still matches.
  return std::any_of(_raycastResults.begin(), _raycastResults.end(),
                     [&](const platform::UiRaycastResult& r) { return r.Object == uiObject; });
}

glm::vec3 InputManager::WorldPoint(glm::vec2 screenPoint, const platform::Plane& plane,
                                   const platform::Camera* camera) {
  if (!camera) camera = platform::Camera::Main();
  if (!camera) return glm::vec3(0.0f);
  const platform::Ray ray = camera->ScreenPointToRay(screenPoint);
  float enter = 0.0f;
  if (!plane.Raycast(ray, enter)) return glm::vec3(0.0f);
  return ray.GetPoint(enter);
}

glm::vec3 InputManager::GetWorldPosition(const platform::Plane& plane, const platform::Camera* camera) {
  return WorldPoint(GetMousePosition(), plane, camera);
}

glm::vec3 InputManager::GetWorldPosition(float yHeight, const platform::Camera* camera) {
  // An upward normal through (0, yHeight, 0) makes a level plane: with yHeight 1.5, a hit has a y
  // of 1.5, up to rounding.
  return GetWorldPosition(platform::Plane::FromNormalAndPoint({0, 1, 0}, {0, yHeight, 0}), camera);
}

int InputManager::GetTouchCount() { return Input::TouchCount(); }

std::vector<glm::vec2> InputManager::GetAllTouchPositions() {
  std::vector<glm::vec2> positions;
  for (int i = 0; i < Input::TouchCount(); ++i) positions.push_back(Input::GetTouch(i).Position);
  return positions;
}

glm::vec2 InputManager::GetTouchPosition(int index) {
  if (index < 0 || index >= Input::TouchCount()) return glm::vec2(0.0f);
  return Input::GetTouch(index).Position;
}

platform::TouchPhase InputManager::GetTouchPhase(int index) {
  if (index < 0 || index >= Input::TouchCount()) return platform::TouchPhase::Canceled;
  return Input::GetTouch(index).Phase;
}

bool InputManager::IsAnyTouchOverUI() {
  for (int i = 0; i < Input::TouchCount(); ++i)
    if (HitTest(Input::GetTouch(i).Position)) return true;
  return false;
}

std::vector<platform::SceneObject*> InputManager::GetAllTouchedUIObjects() {
  std::vector<platform::SceneObject*> objects;
  for (int i = 0; i < Input::TouchCount(); ++i) {
    if (!HitTest(Input::GetTouch(i).Position)) continue;
    platform::SceneObject* first = _raycastResults.front().Object;
    // Two fingers on one element add it once, in the place of the lower touch index.
    if (std::find(objects.begin(), objects.end(), first) == objects.end()) objects.push_back(first);
  }
  return objects;
}

bool InputManager::IsTouchOverUI(int touchIndex) {
  if (touchIndex < 0 || touchIndex >= Input::TouchCount()) return false;
  return HitTest(Input::GetTouch(touchIndex).Position);
}

glm::vec3 InputManager::GetTouchWorldPosition(int touchIndex, const platform::Plane& plane,
                                              const platform::Camera* camera) {
  if (touchIndex < 0 || touchIndex >= Input::TouchCount()) return glm::vec3(0.0f);
  return WorldPoint(Input::GetTouch(touchIndex).Position, plane, camera);
}

glm::vec3 InputManager::GetTouchWorldPosition(int touchIndex, float yHeight, const platform::Camera* camera) {
  return GetTouchWorldPosition(touchIndex, platform::Plane::FromNormalAndPoint({0, 1, 0}, {0, yHeight, 0}), camera);
}

bool InputManager::IsTouchSupported() { return Input::TouchSupported(); }
bool InputManager::GetKeyDown(SDL_Keycode key) { return Input::GetKeyDown(key); }
bool InputManager::GetKey(SDL_Keycode key) { return Input::GetKey(key); }
bool InputManager::GetKeyUp(SDL_Keycode key) { return Input::GetKeyUp(key); }

void InputManager::SetPointerSource(PointerSource source) { pointerSource = std::move(source); }

void InputManager::ResetForTests() {
  isInitialized = false;
  isPressed = wasPressed = pressStartedOverUI = false;
  _raycastResults.clear();
  pointerSource = nullptr;
}

}  // namespace quillmoor
