#pragma once
#include <optional>
#include <vector>

#include "board/LevelData.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace quillmoor {

class BlockController;
class GridManager;

/// One piece on the board: a pooled object built from one piece record of the
/// current layer, one block per cell, each block's template and turn chosen by
/// its neighbours inside the piece. A tap lets every block in the normal
/// state release its balloons; once every block could, the piece plays its
/// completion animation, returns to its pool and asks the board to check the
/// layer. A frozen or decaying block keeps the piece on the board.
class PieceController : public platform::ComponentOf<PieceController> {
 public:
  /// Seconds of the grow-in.
  static constexpr float RevealTime = 0.3f;
  /// World height of the blocks (not relative to the board).
  static constexpr float BlockHeight = 0.25f;

  // ---- scene settings: the four block templates (on the template shelf) ----
  BlockController* crossBlockTemplate = nullptr;
  BlockController* cornerBlockTemplate = nullptr;
  BlockController* capBlockTemplate = nullptr;
  BlockController* singleBlockTemplate = nullptr;

  /// Set by a tap on which every block could release its balloons (they may
  /// still be coming out); a completed piece is no longer pickable.
  bool IsCompleted() const { return isCompleted; }
  /// From OnInit until the grow-in ends; the piece is not pickable meanwhile.
  bool IsScaling() const { return isScaling; }
  /// The blocks, in the order of the record's cells.
  const std::vector<platform::Ref<BlockController>>& BlockViews() const { return blockViews; }
  /// The piece's record, none once the piece has finished.
  const std::optional<BalloonData>& GetBalloonData() const { return balloonData; }

  /// Builds the piece for a record of layer layerIndex at the centroid of
  /// its cells and starts the grow-in.
  void OnInit(const BalloonData& data, int32_t layerIndex);
  /// (Re)creates the blocks from the record.
  void SpawnBlocks(int32_t layerIndex);
  /// The tap: blocks in the normal state release their balloons; when none
  /// is frozen or decaying the piece completes.
  void ReleaseBalloons();
  /// Completes the piece without releasing anything (the animation then
  /// does not wait for release passes, which would never end).
  void OnDeactive();

  /// The template and yaw (degrees) a cell gets from which of its four
  /// neighbours belong to the same piece.
  enum class BlockShape { Single, Cap, Corner, Cross };
  struct BlockChoice {
    BlockShape Shape;
    float Yaw;
    friend bool operator==(const BlockChoice&, const BlockChoice&) = default;
  };
  static BlockChoice ChooseBlock(bool up, bool right, bool down, bool left);

  PieceController() = default;
  /// Clones keep the templates; the record and blocks are runtime state.
  PieceController(const PieceController& other);

 private:
  BlockController* TemplateFor(BlockShape shape) const;
  void ClearBlocks();
  platform::Task CRGrowIn();
  platform::Task CRComplete(bool waitForRelease);

  std::optional<BalloonData> balloonData;
  GridManager* gridManager = nullptr;
  std::vector<platform::Ref<BlockController>> blockViews;
  bool isCompleted = false;
  bool isScaling = false;
};

}  // namespace quillmoor
