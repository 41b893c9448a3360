#pragma once
#include <glm/vec4.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Signal.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"

namespace platform {

class CloneMap;

/// A notification owned by a component. A cloned component starts with no
/// subscribers: whoever builds the clone wires it again.
template <class... Args>
class UiEvent : public Signal<Args...> {
 public:
  UiEvent() = default;
  UiEvent(const UiEvent&) : Signal<Args...>() {}
  UiEvent& operator=(const UiEvent&) { return *this; }
};

/// Base of the controls: interactable state, a target graphic tinted by the
/// control's state (normal, pressed, disabled) and the pointer and keyboard
/// notices the event system delivers.
class Selectable : public Component {
 public:
  bool Interactable() const { return interactable; }
  void SetInteractable(bool value);
  /// Interactable and no group above forbids it, and active and enabled.
  bool IsInteractable() const;

  /// The graphic tinted by the state; usually the control's own image.
  Ref<Graphic> TargetGraphic;
  glm::vec4 NormalColor{1.0f};
  glm::vec4 PressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  glm::vec4 DisabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  bool IsPressed() const { return isPressed; }

  // ---- from the event system ----
  virtual void OnPointerDown(const PointerEventData& data);
  virtual void OnPointerUp(const PointerEventData& data);
  virtual void OnPointerClick(const PointerEventData& /*data*/) {}
  virtual void OnDrag(const PointerEventData& /*data*/) {}
  virtual void OnSelect() {}
  virtual void OnDeselect() {}
  virtual void OnTextInput(const std::string& /*text*/) {}
  virtual void OnKeyDown(SDL_Keycode /*key*/, bool /*ctrl*/) {}

  void OnStart() override;
  void OnLateUpdate() override { RefreshTint(); }
  void OnDisable() override;
  void RemapReferences(const CloneMap& map) override;

 protected:
  Selectable() = default;
  Selectable(const Selectable& other)
      : Component(other),
        TargetGraphic(other.TargetGraphic),
        NormalColor(other.NormalColor),
        PressedColor(other.PressedColor),
        DisabledColor(other.DisabledColor),
        interactable(other.interactable) {}
  /// Puts the state's colour on the target graphic.
  void RefreshTint();

 private:
  bool interactable = true;
  bool isPressed = false;
};

}  // namespace platform
