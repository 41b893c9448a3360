#pragma once
#include <cstdint>
#include <functional>

#include <glm/vec2.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace quillmoor {

/// The flying-coin widget of the screens that show coins: either a coin icon
/// that bursts out and flies to the coin counter, or a signed amount label
/// that drifts away while it fades. Pooled by its screen: the caller takes an
/// inactive one, activates it and starts one of the two; when done it calls
/// back and deactivates itself. Positions are anchored positions in the space
/// of the screen that owns it, in UI units.
class CoinEffectController : public platform::ComponentOf<CoinEffectController> {
 public:
  /// Seconds of game time of the burst to the first point.
  static constexpr float BurstSeconds = 0.2f;
  /// Seconds between coins of one burst leaving for the counter, per index.
  static constexpr float LeaveIntervalSeconds = 0.01f;
  /// Seconds of the flight to the final point.
  static constexpr float FlySeconds = 0.3f;
  /// Seconds the amount label drifts and fades.
  static constexpr float DriftSeconds = 0.5f;

  // Settings from the template; all in this object's tree.
  platform::Ref<platform::RectTransform> rectTransform;
  /// Panel of the signed amount label.
  platform::Ref<platform::SceneObject> updateCoinPanel;
  /// Panel of the coin icon.
  platform::Ref<platform::SceneObject> rewardCoinPanel;
  platform::Ref<platform::CanvasGroup> canvasGroup;
  platform::Ref<platform::Text> coinText;

  platform::RectTransform* RectTransform() const { return rectTransform.Get(); }

  /// A coin icon that bursts from where it is to firstPos, waits index ×
  /// LeaveIntervalSeconds and flies to finalPos; then callback (may be empty).
  void OnInitCoinRewardEffect(int index, glm::vec2 firstPos, glm::vec2 finalPos, std::function<void()> callback);
  /// The label "+N" (N > 0) or "-N" (the magnitude otherwise) drifting from
  /// where it is to targetPos while it fades out; then callback.
  void OnInitCoinUpdateEffect(glm::vec2 targetPos, int64_t amount, std::function<void()> callback);

  /// The label text for an amount: "+150", "-30", "-0".
  static std::string SignedAmountText(int64_t amount);

  void RemapReferences(const platform::CloneMap& map) override;

 private:
  platform::Task CRRewardEffect(int index, glm::vec2 firstPos, glm::vec2 finalPos, std::function<void()> callback);
  platform::Task CRUpdateEffect(glm::vec2 targetPos, std::function<void()> callback);
  /// Moves the anchored position linearly to target over the seconds; with
  /// fade, the group alpha goes from 1 to 0 along.
  platform::Task CRMove(glm::vec2 target, float seconds, bool fade);
  void Finish(const std::function<void()>& callback);
  void SetAlpha(float alpha);
};

}  // namespace quillmoor
