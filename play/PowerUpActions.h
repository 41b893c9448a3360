#pragma once
#include <functional>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "board/LevelData.h"

namespace quillmoor {

class BalloonController;
class BlockController;
class GridManager;

/// Told whether a power-up acted: true means it was used up; false means
/// nothing suitable was under the tap and it stays in stock.
using PowerUpCallback = std::function<void(bool completed)>;

/// The board's power-up actions. Each shows its tool from the pools, applies
/// its effect at the right moment of the tool's animation (a task run by the
/// board) and then reports through the callback; when nothing suitable is
/// under the tap it reports false at once and shows nothing. screenPos is in
/// screen pixels.
struct BoardPowerUps {
  /// World units from the tap within which the wand finds its balloon.
  static constexpr float WandTouchRadius = 1.2f;
  /// Seconds of game time between two balloons the wand sends.
  static constexpr float WandSendInterval = 0.05f;
  /// The hammer's and the cooler's reach, in cell spacings.
  static constexpr float BlockReachInTiles = 2.0f;

  /// The wand: the waiting balloon nearest the tap (within 1.2) and the
  /// waiting balloons of the 4 × 4 cells around it, nearest first, each get
  /// a holder slot of their colour where one is free anywhere in the lanes;
  /// when the wand's spin reaches 500° they leave for them, 0.05 s apart.
  static void HandleWand(GridManager& grid, glm::vec2 screenPos, PowerUpCallback callback);
  /// The hammer: breaks the ice of the frozen block nearest the tap within
  /// two cell spacings, at the end of the hammer's strike.
  static void HandleHammer(GridManager& grid, glm::vec2 screenPos, PowerUpCallback callback);
  /// The cooler: puts out the decaying block nearest the tap within two cell
  /// spacings, 1 s after the cooler's spray starts.
  static void HandleCooler(GridManager& grid, glm::vec2 screenPos, PowerUpCallback callback);

  // ---- the queries behind them ----
  /// Of the active balloons of the list, the one nearest the tap on the
  /// board plane (horizontal distance), strictly within maxDistance; the
  /// first in the list wins a tie. Null for an empty list.
  static BalloonController* GetTouchedActionBalloon(const GridManager& grid, glm::vec2 screenPos,
                                                    const std::vector<BalloonController*>& actionBalloons,
                                                    float maxDistance);
  /// The active balloons of the list, in list order, whose cell lies in the
  /// 4 × 4 cells from one column and row below the centre to two above it
  /// (the centre is the second column and row). Cells off the board count.
  static std::vector<BalloonController*> GetActionBalloonsIn4x4(const GridManager& grid, GridPosition centerGridPos,
                                                               const std::vector<BalloonController*>& actionBalloons);
  /// Of the active blocks in that state on the board's pieces not yet
  /// completed, the one nearest worldPos (horizontal distance), strictly
  /// within maxDistance; the first found wins a tie.
  static BlockController* GetNearestBlockWithState(const GridManager& grid, glm::vec3 worldPos, CellState state,
                                                   float maxDistance);
};

}  // namespace quillmoor
