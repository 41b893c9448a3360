#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <SDL.h>
#include <glm/vec2.hpp>

#include "platform/input/Input.h"

namespace platform {

/// Plays a script of pointer, touch and key actions, each on a given frame,
/// for tests and autoplay. Actions become ordinary SDL events delivered
/// through EventPump, so Input and the pump's listeners see exactly what a
/// real mouse, finger or keyboard would produce.
///
/// Frames are the engine's frame numbers (Time::FrameCount(): the first frame
/// is 1); an action scheduled for a frame that already ran is delivered on the
/// next frame. Positions are pixels with origin bottom-left, y up; mouse
/// positions are rounded to whole pixels, as real mouse events are. Actions of
/// the same frame are delivered in the order they were added. The script is
/// active while the object lives (an EventPump must exist to deliver it).
class ScriptedInput {
 public:
  ScriptedInput();
  ~ScriptedInput();
  ScriptedInput(const ScriptedInput&) = delete;
  ScriptedInput& operator=(const ScriptedInput&) = delete;

  /// Moves the mouse to the position and presses the button there.
  ScriptedInput& Press(int64_t frame, glm::vec2 position, int button = MouseLeft);
  /// Moves the mouse (with or without buttons held).
  ScriptedInput& Move(int64_t frame, glm::vec2 position);
  /// Releases the button where the mouse is.
  ScriptedInput& Release(int64_t frame, int button = MouseLeft);
  /// Press on one frame, release on a later one, without moving.
  ScriptedInput& Click(int64_t pressFrame, int64_t releaseFrame, glm::vec2 position, int button = MouseLeft);

  /// A finger goes down, moves, lifts. Finger ids are the caller's choice.
  ScriptedInput& TouchDown(int64_t frame, int64_t fingerId, glm::vec2 position);
  ScriptedInput& TouchMove(int64_t frame, int64_t fingerId, glm::vec2 position);
  ScriptedInput& TouchUp(int64_t frame, int64_t fingerId);

  ScriptedInput& KeyDown(int64_t frame, SDL_Keycode key);
  ScriptedInput& KeyUp(int64_t frame, SDL_Keycode key);
  /// Key down on one frame, up on a later one.
  ScriptedInput& KeyPress(int64_t downFrame, int64_t upFrame, SDL_Keycode key);
  /// Text arriving as typed characters. Listeners always receive it; Input's
  /// TextTyped reports it only while text input is on, as with a keyboard.
  ScriptedInput& Type(int64_t frame, const std::string& utf8);

  /// Every action has been delivered.
  bool Finished() const;
  /// The frame of the last scheduled action (0 when empty).
  int64_t LastFrame() const;

  // ---- used by EventPump ----
  /// Delivers the due actions of every live script.
  static void DeliverAll(int64_t frame);

 private:
  enum class Kind { Press, Move, Release, TouchDown, TouchMove, TouchUp, KeyDown, KeyUp, Type };
  // Kept in our own terms and turned into SDL events on delivery, so the
  // y flip and touch normalisation use the screen size of that frame.
  struct Action {
    int64_t Frame = 0;
    Kind What = Kind::Move;
    glm::vec2 Position{0.0f};
    int Button = MouseLeft;
    int64_t FingerId = 0;
    SDL_Keycode Key = SDLK_UNKNOWN;
    std::string Text;
  };
  ScriptedInput& Add(Action action);
  void Deliver(int64_t frame);

  std::vector<Action> actions;  // sorted by frame, stable within a frame
  size_t next = 0;
  // Where each scripted finger is (pixels), for the movement a touch-move carries.
  struct Finger {
    int64_t Id;
    glm::vec2 Position;
  };
  std::vector<Finger> fingers;
  glm::vec2 mouse{0.0f};
};

}  // namespace platform
