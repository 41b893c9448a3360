/*
 * Edits one line of UTF-8 text with a caret, a selection and keyboard focus. The caret and anchor
 * are byte offsets kept on code-point boundaries, and the selection is the span between them,
 * empty when they are equal. Typed text and deletions both go through ReplaceSelection, which
 * applies the character limit; Refresh then pushes the text to the label and PlaceCaret moves the
 * caret and selection graphics. Activation and deactivation keep the focus flag, text input and
 * the event system's selected control in step.
 */
#include "platform/ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "platform/core/CloneMap.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace platform {
namespace {
constexpr float CaretWidth = 3.0f;

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

int CodePointCount(std::string_view s) {
  int n = 0;
  for (char c : s)
    if (!IsContinuation(c)) ++n;
  return n;
}

// The first `count` code points of s.
std::string_view FirstCodePoints(std::string_view s, int count) {
  size_t i = 0;
  for (int seen = 0; i < s.size(); ++i) {
    // Stops at the lead byte of the code point after the last one wanted, so a multi-byte
    // character is not cut.
    if (!IsContinuation(s[i]) && seen++ == count) break;
  }
  return s.substr(0, i);
}

// Steps back over continuation bytes to a lead byte: from offset 3, after a three-byte character,
// it returns 0.
int PreviousBoundary(const std::string& s, int i) {
  if (i <= 0) return 0;
  --i;
  while (i > 0 && IsContinuation(s[static_cast<size_t>(i)])) --i;
  return i;
}

int NextBoundary(const std::string& s, int i) {
  const int n = static_cast<int>(s.size());
  if (i >= n) return n;
  ++i;
  while (i < n && IsContinuation(s[static_cast<size_t>(i)])) ++i;
  return i;
}
}  // namespace

void InputField::SetText(std::string value) {
  if (CharacterLimit > 0) value = std::string(FirstCodePoints(value, CharacterLimit));
  // Compared after the limit is applied, so text that is cut to the current value raises no
  // OnValueChanged.
  if (value == text) return;
  text = std::move(value);
  caret = anchor = static_cast<int>(text.size());
  Refresh();
  OnValueChanged(text);
}

void InputField::ActivateInputField() {
  if (focused || !IsInteractable()) return;
  focused = true;
  focusedAt = Time::UnscaledSinceStart();
  EventSystem::StartTextInput();
  if (EventSystem* events = EventSystem::Current(); events && events->Selected() != this) events->SetSelected(this);
  SelectAll();
}

void InputField::DeactivateInputField() {
  if (!focused) return;
  // Cleared before SetSelected, since deselecting can call this method again through OnDeselect;
  // the check above then returns and OnEndEdit is raised once.
  focused = false;
  EventSystem::StopTextInput();
  anchor = caret;
  Refresh();
  if (EventSystem* events = EventSystem::Current(); events && events->Selected() == this) events->SetSelected(nullptr);
  OnEndEdit(text);
}

void InputField::SelectAll() {
  anchor = 0;
  caret = static_cast<int>(text.size());
  Refresh();
}

void InputField::OnPointerDown(const PointerEventData& data) {
  Selectable::OnPointerDown(data);
  ActivateInputField();
}

void InputField::OnDeselect() { DeactivateInputField(); }

void InputField::OnTextInput(const std::string& typed) {
  if (!focused) return;
  // One line: control characters (new lines, tabs) are not taken.
  std::string clean;
  clean.reserve(typed.size());
  // Bytes of multi-byte characters are 0x80 or above and pass; without the unsigned cast they
  // could be negative and be dropped.
  for (char c : typed)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) clean += c;
  if (!clean.empty()) ReplaceSelection(clean);
}

void InputField::ReplaceSelection(std::string_view with) {
  const int lo = std::min(caret, anchor);
  const int hi = std::max(caret, anchor);
  if (CharacterLimit > 0) {
    // The selected text is about to go, so it does not count: with a limit of 5, five characters
    // and two selected, two can be typed.
    const int kept = CodePointCount(text) - CodePointCount(std::string_view(text).substr(lo, hi - lo));
    with = FirstCodePoints(with, std::max(0, CharacterLimit - kept));
  }
  if (lo == hi && with.empty()) return;
  text.replace(static_cast<size_t>(lo), static_cast<size_t>(hi - lo), with);
  caret = anchor = lo + static_cast<int>(with.size());
  focusedAt = Time::UnscaledSinceStart();  // the caret shows while typing
  Refresh();
  OnValueChanged(text);
}

void InputField::OnKeyDown(SDL_Keycode key, bool ctrl) {
  if (!focused) return;
  const int lo = std::min(caret, anchor);
  const int hi = std::max(caret, anchor);
  switch (key) {
    case SDLK_BACKSPACE:
      // With nothing selected, the previous character is selected first and then removed; at the
      // start of the text the span stays empty and ReplaceSelection does nothing.
      if (!HasSelection()) anchor = PreviousBoundary(text, caret);
      ReplaceSelection("");
      break;
    case SDLK_DELETE:
      if (!HasSelection()) anchor = NextBoundary(text, caret);
      ReplaceSelection("");
      break;
    // With a selection, the arrow collapses it to the edge on that side instead of moving by a
    // character.
    case SDLK_LEFT: caret = anchor = HasSelection() ? lo : PreviousBoundary(text, caret); break;
    case SDLK_RIGHT: caret = anchor = HasSelection() ? hi : NextBoundary(text, caret); break;
    case SDLK_HOME: caret = anchor = 0; break;
    case SDLK_END: caret = anchor = static_cast<int>(text.size()); break;
    case SDLK_a:
      if (ctrl) SelectAll();
      break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_ESCAPE: DeactivateInputField(); break;
    default: break;
  }
  PlaceCaret();
}

void InputField::Refresh() {
  if (Text* label = TextComponent.Get()) label->SetText(text);
  if (Graphic* placeholder = Placeholder.Get()) placeholder->SetEnabled(text.empty());
  PlaceCaret();
}

void InputField::PlaceCaret() {
  Text* label = TextComponent.Get();
  RectTransform* caretRect = Caret.Get();
  RectTransform* selectionRect = Selection.Get();
  // The rate is in blinks per second: at 1 the caret shows for the first half of each second since
  // focusedAt. The first test keeps it on for a rate of 0 or less, and avoids dividing by zero.
  const bool blinkOn =
      CaretBlinkRate <= 0.0f ||
      std::fmod(Time::UnscaledSinceStart() - focusedAt, 1.0 / CaretBlinkRate) < 0.5 / CaretBlinkRate;
  const auto show = [](RectTransform* r, bool visible) {
    if (r && r->Owner().ActiveSelf() != visible) r->Owner().SetActive(visible);
  };
  const bool showCaret = focused && blinkOn && !HasSelection() && label;
  const bool showSelection = focused && HasSelection() && label;
  show(caretRect, showCaret);
  show(selectionRect, showSelection);
  if (!label || (!showCaret && !showSelection)) return;

  // Both graphics are children of the label anchored at its bottom-left, so
  // their positions are measured from that corner.
  const glm::vec4 labelRect = label->LocalRect();
  const glm::vec2 corner{labelRect.x, labelRect.y};
  if (showCaret && caretRect) {
    const glm::vec3 at = label->CaretPosition(caret);
    caretRect->Place({0.0f, 0.0f}, {0.5f, 0.0f}, glm::vec2(at) - corner, {CaretWidth, at.z});
  }
  if (showSelection && selectionRect) {
    const glm::vec3 from = label->CaretPosition(std::min(caret, anchor));
    glm::vec3 to = label->CaretPosition(std::max(caret, anchor));
    // A selection over several lines is shown on its first line, to the edge.
    if (to.y != from.y) to.x = labelRect.x + labelRect.z;
    selectionRect->Place({0.0f, 0.0f}, {0.0f, 0.0f}, glm::vec2(from) - corner, {to.x - from.x, from.z});
  }
}

void InputField::OnStart() {
  Selectable::OnStart();
  caret = anchor = static_cast<int>(text.size());
  Refresh();
}

void InputField::OnLateUpdate() {
  Selectable::OnLateUpdate();
  // Also runs after focus is lost while either graphic is still active, so that it gets hidden.
  if (focused || (Caret && Caret->Owner().ActiveSelf()) || (Selection && Selection->Owner().ActiveSelf()))
    PlaceCaret();
}

void InputField::OnDisable() {
  // Ends the edit first, so that a disabled field does not leave text input open.
  DeactivateInputField();
  Selectable::OnDisable();
}

void InputField::RemapReferences(const CloneMap& map) {
  Selectable::RemapReferences(map);
  TextComponent = map.Map(TextComponent);
  Placeholder = map.Map(Placeholder);
  Caret = map.Map(Caret);
  Selection = map.Map(Selection);
}

}  // namespace platform
