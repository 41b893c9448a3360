#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "board/LevelData.h"
#include "board/LevelLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "sorting/HolderManager.h"

using namespace quillmoor;

namespace {

// A broken promise names itself on stderr before stopping the run, so the
// crash report says which one the saved input breaks.
void Expect(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "level invariant broken: %s\n", what);
  __builtin_trap();
}

bool IsColour(PuzzleColor c) { return static_cast<int32_t>(c) >= 0 && static_cast<int32_t>(c) < PuzzleColorCount; }

bool IsFinite(glm::vec4 c) {
  return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}

// What the board builds from: one grid of the accepted size, layers numbered
// by position, and pieces of a real colour whose cells are board tiles, each
// covered by one piece of its layer, found again by the cell lookup the
// blocks use for their decay time.
void CheckBoard(const LevelData& level) {
  const GridData* grid = level.GetGridData();
  Expect(grid != nullptr, "an accepted level has a grid");
  Expect(grid->width >= GridData::MIN_SIZE && grid->width <= GridData::MAX_SIZE, "grid width in range");
  Expect(grid->height >= GridData::MIN_SIZE && grid->height <= GridData::MAX_SIZE, "grid height in range");
  Expect(grid->tiles.size() == static_cast<size_t>(grid->width) * static_cast<size_t>(grid->height),
         "one tile flag per cell");

  std::set<int32_t> ids;
  for (size_t l = 0; l < level.balloonLayers.size(); ++l) {
    const BalloonLayerData& layer = level.balloonLayers[l];
    Expect(layer.layerIndex == static_cast<int32_t>(l), "layers numbered by their position");
    std::vector<bool> covered(grid->tiles.size(), false);
    for (const BalloonData& piece : layer.balloons) {
      Expect(ids.insert(piece.balloonID).second, "piece ids unique within the level");
      Expect(IsColour(piece.color), "a piece has a real colour");
      Expect(piece.IsValid(), "a piece has a cell");
      for (GridPosition p : piece.positions) {
        Expect(grid->IsValidPosition(p), "a piece's cell lies inside the grid");
        Expect(grid->IsEnabled(p), "a piece's cell is a board tile");
        const auto index = static_cast<size_t>(grid->GetIndex(p.x, p.y));
        Expect(!covered[index], "no two cells of a layer's pieces overlap");
        covered[index] = true;
        Expect(level.GetBalloonAtPosition(layer.layerIndex, p) == &piece, "the cell lookup finds the piece");
      }
      std::vector<GridPosition> stated;
      for (const BalloonCellState& s : piece.cellStates) {
        Expect(piece.ContainsPosition(s.position), "a cell state belongs to a cell of its piece");
        Expect(std::find(stated.begin(), stated.end(), s.position) == stated.end(), "one state per cell");
        stated.push_back(s.position);
        Expect(s.state == CellState::None || s.state == CellState::Frozen || s.state == CellState::Decay,
               "a known cell state");
        Expect(std::isfinite(s.decayTime) && s.decayTime <= LevelData::MaxTimerSeconds,
               "a decay countdown the block's clock can count");
        Expect(piece.GetCellState(s.position) == s.state, "the state lookup reads the entry");
      }
    }
  }
  if (!ids.empty()) Expect(level.GetNextBalloonID() > *ids.rbegin(), "the next piece id is a new one");
}

// What play counts with: the rope, a running timer and star thresholds that
// do not fall from one star to three.
void CheckPlay(const LevelData& level) {
  Expect(level.ropeResilience >= 0 && level.ropeResilience <= 100, "rope resilience 0..100");
  Expect(level.totalLevelTime > 0.0f && level.totalLevelTime <= LevelData::MaxTimerSeconds,
         "a level timer the clock can count down and show");
  Expect(std::isfinite(level.oneStarPercent) && std::isfinite(level.twoStarPercent) &&
             std::isfinite(level.threeStarPercent),
         "star percents finite");
  Expect(level.oneStarPercent <= level.twoStarPercent && level.twoStarPercent <= level.threeStarPercent,
         "star percents non-decreasing");
  Expect(IsFinite(level.backgroundTopColor) && IsFinite(level.backgroundBottomColor), "background colours finite");
  for (const PowerUpData& p : level.powerUps)
    Expect(static_cast<int32_t>(p.powerUpType) >= 0 && static_cast<int32_t>(p.powerUpType) <= 4, "a known power-up");
}

// The holder plan: three holders per cell (9 balloons a cell, 3 a holder),
// layer after layer, each layer's share holding exactly its own colours.
void CheckHolderPlan(const LevelData& level) {
  platform::Random::Seed(7);
  const std::vector<PuzzleColor> plan = HolderManager::BuildHolderColors(&level);
  size_t at = 0;
  for (const BalloonLayerData& layer : level.balloonLayers) {
    std::map<int32_t, size_t> wanted;
    size_t holders = 0;
    for (const BalloonData& piece : layer.balloons) {
      wanted[static_cast<int32_t>(piece.color)] += 3 * piece.positions.size();
      holders += 3 * piece.positions.size();
    }
    Expect(plan.size() - at >= holders, "the plan holds every layer's holders");
    std::map<int32_t, size_t> dealt;
    for (size_t i = at; i < at + holders; ++i) ++dealt[static_cast<int32_t>(plan[i])];
    Expect(dealt == wanted, "a layer's holders are its own colours, three per cell");
    at += holders;
  }
  Expect(at == plan.size(), "no holder beyond the level's cells");
}

}  // namespace

// Level files are outside text (level makers, later downloads): reading one
// never crashes; a refusal names its field; an accepted level is one the
// board, the timer and the holder lanes can be built from, and writing it
// gives a file that reads back to the same level and the same text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (platform::Log::SetEchoToStderr(false), true);
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const std::optional<LevelData> level = LevelLoader::ParseLevel(text, &error);
  if (!level) {
    Expect(!error.empty(), "a refused level says why");
    return 0;
  }
  CheckBoard(*level);
  CheckPlay(*level);
  CheckHolderPlan(*level);

  const std::string written = LevelLoader::WriteLevel(*level);
  std::string againError;
  const std::optional<LevelData> again = LevelLoader::ParseLevel(written, &againError);
  Expect(again.has_value(), "a written level reads back");
  Expect(LevelLoader::WriteLevel(*again) == written, "a written level reads back to the same text");
  return 0;
}
