/*
 * Turns a delivered pointer click into an OnClick event.
 */
#include "platform/ui/Button.h"

namespace platform {

void Button::OnPointerClick(const PointerEventData&) {
  // Checked at click time, so disabling mid-press drops the click.
  if (IsInteractable()) OnClick();
}

}  // namespace platform
