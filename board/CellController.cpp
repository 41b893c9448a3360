/*
 * Shows or hides the parts of one board cell to fit the board's shape. UpdateDecoration hides the
 * whole rim, then turns on the borders whose neighbouring tile is absent and the corners between
 * two such borders. It reads gridPos, so SetGridPos has to run before it or OnInit; when a tile
 * changes, the cells around it need a new call as well.
 */
#include "board/CellController.h"

#include "platform/core/SceneObject.h"

namespace quillmoor {
namespace {

void Show(platform::SceneObject* part, bool visible) {
  if (part) part->SetActive(visible);
}

}  // namespace

bool CellController::IsNeighbourAbsent(int32_t x, int32_t y, const GridData& grid) { return !grid.IsEnabled(x, y); }

void CellController::SetBordersActive(bool active) {
  for (platform::SceneObject* part : {topBorder, leftBorder, rightBorder, bottomBorder}) Show(part, active);
}

void CellController::SetCornersActive(bool active) {
  for (platform::SceneObject* part : {topLeftCorner, topRightCorner, bottomLeftCorner, bottomRightCorner})
    Show(part, active);
}

void CellController::UpdateDecoration(const GridData& gridData) {
  SetBordersActive(false);
  SetCornersActive(false);
  const int32_t x = gridPos.x;
  const int32_t y = gridPos.y;
  const bool enabled = gridData.IsEnabled(x, y);
  Show(cellRoot, enabled);
  // The rim was hidden above, so a disabled cell can stop here with nothing left showing.
  if (!enabled) return;

  const bool top = IsNeighbourAbsent(x, y + 1, gridData);
  const bool right = IsNeighbourAbsent(x + 1, y, gridData);
  const bool bottom = IsNeighbourAbsent(x, y - 1, gridData);
  const bool left = IsNeighbourAbsent(x - 1, y, gridData);
  Show(topBorder, top);
  Show(rightBorder, right);
  Show(bottomBorder, bottom);
  Show(leftBorder, left);
  // Only outer corners: an inner corner (both sides present, the diagonal
  // absent) is closed by the neighbours' own rims.
  Show(topLeftCorner, top && left);
  // With only the top and right neighbours absent, those two borders and this one corner show.
  Show(topRightCorner, top && right);
  Show(bottomLeftCorner, left && bottom);
  Show(bottomRightCorner, right && bottom);
}

void CellController::RemapReferences(const platform::CloneMap& map) {
  for (platform::SceneObject** part : {&cellRoot, &topBorder, &leftBorder, &rightBorder, &bottomBorder,
                                       &topLeftCorner, &topRightCorner, &bottomLeftCorner, &bottomRightCorner})
    *part = map.Map(*part);
}

}  // namespace quillmoor
