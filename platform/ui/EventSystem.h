#pragma once
#include <functional>
#include <string>
#include <vector>

#include <SDL2/SDL_keycode.h>
#include <glm/vec2.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {

class Graphic;
class Canvas;
class Selectable;

/// The pointer and keyboard as the UI sees them in one frame. The event
/// system consumes one of these per frame; the game's input layer fills it
/// (ReadPointerState), tests fill it by hand.
struct PointerState {
  /// Screen pixels, origin bottom-left.
  glm::vec2 Position{0.0f};
  /// The primary button (or touch) went down this frame.
  bool Pressed = false;
  /// The primary button is down (including the frame it went down).
  bool Held = false;
  /// The primary button went up this frame.
  bool Released = false;
  /// Text typed this frame (UTF-8).
  std::string TextTyped;
  /// Keys that went down this frame.
  std::vector<SDL_Keycode> KeysDown;
  /// Ctrl (or Cmd) held, for shortcuts like select-all.
  bool CtrlHeld = false;
};

/// One element under a screen point.
struct UiRaycastResult {
  Graphic* Target = nullptr;
  SceneObject* Object = nullptr;
  platform::Canvas* Canvas = nullptr;
  /// Draw position over all canvases: larger is drawn later (on top).
  int Depth = 0;
};

/// What a control receives about the pointer.
struct PointerEventData {
  glm::vec2 Position{0.0f};
  glm::vec2 PressPosition{0.0f};
};

/// Routes the pointer to the UI: a press goes to the control under it (the
/// topmost hit, bubbling up to the nearest control), drags go to the control
/// pressed, a release over the same control clicks it, and typed text and
/// keys go to the selected control. One instance per scene; the frame's
/// update step feeds it the pointer from its source.
class EventSystem : public ComponentOf<EventSystem> {
 public:
  /// The enabled event system (the most recently enabled), or null.
  static EventSystem* Current();

  /// Where the pointer comes from each frame; the default reads the game's
  /// input layer (ReadPointerState). Tests install their own or call Process.
  std::function<PointerState()> PointerSource;

  /// Handles one frame's pointer and keyboard.
  void Process(const PointerState& state);

  /// The control holding keyboard focus, or null.
  Selectable* Selected() const { return selected.Get(); }
  void SetSelected(Selectable* selectable);
  /// The control the current press began on, or null.
  Selectable* Pressed() const { return pressed.Get(); }

  /// Every raycast-target graphic under the screen point, topmost first,
  /// across all canvases. Graphics below a group that does not block raycasts
  /// are skipped. Clears results first.
  static void RaycastAll(glm::vec2 screenPoint, std::vector<UiRaycastResult>& results);
  /// True when any raycast target lies under the screen point.
  static bool IsPointerOverUI(glm::vec2 screenPoint);

  /// How focused text inputs open and close the keyboard (the input layer's text
  /// input by default; tests swap in recorders).
  static void SetTextInputHandlers(std::function<void()> start, std::function<void()> stop);
  static void StartTextInput();
  static void StopTextInput();

  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;

 private:
  Ref<Selectable> pressed;
  Ref<Selectable> selected;
  PointerEventData pointer;
  std::vector<UiRaycastResult> hits;
};

/// The control an object belongs to: its own or its nearest ancestor's.
Selectable* FindSelectable(SceneObject* object);

/// Reads this frame's pointer, typed text and editing keys from the game's
/// input layer (platform::Input).
PointerState ReadPointerState();

}  // namespace platform
