#pragma once
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace platform {

/// The screen the game draws on, in pixels. Screen space has its origin at the
/// bottom-left corner with y up. The window sets the size on every resize;
/// cameras and canvases read it each frame. Tests set it directly.
class Screen {
 public:
  static int Width();
  static int Height();
  /// Width ÷ height.
  static float Aspect();
  static void SetSize(int width, int height);
  /// The part of the screen free of notches and rounded corners: (x, y, width,
  /// height) in pixels from the bottom-left. The whole screen on desktop.
  static glm::vec4 SafeArea();
  /// Sets a safe area (tests mimic a notch); a zero-size area means "whole screen".
  static void SetSafeArea(glm::vec4 area);
};

}  // namespace platform
