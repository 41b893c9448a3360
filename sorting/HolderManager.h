#pragma once
#include <functional>
#include <vector>

#include <glm/vec3.hpp>

#include "board/LevelData.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace quillmoor {

class HolderController;

/// The holder lanes of the play scene: plans from the level how many holders
/// of each colour come and in which order, deals them into numLanes lanes
/// standing side by side beyond the rope (each lane a queue, front holder
/// first), answers which holder a balloon or the wand may fill, closes the
/// gap when a full holder has lifted away, and reports the win when no live
/// holder is left.
///
/// Lane k stands at world x = laneSpacing × (k − (numLanes − 1) / 2); the
/// holder at row r of a lane belongs at z = frontRowZ + holderSpacing × r.
class HolderManager : public platform::ComponentOf<HolderManager> {
 public:
  HolderManager() = default;
  /// Copies the settings; a copy starts without lanes.
  HolderManager(const HolderManager& other);

  // ---- scene settings ----
  int numLanes = 5;
  /// World units along x between neighbouring lanes.
  float laneSpacing = 1.8f;
  /// World units along z between consecutive holders of a lane.
  float holderSpacing = 1.5f;
  /// World z where new holders appear before they move into place.
  float spawnZ = 20.0f;
  /// World y of every holder.
  float holderY = 0.0f;

  /// Seconds of game time between two holders being dealt.
  static constexpr double SpawnDelay = 0.05;

  /// World z of the front row; the board sets it beyond the rope.
  float FrontRowZ() const { return frontRowZ; }
  void SetFrontRowZ(float value) { frontRowZ = value; }

  /// Sends the current holders back to their pool and starts dealing the
  /// level attempt's holders (one every SpawnDelay).
  void OnInit();
  /// Called by a holder at the end of its lift-away: removes it from its
  /// lane and moves the holders behind it up a row. Careful: the last one
  /// gone ends the level attempt as won.
  void OnHolderDestroyed(HolderController* holder, int laneIndex);
  /// The front holder a balloon of that colour should try: not moving, not
  /// marked, with a free slot; of equally near ones the lowest lane. Null when none.
  HolderController* GetFrontHolderByColor(PuzzleColor color) const;
  /// The wand's search: row by row from the front, lanes in order, the first
  /// holder of that colour with a free slot gets a reservation.
  bool TryReserveHolderSlotByRow(PuzzleColor color, HolderController*& targetHolder, int& slotIndex);
  /// The swap power-up: the live, standing, unclaimed holders of rows 0 to 2
  /// (scanned row by row, lanes in order) are shuffled and each takes the
  /// lane, row and exact position of another (or its own), flying there in
  /// 0.5 s. The callback comes once, when every moved holder has arrived.
  /// With fewer than two such holders, or without active lanes, nothing
  /// happens and there is no callback. Holders already lifting away (all
  /// three balloons landed) stay where they are.
  void ShuffleFirstThreeRows(std::function<void()> callback);
  /// Seconds of game time a swapped holder takes to reach its new place.
  static constexpr float SwapMoveDuration = 0.5f;
  /// World units the swap's curve rises above the straight line (at its middle, half that).
  static constexpr float SwapArcHeight = 2.0f;

  /// No lane holds a live holder.
  bool IsAllHoldersDead() const;
  /// True while holders are still being dealt.
  bool IsSpawning() const { return IsTaskRunning(spawnTask); }

  /// The lanes' lists, front holder first (entries may be null for a holder
  /// destroyed by someone else).
  int LaneCount() const { return static_cast<int>(lanes.size()); }
  std::vector<HolderController*> Lane(int laneIndex) const;
  /// Where row r of lane k belongs.
  glm::vec3 SlotPosition(int laneIndex, int row) const;

  /// The level's holder colours: per layer, one holder per 3 balloons of
  /// each colour (9 balloons a cell), shuffled within the layer.
  std::vector<PuzzleColor> BuildHolderColors() const;
  /// The same for a given level (null: none).
  static std::vector<PuzzleColor> BuildHolderColors(const LevelData* level);

 private:
  platform::Task CRSpawnHolders(std::vector<PuzzleColor> holderColors);
  /// Flies a swapped holder along a curve to targetPos (IsMoving meanwhile),
  /// then calls the callback. Should the holder's row change on the way (a
  /// holder ahead of it lifted away), the end point moves with the row.
  platform::Task MoveHolderToNewSlot(platform::Ref<HolderController> holder, glm::vec3 targetPos,
                                     std::function<void()> callback);
  /// Where a holder stands in the lanes: its row, or −1 when no list of its lane holds it.
  int RowOf(const HolderController* holder) const;

  float frontRowZ = 6.0f;
  std::vector<std::vector<platform::Ref<HolderController>>> lanes;
  platform::TaskHandle spawnTask;
};

}  // namespace quillmoor
