#pragma once
#include "platform/ui/Selectable.h"

namespace platform {

/// A control that is clicked by a press and a release over it.
class Button : public ComponentOf<Button, Selectable> {
 public:
  /// Raised once per click while the button is interactable.
  UiEvent<> OnClick;

  void OnPointerClick(const PointerEventData& data) override;
};

}  // namespace platform
