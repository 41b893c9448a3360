/*
 * Switches the lock sprite on and off, tolerating a null sprite, and remaps that pointer when the
 * object is cloned.
 */
#include "board/LockedStateController.h"

#include "platform/render/effects/Sprite.h"

namespace quillmoor {

void LockedStateController::OnInit() {
  if (lockedSprite) lockedSprite->SetEnabled(true);
}

void LockedStateController::BreakState() {
  if (lockedSprite) lockedSprite->SetEnabled(false);
  Owner().SetActive(false);
}

void LockedStateController::RemapReferences(const platform::CloneMap& map) { lockedSprite = map.Map(lockedSprite); }

}  // namespace quillmoor
