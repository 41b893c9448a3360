/*
 * Runs one block of a piece through its life: set-up, balloon release, loss by decay and reset for
 * reuse. OnInit paints the block and picks the overlay from cellState, which it does not set
 * itself, so SetCellState has to come first. While that state is Frozen or Decay, ReleaseBalloons
 * refuses to start; DisableFrozenState and DisableDecayState return it to None. The enabled flags
 * of the slots record which balloons are left, and OnDespawn restores them.
 */
#include "board/BlockController.h"

#include "board/DecayStateController.h"
#include "board/FrozenStateController.h"
#include "board/GridManager.h"
#include "board/BoardFeedback.h"
#include "board/IngameContext.h"
#include "platform/core/Transform.h"
#include "platform/render/MeshRenderer.h"
#include "play/EffectManager.h"

namespace quillmoor {
void BlockController::OnInit(PuzzleColor color, GridPosition gPos, int32_t layerIndex) {
  gridPos = gPos;
  blockColor = color;
  isReleaseBalloonsDone = false;

  if (IngameContext* context = IngameContext::Instance()) {
    // The property block is shared through the context, so Clear drops any values left in it by
    // its last user.
    platform::MaterialPropertyBlock& mpb = context->MPB();
    mpb.Clear();
    mpb.SetColor("_Color", context->ColorOf(color));
    if (meshRenderer) meshRenderer->SetPropertyBlock(mpb);
    // The balloons shine a little; the body keeps the plain colour.
    mpb.SetFloat("_Metallic", 0.5f);
    for (platform::MeshRenderer* slot : balloonSlotRenderers)
      if (slot) slot->SetPropertyBlock(mpb);
  }
  ApplyStateOverlay(layerIndex);
}

void BlockController::ApplyStateOverlay(int32_t layerIndex) {
  // Both overlays go off first, so a block set up again in another state does not keep its old
  // one.
  if (frozenState) frozenState->Owner().SetActive(false);
  if (decayState) decayState->Owner().SetActive(false);

  if (cellState == CellState::Decay && decayState) {
    // The countdown comes from the level's record of the cell this block
    // stands on (5 s when the cell has no entry).
    float time = 5.0f;
    IngameContext* context = IngameContext::Instance();
    GridManager* board = context ? context->GetGridManager() : nullptr;
    const LevelData* level = context ? context->GetLevelData() : nullptr;
    if (board && level) {
      // The lookup goes by world position, not gridPos, so the block must stand in its place
      // before OnInit runs.
      const GridPosition cell = board->WorldToGridPosition(GetTransform().Position());
      if (const BalloonData* record = level->GetBalloonAtPosition(layerIndex, cell))
        time = record->GetCellDecayTime(cell);
    }
    decayState->Owner().SetActive(true);
    decayState->OnInit(this, time);
  } else if (cellState == CellState::Frozen && frozenState) {
    frozenState->Owner().SetActive(true);
    frozenState->OnInit();
  }
}

void BlockController::ReleaseBalloons() {
  if (cellState != CellState::None) return;
  if (!Owner().ActiveInHierarchy()) return;
  isReleaseBalloonsDone = false;
  StartTask(CRReleaseBalloons());
}

// With nine enabled slots the pass takes about 0.9 s: a wait follows each balloon, the last one
// too, before the done flag is set. Slots already disabled are skipped without a wait.
platform::Task BlockController::CRReleaseBalloons() {
  for (size_t i = 0; i < balloonSlotRenderers.size(); ++i) {
    platform::MeshRenderer* slot = balloonSlotRenderers[i];
    if (!slot || !slot->Enabled()) continue;
    slot->SetEnabled(false);
    if (IngameContext* context = IngameContext::Instance())
      context->ReleaseBalloon(slot->GetTransform().Position(), blockColor);
    co_await platform::Wait::Seconds(ReleaseInterval);
  }
  isReleaseBalloonsDone = true;
}

void BlockController::BlockDecayed() {
  for (platform::MeshRenderer* slot : balloonSlotRenderers)
    if (slot) slot->SetEnabled(false);
  if (EffectManager* effects = EffectManager::Instance()) effects->PlayObjectDecayedEffect(GetTransform().Position());
  if (IngameContext* context = IngameContext::Instance()) context->GameOver(2.0f);
}

void BlockController::OnDespawn() {
  // A release pass still running would go on disabling slots after the loop below has enabled
  // them, so tasks stop first.
  StopAllTasks();
  for (platform::MeshRenderer* slot : balloonSlotRenderers)
    if (slot) slot->SetEnabled(true);
  Owner().SetActive(false);
}

void BlockController::DisableFrozenState() {
  if (!frozenState || !frozenState->Owner().ActiveSelf()) return;
  PlayBoardSound(&SoundManager::FrozenBreak);
  if (EffectManager* effects = EffectManager::Instance()) effects->PlayFrozenBreakEffect(GetTransform().Position());
  frozenState->BreakState();
  // ReleaseBalloons accepts the block from here on.
  cellState = CellState::None;
}

void BlockController::DisableDecayState() {
  if (!decayState || !decayState->Owner().ActiveSelf()) return;
  PlayBoardSound(&SoundManager::ObjectCoolOff);
  if (EffectManager* effects = EffectManager::Instance()) effects->PlayDecayCoolOffEffect(GetTransform().Position());
  // Stop the countdown before the overlay goes, so it can never decay later.
  decayState->BreakState();
  decayState->Owner().SetActive(false);
  cellState = CellState::None;
}

// Points a cloned block at its own body, slots and overlays instead of those it was copied from.
void BlockController::RemapReferences(const platform::CloneMap& map) {
  meshRenderer = map.Map(meshRenderer);
  map.MapAll(balloonSlotRenderers);
  frozenState = map.Map(frozenState);
  decayState = map.Map(decayState);
}

}  // namespace quillmoor
