#pragma once

namespace platform {

/// Draws every canvas into the current GL framebuffer (GL 3.3 core, keeping
/// to what GLES 3 has): one vertex stream per frame, one draw per run of
/// graphics sharing a texture. The UI installs itself in the frame's UI phase
/// when the first canvas is enabled and draws whenever a GL context is
/// current; without one (plain logic tests) it does nothing.
class UiRenderer {
 public:
  struct Stats {
    int DrawCalls = 0;
    int Vertices = 0;
    int Graphics = 0;
  };
  /// Draws the UI now, over the viewport of the screen size.
  static void Render();
  /// What the last Render drew.
  static Stats LastFrame();
  /// Frees the renderer's GL objects; call while the context is still current,
  /// before destroying it. The next Render creates them again.
  static void ReleaseGraphicsResources();
};

}  // namespace platform
