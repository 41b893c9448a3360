/*
 * Keeps a list of actions ordered by frame and, when their frame comes, turns them into SDL events
 * sent through EventPump::Dispatch. The scheduling methods all end in Add and return the script,
 * so calls can be chained. Live scripts register themselves, and DeliverAll runs Deliver on each
 * of them once per pumped frame. Deliver remembers where the mouse and fingers are, because
 * releases and lifts are scheduled without a position. The coordinate conversions here mirror
 * those in Input, so a position comes back out as it was scheduled, apart from rounding.
 */
#include "platform/input/ScriptedInput.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Screen.h"
#include "platform/input/EventPump.h"

namespace platform {
namespace {

// The touch device scripted fingers claim to come from.
constexpr SDL_TouchID ScriptTouchDevice = 0x5c121;

// Holds plain pointers without owning them; scripts are served in the order they were constructed.
std::vector<ScriptedInput*>& LiveScripts() {
  static std::vector<ScriptedInput*> scripts;
  return scripts;
}

// The reverse of Input's button mapping. Values outside 0 to 3 are sent as X2.
uint8_t SdlButton(int button) {
  switch (button) {
    case MouseLeft: return SDL_BUTTON_LEFT;
    case MouseRight: return SDL_BUTTON_RIGHT;
    case MouseMiddle: return SDL_BUTTON_MIDDLE;
    case 3: return SDL_BUTTON_X1;
    default: return SDL_BUTTON_X2;
  }
}

// Screen pixels (bottom-left, y up) to SDL's window coordinates (top-left, y down).
int WindowX(glm::vec2 p) { return static_cast<int>(std::lround(p.x)); }
// At height 720, y 700.4 gives 19.6, rounded to 20, which Input turns back into 700.
int WindowY(glm::vec2 p) { return static_cast<int>(std::lround(static_cast<float>(Screen::Height()) - p.y)); }

float FingerX(float x) { return x / static_cast<float>(Screen::Width()); }
// At height 1000, y 250 gives 0.75, and Input computes (1 - 0.75) * 1000 = 250 again.
float FingerY(float y) { return 1.0f - y / static_cast<float>(Screen::Height()); }

// The zero fill matters: window id 0 keeps Input from scaling, a zero device id is not the touch
// mouse, and repeat 0 makes a key press count.
SDL_Event Blank(uint32_t type) {
  SDL_Event e;
  std::memset(&e, 0, sizeof(e));
  e.type = type;
  e.common.timestamp = SDL_GetTicks();
  return e;
}

// Splits UTF-8 text into SDL_TEXTINPUT-sized pieces without cutting a character.
std::vector<std::string> TextChunks(const std::string& text) {
  // One byte is left for the terminating zero.
  constexpr size_t Max = SDL_TEXTINPUTEVENT_TEXT_SIZE - 1;
  std::vector<std::string> chunks;
  size_t start = 0;
  while (start < text.size()) {
    // Takes a full piece, then steps back while the next byte is a continuation byte. With a limit
    // of 31, twenty three-byte characters first end at 31, inside a character, and step back to
    // 30, giving two pieces of 30 bytes.
    size_t end = std::min(start + Max, text.size());
    while (end < text.size() && end > start && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    // Without this the piece would be empty and the loop would never advance.
    if (end == start) end = std::min(start + Max, text.size());  // not UTF-8; cut anyway
    chunks.push_back(text.substr(start, end - start));
    start = end;
  }
  return chunks;
}

}  // namespace

ScriptedInput::ScriptedInput() { LiveScripts().push_back(this); }

// Unregisters the address so that DeliverAll does not call a destroyed script.
ScriptedInput::~ScriptedInput() { std::erase(LiveScripts(), this); }

// Searches only the undelivered part, from next on, so a late action still gets its turn: with
// frames 1 and 3 delivered and 8 waiting, frame 2 goes in just before 8. Only that part is
// therefore sure to be sorted.
ScriptedInput& ScriptedInput::Add(Action action) {
  // Insert after every action of the same or an earlier frame: same-frame
  // actions keep the order they were added in.
  auto at = std::upper_bound(actions.begin() + static_cast<std::ptrdiff_t>(next), actions.end(), action.Frame,
                             [](int64_t frame, const Action& a) { return frame < a.Frame; });
  actions.insert(at, std::move(action));
  return *this;
}

ScriptedInput& ScriptedInput::Press(int64_t frame, glm::vec2 position, int button) {
  return Add({.Frame = frame, .What = Kind::Press, .Position = position, .Button = button, .Text = {}});
}

ScriptedInput& ScriptedInput::Move(int64_t frame, glm::vec2 position) {
  return Add({.Frame = frame, .What = Kind::Move, .Position = position, .Text = {}});
}

ScriptedInput& ScriptedInput::Release(int64_t frame, int button) {
  return Add({.Frame = frame, .What = Kind::Release, .Button = button, .Text = {}});
}

// The release happens wherever the mouse is by then, so a Move scheduled in between turns the
// click into a drag. Equal frames work too, because the press is added first.
ScriptedInput& ScriptedInput::Click(int64_t pressFrame, int64_t releaseFrame, glm::vec2 position, int button) {
  Press(pressFrame, position, button);
  return Release(releaseFrame, button);
}

ScriptedInput& ScriptedInput::TouchDown(int64_t frame, int64_t fingerId, glm::vec2 position) {
  return Add({.Frame = frame, .What = Kind::TouchDown, .Position = position, .FingerId = fingerId, .Text = {}});
}

ScriptedInput& ScriptedInput::TouchMove(int64_t frame, int64_t fingerId, glm::vec2 position) {
  return Add({.Frame = frame, .What = Kind::TouchMove, .Position = position, .FingerId = fingerId, .Text = {}});
}

ScriptedInput& ScriptedInput::TouchUp(int64_t frame, int64_t fingerId) {
  return Add({.Frame = frame, .What = Kind::TouchUp, .FingerId = fingerId, .Text = {}});
}

ScriptedInput& ScriptedInput::KeyDown(int64_t frame, SDL_Keycode key) {
  return Add({.Frame = frame, .What = Kind::KeyDown, .Key = key, .Text = {}});
}

ScriptedInput& ScriptedInput::KeyUp(int64_t frame, SDL_Keycode key) {
  return Add({.Frame = frame, .What = Kind::KeyUp, .Key = key, .Text = {}});
}

ScriptedInput& ScriptedInput::KeyPress(int64_t downFrame, int64_t upFrame, SDL_Keycode key) {
  KeyDown(downFrame, key);
  return KeyUp(upFrame, key);
}

ScriptedInput& ScriptedInput::Type(int64_t frame, const std::string& utf8) {
  return Add({.Frame = frame, .What = Kind::Type, .Text = utf8});
}

// Also true for a script with no actions.
bool ScriptedInput::Finished() const { return next >= actions.size(); }

// Delivered actions stay in the vector, so this still answers after playback.
int64_t ScriptedInput::LastFrame() const { return actions.empty() ? 0 : actions.back().Frame; }

void ScriptedInput::DeliverAll(int64_t frame) {
  // A copy: a listener reacting to scripted input may end a script.
  const std::vector<ScriptedInput*> scripts = LiveScripts();
  // Checks the live list before touching the pointer, since an earlier script's listeners may have
  // destroyed this one. A script created during the loop waits for the next call.
  for (ScriptedInput* script : scripts)
    if (std::find(LiveScripts().begin(), LiveScripts().end(), script) != LiveScripts().end()) script->Deliver(frame);
}

void ScriptedInput::Deliver(int64_t frame) {
  while (next < actions.size() && actions[next].Frame <= frame) {
    // Copied, and next advanced, before anything is dispatched: a listener may add actions to this
    // script, which can move the vector's storage. Actions it adds for this frame or earlier are
    // still delivered by this loop.
    const Action a = actions[next++];
    switch (a.What) {
      case Kind::Press:
      case Kind::Move: {
        SDL_Event motion = Blank(SDL_MOUSEMOTION);
        motion.motion.x = WindowX(a.Position);
        motion.motion.y = WindowY(a.Position);
        // Subtracts rounded positions, so the relative steps add up exactly to the absolute ones.
        motion.motion.xrel = motion.motion.x - WindowX(mouse);
        motion.motion.yrel = motion.motion.y - WindowY(mouse);
        mouse = a.Position;
        EventPump::Dispatch(motion);
        // A press continues past this point, so the pointer has arrived before the button goes
        // down.
        if (a.What == Kind::Move) break;
        SDL_Event press = Blank(SDL_MOUSEBUTTONDOWN);
        press.button.button = SdlButton(a.Button);
        press.button.state = SDL_PRESSED;
        press.button.clicks = 1;
        press.button.x = motion.motion.x;
        press.button.y = motion.motion.y;
        EventPump::Dispatch(press);
        break;
      }
      case Kind::Release: {
        SDL_Event release = Blank(SDL_MOUSEBUTTONUP);
        release.button.button = SdlButton(a.Button);
        release.button.state = SDL_RELEASED;
        release.button.clicks = 1;
        release.button.x = WindowX(mouse);
        release.button.y = WindowY(mouse);
        EventPump::Dispatch(release);
        break;
      }
      case Kind::TouchDown:
      case Kind::TouchMove:
      case Kind::TouchUp: {
        auto finger = std::find_if(fingers.begin(), fingers.end(), [&](const Finger& f) { return f.Id == a.FingerId; });
        if (a.What == Kind::TouchDown) {
          // A repeated TouchDown for a finger already down only updates its recorded position;
          // Input ignores the second event.
          if (finger == fingers.end()) finger = fingers.insert(fingers.end(), Finger{a.FingerId, a.Position});
          finger->Position = a.Position;
        } else if (finger == fingers.end()) {
          break;  // moving or lifting a finger that is not down: nothing happens
        }
        const glm::vec2 from = finger->Position;
        // A lift carries no position of its own and ends where the finger last was.
        const glm::vec2 to = a.What == Kind::TouchUp ? from : a.Position;
        SDL_Event e = Blank(a.What == Kind::TouchDown ? SDL_FINGERDOWN
                            : a.What == Kind::TouchMove ? SDL_FINGERMOTION
                                                        : SDL_FINGERUP);
        e.tfinger.touchId = ScriptTouchDevice;
        // Input tells fingers apart by this id alone, not by device, so scripts using the same id
        // share one touch.
        e.tfinger.fingerId = a.FingerId;
        e.tfinger.x = FingerX(to.x);
        e.tfinger.y = FingerY(to.y);
        e.tfinger.dx = FingerX(to.x) - FingerX(from.x);
        // Negative when moving up: at height 500, going from y 100 to 150 gives 0.7 - 0.8 = -0.1.
        e.tfinger.dy = FingerY(to.y) - FingerY(from.y);
        e.tfinger.pressure = a.What == Kind::TouchUp ? 0.0f : 1.0f;
        finger->Position = to;
        // Erasing invalidates the iterator, so this comes after its last use; the event already
        // holds all it needs.
        if (a.What == Kind::TouchUp) fingers.erase(finger);
        EventPump::Dispatch(e);
        break;
      }
      case Kind::KeyDown:
      case Kind::KeyUp: {
        SDL_Event e = Blank(a.What == Kind::KeyDown ? SDL_KEYDOWN : SDL_KEYUP);
        e.key.state = a.What == Kind::KeyDown ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = a.Key;
        // Filled in for listeners that read the physical key; Input looks only at the keycode.
        e.key.keysym.scancode = SDL_GetScancodeFromKey(a.Key);
        EventPump::Dispatch(e);
        break;
      }
      case Kind::Type:
        for (const std::string& chunk : TextChunks(a.Text)) {
          SDL_Event e = Blank(SDL_TEXTINPUT);
          // No terminator is copied: Blank zeroed the buffer and a piece leaves at least one byte
          // free.
          std::memcpy(e.text.text, chunk.data(), chunk.size());
          EventPump::Dispatch(e);
        }
        break;
    }
  }
}

}  // namespace platform
