/*
 * Animates one pooled coin widget, as either a flying icon or a fading amount label. Each start
 * call makes the group opaque, shows one panel, hides the other and starts a task. Both tasks
 * build their motion from CRMove and end in Finish, which calls back and then deactivates the
 * object. The caller must activate the widget first.
 */
#include "play/CoinEffectController.h"

#include <algorithm>
#include <string>

#include "platform/core/CloneMap.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace quillmoor {

namespace Wait = platform::Wait;

void CoinEffectController::RemapReferences(const platform::CloneMap& map) {
  rectTransform = map.Map(rectTransform);
  updateCoinPanel = map.Map(updateCoinPanel);
  rewardCoinPanel = map.Map(rewardCoinPanel);
  canvasGroup = map.Map(canvasGroup);
  coinText = map.Map(coinText);
}

// The magnitude is negated as unsigned, so even the lowest 64-bit amount, which has no positive
// counterpart, is written correctly.
std::string CoinEffectController::SignedAmountText(int64_t amount) {
  // The sign is the prefix and the number its magnitude, so a negative
  // amount reads "-30", not "--30".
  const uint64_t magnitude = amount < 0 ? 0 - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
  // Appended rather than joined with +, which GCC 12 misreports under
  // -Wrestrict in optimised builds.
  std::string text(amount > 0 ? "+" : "-");
  text += std::to_string(magnitude);
  return text;
}

void CoinEffectController::SetAlpha(float alpha) {
  if (auto* group = canvasGroup.Get()) group->Alpha = alpha;
}

void CoinEffectController::OnInitCoinRewardEffect(int index, glm::vec2 firstPos, glm::vec2 finalPos,
                                                  std::function<void()> callback) {
  SetAlpha(1.0f);
  if (auto* panel = updateCoinPanel.Get()) panel->SetActive(false);
  if (auto* panel = rewardCoinPanel.Get()) panel->SetActive(true);
  StartTask(CRRewardEffect(index, firstPos, finalPos, std::move(callback)));
}

void CoinEffectController::OnInitCoinUpdateEffect(glm::vec2 targetPos, int64_t amount, std::function<void()> callback) {
  SetAlpha(1.0f);
  if (auto* panel = updateCoinPanel.Get()) panel->SetActive(true);
  if (auto* panel = rewardCoinPanel.Get()) panel->SetActive(false);
  if (auto* text = coinText.Get()) text->SetText(SignedAmountText(amount));
  StartTask(CRUpdateEffect(targetPos, std::move(callback)));
}

platform::Task CoinEffectController::CRMove(glm::vec2 target, float seconds, bool fade) {
  auto* rect = rectTransform.Get();
  // Read when the move begins, so the second leg of a reward flight continues from where the burst
  // ended. Without a rect the start equals the target.
  const glm::vec2 start = rect ? rect->AnchoredPosition() : target;
  float elapsed = 0.0f;
  while (elapsed < seconds) {
    // Time advances before placing, and the clamp makes the last step land exactly on target even
    // when a long frame overshoots the duration.
    elapsed += platform::Time::Delta();
    const float f = std::clamp(elapsed / seconds, 0.0f, 1.0f);
    if (auto* r = rectTransform.Get()) r->SetAnchoredPosition(start + (target - start) * f);
    if (fade) SetAlpha(1.0f - f);
    co_await Wait::Frame();
  }
}

platform::Task CoinEffectController::CRRewardEffect(int index, glm::vec2 firstPos, glm::vec2 finalPos,
                                                    std::function<void()> callback) {
  co_await CRMove(firstPos, BurstSeconds, false);
  // Staggers the coins of a burst: index 5 waits 0.05 s, so its whole flight takes about 0.55 s,
  // while index 0 leaves without waiting.
  if (index > 0) co_await Wait::Seconds(index * LeaveIntervalSeconds);
  co_await CRMove(finalPos, FlySeconds, false);
  Finish(callback);
}

platform::Task CoinEffectController::CRUpdateEffect(glm::vec2 targetPos, std::function<void()> callback) {
  co_await CRMove(targetPos, DriftSeconds, true);
  Finish(callback);
}

void CoinEffectController::Finish(const std::function<void()>& callback) {
  // The callback runs while the widget is still active, so a pool searched for inactive widgets
  // does not offer this one yet.
  if (callback) callback();
  SetAlpha(1.0f);
  // Back to its screen's pool. This ends the running task too, so nothing
  // may follow.
  Owner().SetActive(false);
}

}  // namespace quillmoor
