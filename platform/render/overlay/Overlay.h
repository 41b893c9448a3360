#pragma once
#include <functional>
#include <vector>

union SDL_Event;
struct ImGuiContext;

namespace platform {

class Engine;

/// The immediate-mode overlay (Dear ImGui), drawn above everything else in
/// the frame's Overlay phase: developer tools and the recovery screen. It
/// takes SDL events from the input facility's event pump. F1 shows or hides
/// the developer panel (frame time, draw calls, object counts).
///
/// The host makes one after the window, for as long as the engine runs
/// frames. Without a GL context the overlay still builds its windows each
/// frame (so panels can be tested) but draws nothing.
class Overlay {
 public:
  explicit Overlay(Engine& engine);
  ~Overlay();
  Overlay(const Overlay&) = delete;
  Overlay& operator=(const Overlay&) = delete;

  /// The overlay of the running host, or null.
  static Overlay* Current();

  /// Adds a callback that issues ImGui calls every frame; returns an id for
  /// RemovePanel. Panels run in the order they were added, after the
  /// developer panel.
  int AddPanel(std::function<void()> draw);
  void RemovePanel(int id);

  bool DeveloperPanelVisible() const { return developerPanel; }
  void SetDeveloperPanelVisible(bool visible) { developerPanel = visible; }

  /// True when the pointer is over an overlay window, so the game should
  /// ignore it this frame.
  bool WantsPointer() const;
  /// True while an overlay text field has the keyboard.
  bool WantsKeyboard() const;

  /// Applies one SDL event (the event pump calls this).
  void HandleEvent(const SDL_Event& event);
  /// Builds and draws this frame's overlay (the Overlay phase calls this).
  void Render();

 private:
  void DrawDeveloperPanel();
  void DrawData();
  void CreateDeviceObjects();

  Engine& engine;
  ImGuiContext* context = nullptr;
  int hookId = 0;
  int listenerId = 0;
  bool developerPanel = false;
  struct Panel {
    int Id;
    std::function<void()> Draw;
  };
  std::vector<Panel> panels;
  int nextPanelId = 1;
  Overlay* previous = nullptr;

  // GL objects of the overlay's renderer, valid for one context generation.
  unsigned program = 0;
  unsigned vao = 0;
  unsigned vbo = 0;
  unsigned ibo = 0;
  unsigned fontTexture = 0;
  int projectionLocation = -1;
  int textureLocation = -1;
  unsigned long long generation = 0;
};

}  // namespace platform
