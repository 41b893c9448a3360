/*
 * Saves pointer input as text and plays it back. InputRecorder listens to the event pump and
 * writes one line per event after a header made by ToText. Load and FromText turn such a file back
 * into an InputRecording, and ScheduleOn hands its events to a scripted input on their frames.
 * EventLine and ParseEvent are the two halves of the line format, so a change to one needs the
 * same change in the other.
 */
#include "play/InputRecording.h"

#include <cstdio>
#include <sstream>

#include <SDL.h>

#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/input/EventPump.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"

namespace quillmoor {
namespace {

constexpr const char* Magic = "quillmoor-input";
// FromText accepts exactly this number, so raising it makes existing recordings unreadable.
constexpr int FormatVersion = 1;

using Kind = RecordedPointerEvent::Kind;

// KindFromName reads with these names, while EventLine spells out press, move, release and
// touch-up itself, so a renamed kind must change in both places.
const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Press: return "press";
    case Kind::Move: return "move";
    case Kind::Release: return "release";
    case Kind::TouchDown: return "touch-down";
    case Kind::TouchMove: return "touch-move";
    case Kind::TouchUp: return "touch-up";
  }
  return "?";
}

std::optional<Kind> KindFromName(const std::string& name) {
  // A new kind must be added to this list as well, or its lines are refused on reading.
  for (Kind k : {Kind::Press, Kind::Move, Kind::Release, Kind::TouchDown, Kind::TouchMove, Kind::TouchUp})
    if (name == KindName(k)) return k;
  return std::nullopt;
}

// Positions keep every digit a float has, so a replay gets the same numbers.
std::string EventLine(const RecordedPointerEvent& e) {
  // The longest line is a touch with 20 characters each for frame and id, 10 for the name, 15 for
  // each coordinate and 4 spaces: 84 characters, well inside the buffer.
  char buffer[160];
  const long long frame = static_cast<long long>(e.Frame);
  const long long button = static_cast<long long>(e.Button);
  const double x = e.Position.x, y = e.Position.y;
  switch (e.What) {
    case Kind::Press: std::snprintf(buffer, sizeof buffer, "%lld press %.9g %.9g %lld", frame, x, y, button); break;
    case Kind::Move: std::snprintf(buffer, sizeof buffer, "%lld move %.9g %.9g", frame, x, y); break;
    case Kind::Release: std::snprintf(buffer, sizeof buffer, "%lld release %lld", frame, button); break;
    case Kind::TouchDown:
    case Kind::TouchMove:
      std::snprintf(buffer, sizeof buffer, "%lld %s %lld %.9g %.9g", frame, KindName(e.What), button, x, y);
      break;
    case Kind::TouchUp: std::snprintf(buffer, sizeof buffer, "%lld touch-up %lld", frame, button); break;
  }
  return buffer;
}

bool Fail(std::string* error, std::string text) {
  // A caller that passes no error string loses only the reason; the failure itself still reaches
  // it through the empty result.
  if (error) *error = std::move(text);
  return false;
}

// One event line; false when it is not one.
bool ParseEvent(std::istringstream& in, RecordedPointerEvent& e) {
  std::string name;
  if (!(in >> e.Frame >> name) || e.Frame < 0) return false;
  const std::optional<Kind> kind = KindFromName(name);
  if (!kind) return false;
  e.What = *kind;
  switch (e.What) {
    // The mouse button follows the position, but a finger id comes before it. "12 press 100 250.5
    // 0" gives frame 12, position (100, 250.5) and button 0.
    case Kind::Press: in >> e.Position.x >> e.Position.y >> e.Button; break;
    case Kind::Move: in >> e.Position.x >> e.Position.y; break;
    case Kind::Release:
    case Kind::TouchUp: in >> e.Button; break;
    case Kind::TouchDown:
    case Kind::TouchMove: in >> e.Button >> e.Position.x >> e.Position.y; break;
  }
  // One check covers the reads above, since a stream that has failed once stays failed.
  if (in.fail()) return false;
  std::string rest;
  // A leftover word refuses the line, so "5 release 0 1" is not an event.
  return !(in >> rest);
}

}  // namespace

std::string InputRecording::ToText() const {
  std::string text = std::string(Magic) + " " + std::to_string(FormatVersion) + "\n";
  text += "seed " + std::to_string(Seed) + "\n";
  text += "level " + std::to_string(Level) + "\n";
  text += "size " + std::to_string(Width) + " " + std::to_string(Height) + "\n";
  for (const RecordedPointerEvent& e : Events) text += EventLine(e) + "\n";
  return text;
}

std::optional<InputRecording> InputRecording::FromText(const std::string& text, std::string* error) {
  InputRecording recording;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  bool sawMagic = false;
  while (std::getline(lines, line)) {
    // Blank and comment lines are counted too, so the number in an error matches the one a text
    // editor shows.
    ++number;
    // getline removes only the line feed, so a file with Windows line ends would otherwise keep a
    // carriage return on each line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    const std::string where = "line " + std::to_string(number) + ": ";
    if (!sawMagic) {
      std::string magic;
      int version = 0;
      if (!(in >> magic >> version) || magic != Magic || version != FormatVersion) {
        Fail(error, where + "not a quillmoor input recording (version " + std::to_string(FormatVersion) + ")");
        return std::nullopt;
      }
      sawMagic = true;
      continue;
    }
    std::string word;
    in >> word;
    bool ok = true;
    std::string rest;
    // Seed, level and size lines may stand in any order after the first line. One left out keeps
    // its default of 0, and a repeated one overwrites the earlier value.
    if (word == "seed") {
      ok = static_cast<bool>(in >> recording.Seed) && !(in >> rest);
    } else if (word == "level") {
      ok = static_cast<bool>(in >> recording.Level) && recording.Level >= 0 && !(in >> rest);
    } else if (word == "size") {
      // A stated size must be above 0 both ways, so "size 0 0" is refused.
      ok = static_cast<bool>(in >> recording.Width >> recording.Height) && recording.Width > 0 &&
           recording.Height > 0 && !(in >> rest);
    } else {
      RecordedPointerEvent e;
      // The first word was already taken from the other stream, and in an event line it is the
      // frame number, so the line is parsed again from its start.
      std::istringstream again(line);
      ok = ParseEvent(again, e);
      // Equal frames are allowed, as several events can arrive in one frame, and they keep their
      // order. Frames 12, 12, 15 pass; 12 followed by 11 does not.
      if (ok && !recording.Events.empty() && e.Frame < recording.Events.back().Frame) {
        Fail(error, where + "frames go backwards");
        return std::nullopt;
      }
      if (ok) recording.Events.push_back(e);
    }
    if (!ok) {
      Fail(error, where + "cannot read \"" + line + "\"");
      return std::nullopt;
    }
  }
  // Text holding only blank lines and comments also ends here.
  if (!sawMagic) {
    Fail(error, "empty recording");
    return std::nullopt;
  }
  return recording;
}

std::optional<InputRecording> InputRecording::Load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Fail(error, "cannot open " + path);
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return FromText(text.str(), error);
}

// Only the events are passed on. Seed, level and size are left for the caller to apply.
void InputRecording::ScheduleOn(platform::ScriptedInput& script) const {
  for (const RecordedPointerEvent& e : Events) {
    switch (e.What) {
      case Kind::Press: script.Press(e.Frame, e.Position, static_cast<int>(e.Button)); break;
      case Kind::Move: script.Move(e.Frame, e.Position); break;
      case Kind::Release: script.Release(e.Frame, static_cast<int>(e.Button)); break;
      case Kind::TouchDown: script.TouchDown(e.Frame, e.Button, e.Position); break;
      case Kind::TouchMove: script.TouchMove(e.Frame, e.Button, e.Position); break;
      case Kind::TouchUp: script.TouchUp(e.Frame, e.Button); break;
    }
  }
}

InputRecorder::InputRecorder(const std::string& path, uint64_t seed, int level, int width, int height)
    : out(path, std::ios::binary | std::ios::trunc) {
  InputRecording header;
  header.Seed = seed;
  header.Level = level;
  header.Width = width;
  header.Height = height;
  // With no events yet, ToText gives just the four header lines, and the listener's lines continue
  // the same text.
  out << header.ToText() << std::flush;
  // The listener holds a pointer to this recorder, so the recorder must stay at one address and
  // unregister before it goes.
  listener = platform::EventPump::AddListener([this](const SDL_Event& event) {
    RecordedPointerEvent e;
    e.Frame = platform::Time::FrameCount();
    const glm::vec2 screen{static_cast<float>(platform::Screen::Width()),
                           static_cast<float>(platform::Screen::Height())};
    switch (event.type) {
      case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID) return;
        e.What = Kind::Move;
        // Read from Input and not from the event, whose own coordinates SDL counts from the
        // top-left corner of the window.
        e.Position = platform::Input::MousePosition();
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (event.button.which == SDL_TOUCH_MOUSEID) return;
        int button = -1;
        switch (event.button.button) {
          case SDL_BUTTON_LEFT: button = platform::MouseLeft; break;
          case SDL_BUTTON_RIGHT: button = platform::MouseRight; break;
          case SDL_BUTTON_MIDDLE: button = platform::MouseMiddle; break;
          // Leaves the whole listener, so presses and releases of other mouse buttons are not
          // recorded.
          default: return;
        }
        e.What = event.type == SDL_MOUSEBUTTONDOWN ? Kind::Press : Kind::Release;
        e.Position = platform::Input::MousePosition();
        e.Button = button;
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP:
        e.What = event.type == SDL_FINGERDOWN ? Kind::TouchDown
                 : event.type == SDL_FINGERMOTION ? Kind::TouchMove
                                                  : Kind::TouchUp;
        e.Button = static_cast<int64_t>(event.tfinger.fingerId);
        // SDL gives finger positions as fractions of the window with y downwards, so they are
        // scaled and y is flipped. On a 1080 by 1920 screen, (0.25, 0.25) becomes (270, 1440).
        e.Position = {event.tfinger.x * screen.x, (1.0f - event.tfinger.y) * screen.y};
        break;
      default:
        return;
    }
    Write(e);
  });
}

// Runs before the members are destroyed, so no event can reach a closed stream.
InputRecorder::~InputRecorder() { platform::EventPump::RemoveListener(listener); }

void InputRecorder::Write(const RecordedPointerEvent& event) {
  out << EventLine(event) << '\n' << std::flush;
  ++count;
}

}  // namespace quillmoor
