#pragma once
#include <cstdint>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "board/LevelData.h"
#include "play/SoundManager.h"
#include "platform/render/Material.h"

namespace quillmoor {

class HolderManager;

/// Play state of a level attempt. There is no member 1.
enum class IngameState : int32_t { Ingame_Playing = 0, Ingame_GameOver = 2, Ingame_CompleteLevel = 3 };

/// What the holders, balloons and rope need from the controller of the level
/// attempt being played: its state, the shared scratch property block, the
/// palette, the holder lanes, the level and the win. The in-game controller
/// implements it and registers itself while it lives; with nothing registered
/// balloons never leave for a holder and nothing reports a win.
class LevelAttempt {
 public:
  /// The registered level attempt, or null.
  static LevelAttempt* Current() { return current; }

  virtual IngameState GetIngameState() const = 0;
  /// The scratch block every renderer of the attempt is coloured through.
  virtual platform::MaterialPropertyBlock& MPB() = 0;
  /// The palette colour of a puzzle colour (magenta when the palette lacks it).
  virtual glm::vec4 GetColor(PuzzleColor color) const = 0;
  /// The holder lanes of the attempt, or null.
  virtual HolderManager* GetHolderManager() const = 0;
  /// The level being played, or null.
  virtual const LevelData* GetLevelData() const = 0;
  /// The level is won: the last holder has gone.
  virtual void CompletedLevel() = 0;

 protected:
  LevelAttempt() = default;
  LevelAttempt(const LevelAttempt&) = default;
  virtual ~LevelAttempt() { Unregister(); }
  /// Makes this the current attempt (a newer one replaces an older one).
  void Register() { current = this; }
  /// Forgets this attempt if it is the current one.
  void Unregister() {
    if (current == this) current = nullptr;
  }

 private:
  static inline LevelAttempt* current = nullptr;
};

/// The in-game screen as a completed holder sees it: where its coin flies to.
/// The screen implements it and registers itself; a holder completed while no
/// screen is registered, or while it is hidden, pays no coin.
class CoinEffectScreen {
 public:
  static CoinEffectScreen* Current() { return current; }

  /// Whether the screen is shown now.
  virtual bool IsScreenActive() const = 0;
  /// Sends amount coins flying from a world position to the coin counter.
  virtual void CreateCoinEffect(glm::vec3 worldPos, int amount) = 0;

 protected:
  CoinEffectScreen() = default;
  CoinEffectScreen(const CoinEffectScreen&) = default;
  virtual ~CoinEffectScreen() { Unregister(); }
  void Register() { current = this; }
  void Unregister() {
    if (current == this) current = nullptr;
  }

 private:
  static inline CoinEffectScreen* current = nullptr;
};

/// Plays one of the sound manager's clips, when there is a sound manager
/// (it lives on the services object kept across scene loads).
void PlayGameSound(const SoundManager::Clip& (SoundManager::*clip)() const);

}  // namespace quillmoor
