#pragma once
#include <functional>

#include "platform/core/CloneMap.h"
#include "platform/core/Component.h"

namespace platform {
class ParticleEffect;
}

namespace quillmoor {

/// The wand power-up's tool: a pooled object whose spinning part turns two
/// full turns over the tapped balloon, leaving a trail. The action that
/// places it runs its animation and sends the balloons from its callback.
class WandController : public platform::ComponentOf<WandController> {
 public:
  /// Degrees the spinning part turns in all.
  static constexpr float TotalTurn = 720.0f;
  /// Seconds of game time the whole spin takes (480° a second).
  static constexpr float SpinDuration = 1.5f;
  /// Degrees after which the callback comes (about 1.04 s into the spin).
  static constexpr float CallbackTurn = 500.0f;

  // ---- template settings (in the wand's own tree) ----
  /// The spinning part; turned about its own vertical axis.
  platform::Transform* parentTrans = nullptr;
  platform::ParticleEffect* trailEffect = nullptr;

  /// Plays the trail and spins parentTrans by 480° a second; the callback
  /// comes the first frame the turn reaches 500°. After 720° the part's local
  /// rotation is reset and the wand deactivates itself (back to its pool).
  /// Run by the action that placed and activated the wand.
  platform::Task CRWandAnim(std::function<void()> callback);

  void RemapReferences(const platform::CloneMap& map) override;
};

}  // namespace quillmoor
