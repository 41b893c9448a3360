#pragma once
#include <functional>

#include <SDL.h>

namespace platform {

class Engine;

/// Drains SDL's event queue once per frame, at the start of the frame (the
/// Input phase), so every component sees the same input state for the whole
/// frame. Each event updates Input and is then handed to every listener: the
/// window (resize, quit), UI text fields and the overlay listen here rather
/// than polling SDL themselves, because an event can only be polled once.
///
/// The host creates one pump per engine and keeps it alive as long as the
/// engine runs frames. Creating a pump clears Input's state. The queue is
/// polled only while SDL's video or events subsystem is initialised; scripted
/// input (ScriptedInput) is delivered through the pump either way.
class EventPump {
 public:
  using Listener = std::function<void(const SDL_Event&)>;

  explicit EventPump(Engine& engine);
  ~EventPump();
  EventPump(const EventPump&) = delete;
  EventPump& operator=(const EventPump&) = delete;

  /// Adds a callback that receives every event after Input has applied it;
  /// returns an id for RemoveListener. Listeners are called in the order they
  /// were added and may add or remove listeners while being called.
  static int AddListener(Listener listener);
  /// Removes a listener; unknown ids are ignored. A listener removed during
  /// delivery is not called again, not even for the rest of the same event.
  static void RemoveListener(int id);

  /// Applies one event to Input and hands it to the listeners, as if SDL had
  /// reported it this frame. Used by ScriptedInput; must run in the Input phase
  /// (after the frame's state was advanced) to count for this frame.
  static void Dispatch(const SDL_Event& event);

 private:
  void PumpFrame();

  Engine& engine;
  int hookId = 0;
};

}  // namespace platform
