#pragma once
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "platform/render/Bitmap.h"

union SDL_Event;
struct SDL_Window;

namespace platform {

class Engine;

struct WindowSettings {
  std::string Title = "Quillmoor";
  /// Size in pixels; portrait, half the 1080 × 1920 reference by default.
  int Width = 540;
  int Height = 960;
  /// Draw off-screen on the software GL driver: no display, no sound card
  /// (SDL's offscreen video and dummy audio drivers are selected).
  bool Headless = false;
  /// Wait for the display's refresh when presenting (windowed only).
  bool VSync = true;
};

/// The game's window and its GL context (OpenGL 3.3 core, kept to what
/// OpenGL ES 3 also has). Sets the screen size on creation and on every
/// resize. SDL's event queue belongs to the input facility's EventPump; the
/// window listens there for resize and quit events.
class Window {
 public:
  /// Opens the window; null and one log line when SDL or GL refuse.
  static std::unique_ptr<Window> Create(const WindowSettings& settings);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  bool Headless() const { return headless; }
  /// The drawable size in pixels.
  glm::ivec2 Size() const;
  /// Resizes the window (and the screen size).
  void SetSize(int width, int height);

  /// Reacts to resize and quit events; others are ignored.
  void HandleEvent(const SDL_Event& event);
  /// True once the window was closed or quitting was asked for.
  bool QuitRequested() const { return quitRequested; }
  void RequestQuit() { quitRequested = true; }

  /// Registers Present() in the engine's Present phase. Careful: the hook is
  /// removed when the window goes, so the window must go before the engine.
  void AttachTo(Engine& engine);
  /// Shows the frame drawn so far; keeps a copy of it first when asked to.
  /// Off-screen, where there is nothing to show, it still hands the frame to
  /// the GL driver and waits for the frame before it, as a display would.
  void Present();

  /// Reads back what has been drawn since the last present.
  Bitmap ReadFrame() const;
  /// When on, every Present keeps a copy of the frame it shows (costly: a
  /// full read-back). Turn it on before the frame you want to keep.
  void SetKeepLastFrame(bool keep) { keepLastFrame = keep; }
  /// The frame kept by the last Present (empty when none was kept).
  const Bitmap& LastFrame() const { return lastFrame; }

 private:
  Window() = default;
  void SyncScreenSize();

  SDL_Window* window = nullptr;
  void* context = nullptr;
  bool headless = false;
  // SDL's offscreen video driver draws into a pbuffer, whose swap does nothing.
  bool offscreen = false;
  // The GL fence (a GLsync) behind the last frame presented off-screen.
  void* presentedFence = nullptr;
  bool quitRequested = false;
  bool keepLastFrame = false;
  Bitmap lastFrame;
  Engine* attached = nullptr;
  int presentHook = 0;
  int eventListener = 0;
};

}  // namespace platform
