/*
 * Builds one block for each cell of a piece, grows the piece in, and plays its completion before
 * switching its object off for reuse. OnInit stores the record, centres the piece and calls
 * SpawnBlocks, which ends by starting the grow-in task. ReleaseBalloons or OnDeactive later starts
 * CRComplete, which animates the piece, destroys its blocks, restores the transform and tells the
 * board. The record, the grid pointer and the block references last for one such round, so OnInit
 * must run again before the next.
 */
#include "board/PieceController.h"

#include <algorithm>

#include <glm/common.hpp>
#include <glm/gtc/quaternion.hpp>

#include "board/BlockController.h"
#include "board/GridManager.h"
#include "board/BoardFeedback.h"
#include "board/IngameContext.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "play/EffectManager.h"

namespace quillmoor {
namespace {

float Smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

}  // namespace

// Copies only the templates. A copy that shared the block references would destroy the source's
// blocks in its own ClearBlocks.
PieceController::PieceController(const PieceController& other)
    : ComponentOf(other),
      crossBlockTemplate(other.crossBlockTemplate),
      cornerBlockTemplate(other.cornerBlockTemplate),
      capBlockTemplate(other.capBlockTemplate),
      singleBlockTemplate(other.singleBlockTemplate) {}

PieceController::BlockChoice PieceController::ChooseBlock(bool up, bool right, bool down, bool left) {
  const int count = int(up) + int(right) + int(down) + int(left);
  if (count == 0) return {BlockShape::Single, 0.0f};
  // Three and four neighbours share the cross block, which needs no turn.
  if (count >= 3) return {BlockShape::Cross, 0.0f};
  if (count == 1) {
    // The cap opens towards its only neighbour: up at no turn, a quarter
    // turn per side clockwise seen from above.
    if (up) return {BlockShape::Cap, 0.0f};
    if (right) return {BlockShape::Cap, 90.0f};
    if (down) return {BlockShape::Cap, 180.0f};
    return {BlockShape::Cap, 270.0f};
  }
  // Two neighbours: a straight run is the middle of a bar, else a corner
  // opening up and right at no turn.
  if ((up && down) || (left && right)) return {BlockShape::Cross, 0.0f};
  if (up && right) return {BlockShape::Corner, 0.0f};
  // Each quarter turn carries both openings clockwise: up and right become right and down at 90,
  // then down and left at 180. Up and left is the only pair remaining for 270.
  if (down && right) return {BlockShape::Corner, 90.0f};
  if (down && left) return {BlockShape::Corner, 180.0f};
  return {BlockShape::Corner, 270.0f};
}

BlockController* PieceController::TemplateFor(BlockShape shape) const {
  switch (shape) {
    case BlockShape::Single: return singleBlockTemplate;
    case BlockShape::Cap: return capBlockTemplate;
    case BlockShape::Corner: return cornerBlockTemplate;
    case BlockShape::Cross: return crossBlockTemplate;
  }
  return nullptr;
}

void PieceController::OnInit(const BalloonData& data, int32_t layerIndex) {
  // Stopped first, because a task left from an earlier round would go on changing the scale and
  // position set below.
  StopAllTasks();
  platform::Transform& t = GetTransform();
  t.SetLocalScale(glm::vec3(1.0f));
  t.SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));

  balloonData = data;
  isCompleted = false;
  isScaling = true;
  IngameContext* context = IngameContext::Instance();
  gridManager = context ? context->GetGridManager() : nullptr;

  // Places the piece at the average of its cells: centres at x = 0 and x = 2 give x = 1, so
  // scaling happens about the middle. This precedes SpawnBlocks because moving the parent later
  // would carry the blocks off their cells.
  if (gridManager && !data.positions.empty()) {
    glm::vec3 sum(0.0f);
    for (GridPosition p : data.positions) sum += gridManager->GridToWorldPosition(p);
    t.SetPosition(sum / static_cast<float>(data.positions.size()));
  }
  SpawnBlocks(layerIndex);
}

void PieceController::ClearBlocks() {
  for (const platform::Ref<BlockController>& ref : blockViews) {
    // A reference whose block is already gone gives null and is skipped.
    if (BlockController* block = ref.Get()) {
      block->OnDespawn();
      // Blocks are never reused: every SpawnBlocks builds fresh ones.
      platform::Engine::Current().Destroy(block->Owner());
    }
  }
  blockViews.clear();
}

void PieceController::SpawnBlocks(int32_t layerIndex) {
  ClearBlocks();
  if (!balloonData || balloonData->positions.empty()) return;
  const BalloonData& record = *balloonData;
  platform::Transform& self = GetTransform();
  blockViews.reserve(record.positions.size());
  for (GridPosition p : record.positions) {
    // Only cells of this piece count as neighbours, so touching pieces do not join up. The middle
    // of a vertical run of three has up and down set and gets a cross with no turn.
    const BlockChoice choice = ChooseBlock(record.ContainsPosition(p.Up()), record.ContainsPosition(p.Right()),
                                           record.ContainsPosition(p.Down()), record.ContainsPosition(p.Left()));
    const BlockController* source = TemplateFor(choice.Shape);
    if (!source) continue;
    glm::vec3 position(0.0f, BlockHeight, 0.0f);
    if (gridManager) {
      const glm::vec3 cell = gridManager->GridToWorldPosition(p);
      position.x = cell.x;
      position.z = cell.z;
    }
    const glm::quat rotation = platform::Transform::FromEuler({0.0f, choice.Yaw, 0.0f});
    platform::SceneObject& object = platform::Instantiate(source->Owner(), position, rotation, &self);
    BlockController* block = object.GetComponent<BlockController>();
    // An object without the block component is of no use to the piece, so it is destroyed and the
    // cell stays without a block.
    if (!block) {
      platform::Engine::Current().Destroy(object);
      continue;
    }
    // The state is set before the object is activated and OnInit runs, so both find it in place.
    block->SetCellState(record.GetCellState(p));
    object.SetActive(true);
    block->OnInit(record.color, p, layerIndex);
    blockViews.emplace_back(block);
  }
  // Shrunk only now, after the blocks were placed under the scale of one that OnInit set.
  self.SetLocalScale(glm::vec3(0.0f));
  StartTask(CRGrowIn());
}

platform::Task PieceController::CRGrowIn() {
  float elapsed = 0.0f;
  while (true) {
    co_await platform::Wait::Frame();
    elapsed += platform::Time::Delta();
    const float s = Smooth(elapsed / RevealTime);
    GetTransform().SetLocalScale(glm::vec3(s));
    if (elapsed >= RevealTime) break;
  }
  GetTransform().SetLocalScale(glm::vec3(1.0f));
  isScaling = false;
}

void PieceController::ReleaseBalloons() {
  if (isCompleted) return;
  PlayBoardSound(&SoundManager::SelectPiece);
  bool blocked = false;
  for (const platform::Ref<BlockController>& ref : blockViews) {
    BlockController* block = ref.Get();
    // A missing block, or one in a state other than None, blocks completion but does not stop the
    // loop. With three blocks and one of them frozen, two release and the piece stays open for a
    // later call.
    if (!block || block->GetCellState() != CellState::None) {
      blocked = true;
      continue;
    }
    block->ReleaseBalloons();
    if (EffectManager* effects = EffectManager::Instance())
      effects->PlayPieceSelectedEffect(block->GetTransform().Position() + glm::vec3(0.0f, 0.5f, 0.0f));
  }
  if (!blocked) {
    // Set before the task starts, so a second call returns at once and cannot start another
    // completion.
    isCompleted = true;
    StartTask(CRComplete(true));
  }
}

void PieceController::OnDeactive() {
  isCompleted = true;
  // Nothing was released, so no block will ever report its balloons gone:
  // the animation starts without waiting for them.
  StartTask(CRComplete(false));
}

platform::Task PieceController::CRComplete(bool waitForRelease) {
  // Blocks that no longer exist count as done, otherwise the wait could never end.
  auto allDone = [this] {
    for (const platform::Ref<BlockController>& ref : blockViews)
      if (ref && !ref->IsReleaseBalloonsDone()) return false;
    return true;
  };
  if (waitForRelease) co_await platform::Wait::Until(allDone);
  co_await platform::Wait::Seconds(1.0);

  platform::Transform& t = GetTransform();
  // The resting scale and position are kept because the phases below change both, and a reused
  // piece must get them back.
  const glm::vec3 s = t.LocalScale();
  const glm::vec3 p = t.Position();
  // A squash: from a scale of one it becomes 20% wider in x and z and 20% flatter in y.
  const glm::vec3 q(1.2f * s.x, 0.8f * s.y, 1.2f * s.z);

  // Each phase adds the frame's time before it takes the fraction and ends
  // on the first frame that reaches its length.
  for (float elapsed = 0.0f; elapsed < 0.1f;) {
    co_await platform::Wait::Frame();
    elapsed += platform::Time::Delta();
    t.SetLocalScale(glm::mix(s, q, Smooth(elapsed / 0.1f)));
  }
  t.SetLocalScale(q);

  const glm::vec3 raised = p + glm::vec3(0.0f, 3.0f, 0.0f);
  for (float elapsed = 0.0f; elapsed < 0.3f;) {
    co_await platform::Wait::Frame();
    elapsed += platform::Time::Delta();
    const float f = Smooth(elapsed / 0.3f);
    t.SetLocalScale(glm::mix(q, s, f));
    t.SetPosition(glm::mix(p, raised, f));
  }
  t.SetPosition(raised);

  for (float elapsed = 0.0f; elapsed < 0.2f;) {
    co_await platform::Wait::Frame();
    elapsed += platform::Time::Delta();
    t.SetLocalScale(glm::mix(s, glm::vec3(0.0f), Smooth(elapsed / 0.2f)));
  }

  PlayBoardSound(&SoundManager::PieceComplete);
  ClearBlocks();
  // Saved in a local because the member is cleared before the board is told.
  GridManager* board = gridManager;
  balloonData.reset();
  gridManager = nullptr;
  // Played before the position is restored, so the effect appears at the raised spot where the
  // piece vanished.
  if (EffectManager* effects = EffectManager::Instance()) effects->PlayPieceCompleteEffect(t.Position());
  t.SetLocalScale(s);
  t.SetPosition(p);
  if (board) board->OnPieceCompleted();
  // Back to the pool; this stops the task, so nothing may follow.
  Owner().SetActive(false);
}

}  // namespace quillmoor
