#pragma once
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace platform {
class ScriptedInput;
}

namespace quillmoor {

/// One pointer event as the game saw it, on the frame it arrived.
struct RecordedPointerEvent {
  enum class Kind { Press, Move, Release, TouchDown, TouchMove, TouchUp };
  /// The engine's frame number (the first frame is 1).
  int64_t Frame = 0;
  Kind What = Kind::Move;
  /// Pixels, origin bottom-left, y up (unused by Release and TouchUp).
  glm::vec2 Position{0.0f};
  /// Mouse button (Input's numbering) or finger id.
  int64_t Button = 0;

  friend bool operator==(const RecordedPointerEvent&, const RecordedPointerEvent&) = default;
};

/// A recorded attempt: what it was started with and every pointer event.
/// Stored as text, one line each:
///   quillmoor-input 1
///   seed S
///   level N          (0: the player's own level)
///   size W H
///   F press X Y B | F move X Y | F release B
///   F touch-down ID X Y | F touch-move ID X Y | F touch-up ID
/// Lines starting with '#' are comments.
struct InputRecording {
  uint64_t Seed = 0;
  int Level = 0;
  int Width = 0;
  int Height = 0;
  std::vector<RecordedPointerEvent> Events;

  std::string ToText() const;
  /// The recording in text; none (with the reason) when a line is not one of
  /// the above or the frames go backwards.
  static std::optional<InputRecording> FromText(const std::string& text, std::string* error = nullptr);
  static std::optional<InputRecording> Load(const std::string& path, std::string* error = nullptr);

  /// Schedules every event on the script, on its own frame.
  void ScheduleOn(platform::ScriptedInput& script) const;
};

/// Writes every pointer event the event pump delivers (real or scripted) to
/// a file as it happens, so a recording survives a crash. Mouse events SDL
/// makes up from touches are left out, as the game ignores them too. An
/// EventPump must exist while the recorder lives.
class InputRecorder {
 public:
  /// Opens the file and writes the header; Ok() tells whether that worked.
  InputRecorder(const std::string& path, uint64_t seed, int level, int width, int height);
  ~InputRecorder();
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  bool Ok() const { return out.good(); }
  /// Events written so far.
  int64_t Count() const { return count; }

 private:
  void Write(const RecordedPointerEvent& event);

  std::ofstream out;
  int listener = 0;
  int64_t count = 0;
};

}  // namespace quillmoor
