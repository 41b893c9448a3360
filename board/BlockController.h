#pragma once
#include <vector>

#include "board/LevelData.h"
#include "platform/core/CloneMap.h"
#include "platform/core/Component.h"

namespace platform {
class MeshRenderer;
}

namespace quillmoor {

class FrozenStateController;
class DecayStateController;

/// One block of a piece: its body, the nine balloons resting on it, and its
/// frozen or decaying overlay. A block in the normal state releases its
/// balloons one by one when its piece is tapped.
class BlockController : public platform::ComponentOf<BlockController> {
 public:
  /// Seconds between two balloons leaving the same block.
  static constexpr float ReleaseInterval = 0.1f;

  // ---- parts of the block template ----
  platform::MeshRenderer* meshRenderer = nullptr;
  /// One per balloon resting on the block; an enabled slot still holds its balloon.
  std::vector<platform::MeshRenderer*> balloonSlotRenderers;
  FrozenStateController* frozenState = nullptr;
  DecayStateController* decayState = nullptr;

  const std::vector<platform::MeshRenderer*>& BalloonSlotRenderers() const { return balloonSlotRenderers; }
  FrozenStateController* FrozenState() const { return frozenState; }
  DecayStateController* DecayState() const { return decayState; }
  /// False from OnInit and from the start of each release pass; true once a
  /// pass has gone through every slot.
  bool IsReleaseBalloonsDone() const { return isReleaseBalloonsDone; }
  CellState GetCellState() const { return cellState; }
  void SetCellState(CellState state) { cellState = state; }
  GridPosition GridPos() const { return gridPos; }
  PuzzleColor BlockColor() const { return blockColor; }

  /// Colours the block (body: the palette colour; slots: the colour, metallic
  /// 0.5) and shows the overlay of its state.
  void OnInit(PuzzleColor color, GridPosition gPos, int32_t layerIndex);
  /// Starts a release pass when the state is None.
  void ReleaseBalloons();
  /// The decay countdown ran out: the balloons are lost and so is the attempt.
  void BlockDecayed();
  /// Stops the block's tasks, shows every slot again and deactivates the block.
  void OnDespawn();
  /// Breaks the ice (only while the frozen overlay is shown).
  void DisableFrozenState();
  /// Puts out the flames (only while the decay overlay is shown).
  void DisableDecayState();

  void RemapReferences(const platform::CloneMap& map) override;

 private:
  void ApplyStateOverlay(int32_t layerIndex);
  platform::Task CRReleaseBalloons();

  bool isReleaseBalloonsDone = false;
  CellState cellState = CellState::None;
  GridPosition gridPos;
  PuzzleColor blockColor = PuzzleColor::None;
};

}  // namespace quillmoor
