#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "board/LevelData.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace quillmoor {

class CellController;
class PieceController;

struct GridPositionHash {
  size_t operator()(GridPosition p) const noexcept {
    return std::hash<uint64_t>()((static_cast<uint64_t>(static_cast<uint32_t>(p.x)) << 32) |
                                 static_cast<uint32_t>(p.y));
  }
};

/// The board: turns the level's board shape into cells, places the pieces of
/// the current layer, moves on to the next layer once every piece of it is
/// completed, converts between grid and world positions and finds the piece
/// under a tap. Column x runs along world x, row y along world z, centred on
/// the board object's position.
class GridManager : public platform::ComponentOf<GridManager> {
 public:
  // ---- scene settings ----
  /// The rope's object: the board moves it to stand beyond the last row.
  platform::Transform* rope = nullptr;
  /// World z of the holder lanes' front row: OnInit puts it 2 units beyond
  /// the rope and hands it to the level attempt's holder lanes.
  float FrontRowZ = 6.0f;
  /// World distance between neighbouring cell centres.
  float tileSpacing = 1.0f;

  // ---- state of the level being played ----
  /// The cells shown for the current level, by grid position.
  std::unordered_map<GridPosition, platform::Ref<CellController>, GridPositionHash> spawnedCells;
  /// The pieces of the current layer, in the layer's piece order.
  std::vector<platform::Ref<PieceController>> listActivePiece;
  /// The level being played (null before OnInit).
  std::shared_ptr<const LevelData> currentLevel;
  int32_t currentLayerIndex = 0;
  /// World height of the board object at OnInit; the tap plane lies there.
  float gridWorldY = 0.0f;

  GridManager() = default;
  /// Clones keep the settings; the board of a level is runtime state.
  GridManager(const GridManager& other);

  /// Builds the board for a level: moves the rope and the front row, shows
  /// the cells and places layer 0. A missing level does nothing.
  void OnInit(std::shared_ptr<const LevelData> levelData);
  /// Places the pieces of layer currentLayerIndex; a missing layer leaves
  /// listActivePiece as it was.
  void PopulateCurrentLayer();
  /// Starts the layer check (as a finished piece does).
  void OnPieceCompleted();
  /// The layer check: two frames later, when every active piece is
  /// completed, the next layer is placed. Several may run at once.
  platform::Task CRCheckLayerComplete();

  /// The pickable piece whose centroid lies nearest the tap on the board
  /// plane, strictly within maxDistance world units; earlier pieces win ties.
  /// Growing or completed pieces are never picked. screenPos in pixels.
  PieceController* GetTouchedPiece(glm::vec2 screenPos, float maxDistance) const;

  /// World position of a cell centre (y is the board object's height).
  glm::vec3 GridToWorldPosition(int32_t x, int32_t y) const;
  glm::vec3 GridToWorldPosition(GridPosition pos) const { return GridToWorldPosition(pos.x, pos.y); }
  /// The cell under a world point, not clamped to the grid; halves round to
  /// the even neighbour. w.y is ignored.
  GridPosition WorldToGridPosition(glm::vec3 w) const;
  /// The point of the board plane under a screen point, with y 0; when the
  /// main camera's ray misses the plane, the camera's screen-to-world point
  /// at depth 0. The origin when there is no main camera.
  glm::vec3 GetWorldPos(glm::vec2 screenPos) const;
  /// Outside the grid, or on a disabled tile (true without a level).
  bool IsDisableOrInvalid(GridPosition pos) const;

  void OnDestroy() override;

 private:
  void ClearSpawnedCells();
  void SpawnCells();
  int32_t Width() const { return currentLevel ? currentLevel->GetGridWidth() : 0; }
  int32_t Height() const { return currentLevel ? currentLevel->GetGridHeight() : 0; }
};

}  // namespace quillmoor
