#pragma once
#include <memory>
#include <vector>

#include "platform/core/CloneMap.h"
#include "platform/core/Component.h"
#include "platform/core/Task.h"

namespace platform {
class SpriteRenderer;
class Sprite;
class Text;
}  // namespace platform

namespace quillmoor {

class BlockController;

/// The flames over a decaying block and their countdown: the seconds left
/// are shown rounded up; at zero the block decays and the attempt is lost.
/// The countdown stops for good once the attempt is no longer in play.
class DecayStateController : public platform::ComponentOf<DecayStateController> {
 public:
  // ---- parts of the overlay template ----
  /// The overlay's visual; kept facing world forward whatever the block's turn.
  platform::SceneObject* stateModel = nullptr;
  platform::SpriteRenderer* flamesRenderer = nullptr;
  /// The countdown label (a screen-space text kept over the overlay).
  platform::Text* countdownText = nullptr;
  std::vector<std::shared_ptr<const platform::Sprite>> flamesSprites;
  /// Seconds of game time per flame frame.
  float flamesAnimSpeed = 0.1f;
  /// The countdown pauses while false (nothing in play changes it).
  bool activeCount = true;

  float TimeRemaining() const { return timeRemaining; }
  float DecayTime() const { return decayTime; }
  BlockController* OwnerBlock() const { return ownerBlock; }

  /// Starts the flames and a countdown of `time` seconds for the block.
  void OnInit(BlockController* owner, float time);
  /// Stops the countdown and the flames and deactivates the overlay.
  void BreakState();

  void OnLateUpdate() override;
  void RemapReferences(const platform::CloneMap& map) override;

 private:
  platform::Task CRFlamesAnim();
  platform::Task CRCountdown();
  void ShowCount(int value);
  void RemapLabel(const platform::CloneMap& map);

  BlockController* ownerBlock = nullptr;
  platform::TaskHandle countdownTask;
  platform::TaskHandle flamesAnimTask;
  float timeRemaining = 0.0f;
  float decayTime = 0.0f;
};

}  // namespace quillmoor
