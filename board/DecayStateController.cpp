/*
 * Animates the flames over a decaying block and counts its seconds down in a second task beside
 * them. OnInit replaces any earlier tasks; BreakState stops both and hides the overlay, whether
 * the countdown reached zero or the block called it early.
 */
#include "board/DecayStateController.h"

#include <cmath>

#include "board/BlockController.h"
#include "board/IngameContext.h"
#include "platform/core/Transform.h"
#include "platform/render/effects/Sprite.h"

namespace quillmoor {
namespace {

bool InPlay() {
  const IngameContext* context = IngameContext::Instance();
  return context && context->IsPlaying();
}

}  // namespace

void DecayStateController::OnInit(BlockController* owner, float time) {
  ownerBlock = owner;
  decayTime = time;
  StopTask(countdownTask);
  StopTask(flamesAnimTask);
  if (stateModel) stateModel->Transform().SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  if (flamesRenderer && !flamesSprites.empty()) {
    flamesRenderer->SetEnabled(true);
    flamesAnimTask = StartTask(CRFlamesAnim());
  }
  countdownTask = StartTask(CRCountdown());
}

platform::Task DecayStateController::CRFlamesAnim() {
  size_t frame = 0;
  while (Owner().ActiveInHierarchy()) {
    // OnInit starts this task only with a non-empty sprite list, which the index and the modulo
    // rely on.
    if (flamesRenderer) flamesRenderer->SetSprite(flamesSprites[frame]);
    frame = (frame + 1) % flamesSprites.size();
    co_await platform::Wait::Seconds(flamesAnimSpeed);
  }
}

platform::Task DecayStateController::CRCountdown() {
  timeRemaining = decayTime;
  // A decayTime of 2.5 shows 3, 2 and 1 for a second each, so the block decays after 3 s, not 2.5.
  while (timeRemaining > 0.0f) {
    ShowCount(static_cast<int>(std::ceil(timeRemaining)));
    co_await platform::Wait::Seconds(1.0);
    timeRemaining -= 1.0f;
    // Once the attempt is won or lost the block can never decay.
    if (!InPlay())
      while (true) co_await platform::Wait::Frame();
    while (!activeCount) co_await platform::Wait::Frame();
  }
  ShowCount(0);
  BlockController* owner = ownerBlock;
  if (owner) owner->BlockDecayed();
  // BreakState stops this very task, so it comes last, after the owner has been told.
  BreakState();
}

void DecayStateController::BreakState() {
  StopTask(countdownTask);
  StopTask(flamesAnimTask);
  countdownTask = {};
  flamesAnimTask = {};
  Owner().SetActive(false);
}

void DecayStateController::RemapReferences(const platform::CloneMap& map) {
  stateModel = map.Map(stateModel);
  flamesRenderer = map.Map(flamesRenderer);
  ownerBlock = map.Map(ownerBlock);
  RemapLabel(map);
}

}  // namespace quillmoor
