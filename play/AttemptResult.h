#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "play/IngameManager.h"

namespace platform {
class Engine;
}

namespace quillmoor {

/// How a level attempt ended, and on which frame that was first seen.
struct AttemptResult {
  enum class Outcome { Won, Lost, Unavailable };
  Outcome What = Outcome::Lost;
  /// Stars of a win (1..3).
  int32_t Stars = 0;
  /// Seconds of game time left on the level timer at a win.
  float TimeLeft = 0.0f;
  LossReason Reason = LossReason::None;
  /// The level played (the missing one when unavailable).
  int32_t Level = 0;
  /// The engine frame (from 1) on which the attempt ended.
  int64_t Frame = 0;

  /// "result: won stars=K time_left=T frames=F" or
  /// "result: lost reason=timer|rope|decay frames=F" (T with two decimals);
  /// "result: unavailable level=N frames=F" for a level that cannot be loaded.
  std::string Line() const;
};

/// The result of the controller's attempt once it has ended, or none while
/// it is being played or has not been set up yet.
std::optional<AttemptResult> ReadAttemptResult(const IngameManager& controller);

/// Notes, at the end of every frame's updates, the first frame on which the
/// play scene's attempt has ended. Scenes may come and go; the first ending
/// seen is kept.
class AttemptWatcher {
 public:
  explicit AttemptWatcher(platform::Engine& engine);
  ~AttemptWatcher();
  AttemptWatcher(const AttemptWatcher&) = delete;
  AttemptWatcher& operator=(const AttemptWatcher&) = delete;

  const std::optional<AttemptResult>& Result() const { return result; }

 private:
  platform::Engine& engine;
  int hook = 0;
  std::optional<AttemptResult> result;
};

}  // namespace quillmoor
