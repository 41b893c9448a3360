#pragma once
#include "platform/core/CloneMap.h"
#include "platform/core/Component.h"

namespace platform {
class SpriteRenderer;
}

namespace quillmoor {

/// The ice over a frozen block.
class FrozenStateController : public platform::ComponentOf<FrozenStateController> {
 public:
  platform::SpriteRenderer* frozenSprite = nullptr;

  /// Shows the ice.
  void OnInit();
  /// Hides the ice and deactivates the overlay.
  void BreakState();

  void RemapReferences(const platform::CloneMap& map) override;
};

}  // namespace quillmoor
