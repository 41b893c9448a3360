/*
 * Folds SDL events into one static state that the query functions read back. Each frame starts
 * with BeginFrame, which drops last frame's edges, typed text and finished touches; HandleEvent
 * then applies that frame's events on top, so the order of the two matters. A finger that lands
 * while no other is down and the left button is free also drives the mouse position and the left
 * button. Until it lifts, real mouse motion and left-button events are ignored. Positions are
 * converted on arrival to pixels with y up.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

#include "platform/core/Screen.h"

namespace platform {
namespace {

constexpr int ButtonCount = 5;  // left, right, middle, x1, x2

// Per-key or per-button state for one frame. "Down" and "Up" are edges seen
// this frame; both can be set when a press and its release arrive together.
struct Switch {
  // Carries over from frame to frame, while the two edges are cleared by BeginFrame.
  bool Held = false;
  bool Down = false;
  bool Up = false;
};

struct TrackedTouch {
  Touch State;
  glm::vec2 FramePosition{0.0f};  // where it was when the frame began
};

struct State {
  glm::vec2 mouse{0.0f};
  // MouseDelta subtracts this, so several motions within one frame add up.
  glm::vec2 mouseAtFrameStart{0.0f};
  std::array<Switch, ButtonCount> buttons{};
  // A missing key counts as up with no edges; BeginFrame erases the entries that are not held.
  std::unordered_map<SDL_Keycode, Switch> keys;
  std::vector<TrackedTouch> touches;  // in the order the fingers went down
  bool touchIsPointer = false;        // the primary touch holds MouseLeft
  // Meaningful only while touchIsPointer is set, since 0 can also be a finger id.
  int64_t primaryFinger = 0;
  std::string typed;
  bool textInput = false;
};

State& S() {
  static State state;
  return state;
}

// SDL numbers buttons 1 (left), 2 (middle), 3 (right), 4, 5.
int ButtonIndex(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return MouseLeft;
    case SDL_BUTTON_RIGHT: return MouseRight;
    case SDL_BUTTON_MIDDLE: return MouseMiddle;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
  }
}

// SDL reports the mouse in window coordinates, which differ from drawable
// pixels on high-density displays; scale by the window's own ratio.
float PixelScale(uint32_t windowId) {
  // Scripted events carry window id 0 and are already in drawable pixels, so they must not be
  // scaled.
  if (windowId == 0) return 1.0f;
  SDL_Window* window = SDL_GetWindowFromID(windowId);
  if (window == nullptr) return 1.0f;
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  // A window 800 units wide with 1600 drawable pixels gives 2. The horizontal ratio serves both
  // axes.
  return w > 0 && Screen::Width() > 0 ? static_cast<float>(Screen::Width()) / static_cast<float>(w) : 1.0f;
}

// Scales before flipping, because Screen::Height() is in pixels: at scale 2 and height 1200,
// window y 100 becomes 1200 - 200 = 1000.
glm::vec2 MouseToScreen(int x, int y, uint32_t windowId) {
  const float scale = PixelScale(windowId);
  return {static_cast<float>(x) * scale, static_cast<float>(Screen::Height()) - static_cast<float>(y) * scale};
}

// Finger coordinates are normalised to the window with the origin top-left.
glm::vec2 FingerToScreen(float x, float y) {
  return {x * static_cast<float>(Screen::Width()), (1.0f - y) * static_cast<float>(Screen::Height())};
}

// A second press without a release makes no new Down edge. Press, release and press again within
// one frame leaves all three flags set.
void Press(Switch& s) {
  if (s.Held) return;
  s.Held = true;
  s.Down = true;
}

// Does nothing unless held, so a release that arrives after ReleaseEverything gives no second Up
// edge.
void Release(Switch& s) {
  if (!s.Held) return;
  s.Held = false;
  s.Up = true;
}

// Skips finished touches because they stay listed until the next BeginFrame, and the same finger
// id may land again before then. The pointer is into the vector, so it does not survive a
// push_back.
TrackedTouch* FindTouch(int64_t finger) {
  for (TrackedTouch& t : S().touches)
    if (t.State.FingerId == finger && t.State.Phase != TouchPhase::Ended && t.State.Phase != TouchPhase::Canceled)
      return &t;
  return nullptr;
}

// Only marks the touch; the entry stays so that this frame's queries can still see how it ended.
void EndTouch(TrackedTouch& t, TouchPhase phase) {
  State& s = S();
  t.State.Phase = phase;
  if (s.touchIsPointer && s.primaryFinger == t.State.FingerId) {
    s.touchIsPointer = false;
    Release(s.buttons[MouseLeft]);
  }
}

// Losing focus or going to the background: nothing stays held, or a key or
// finger released elsewhere would stay down for good.
void ReleaseEverything() {
  State& s = S();
  for (Switch& b : s.buttons) Release(b);
  for (auto& [key, sw] : s.keys) Release(sw);
  // The left button is already up here, so the Release inside EndTouch changes nothing.
  for (TrackedTouch& t : s.touches)
    if (t.State.Phase != TouchPhase::Ended && t.State.Phase != TouchPhase::Canceled) EndTouch(t, TouchPhase::Canceled);
  s.touchIsPointer = false;
}

}  // namespace

glm::vec2 Input::MousePosition() { return S().mouse; }
// Includes the jump when a finger lands away from the last pointer position.
glm::vec2 Input::MouseDelta() { return S().mouse - S().mouseAtFrameStart; }

bool Input::GetMouseButtonDown(int button) { return button >= 0 && button < ButtonCount && S().buttons[button].Down; }
bool Input::GetMouseButton(int button) { return button >= 0 && button < ButtonCount && S().buttons[button].Held; }
bool Input::GetMouseButtonUp(int button) { return button >= 0 && button < ButtonCount && S().buttons[button].Up; }

int Input::TouchCount() { return static_cast<int>(S().touches.size()); }

Touch Input::GetTouch(int index) {
  if (index < 0 || index >= TouchCount()) {
    Touch none;
    none.Phase = TouchPhase::Canceled;
    return none;
  }
  return S().touches[index].State;
}

bool Input::TouchSupported() { return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetNumTouchDevices() > 0; }

// Uses find, not operator[], so that asking about a key never adds an entry.
bool Input::GetKeyDown(SDL_Keycode key) {
  auto it = S().keys.find(key);
  return it != S().keys.end() && it->second.Down;
}
bool Input::GetKey(SDL_Keycode key) {
  auto it = S().keys.find(key);
  return it != S().keys.end() && it->second.Held;
}
bool Input::GetKeyUp(SDL_Keycode key) {
  auto it = S().keys.find(key);
  return it != S().keys.end() && it->second.Up;
}

// Refers to the live buffer, which BeginFrame clears; copy the text to keep it longer.
const std::string& Input::TextTyped() { return S().typed; }

// The flag is set even without the video subsystem, so scripted text is still collected in a run
// without a window.
void Input::StartTextInput() {
  S().textInput = true;
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_StartTextInput();
}

void Input::StopTextInput() {
  S().textInput = false;
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_StopTextInput();
}

bool Input::IsTextInputActive() { return S().textInput; }

void Input::BeginFrame() {
  State& s = S();
  s.mouseAtFrameStart = s.mouse;
  for (Switch& b : s.buttons) b.Down = b.Up = false;
  // Keep only the keys held now; the rest start the frame untouched.
  for (auto it = s.keys.begin(); it != s.keys.end();) {
    if (!it->second.Held) {
      it = s.keys.erase(it);
    } else {
      it->second.Down = it->second.Up = false;
      ++it;
    }
  }
  std::erase_if(s.touches, [](const TrackedTouch& t) {
    return t.State.Phase == TouchPhase::Ended || t.State.Phase == TouchPhase::Canceled;
  });
  for (TrackedTouch& t : s.touches) {
    // Applies to Began too, so that phase is reported for one frame only.
    t.State.Phase = TouchPhase::Stationary;
    t.State.Delta = glm::vec2(0.0f);
    t.FramePosition = t.State.Position;
  }
  s.typed.clear();
}

void Input::HandleEvent(const SDL_Event& event) {
  State& s = S();
  switch (event.type) {
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) break;
      if (!s.touchIsPointer) s.mouse = MouseToScreen(event.motion.x, event.motion.y, event.motion.windowID);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.which == SDL_TOUCH_MOUSEID) break;
      const int index = ButtonIndex(event.button.button);
      if (index < 0) break;
      // While a finger is the pointer it owns the left button.
      if (s.touchIsPointer && index == MouseLeft) break;
      // A click carries its own position, so it lands correctly even with no motion event before
      // it.
      if (!s.touchIsPointer) s.mouse = MouseToScreen(event.button.x, event.button.y, event.button.windowID);
      if (event.type == SDL_MOUSEBUTTONDOWN)
        Press(s.buttons[index]);
      else
        Release(s.buttons[index]);
      break;
    }
    case SDL_FINGERDOWN: {
      if (FindTouch(event.tfinger.fingerId) != nullptr) break;  // already down
      TrackedTouch t;
      t.State.FingerId = event.tfinger.fingerId;
      t.State.Position = FingerToScreen(event.tfinger.x, event.tfinger.y);
      t.State.Phase = TouchPhase::Began;
      t.FramePosition = t.State.Position;
      s.touches.push_back(t);
      // The range stops one short of the end to leave out the touch just added.
      const bool anyOtherDown = std::any_of(s.touches.begin(), s.touches.end() - 1, [](const TrackedTouch& o) {
        return o.State.Phase != TouchPhase::Ended && o.State.Phase != TouchPhase::Canceled;
      });
      // If the mouse already holds the left button, the finger stays a plain touch; otherwise
      // lifting it would release the mouse's press. A second finger does not inherit the pointer
      // when the first one lifts.
      if (!anyOtherDown && !s.buttons[MouseLeft].Held) {
        s.touchIsPointer = true;
        s.primaryFinger = t.State.FingerId;
        s.mouse = t.State.Position;
        Press(s.buttons[MouseLeft]);
      }
      break;
    }
    case SDL_FINGERMOTION: {
      TrackedTouch* t = FindTouch(event.tfinger.fingerId);
      if (t == nullptr) break;
      t->State.Position = FingerToScreen(event.tfinger.x, event.tfinger.y);
      // Measured from the start of the frame, not from the last event: from x 100, events at 110
      // and 130 give 30.
      t->State.Delta = t->State.Position - t->FramePosition;
      // A finger that lands and moves in the same frame must still report Began, or its start
      // would be missed.
      if (t->State.Phase != TouchPhase::Began) t->State.Phase = TouchPhase::Moved;
      if (s.touchIsPointer && s.primaryFinger == t->State.FingerId) s.mouse = t->State.Position;
      break;
    }
    case SDL_FINGERUP: {
      TrackedTouch* t = FindTouch(event.tfinger.fingerId);
      if (t == nullptr) break;
      t->State.Position = FingerToScreen(event.tfinger.x, event.tfinger.y);
      t->State.Delta = t->State.Position - t->FramePosition;
      // Must come before EndTouch, which clears touchIsPointer and would leave the mouse at the
      // previous position.
      if (s.touchIsPointer && s.primaryFinger == t->State.FingerId) s.mouse = t->State.Position;
      // A tap that starts and ends within one frame shows only Ended here, but MouseLeft has both
      // edges set if this finger was the pointer.
      EndTouch(*t, TouchPhase::Ended);
      break;
    }
    case SDL_KEYDOWN:
      if (event.key.repeat == 0) Press(s.keys[event.key.keysym.sym]);
      break;
    case SDL_KEYUP: {
      auto it = s.keys.find(event.key.keysym.sym);
      if (it != s.keys.end()) Release(it->second);
      break;
    }
    case SDL_TEXTINPUT:
      if (s.textInput) s.typed += event.text.text;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseEverything();
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      ReleaseEverything();
      break;
    default:
      break;
  }
}

// Also clears the text input flag without telling SDL; EventPump's constructor stops SDL's side
// itself.
void Input::Reset() { S() = State{}; }

}  // namespace platform
