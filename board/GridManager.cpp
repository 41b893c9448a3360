/*
 * Lays a level out in the world and steps through its layers. OnInit stores the level, moves the
 * rope and front row, swaps the old cells for new ones and places layer 0, taking cells and pieces
 * from the shared PoolManager. A completed piece starts a delayed check that raises
 * currentLayerIndex and calls PopulateCurrentLayer again. Tap picking projects the screen point
 * onto the board plane and compares it with the pieces in listActivePiece.
 */
#include "board/GridManager.h"

#include <cmath>

#include "board/CellController.h"
#include "board/PieceController.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "sorting/HolderManager.h"
#include "sorting/LevelAttempt.h"
#include "sorting/PoolManager.h"

namespace quillmoor {

// The cells, pieces and level stay at their defaults, so a clone does not refer to the other
// board's objects.
GridManager::GridManager(const GridManager& other)
    : ComponentOf(other), rope(other.rope), FrontRowZ(other.FrontRowZ), tileSpacing(other.tileSpacing) {}

void GridManager::OnInit(std::shared_ptr<const LevelData> levelData) {
  // SpawnCells dereferences the grid without a test of its own and relies on this check.
  if (!levelData || !levelData->GetGridData()) return;
  // Must come before the layout below, because Height() and GridToWorldPosition read the size from
  // currentLevel.
  currentLevel = std::move(levelData);
  gridWorldY = GetTransform().Position().y;
  currentLayerIndex = 0;

  // The rope stands three rows beyond the middle of the board (integer
  // halving, so boards of height 8 and 9 share a rope row), the holders two
  // further on.
  const float ropeZ = tileSpacing * static_cast<float>(Height() / 2) + 3.0f;
  if (rope) {
    glm::vec3 p = rope->Position();
    p.z = ropeZ;
    rope->SetPosition(p);
  }
  // With height 8 and spacing 1, ropeZ is 4 + 3 = 7 and the front row lands at 9.
  FrontRowZ = ropeZ + 2.0f;
  if (LevelAttempt* attempt = LevelAttempt::Current())
    if (HolderManager* lanes = attempt->GetHolderManager()) lanes->SetFrontRowZ(FrontRowZ);

  // Old cells go first: spawnedCells is the board's record of them, and spawning over it would
  // overwrite entries whose cells are still active.
  ClearSpawnedCells();
  SpawnCells();
  PopulateCurrentLayer();
}

void GridManager::ClearSpawnedCells() {
  for (auto& [pos, cell] : spawnedCells)
    if (CellController* c = cell.Get()) c->Owner().SetActive(false);
  spawnedCells.clear();
}

void GridManager::SpawnCells() {
  PoolManager* pools = PoolManager::Instance;
  const GridData& grid = *currentLevel->GetGridData();
  if (!pools) return;
  spawnedCells.reserve(static_cast<size_t>(grid.width) * static_cast<size_t>(grid.height));
  for (int32_t y = 0; y < grid.height; ++y) {
    for (int32_t x = 0; x < grid.width; ++x) {
      // A disabled tile gets neither a cell nor an entry in spawnedCells.
      if (!grid.IsEnabled(x, y)) continue;
      CellController* cell = pools->GetCellController<CellController>();
      if (!cell) continue;
      platform::Transform& t = cell->Owner().Transform();
      t.SetPosition(GridToWorldPosition(x, y));
      t.SetParent(&GetTransform(), true);
      cell->Owner().SetActive(true);
      cell->SetGridPos({x, y});
      cell->UpdateDecoration(grid);
      spawnedCells[{x, y}] = cell;
    }
  }
}

void GridManager::PopulateCurrentLayer() {
  if (!currentLevel) return;
  const BalloonLayerData* layer = currentLevel->GetLayer(currentLayerIndex);
  // Returning before the clear keeps the final layer's pieces listed once the layers run out.
  if (!layer) return;
  listActivePiece.clear();
  PoolManager* pools = PoolManager::Instance;
  if (!pools) return;
  listActivePiece.reserve(layer->balloons.size());
  for (const BalloonData& record : layer->balloons) {
    PieceController* piece = pools->GetPieceController<PieceController>();
    // A piece the pool cannot supply is skipped, so the list can be shorter than the layer.
    if (!piece) continue;
    piece->Owner().SetActive(true);
    piece->OnInit(record, currentLayerIndex);
    listActivePiece.emplace_back(piece);
  }
}

void GridManager::OnPieceCompleted() {
  if (Owner().ActiveInHierarchy()) StartTask(CRCheckLayerComplete());
}

platform::Task GridManager::CRCheckLayerComplete() {
  // The list is read after both waits, so it reflects what happened meanwhile. If two pieces
  // finish together, two checks run: the first may advance the layer, and the second then tests
  // whatever list the first left behind.
  co_await platform::Wait::Frame();
  co_await platform::Wait::Frame();
  // An empty list would pass the loop below without a single test and advance the layer.
  if (listActivePiece.empty()) co_return;
  // A reference that no longer yields a piece counts as unfinished and holds the layer back.
  for (const platform::Ref<PieceController>& piece : listActivePiece)
    if (!piece || !piece->IsCompleted()) co_return;
  ++currentLayerIndex;
  PopulateCurrentLayer();
}

PieceController* GridManager::GetTouchedPiece(glm::vec2 screenPos, float maxDistance) const {
  if (listActivePiece.empty()) return nullptr;
  const glm::vec3 w = GetWorldPos(screenPos);
  PieceController* best = nullptr;
  // Comparing squares avoids a square root. With maxDistance 1.5 the limit is 2.25, so a piece 1
  // away on both axes, at 2, qualifies.
  float bestSq = maxDistance * maxDistance;
  for (const platform::Ref<PieceController>& ref : listActivePiece) {
    PieceController* piece = ref.Get();
    if (!piece || !piece->Owner().ActiveInHierarchy() || piece->IsCompleted() || piece->IsScaling()) continue;
    const glm::vec3 p = piece->GetTransform().Position();
    const float dx = p.x - w.x;
    const float dz = p.z - w.z;
    const float dSq = dx * dx + dz * dz;
    if (dSq < bestSq) {
      best = piece;
      bestSq = dSq;
    }
  }
  return best;
}

glm::vec3 GridManager::GridToWorldPosition(int32_t x, int32_t y) const {
  const glm::vec3 p = GetTransform().Position();
  // Half the span between the outer centres: width 4 gives 1.5, so at spacing 1 the columns sit at
  // -1.5 to 1.5 around the board.
  const float halfWidth = static_cast<float>(Width() - 1) * 0.5f;
  const float halfHeight = static_cast<float>(Height() - 1) * 0.5f;
  return {tileSpacing * (static_cast<float>(x) - halfWidth) + p.x, p.y,
          (static_cast<float>(y) - halfHeight) * tileSpacing + p.z};
}

GridPosition GridManager::WorldToGridPosition(glm::vec3 w) const {
  const glm::vec3 p = GetTransform().Position();
  // Replaces a zero spacing by 1 so the divisions below stay defined.
  const float spacing = tileSpacing != 0.0f ? tileSpacing : 1.0f;
  // nearbyint rounds halves to the even neighbour in the default rounding mode.
  const float gx = std::nearbyint(static_cast<float>(Width() - 1) * 0.5f + (w.x - p.x) / spacing);
  // On a height of 4 with spacing 1, an offset of 0 gives 1.5 and an offset of 1 gives 2.5; both
  // round to row 2.
  const float gy = std::nearbyint(static_cast<float>(Height() - 1) * 0.5f + (w.z - p.z) / spacing);
  return {static_cast<int32_t>(gx), static_cast<int32_t>(gy)};
}

glm::vec3 GridManager::GetWorldPos(glm::vec2 screenPos) const {
  const platform::Camera* camera = platform::Camera::Main();
  if (!camera) return glm::vec3(0.0f);
  const glm::vec3 fallback = camera->ScreenToWorldPoint({screenPos.x, screenPos.y, 0.0f});
  const platform::Ray ray = camera->ScreenPointToRay(screenPos);
  // A ray almost parallel to the plane would make the division below blow up.
  if (std::abs(ray.Direction.y) < 1e-6f) return fallback;
  const float distance = (gridWorldY - ray.Origin.y) / ray.Direction.y;
  // Zero or less means the plane is at or behind the ray's origin. From height 10 with direction y
  // -0.5 and the plane at 0, the distance is 20.
  if (distance <= 0.0f) return fallback;
  const glm::vec3 hit = ray.Origin + ray.Direction * distance;
  return {hit.x, 0.0f, hit.z};
}

bool GridManager::IsDisableOrInvalid(GridPosition pos) const {
  const GridData* grid = currentLevel ? currentLevel->GetGridData() : nullptr;
  return !grid || !grid->IsEnabled(pos);
}

void GridManager::OnDestroy() { listActivePiece.clear(); }

}  // namespace quillmoor
