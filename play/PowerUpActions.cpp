/*
 * Turns a tap into a power-up in two stages. Each handler first looks for a target and calls back
 * false if there is none; it then packs the change to the board into an effect closure, which
 * RunTool hands to the pooled tool's animation or runs itself. The effect may run well after the
 * tap, so it holds Refs and checks again what is still there. The wand also reserves holder slots
 * before its animation, so its effect has to use or give back what was reserved.
 */
#include "play/PowerUpActions.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <glm/geometric.hpp>

#include "board/BlockController.h"
#include "board/GridManager.h"
#include "board/PieceController.h"
#include "play/CoolerController.h"
#include "play/HammerController.h"
#include "play/SoundManager.h"
#include "play/WandController.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "sorting/BalloonController.h"
#include "sorting/HolderController.h"
#include "sorting/HolderManager.h"
#include "sorting/LevelAttempt.h"
#include "sorting/PoolManager.h"

namespace quillmoor {
namespace {

// Leaves height out, so things at different heights compare by their place over the board. The
// result stays squared, and callers compare it with a squared limit.
float HorizontalDistanceSq(glm::vec3 a, glm::vec3 b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return dx * dx + dz * dz;
}

bool IsActive(const platform::Component* c) { return c && c->Owner().ActiveInHierarchy(); }

// A balloon the wand has reserved a slot for.
struct WandMove {
  // Refs, because the balloon or the holder may be gone by the time the wand's effect runs.
  platform::Ref<BalloonController> Balloon;
  platform::Ref<HolderController> Holder;
  int Slot = -1;
};

// Sends the wand's balloons; a balloon that meanwhile left on its own, landed
// or went back to its pool gives its slot back, or that holder could never fill.
void SendWandBalloons(const std::vector<WandMove>& moves) {
  for (size_t i = 0; i < moves.size(); ++i) {
    const WandMove& move = moves[i];
    HolderController* holder = move.Holder.Get();
    BalloonController* balloon = move.Balloon.Get();
    // IsActive comes first because it also covers a null balloon; the two calls after it need a
    // live one.
    const bool waiting = IsActive(balloon) && !balloon->IsInHolder() && !balloon->IsFlyingToHolder();
    if (waiting && holder) {
      // The delay follows the index in the list, not the number already sent: with the second
      // balloon dropped out, the third still leaves at 0.10 s.
      balloon->ForceFlyToHolder(holder, move.Slot, static_cast<float>(i) * BoardPowerUps::WandSendInterval);
      continue;
    }
    // Frees the slot only while it is still reserved and empty, so a balloon that has landed in it
    // keeps its place.
    if (holder && IsActive(holder) && holder->IsSlotReserved(move.Slot) && !holder->OccupiedBalloon(move.Slot))
      holder->FreeSlot(move.Slot);
  }
}

// Puts a pooled tool at a position (its rotation stays the pool's, none) and activates it.
template <class Tool>
Tool* PlaceTool(Tool* tool, glm::vec3 position) {
  // A null tool passes through, and RunTool then applies the effect without an animation.
  if (!tool) return nullptr;
  tool->Owner().Transform().SetPosition(position);
  tool->Owner().SetActive(true);
  return tool;
}

// Runs a tool's animation on the board; when it cannot run (no tool, or an
// inactive board), the effect is applied at once so no reservation or state
// is left half done.
template <class Tool>
void RunTool(GridManager& grid, Tool* tool, platform::Task (Tool::*anim)(std::function<void()>),
             std::function<void()> effect) {
  if (tool && grid.Owner().ActiveInHierarchy()) {
    // The effect is copied into the task, not moved, because it is still needed below if the task
    // does not start.
    if (grid.StartTask((tool->*anim)(effect)).IsValid()) return;
  }
  // PlaceTool has already activated the tool, and no animation will run to put it away.
  if (tool) tool->Owner().SetActive(false);
  effect();
}

void HandleBlockTool(GridManager& grid, glm::vec2 screenPos, CellState state, PowerUpCallback callback) {
  const glm::vec3 w = grid.GetWorldPos(screenPos);
  // The reach grows with the board's spacing: at a tileSpacing of 1.5, a block must be less than 3
  // units away.
  BlockController* block = BoardPowerUps::GetNearestBlockWithState(
      grid, w, state, grid.tileSpacing * BoardPowerUps::BlockReachInTiles);
  if (!block) {
    if (callback) callback(false);
    return;
  }
  platform::Ref<BlockController> target(block);
  const glm::vec3 at = block->GetTransform().Position();
  auto effect = [target, state, callback] {
    BlockController* b = target.Get();
    // The block went with its piece during the swing: nothing was used.
    if (!b) {
      if (callback) callback(false);
      return;
    }
    if (state == CellState::Frozen) {
      PlayGameSound(&SoundManager::HammerSmash);
      b->DisableFrozenState();
    } else {
      b->DisableDecayState();
    }
    if (callback) callback(true);
  };
  PoolManager* pools = PoolManager::Instance;
  // Without pools the tool is null, so the effect runs at once and the callback is still reached.
  // The branches stay separate because RunTool needs the tool and its animation to be of one type.
  if (state == CellState::Frozen)
    RunTool(grid, PlaceTool(pools ? pools->GetHammerController() : nullptr, at), &HammerController::CRHammerAnim,
            std::move(effect));
  else
    RunTool(grid, PlaceTool(pools ? pools->GetCoolerController() : nullptr, at), &CoolerController::CRCoolerAnim,
            std::move(effect));
}

}  // namespace

// Reserving comes after every other check, and the one failure exit behind it is taken only when
// no slot was reserved, so a failed wand leaves no reservation behind.
void BoardPowerUps::HandleWand(GridManager& grid, glm::vec2 screenPos, PowerUpCallback callback) {
  // Holds the callback by reference, which works because it is called only before this function
  // returns; the effect below takes its own copy.
  auto fail = [&callback] {
    if (callback) callback(false);
  };
  PoolManager* pools = PoolManager::Instance;
  if (!pools) return fail();
  const std::vector<BalloonController*> waiting = pools->GetActionBalloons();
  if (waiting.empty()) return fail();
  BalloonController* tapped = GetTouchedActionBalloon(grid, screenPos, waiting, WandTouchRadius);
  if (!tapped) return fail();

  // The area is centred on the balloon found, not on the tap point, so the tapped balloon's own
  // cell is always inside it.
  const glm::vec3 centre = tapped->GetTransform().Position();
  std::vector<BalloonController*> area = GetActionBalloonsIn4x4(grid, grid.WorldToGridPosition(centre), waiting);
  auto distanceSq = [&](const BalloonController* b) {
    const glm::vec3 d = b->GetTransform().Position() - centre;
    return glm::dot(d, d);
  };
  // Nearest first, the tapped balloon before any other; equals keep list order.
  std::stable_sort(area.begin(), area.end(), [&](const BalloonController* a, const BalloonController* b) {
    // Another balloon could also be at distance 0, so distance alone would not guarantee the
    // tapped one its first place. Comparing it with itself gives false, as the sort requires.
    if (a == tapped || b == tapped) return a == tapped && b != tapped;
    return distanceSq(a) < distanceSq(b);
  });

  const LevelAttempt* attempt = LevelAttempt::Current();
  HolderManager* lanes = attempt ? attempt->GetHolderManager() : nullptr;
  if (!lanes) return fail();
  // Shared, so that copies of the effect refer to one list of moves.
  auto moves = std::make_shared<std::vector<WandMove>>();
  // Slots are handed out in sorted order: with three red balloons and two free red slots, the two
  // nearest get them and the third stays waiting.
  for (BalloonController* balloon : area) {
    HolderController* holder = nullptr;
    int slot = -1;
    if (lanes->TryReserveHolderSlotByRow(balloon->BalloonColor(), holder, slot))
      moves->push_back({platform::Ref<BalloonController>(balloon), platform::Ref<HolderController>(holder), slot});
  }
  if (moves->empty()) return fail();

  auto effect = [moves, callback] {
    SendWandBalloons(*moves);
    if (callback) callback(true);
  };
  RunTool(grid, PlaceTool(pools->GetWandController(), centre), &WandController::CRWandAnim, std::move(effect));
}

void BoardPowerUps::HandleHammer(GridManager& grid, glm::vec2 screenPos, PowerUpCallback callback) {
  HandleBlockTool(grid, screenPos, CellState::Frozen, std::move(callback));
}

void BoardPowerUps::HandleCooler(GridManager& grid, glm::vec2 screenPos, PowerUpCallback callback) {
  HandleBlockTool(grid, screenPos, CellState::Decay, std::move(callback));
}

BalloonController* BoardPowerUps::GetTouchedActionBalloon(const GridManager& grid, glm::vec2 screenPos,
                                                          const std::vector<BalloonController*>& actionBalloons,
                                                          float maxDistance) {
  if (actionBalloons.empty()) return nullptr;
  const glm::vec3 w = grid.GetWorldPos(screenPos);
  BalloonController* best = nullptr;
  // Starting from the squared limit lets one test check both reach and nearness. With a limit of
  // 1.2 (1.44 squared), a balloon 0.9 and 0.7 away on the two axes gives 1.30 and is taken; after
  // that only one below 1.30 replaces it.
  float bestSq = maxDistance * maxDistance;
  for (BalloonController* balloon : actionBalloons) {
    if (!IsActive(balloon)) continue;
    const float d = HorizontalDistanceSq(balloon->GetTransform().Position(), w);
    if (d < bestSq) {
      best = balloon;
      bestSq = d;
    }
  }
  return best;
}

std::vector<BalloonController*> BoardPowerUps::GetActionBalloonsIn4x4(
    const GridManager& grid, GridPosition centerGridPos, const std::vector<BalloonController*>& actionBalloons) {
  std::vector<BalloonController*> area;
  for (BalloonController* balloon : actionBalloons) {
    if (!IsActive(balloon)) continue;
    const GridPosition g = grid.WorldToGridPosition(balloon->GetTransform().Position());
    // An even width has no middle cell, so the window reaches one further upwards: a centre of (5,
    // 5) covers columns and rows 4 to 7.
    if (g.x >= centerGridPos.x - 1 && g.x <= centerGridPos.x + 2 && g.y >= centerGridPos.y - 1 &&
        g.y <= centerGridPos.y + 2)
      area.push_back(balloon);
  }
  return area;
}

BlockController* BoardPowerUps::GetNearestBlockWithState(const GridManager& grid, glm::vec3 worldPos, CellState state,
                                                         float maxDistance) {
  BlockController* best = nullptr;
  float bestSq = maxDistance * maxDistance;
  for (const auto& pieceRef : grid.listActivePiece) {
    const PieceController* piece = pieceRef.Get();
    // The list holds Refs, so an entry can resolve to null and is skipped, as are the blocks of
    // completed pieces.
    if (!piece || piece->IsCompleted()) continue;
    for (const auto& blockRef : piece->BlockViews()) {
      BlockController* block = blockRef.Get();
      if (!IsActive(block) || block->GetCellState() != state) continue;
      const float d = HorizontalDistanceSq(block->GetTransform().Position(), worldPos);
      if (d < bestSq) {
        best = block;
        bestSq = d;
      }
    }
  }
  return best;
}

}  // namespace quillmoor
