#pragma once
#include <cstdint>

#include <glm/vec3.hpp>

#include "board/LevelData.h"
#include "board/PuzzleColorConfig.h"
#include "platform/render/Material.h"

namespace quillmoor {

class GridManager;

/// What the board, its pieces and their blocks need from the level attempt
/// that runs them: its board, level and palette, the shared property block
/// through which blocks colour their renderers, whether play goes on, the way
/// a decayed block ends the attempt, and the hand-over of a released balloon
/// to balloon flight. The in-game controller implements it for the play
/// scene; the board-only scene has its own. One is current at a time.
/// Sounds and effects go straight to the sound and effect managers.
class IngameContext {
 public:
  virtual ~IngameContext();

  /// The current level attempt, or null when none runs.
  static IngameContext* Instance() { return instance; }
  /// Makes this the current attempt (the previous one is forgotten).
  void MakeCurrent() { instance = this; }
  /// Forgets this attempt when it is the current one.
  void ClearCurrent() {
    if (instance == this) instance = nullptr;
  }

  /// The attempt's board, or null.
  virtual GridManager* GetGridManager() = 0;
  /// The level being played, or null.
  virtual const LevelData* GetLevelData() const = 0;
  /// The palette that turns a PuzzleColor into a display colour, or null
  /// (colours then show as PuzzleColorConfig::MissingColor).
  virtual const PuzzleColorConfig* GetPalette() const = 0;
  /// The scratch block shared by everything that colours a renderer: clear
  /// it, set values, apply it; the renderer keeps its own copy.
  virtual platform::MaterialPropertyBlock& MPB() = 0;
  /// True while the attempt's IngameState is Ingame_Playing.
  virtual bool IsPlaying() const = 0;
  /// Ends the attempt as lost; the end view appears endViewDelay seconds of
  /// game time later. Does nothing once the attempt is over.
  virtual void GameOver(float endViewDelay) = 0;
  /// Takes a balloon from the pool, puts it at pos with no rotation,
  /// activates it and starts its flight with the colour.
  virtual void ReleaseBalloon(glm::vec3 pos, PuzzleColor color) = 0;

  /// The palette colour of a puzzle colour, MissingColor without a palette.
  glm::vec4 ColorOf(PuzzleColor color) const;

 private:
  static inline IngameContext* instance = nullptr;
};

}  // namespace quillmoor
