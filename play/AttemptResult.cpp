/*
 * Reads how a level attempt ended from the controller's state and formats it as one line of text.
 * AttemptWatcher does the reading after each frame's updates until a result appears, then keeps
 * it, so the frame number stays that of the first sighting.
 */
#include "play/AttemptResult.h"

#include <cstdio>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"

namespace quillmoor {
namespace {

const char* ReasonName(LossReason reason) {
  switch (reason) {
    case LossReason::Timer: return "timer";
    case LossReason::Rope: return "rope";
    case LossReason::Decay: return "decay";
    case LossReason::None: break;
  }
  return "unknown";
}

}  // namespace

std::string AttemptResult::Line() const {
  char buffer[128];
  const long long frame = static_cast<long long>(Frame);
  switch (What) {
    case Outcome::Won:
      std::snprintf(buffer, sizeof buffer, "result: won stars=%d time_left=%.2f frames=%lld", static_cast<int>(Stars),
                    static_cast<double>(TimeLeft), frame);
      break;
    case Outcome::Lost:
      std::snprintf(buffer, sizeof buffer, "result: lost reason=%s frames=%lld", ReasonName(Reason), frame);
      break;
    case Outcome::Unavailable:
      std::snprintf(buffer, sizeof buffer, "result: unavailable level=%d frames=%lld", static_cast<int>(Level), frame);
      break;
  }
  return buffer;
}

std::optional<AttemptResult> ReadAttemptResult(const IngameManager& controller) {
  AttemptResult result;
  result.Level = controller.CurrentLevel();
  // Without a current engine the frame count is not asked for and 0 is reported.
  result.Frame = platform::Engine::HasCurrent() ? platform::Time::FrameCount() : 0;
  // The level number is chosen at set-up, just before the level is loaded.
  if (controller.CurrentLevel() > 0 && !controller.GetLevelData()) {
    // Decided before the state is looked at: with no level data, play may still be in its initial
    // game-over state with no loss reason, which the switch below would report as not ended.
    result.What = AttemptResult::Outcome::Unavailable;
    return result;
  }
  switch (controller.GetIngameState()) {
    case IngameState::Ingame_CompleteLevel:
      result.What = AttemptResult::Outcome::Won;
      result.Stars = controller.CurrentStar();
      result.TimeLeft = controller.TimeLeft();
      return result;
    case IngameState::Ingame_GameOver:
      // Also the state before play starts; only a recorded reason is a loss.
      if (controller.GetLossReason() == LossReason::None) return std::nullopt;
      result.What = AttemptResult::Outcome::Lost;
      result.Reason = controller.GetLossReason();
      return result;
    case IngameState::Ingame_Playing:
      break;
  }
  return std::nullopt;
}

AttemptWatcher::AttemptWatcher(platform::Engine& e) : engine(e) {
  // The hook captures this object, so the destructor must remove it, and the engine has to outlive
  // the watcher.
  hook = engine.AddFrameHook(platform::FramePhase::AfterUpdate, [this] {
    if (result) return;
    // With no play scene there is no controller, and the watcher simply tries again next frame.
    if (const IngameManager* controller = IngameManager::Instance()) result = ReadAttemptResult(*controller);
  });
}

AttemptWatcher::~AttemptWatcher() { engine.RemoveFrameHook(hook); }

}  // namespace quillmoor
