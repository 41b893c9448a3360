/*
 * Implements the lookups and edits of a level's grid, pieces and layers. Lookups are linear scans
 * in which the first match wins; the pointers they return lead into the vectors, so adding,
 * removing or sorting elements can invalidate them. Edits that add or remove layers sort first and
 * renumber second, which makes each layerIndex equal its list position. Renumbering first would
 * erase the order that the sort reads. Normalize applies the same two steps after fields were
 * edited directly.
 */
#include "board/LevelData.h"

#include <algorithm>
#include <utility>

namespace quillmoor {

// ---- GridData ----

GridData::GridData(int32_t w, int32_t h)
    : width(std::clamp(w, MIN_SIZE, MAX_SIZE)),
      height(std::clamp(h, MIN_SIZE, MAX_SIZE)),
      tiles(static_cast<size_t>(width) * static_cast<size_t>(height), false) {}

bool GridData::IsValidPosition(int32_t x, int32_t y) const { return x >= 0 && x < width && y >= 0 && y < height; }

bool GridData::IsEnabled(int32_t x, int32_t y) const {
  if (!IsValidPosition(x, y)) return false;
  // The range check above keeps the index from being negative before the cast. On a grid 5 wide,
  // (2, 3) becomes 2 + 3 × 5 = 17.
  const auto index = static_cast<size_t>(GetIndex(x, y));
  // A grid whose sides were edited without resizing the tiles answers false
  // past the end rather than reading beyond it.
  return index < tiles.size() && tiles[index];
}

void GridData::SetEnabled(int32_t x, int32_t y, bool enabled) {
  if (!IsValidPosition(x, y)) return;
  const auto index = static_cast<size_t>(GetIndex(x, y));
  if (index < tiles.size()) tiles[index] = enabled;
}

void GridData::Clear() { std::fill(tiles.begin(), tiles.end(), false); }
void GridData::FillAll() { std::fill(tiles.begin(), tiles.end(), true); }

// ---- BalloonData ----

bool BalloonData::ContainsPosition(GridPosition pos) const {
  return std::find(positions.begin(), positions.end(), pos) != positions.end();
}

// Diagonals do not count, and pos itself is not compared: a cell already in the piece gives true
// only if the piece also covers a neighbour.
bool BalloonData::IsAdjacentToAny(GridPosition pos) const {
  return std::any_of(positions.begin(), positions.end(), [pos](GridPosition p) {
    return p == pos.Up() || p == pos.Down() || p == pos.Left() || p == pos.Right();
  });
}

CellState BalloonData::GetCellState(GridPosition pos) const {
  for (const BalloonCellState& entry : cellStates)
    if (entry.position == pos) return entry.state;
  return CellState::None;
}

// The entry's state is not looked at, so a Frozen entry built by the constructor answers 0, not
// the 5 of a missing entry.
float BalloonData::GetCellDecayTime(GridPosition pos) const {
  for (const BalloonCellState& entry : cellStates)
    if (entry.position == pos) return entry.decayTime;
  return 5.0f;
}

void BalloonData::SetCellState(GridPosition pos, CellState state) {
  auto entry = std::find_if(cellStates.begin(), cellStates.end(),
                            [pos](const BalloonCellState& e) { return e.position == pos; });
  // None is stored as the absence of an entry, which keeps the list to non-default states.
  if (state == CellState::None) {
    if (entry != cellStates.end()) cellStates.erase(entry);
    return;
  }
  if (entry == cellStates.end()) {
    // The constructor picks the countdown here: 30 for Decay, else 0.
    cellStates.emplace_back(pos, state);
    return;
  }
  // A cell that stays in Decay keeps its countdown; one entering Decay starts fresh.
  if (state != CellState::Decay)
    entry->decayTime = 0.0f;
  else if (entry->state != CellState::Decay)
    entry->decayTime = 30.0f;
  // Written last because the choice above needs the old state: Frozen to Decay gives 30, while a
  // Decay entry at 12 stays at 12.
  entry->state = state;
}

void BalloonData::RemoveCellState(GridPosition pos) {
  // Clears duplicates too, whereas SetCellState with None erases just the first match.
  std::erase_if(cellStates, [pos](const BalloonCellState& e) { return e.position == pos; });
}

void BalloonData::SetCellDecayTime(GridPosition pos, float time) {
  auto entry = std::find_if(cellStates.begin(), cellStates.end(),
                            [pos](const BalloonCellState& e) { return e.position == pos; });
  // Insertion may reallocate the vector, so the iterator is taken from insert's result. An
  // existing entry keeps its state; only its time changes.
  if (entry == cellStates.end()) entry = cellStates.insert(cellStates.end(), BalloonCellState(pos, CellState::Decay));
  entry->decayTime = std::max(time, 1.0f);
}

// ---- LevelData: reads ----

const BalloonLayerData* LevelData::GetLayer(int32_t layerIndex) const {
  for (const BalloonLayerData& layer : balloonLayers)
    if (layer.layerIndex == layerIndex) return &layer;
  return nullptr;
}

BalloonLayerData* LevelData::GetLayer(int32_t layerIndex) {
  // Reuses the const search. Casting const away is valid because this overload runs on a non-const
  // level.
  return const_cast<BalloonLayerData*>(std::as_const(*this).GetLayer(layerIndex));
}

namespace {
// Accepts null so both callers can pass a layer lookup straight in. Where pieces overlap, the
// earlier one in the list is returned.
const BalloonData* PieceAt(const BalloonLayerData* layer, GridPosition pos) {
  if (!layer) return nullptr;
  for (const BalloonData& piece : layer->balloons)
    if (piece.ContainsPosition(pos)) return &piece;
  return nullptr;
}
}  // namespace

const BalloonData* LevelData::GetBalloonAtPosition(int32_t layerIndex, GridPosition pos) const {
  return PieceAt(GetLayer(layerIndex), pos);
}

const BalloonData* LevelData::GetBalloonAtPositionByListIndex(int32_t layerListIndex, GridPosition pos) const {
  return PieceAt(GetLayerByListIndex(layerListIndex), pos);
}

float LevelData::GetStarTimeThreshold(int32_t starCount) const {
  // A count of 0 is treated as 1 and a count of 7 as 3. For two stars at 60 percent of 180
  // seconds, the result is 108.
  const int32_t stars = std::clamp(starCount, 1, 3);
  const float percent = stars == 3 ? threeStarPercent : stars == 2 ? twoStarPercent : oneStarPercent;
  return totalLevelTime * (percent / 100.0f);
}

const PowerUpData* LevelData::GetPowerUpData(PowerUpType type) const {
  for (const PowerUpData& p : powerUps)
    if (p.powerUpType == type) return &p;
  return nullptr;
}

// ---- LevelData: layers ----

const BalloonLayerData* LevelData::GetLayerByListIndex(int32_t listIndex) const {
  // The negative test comes first, since a negative index cast to size_t would turn into a huge
  // value.
  if (listIndex < 0 || static_cast<size_t>(listIndex) >= balloonLayers.size()) return nullptr;
  return &balloonLayers[static_cast<size_t>(listIndex)];
}

BalloonLayerData* LevelData::GetLayerByListIndex(int32_t listIndex) {
  return const_cast<BalloonLayerData*>(std::as_const(*this).GetLayerByListIndex(listIndex));
}

BalloonLayerData* LevelData::EnsureLayer(int32_t layerIndex) {
  if (BalloonLayerData* existing = GetLayer(layerIndex)) return existing;
  balloonLayers.emplace_back(layerIndex);
  SortLayers();
  RebuildLayerIndices();
  // Looked up again because sorting moves the layers and renumbering may change the index. With
  // layers 0 and 1, asking for 2 finds the new layer; asking for 5 also appends one, but it is
  // renumbered to 2 and the result is null.
  return GetLayer(layerIndex);
}

BalloonLayerData* LevelData::EnsureAtLeastOneLayer() {
  if (balloonLayers.empty()) balloonLayers.emplace_back(0);
  SortLayers();
  RebuildLayerIndices();
  return &balloonLayers.front();
}

BalloonLayerData* LevelData::AddLayer() {
  // On a list in normal form the size is the next free index: layers 0 and 1 get a 2, which sorts
  // last, so back() is the new layer.
  balloonLayers.emplace_back(static_cast<int32_t>(balloonLayers.size()));
  SortLayers();
  RebuildLayerIndices();
  return &balloonLayers.back();
}

bool LevelData::RemoveLayer(int32_t layerIndex) {
  if (balloonLayers.size() <= 1) return false;
  const size_t removed =
      std::erase_if(balloonLayers, [layerIndex](const BalloonLayerData& l) { return l.layerIndex == layerIndex; });
  if (removed == 0) return false;
  SortLayers();
  // Closes the gap: removing 1 from 0, 1, 2 turns the old layer 2 into 1, so indices held by
  // callers may now mean another layer.
  RebuildLayerIndices();
  return true;
}

void LevelData::ClearAllBalloonLayers() {
  for (BalloonLayerData& layer : balloonLayers) layer.balloons.clear();
}

bool LevelData::HasAnyBalloon() const {
  return std::any_of(balloonLayers.begin(), balloonLayers.end(),
                     [](const BalloonLayerData& l) { return !l.balloons.empty(); });
}

void LevelData::ClearLayer(int32_t layerIndex) {
  if (BalloonLayerData* layer = GetLayer(layerIndex)) layer->balloons.clear();
}

bool LevelData::AddBalloon(int32_t layerIndex, BalloonData balloon) {
  // An index that renumbering turns into another one finds no layer: the
  // piece is dropped rather than filed under a layer the author did not ask for.
  BalloonLayerData* layer = EnsureLayer(layerIndex);
  // Nothing has been moved out of the piece yet, so this return leaves the level's pieces
  // unchanged.
  if (!layer) return false;
  layer->balloons.push_back(std::move(balloon));
  return true;
}

bool LevelData::RemoveBalloon(int32_t layerIndex, int32_t balloonID) {
  BalloonLayerData* layer = GetLayer(layerIndex);
  if (!layer) return false;
  return std::erase_if(layer->balloons, [balloonID](const BalloonData& b) { return b.balloonID == balloonID; }) > 0;
}

int32_t LevelData::GetNextBalloonID() const {
  // Starting at 0 means negative ids have no effect. Gaps are not filled: ids 3 and 7 give 8.
  int32_t highest = 0;
  for (const BalloonData& piece : GetAllBalloons()) highest = std::max(highest, piece.balloonID);
  return highest + 1;
}

void LevelData::SortLayers() {
  // Stability matters for layers that share an index: they keep their list order, which
  // renumbering then makes permanent.
  std::stable_sort(balloonLayers.begin(), balloonLayers.end(),
                   [](const BalloonLayerData& a, const BalloonLayerData& b) { return a.layerIndex < b.layerIndex; });
}

void LevelData::RebuildLayerIndices() {
  for (size_t i = 0; i < balloonLayers.size(); ++i) balloonLayers[i].layerIndex = static_cast<int32_t>(i);
}

// ---- power-ups and normal form ----

void LevelData::InitializeDefaultPowerUps() {
  powerUps = {
      {PowerUpType::Slot, 30, 1},     {PowerUpType::Wand, 50, 15},    {PowerUpType::Swap, 100, 30},
      {PowerUpType::Hammer, 150, 45}, {PowerUpType::Cooler, 200, 60},
  };
}

void LevelData::Normalize() {
  if (gridData) {
    gridData->width = std::clamp(gridData->width, GridData::MIN_SIZE, GridData::MAX_SIZE);
    gridData->height = std::clamp(gridData->height, GridData::MIN_SIZE, GridData::MAX_SIZE);
  }
  SortLayers();
  RebuildLayerIndices();
  ropeResilience = std::clamp(ropeResilience, 0, 100);
  // The two-star value must be raised before the three-star one is compared with it: 50, 40, 45
  // becomes 50, 50, 50. In the reverse order the last would stay at 45, below the second.
  twoStarPercent = std::max(oneStarPercent, twoStarPercent);
  threeStarPercent = std::max(twoStarPercent, threeStarPercent);
}

}  // namespace quillmoor
