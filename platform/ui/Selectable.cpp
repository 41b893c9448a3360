/*
 * Keeps a control's pressed flag and turns it, with the interactable state, into a tint on the
 * target graphic. The default late update repeats the tinting, which picks up changes that pass
 * through no setter here, such as a group above being switched.
 */
#include "platform/ui/Selectable.h"

#include "platform/core/CloneMap.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"

namespace platform {

void Selectable::SetInteractable(bool value) {
  interactable = value;
  // Without this, a control disabled mid-press would look pressed when enabled again.
  if (!value) isPressed = false;
  RefreshTint();
}

bool Selectable::IsInteractable() const {
  return interactable && IsActiveAndEnabled() && GroupState::Of(Owner()).Interactable;
}

void Selectable::OnPointerDown(const PointerEventData&) {
  isPressed = true;
  RefreshTint();
}

void Selectable::OnPointerUp(const PointerEventData&) {
  isPressed = false;
  RefreshTint();
}

void Selectable::OnStart() { RefreshTint(); }

void Selectable::OnDisable() {
  isPressed = false;
  RefreshTint();
}

void Selectable::RefreshTint() {
  Graphic* target = TargetGraphic.Get();
  if (!target) return;
  if (!IsInteractable())
    target->SetTint(DisabledColor);
  else
    target->SetTint(isPressed ? PressedColor : NormalColor);
}

void Selectable::RemapReferences(const CloneMap& map) { TargetGraphic = map.Map(TargetGraphic); }

}  // namespace platform
