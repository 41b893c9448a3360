#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

#include <glm/vec4.hpp>

namespace quillmoor {

/// Colour of a piece, its blocks and its balloons. Stored in level files by
/// value: -1 for no colour, then 0..22.
enum class PuzzleColor : int32_t {
  None = -1,
  Color_0 = 0, Color_1 = 1, Color_2 = 2, Color_3 = 3, Color_4 = 4, Color_5 = 5,
  Color_6 = 6, Color_7 = 7, Color_8 = 8, Color_9 = 9, Color_10 = 10, Color_11 = 11,
  Color_12 = 12, Color_13 = 13, Color_14 = 14, Color_15 = 15, Color_16 = 16, Color_17 = 17,
  Color_18 = 18, Color_19 = 19, Color_20 = 20, Color_21 = 21, Color_22 = 22,
};
/// Number of real colours (Color_0 .. Color_22).
inline constexpr int PuzzleColorCount = 23;

/// State of one block of a piece. Stored by value.
enum class CellState : int32_t { None = 0, Frozen = 1, Decay = 2 };

/// The five power-ups. Stored by value.
enum class PowerUpType : int32_t { Slot = 0, Wand = 1, Swap = 2, Hammer = 3, Cooler = 4 };

/// A cell of the board: column x, row y, both from 0. Column x + 1 lies at
/// larger world x, row y + 1 at larger world z (towards the rope).
struct GridPosition {
  int32_t x = 0;
  int32_t y = 0;

  constexpr GridPosition() = default;
  constexpr GridPosition(int32_t column, int32_t row) : x(column), y(row) {}
  friend constexpr bool operator==(GridPosition, GridPosition) = default;

  constexpr GridPosition Up() const { return {x, y + 1}; }
  constexpr GridPosition Down() const { return {x, y - 1}; }
  constexpr GridPosition Left() const { return {x - 1, y}; }
  constexpr GridPosition Right() const { return {x + 1, y}; }
};

/// Shape of the board: which cells of a width × height rectangle exist.
struct GridData {
  static constexpr int MIN_SIZE = 3;
  static constexpr int MAX_SIZE = 50;

  /// Columns, MIN_SIZE..MAX_SIZE.
  int32_t width = MIN_SIZE;
  /// Rows, MIN_SIZE..MAX_SIZE.
  int32_t height = MIN_SIZE;
  /// Enabled flag per cell, row-major from row 0: index x + y × width.
  /// Always width × height entries.
  std::vector<bool> tiles = std::vector<bool>(MIN_SIZE * MIN_SIZE, false);

  GridData() = default;
  /// A grid of that size, each side clamped to MIN_SIZE..MAX_SIZE, every tile disabled.
  GridData(int32_t width, int32_t height);

  /// False outside the grid, else the tile's flag.
  bool IsEnabled(int32_t x, int32_t y) const;
  bool IsEnabled(GridPosition pos) const { return IsEnabled(pos.x, pos.y); }
  /// 0 ≤ x < width and 0 ≤ y < height.
  bool IsValidPosition(int32_t x, int32_t y) const;
  bool IsValidPosition(GridPosition pos) const { return IsValidPosition(pos.x, pos.y); }
  /// Sets one tile; positions outside the grid are ignored.
  void SetEnabled(int32_t x, int32_t y, bool enabled);
  void SetEnabled(GridPosition pos, bool enabled) { SetEnabled(pos.x, pos.y, enabled); }
  /// Disables every tile.
  void Clear();
  /// Enables every tile.
  void FillAll();
  /// x + y × width (no range check).
  int32_t GetIndex(int32_t x, int32_t y) const { return x + y * width; }
  /// A separate grid of the same size with a copy of the tiles.
  GridData Clone() const { return *this; }
};

/// A non-default state of one cell of a piece.
struct BalloonCellState {
  GridPosition position;
  CellState state = CellState::None;
  /// Seconds of the decay countdown; meaningful only for Decay. Level files
  /// keep it at most LevelData::MaxTimerSeconds.
  float decayTime = 5.0f;

  BalloonCellState() = default;
  /// An entry created for a state: 30 s for Decay, else 0.
  BalloonCellState(GridPosition pos, CellState cellState)
      : position(pos), state(cellState), decayTime(cellState == CellState::Decay ? 30.0f : 0.0f) {}
};

/// One piece: a polyomino of one colour; each cell becomes a block.
struct BalloonData {
  /// Unique within the level (see LevelData::GetNextBalloonID); a level file
  /// may not use INT32_MAX, which would leave no id for a new piece.
  int32_t balloonID = 0;
  PuzzleColor color = PuzzleColor::None;
  /// The piece's cells in authored order; a valid piece has at least one.
  std::vector<GridPosition> positions;
  /// Non-default cell states, at most one per position; cells without an entry are None.
  std::vector<BalloonCellState> cellStates;

  BalloonData() = default;
  BalloonData(int32_t id, PuzzleColor pieceColor) : balloonID(id), color(pieceColor) {}

  bool ContainsPosition(GridPosition pos) const;
  /// True when a cell of the piece is one of the four neighbours of pos.
  bool IsAdjacentToAny(GridPosition pos) const;
  /// The piece has at least one cell.
  bool IsValid() const { return !positions.empty(); }
  /// Number of cells.
  int32_t Size() const { return static_cast<int32_t>(positions.size()); }

  /// The state of the entry for pos, or None.
  CellState GetCellState(GridPosition pos) const;
  /// The decayTime of the entry for pos, or 5 s when there is none.
  float GetCellDecayTime(GridPosition pos) const;
  /// None removes the entry; a cell switching into Decay starts at 30 s, one
  /// staying in Decay keeps its time, any other state has 0.
  void SetCellState(GridPosition pos, CellState state);
  /// Removes every entry for pos.
  void RemoveCellState(GridPosition pos);
  /// Seconds of the countdown, at least 1; a cell without an entry becomes Decay.
  void SetCellDecayTime(GridPosition pos, float time);
};

/// One layer of pieces; the next layer appears when this one is cleared.
struct BalloonLayerData {
  /// Equals the layer's position in LevelData::balloonLayers once normalised.
  int32_t layerIndex = 0;
  std::vector<BalloonData> balloons;

  BalloonLayerData() = default;
  explicit BalloonLayerData(int32_t index) : layerIndex(index) {}
};

/// Price and unlock level of one power-up.
struct PowerUpData {
  PowerUpType powerUpType = PowerUpType::Slot;
  /// Coins for one purchase.
  int32_t cost = 0;
  /// The power-up's button stays locked below this level number.
  int32_t unlockLevel = 0;
};

/// Authoring weights for random cell states. Play never reads them: a cell's
/// state comes only from its piece's cellStates.
struct StateProbabilityConfig {
  int32_t noneWeight = 100;
  int32_t frozenWeight = 0;
  int32_t decayWeight = 0;
  /// Seconds.
  float minDecayTime = 5.0f;
  /// Seconds.
  float maxDecayTime = 30.0f;

  int32_t TotalWeight() const { return noneWeight + frozenWeight + decayWeight; }
};

/// A colour with an amount; kept for authoring tools, unused in play.
struct SortData {
  PuzzleColor color = PuzzleColor::None;
  int32_t amount = 0;
  SortData() = default;
  SortData(PuzzleColor c, int32_t a) : color(c), amount(a) {}
};

/// One level: the board shape, the pieces in layers, the power-up prices, the
/// rope, the timer with its star thresholds and the background colours.
/// Loaded read-only for a level attempt (see LevelLoader.h); the editing
/// operations keep it in normal form while it is authored.
class LevelData {
 public:
  /// Coins a holder pays when it is completed.
  static constexpr int CoinsPerCompletedHolder = 1;
  /// Seconds: the longest level timer or decay countdown a level file may set
  /// (one day). The clocks count down float seconds and show whole ones as
  /// int: a few days on, a frame no longer moves the level timer, and far
  /// beyond that the shown hours and seconds overflow.
  static constexpr float MaxTimerSeconds = 86400.0f;

  int32_t levelNumber = 1;
  /// Missing until InitializeGrid.
  std::optional<GridData> gridData;
  /// Layers in play order, layer 0 first.
  std::vector<BalloonLayerData> balloonLayers;
  std::vector<PowerUpData> powerUps;
  /// Waiting balloons the rope holds at the start of an attempt, 0..100.
  int32_t ropeResilience = 50;
  /// Seconds, more than 0 and at most MaxTimerSeconds.
  float totalLevelTime = 180.0f;
  /// Percent of totalLevelTime that must remain for 1, 2 and 3 stars;
  /// kept non-decreasing from one to three.
  float oneStarPercent = 30.0f;
  float twoStarPercent = 60.0f;
  float threeStarPercent = 90.0f;
  /// Background material "_TopColor" / "_BottomColor".
  glm::vec4 backgroundTopColor{1.0f, 1.0f, 1.0f, 1.0f};
  glm::vec4 backgroundBottomColor{0.5f, 0.5f, 0.5f, 1.0f};
  StateProbabilityConfig stateProbability;

  // ---- reads used in play ----
  /// The first layer with that layerIndex, or null.
  const BalloonLayerData* GetLayer(int32_t layerIndex) const;
  BalloonLayerData* GetLayer(int32_t layerIndex);
  /// The first piece of layer layerIndex covering pos, or null.
  const BalloonData* GetBalloonAtPosition(int32_t layerIndex, GridPosition pos) const;
  /// Seconds that must still remain on the timer for starCount (clamped to 1..3) stars.
  float GetStarTimeThreshold(int32_t starCount) const;
  /// The first entry of that type in powerUps, or null.
  const PowerUpData* GetPowerUpData(PowerUpType type) const;

  // ---- grid ----
  const GridData* GetGridData() const { return gridData ? &*gridData : nullptr; }
  GridData* GetGridData() { return gridData ? &*gridData : nullptr; }
  /// 0 without a grid.
  int32_t GetGridWidth() const { return gridData ? gridData->width : 0; }
  int32_t GetGridHeight() const { return gridData ? gridData->height : 0; }
  bool IsGridInitialized() const { return gridData.has_value(); }
  /// Replaces the grid with a new one of that size (clamped), all tiles disabled.
  void InitializeGrid(int32_t width, int32_t height) { gridData.emplace(width, height); }

  // ---- layers ----
  bool HasAnyBalloonLayer() const { return !balloonLayers.empty(); }
  /// The layer at that list position, or null.
  const BalloonLayerData* GetLayerByListIndex(int32_t listIndex) const;
  BalloonLayerData* GetLayerByListIndex(int32_t listIndex);
  /// The layer with that index, appending it (then sorting and renumbering)
  /// when missing. Indices outside 0..layer count renumber to another index,
  /// so the result is then null.
  BalloonLayerData* EnsureLayer(int32_t layerIndex);
  /// Appends layer 0 to an empty list, sorts and renumbers; the first layer.
  BalloonLayerData* EnsureAtLeastOneLayer();
  /// Appends a new empty layer at the end; returns it.
  BalloonLayerData* AddLayer();
  /// Removes every layer with that index; refused when at most one layer exists.
  bool RemoveLayer(int32_t layerIndex);
  /// Empties every layer's piece list; the layers stay.
  void ClearAllBalloonLayers();
  bool HasAnyBalloon() const;
  /// Empties that layer's piece list.
  void ClearLayer(int32_t layerIndex);
  const BalloonData* GetBalloonAtPositionByListIndex(int32_t layerListIndex, GridPosition pos) const;
  /// Appends the piece to layer layerIndex (created when missing). When the
  /// index renumbers to another one the piece is not added: false.
  bool AddBalloon(int32_t layerIndex, BalloonData balloon);
  /// Removes every piece with that id from the layer; true when one was removed.
  bool RemoveBalloon(int32_t layerIndex, int32_t balloonID);
  /// 1 + the largest balloonID in the level (1 without pieces).
  int32_t GetNextBalloonID() const;
  /// Stable sort of the layers by layerIndex.
  void SortLayers();
  /// Sets each layer's layerIndex to its list position.
  void RebuildLayerIndices();

  /// Every piece of every layer, layers then pieces in list order, walked
  /// lazily (nothing is copied).
  class BalloonRange;
  BalloonRange GetAllBalloons() const;

  // ---- power-ups ----
  /// Replaces powerUps with the five defaults: Slot 30/1, Wand 50/15,
  /// Swap 100/30, Hammer 150/45, Cooler 200/60 (cost/unlock level).
  void InitializeDefaultPowerUps();

  /// Puts the level in normal form; run after every edit: grid sides
  /// clamped to 3..50 (tiles not resized), layers sorted and renumbered, rope
  /// resilience clamped to 0..100, star percents made non-decreasing.
  void Normalize();
};

class LevelData::BalloonRange {
 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = BalloonData;
    using difference_type = std::ptrdiff_t;
    using pointer = const BalloonData*;
    using reference = const BalloonData&;

    Iterator() = default;
    reference operator*() const { return (*layers)[layer].balloons[piece]; }
    pointer operator->() const { return &**this; }
    Iterator& operator++() {
      ++piece;
      SkipEmpty();
      return *this;
    }
    Iterator operator++(int) {
      Iterator old = *this;
      ++*this;
      return old;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) {
      return a.layer == b.layer && a.piece == b.piece;
    }

   private:
    friend class BalloonRange;
    Iterator(const std::vector<BalloonLayerData>* list, size_t layerAt) : layers(list), layer(layerAt) { SkipEmpty(); }
    void SkipEmpty() {
      while (layer < layers->size() && piece >= (*layers)[layer].balloons.size()) {
        ++layer;
        piece = 0;
      }
    }
    const std::vector<BalloonLayerData>* layers = nullptr;
    size_t layer = 0;
    size_t piece = 0;
  };

  explicit BalloonRange(const std::vector<BalloonLayerData>& list) : layers(&list) {}
  Iterator begin() const { return Iterator(layers, 0); }
  Iterator end() const { return Iterator(layers, layers->size()); }

 private:
  const std::vector<BalloonLayerData>* layers;
};

inline LevelData::BalloonRange LevelData::GetAllBalloons() const { return BalloonRange(balloonLayers); }

}  // namespace quillmoor
