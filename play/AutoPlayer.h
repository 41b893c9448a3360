#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "board/LevelData.h"
#include "platform/core/Ref.h"
#include "platform/input/ScriptedInput.h"

namespace platform {
class Component;
class Engine;
}  // namespace platform

namespace quillmoor {

class BlockController;
class IngameManager;
class PieceController;

/// A built-in player for the play scene. It looks at the scene as a person
/// would (the pieces on the board and where the camera shows them, the
/// front holders of the lanes, the waiting balloons against what the rope
/// holds, the booster buttons and panels) and acts only by tapping through
/// the scripted pointer, with a person's pace: a short pause to react, a
/// press held for a few frames, a tap a few pixels off the centre.
///
/// It plans the taps of the layer on the board so that the rope never has to
/// hold more than it can (TapPlanner), which favours pieces whose colour has
/// a front holder with room; it waits while the balloons out are finding
/// their holders, taps through the tutorial, and reaches for a booster only
/// when it would otherwise lose: the hammer and the cooler on frozen and
/// decaying blocks (the level cannot be won around them), the slot when no
/// order of taps fits the rope or the rope is about to break. Its own choices
/// come from its own random source, so it never disturbs the game's.
class AutoPlayer {
 public:
  /// Waiting balloons short of the rope's limit at which the slot booster is used.
  static constexpr int SlotWhenWithin = 3;

  AutoPlayer(platform::Engine& engine, uint64_t seed);
  ~AutoPlayer();
  AutoPlayer(const AutoPlayer&) = delete;
  AutoPlayer& operator=(const AutoPlayer&) = delete;

  /// Taps made so far (presses on the board or the view).
  int Taps() const { return taps; }
  /// Boosters armed or confirmed so far.
  int BoostersUsed() const { return boostersUsed; }
  /// The last thing it decided, for a window's viewer and for tests.
  const std::string& LastDecision() const { return lastDecision; }

 private:
  void Think();
  bool HandleView(IngameManager& controller);
  bool TryBooster(IngameManager& controller, int waiting);
  /// Taps the booster's button when one is owned and unlocked.
  bool Arm(IngameManager& controller, PowerUpType type, BlockController* target, const char* what);
  bool TryPiece(IngameManager& controller, int waiting);
  void Tap(glm::vec2 screen, const char* what);
  bool TapButtonOf(const platform::Component* component, const char* what);
  int ReactionFrames();
  float Jitter(float pixels);
  uint64_t NextRandom();

  platform::Engine& engine;
  platform::ScriptedInput script;
  int hook = 0;
  uint64_t random;
  /// No decision before this frame: the previous tap is still being made,
  /// or the player is reacting to it.
  int64_t busyUntil = 0;
  int taps = 0;
  /// The waiting count last seen, and since which frame it has not changed.
  int lastWaiting = -1;
  int64_t waitingSince = 0;
  int boostersUsed = 0;
  std::string lastDecision;
  std::string loggedDecision;
  /// The booster armed and the block it is meant for (its screen point is
  /// read again when the target is tapped).
  std::optional<PowerUpType> armed;
  platform::Ref<BlockController> armedTarget;
  int64_t armedAt = 0;
  /// Boosters that were tried and did nothing on this board.
  std::vector<PowerUpType> useless;
};

}  // namespace quillmoor
