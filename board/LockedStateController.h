#pragma once
#include "platform/core/CloneMap.h"
#include "platform/core/Component.h"

namespace platform {
class SpriteRenderer;
}

namespace quillmoor {

/// A padlock over a block. Behaves like the frozen overlay; no level uses it yet.
class LockedStateController : public platform::ComponentOf<LockedStateController> {
 public:
  platform::SpriteRenderer* lockedSprite = nullptr;

  /// Shows the padlock.
  void OnInit();
  /// Hides the padlock and deactivates the overlay.
  void BreakState();

  void RemapReferences(const platform::CloneMap& map) override;
};

}  // namespace quillmoor
