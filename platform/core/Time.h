#pragma once
#include <cstdint>

namespace platform {

/// The clocks of the frame loop. Game time is scaled by the time scale;
/// unscaled (real) time is not. Everything advances once per frame by the
/// delta the frame driver injects, so headless runs are exactly repeatable.
struct FrameClock {
  /// Seconds of game time this frame (unscaled delta × time scale).
  float Delta = 0.0f;
  /// Seconds of real time this frame.
  float UnscaledDelta = 0.0f;
  float TimeScale = 1.0f;
  /// Seconds of game time since the engine started.
  double SinceStart = 0.0;
  /// Seconds of real time since the engine started.
  double UnscaledSinceStart = 0.0;
  /// Number of frames begun so far; the first frame is 1.
  int64_t FrameCount = 0;
  /// Frames per second the windowed loop is capped at.
  int TargetFrameRate = 60;

  void Advance(double unscaledDelta);
};

/// Read-only view of the current engine's clocks for game code.
class Time {
 public:
  /// Fixed physics step in seconds of game time (60 Hz).
  static constexpr float FixedDelta = 1.0f / 60.0f;
  /// Tolerance when comparing times to deadlines, so that 120 frames of 1/60 s
  /// reach a 2 s deadline exactly despite rounding of the sum.
  static constexpr double Epsilon = 1e-6;

  static float Delta();
  static float UnscaledDelta();
  static float Scale();
  static void SetScale(float scale);
  static double SinceStart();
  static double UnscaledSinceStart();
  static int64_t FrameCount();
  static int TargetFrameRate();
  static void SetTargetFrameRate(int fps);
};

}  // namespace platform
