/*
 * Steps the frame clock and offers the current engine's clock through static calls. Without an
 * engine the getters return fixed defaults, such as 0 seconds or scale 1; the setters have no such
 * fallback.
 */
#include "platform/core/Time.h"

#include "platform/core/Engine.h"

namespace platform {

void FrameClock::Advance(double unscaledDelta) {
  // A negative step counts as zero, so time never runs back, though the frame is still counted.
  if (unscaledDelta < 0.0) unscaledDelta = 0.0;
  ++FrameCount;
  UnscaledDelta = static_cast<float>(unscaledDelta);
  Delta = static_cast<float>(unscaledDelta * TimeScale);
  UnscaledSinceStart += unscaledDelta;
  // Summed in double from the argument, not from the rounded float Delta. At scale 0.5 a step of
  // 0.02 s adds 0.01 s here.
  SinceStart += unscaledDelta * TimeScale;
}

namespace {
FrameClock& Clock() { return Engine::Current().Clock(); }
}  // namespace

float Time::Delta() { return Engine::HasCurrent() ? Clock().Delta : 0.0f; }
float Time::UnscaledDelta() { return Engine::HasCurrent() ? Clock().UnscaledDelta : 0.0f; }
float Time::Scale() { return Engine::HasCurrent() ? Clock().TimeScale : 1.0f; }
void Time::SetScale(float scale) { Clock().TimeScale = scale < 0.0f ? 0.0f : scale; }
double Time::SinceStart() { return Engine::HasCurrent() ? Clock().SinceStart : 0.0; }
double Time::UnscaledSinceStart() { return Engine::HasCurrent() ? Clock().UnscaledSinceStart : 0.0; }
int64_t Time::FrameCount() { return Engine::HasCurrent() ? Clock().FrameCount : 0; }
int Time::TargetFrameRate() { return Engine::HasCurrent() ? Clock().TargetFrameRate : 60; }
void Time::SetTargetFrameRate(int fps) { Clock().TargetFrameRate = fps; }

}  // namespace platform
