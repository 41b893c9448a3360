#pragma once
#include <string>

#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace platform {

/// A one-label text input. Pressing it focuses it: the keyboard opens (SDL
/// text input) and the whole text is selected; typed text replaces the
/// selection at the caret; Backspace, Delete, arrows, Home and End edit and
/// move; Ctrl+A selects all; Return ends the edit. Pressing anywhere else
/// (or deselecting) ends it too and closes the keyboard.
class InputField : public ComponentOf<InputField, Selectable> {
 public:
  const std::string& GetText() const { return text; }
  /// Replaces the text (cut to the character limit) and raises OnValueChanged
  /// when it differs.
  void SetText(std::string value);
  /// Most code points accepted; 0 means no limit.
  int CharacterLimit = 0;

  /// The label that shows the text.
  Ref<Text> TextComponent;
  /// Shown while the text is empty.
  Ref<Graphic> Placeholder;
  /// A graphic placed at the caret while focused (a child of the label's
  /// object, anchored at its bottom-left); optional.
  Ref<RectTransform> Caret;
  /// A graphic stretched over the selection on the caret's line; optional,
  /// same placement rules as the caret.
  Ref<RectTransform> Selection;
  /// Caret blinks per second (0: steady).
  float CaretBlinkRate = 1.7f;

  bool IsFocused() const { return focused; }
  /// Byte offsets into the text: the caret and the other end of the selection.
  int CaretIndex() const { return caret; }
  int SelectionAnchor() const { return anchor; }
  bool HasSelection() const { return caret != anchor; }
  void ActivateInputField();
  void DeactivateInputField();
  void SelectAll();

  UiEvent<const std::string&> OnValueChanged;
  /// Raised when an edit ends (Return, or focus lost) with the final text.
  UiEvent<const std::string&> OnEndEdit;

  void OnPointerDown(const PointerEventData& data) override;
  void OnDeselect() override;
  void OnTextInput(const std::string& typed) override;
  void OnKeyDown(SDL_Keycode key, bool ctrl) override;
  void OnStart() override;
  void OnLateUpdate() override;
  void OnDisable() override;
  void RemapReferences(const CloneMap& map) override;

 private:
  void ReplaceSelection(std::string_view with);
  void Refresh();
  void PlaceCaret();

  std::string text;
  int caret = 0;
  int anchor = 0;
  bool focused = false;
  double focusedAt = 0.0;
};

}  // namespace platform
