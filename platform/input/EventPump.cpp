#include "platform/input/EventPump.h"

#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"

namespace platform {
namespace {

struct Entry {
  int Id;
  EventPump::Listener Fn;
  bool Removed = false;
};

struct Listeners {
  std::vector<std::shared_ptr<Entry>> list;
  int nextId = 1;
};

Listeners& L() {
  static Listeners listeners;
  return listeners;
}

}  // namespace

EventPump::EventPump(Engine& engine) : engine(engine) {
  Input::Reset();
  // SDL switches text input on with the video subsystem; the game turns it on
  // only while a text field has focus, so a phone keeps its keyboard closed.
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_StopTextInput();
  hookId = engine.AddFrameHook(FramePhase::Input, [this] { PumpFrame(); });
}

EventPump::~EventPump() { engine.RemoveFrameHook(hookId); }

int EventPump::AddListener(Listener listener) {
  const int id = L().nextId++;
  L().list.push_back(std::make_shared<Entry>(Entry{id, std::move(listener)}));
  return id;
}

void EventPump::RemoveListener(int id) {
  std::erase_if(L().list, [id](const std::shared_ptr<Entry>& e) {
    if (e->Id != id) return false;
    e->Removed = true;
    return true;
  });
}

void EventPump::Dispatch(const SDL_Event& event) {
  Input::HandleEvent(event);
  // A snapshot, so listeners may add or remove listeners while being called;
  // the Removed flag stops a listener removed by an earlier one.
  const std::vector<std::shared_ptr<Entry>> snapshot = L().list;
  for (const std::shared_ptr<Entry>& e : snapshot)
    if (!e->Removed) e->Fn(event);
}

void EventPump::PumpFrame() {
  Input::BeginFrame();
  if (SDL_WasInit(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) Dispatch(event);
  }
  ScriptedInput::DeliverAll(Time::FrameCount());
}

}  // namespace platform
