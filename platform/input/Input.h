#pragma once
#include <cstdint>
#include <string>

#include <SDL.h>
#include <glm/vec2.hpp>

namespace platform {

/// Where a touch is in its life on the current frame.
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// One finger on the screen.
struct Touch {
  /// Stable for the whole life of the touch (SDL's finger id).
  int64_t FingerId = 0;
  /// Pixels, origin bottom-left, y up.
  glm::vec2 Position{0.0f};
  /// Movement in pixels since the previous frame.
  glm::vec2 Delta{0.0f};
  TouchPhase Phase = TouchPhase::Began;
};

/// Mouse buttons as Input numbers them (SDL numbers them from 1).
enum MouseButton : int { MouseLeft = 0, MouseRight = 1, MouseMiddle = 2 };

/// The input state of the current frame: mouse, touches and keyboard. It is
/// advanced once per frame by EventPump in the Input phase, so "this frame"
/// queries (…Down, …Up, TextTyped) stay true for the whole frame and are
/// false again on the next one.
///
/// The primary touch (the first finger still down) is the current pointer:
/// it moves the mouse position and presses and releases MouseLeft, so code
/// written for the mouse works with a finger. SDL's own mouse events
/// synthesised from touches are ignored to avoid counting a tap twice.
class Input {
 public:
  /// The pointer in pixels, origin bottom-left, y up.
  static glm::vec2 MousePosition();
  /// The pointer's movement in pixels since the previous frame.
  static glm::vec2 MouseDelta();
  /// The button went down this frame (MouseLeft, MouseRight, MouseMiddle).
  static bool GetMouseButtonDown(int button);
  /// The button is held now.
  static bool GetMouseButton(int button);
  /// The button went up this frame.
  static bool GetMouseButtonUp(int button);

  /// Active touches this frame, including those that ended or were canceled
  /// this frame (they are gone on the next one).
  static int TouchCount();
  /// The touch at that index, in the order the fingers went down; a default
  /// touch (phase Canceled) when the index is out of range.
  static Touch GetTouch(int index);
  /// Whether the device has a touch screen.
  static bool TouchSupported();

  /// The key went down this frame (key repeats do not count).
  static bool GetKeyDown(SDL_Keycode key);
  static bool GetKey(SDL_Keycode key);
  static bool GetKeyUp(SDL_Keycode key);

  /// UTF-8 text typed this frame while text input is on.
  static const std::string& TextTyped();
  /// Turns text input on (the phone's on-screen keyboard opens).
  static void StartTextInput();
  static void StopTextInput();
  static bool IsTextInputActive();

  // ---- used by EventPump ----
  /// Starts a new frame: clears this-frame flags and typed text, retires
  /// touches that ended and makes the others stationary until they move.
  static void BeginFrame();
  /// Applies one SDL event to the state.
  static void HandleEvent(const SDL_Event& event);
  /// Forgets everything: nothing held, no touches, pointer at (0, 0).
  static void Reset();
};

}  // namespace platform
