/*
 * Toggles the ice sprite together with the frozen state; breaking it also deactivates the owner
 * object, and cloning passes the sprite pointer through the clone map.
 */
#include "board/FrozenStateController.h"

#include "platform/render/effects/Sprite.h"

namespace quillmoor {

void FrozenStateController::OnInit() {
  if (frozenSprite) frozenSprite->SetEnabled(true);
}

void FrozenStateController::BreakState() {
  if (frozenSprite) frozenSprite->SetEnabled(false);
  Owner().SetActive(false);
}

void FrozenStateController::RemapReferences(const platform::CloneMap& map) { frozenSprite = map.Map(frozenSprite); }

}  // namespace quillmoor
