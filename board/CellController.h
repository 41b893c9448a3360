#pragma once
#include "board/LevelData.h"
#include "platform/core/CloneMap.h"
#include "platform/core/Component.h"

namespace quillmoor {

/// One board cell: its body, and a rim on each side where the board ends
/// with a rounded piece where two rims meet (outer corners only).
class CellController : public platform::ComponentOf<CellController> {
 public:
  // The template's parts; any may be missing.
  platform::SceneObject* cellRoot = nullptr;
  platform::SceneObject* topBorder = nullptr;
  platform::SceneObject* leftBorder = nullptr;
  platform::SceneObject* rightBorder = nullptr;
  platform::SceneObject* bottomBorder = nullptr;
  platform::SceneObject* topLeftCorner = nullptr;
  platform::SceneObject* topRightCorner = nullptr;
  platform::SceneObject* bottomLeftCorner = nullptr;
  platform::SceneObject* bottomRightCorner = nullptr;

  GridPosition GridPos() const { return gridPos; }
  void SetGridPos(GridPosition pos) { gridPos = pos; }

  /// Shows the cell for the board shape (same as UpdateDecoration).
  void OnInit(const GridData& gridData) { UpdateDecoration(gridData); }
  /// Shows the body when the cell's tile is enabled, with a border on each
  /// side whose neighbour is absent and a corner where two such sides meet.
  void UpdateDecoration(const GridData& gridData);
  /// Outside the grid or on a disabled tile.
  static bool IsNeighbourAbsent(int32_t x, int32_t y, const GridData& grid);
  void SetBordersActive(bool active);
  void SetCornersActive(bool active);

  void RemapReferences(const platform::CloneMap& map) override;

 private:
  GridPosition gridPos;
};

}  // namespace quillmoor
