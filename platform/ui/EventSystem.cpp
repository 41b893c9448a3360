/*
 * Turns one frame of pointer and keyboard state into callbacks on UI controls. OnUpdate obtains
 * the state, from PointerSource if one is set, and Process handles press, drag, release and then
 * keyboard input in that order. Two references carry over between frames: the control being
 * pressed and the one holding keyboard focus. Hit tests walk the drawn graphics and climb from the
 * topmost one to a control.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>

#include <SDL2/SDL.h>

#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiTraversal.h"

namespace platform {
namespace {
std::vector<EventSystem*>& EnabledSystems() {
  static std::vector<EventSystem*> list;
  return list;
}

struct TextInputHandlers {
  std::function<void()> Start = [] { Input::StartTextInput(); };
  std::function<void()> Stop = [] { Input::StopTextInput(); };
};
TextInputHandlers& Handlers() {
  static TextInputHandlers handlers;
  return handlers;
}
}  // namespace

// The system enabled last wins; when it is disabled, the one enabled before it takes over again.
EventSystem* EventSystem::Current() { return EnabledSystems().empty() ? nullptr : EnabledSystems().back(); }

void EventSystem::OnEnable() { EnabledSystems().push_back(this); }

void EventSystem::OnDisable() {
  std::erase(EnabledSystems(), this);
  SetSelected(nullptr);
  // A control still held gets its release, so it does not stay pressed, but no click follows.
  if (Selectable* p = pressed.Get()) p->OnPointerUp(pointer);
  pressed.Reset();
}

void EventSystem::OnUpdate() {
  if (Current() != this) return;
  Process(PointerSource ? PointerSource() : ReadPointerState());
}

void EventSystem::SetSelected(Selectable* selectable) {
  Selectable* previous = selected.Get();
  if (previous == selectable) return;
  // Stored before the callbacks run, so code they call already sees the new selection.
  selected.Reset(selectable);
  if (previous) previous->OnDeselect();
  if (selectable) selectable->OnSelect();
}

Selectable* FindSelectable(SceneObject* object) {
  // Climbs the parents, so a press on a label inside a button reaches the button. Disabled
  // controls are passed over in favour of one further up.
  for (Transform* t = object ? &object->Transform() : nullptr; t; t = t->Parent())
    if (Selectable* s = t->Object().GetComponent<Selectable>(); s && s->IsActiveAndEnabled()) return s;
  return nullptr;
}

void EventSystem::Process(const PointerState& state) {
  pointer.Position = state.Position;
  const auto topControl = [&]() -> Selectable* {
    RaycastAll(state.Position, hits);
    // Only the topmost graphic counts: if it has no control on or above it, it still shields the
    // controls drawn beneath it.
    return hits.empty() ? nullptr : FindSelectable(hits.front().Object);
  };

  if (state.Pressed) {
    if (Selectable* old = pressed.Get()) old->OnPointerUp(pointer);  // a release we never saw
    pointer.PressPosition = state.Position;
    Selectable* target = topControl();
    // A press on a non-interactable control counts as a press on nothing: it gets no callback, and
    // focus is cleared.
    if (target && !target->IsInteractable()) target = nullptr;
    pressed.Reset(target);
    // Pressing anything else, or nothing, moves the keyboard focus away.
    SetSelected(target);
    if (target) target->OnPointerDown(pointer);
  }
  // The frame of the press itself sends no drag; dragging starts with the next frame that still
  // holds the button.
  if (state.Held && !state.Pressed) {
    if (Selectable* p = pressed.Get(); p && p->IsInteractable()) p->OnDrag(pointer);
  }
  if (state.Released) {
    if (Selectable* p = pressed.Get()) {
      // Cleared before the callbacks, so the press is already over when they run.
      pressed.Reset();
      p->OnPointerUp(pointer);
      // The hit test is repeated at the release position, so sliding off the control before
      // letting go cancels the click. Press and release in the same frame still make a click, as
      // both blocks run in turn.
      if (p->IsInteractable() && topControl() == p) p->OnPointerClick(pointer);
    }
  }

  Selectable* focus = selected.Get();
  if (focus && !focus->IsInteractable()) {
    SetSelected(nullptr);
    // Text and keys that arrived in this frame are then dropped rather than sent to a control that
    // can no longer use them.
    focus = nullptr;
  }
  if (focus && !state.TextTyped.empty()) focus->OnTextInput(state.TextTyped);
  for (SDL_Keycode key : state.KeysDown) {
    focus = selected.Get();  // a key may end the edit
    if (!focus) break;
    focus->OnKeyDown(key, state.CtrlHeld);
  }
}

void EventSystem::RaycastAll(glm::vec2 screenPoint, std::vector<UiRaycastResult>& results) {
  results.clear();
  WalkCanvases([&](const UiVisit& visit) {
    // Returning here skips just this graphic; the walk goes on, so what lies behind it can still
    // be hit.
    if (!visit.Target->RaycastTarget || !visit.Groups.BlocksRaycasts) return;
    glm::vec2 local;
    if (!visit.Geometry->ScreenToLocal(screenPoint, local) || !visit.Geometry->Contains(local)) return;
    results.push_back({visit.Target, &visit.Target->Owner(), visit.SourceCanvas, visit.Depth});
  });
  std::reverse(results.begin(), results.end());  // drawn last is on top
}

bool EventSystem::IsPointerOverUI(glm::vec2 screenPoint) {
  std::vector<UiRaycastResult> results;
  RaycastAll(screenPoint, results);
  return !results.empty();
}

void EventSystem::SetTextInputHandlers(std::function<void()> start, std::function<void()> stop) {
  // Both handlers return to the Input defaults first, so an empty argument restores the default
  // instead of keeping an earlier handler.
  Handlers() = TextInputHandlers{};
  if (start) Handlers().Start = std::move(start);
  if (stop) Handlers().Stop = std::move(stop);
}

void EventSystem::StartTextInput() { Handlers().Start(); }
void EventSystem::StopTextInput() { Handlers().Stop(); }

PointerState ReadPointerState() {
  // The keys the controls act on; everything else reaches them as typed text.
  static constexpr SDL_Keycode EditingKeys[] = {SDLK_BACKSPACE, SDLK_DELETE, SDLK_LEFT,     SDLK_RIGHT, SDLK_HOME,
                                                SDLK_END,       SDLK_RETURN, SDLK_KP_ENTER, SDLK_ESCAPE, SDLK_a};
  PointerState state;
  state.Position = Input::MousePosition();
  state.Pressed = Input::GetMouseButtonDown(MouseLeft);
  state.Held = Input::GetMouseButton(MouseLeft);
  state.Released = Input::GetMouseButtonUp(MouseLeft);
  state.TextTyped = Input::TextTyped();
  for (SDL_Keycode key : EditingKeys)
    if (Input::GetKeyDown(key)) state.KeysDown.push_back(key);
  // The GUI keys count as Ctrl too, so Command shortcuts work on macOS.
  state.CtrlHeld = Input::GetKey(SDLK_LCTRL) || Input::GetKey(SDLK_RCTRL) || Input::GetKey(SDLK_LGUI) ||
                   Input::GetKey(SDLK_RGUI);
  return state;
}

}  // namespace platform
