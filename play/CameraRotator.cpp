/*
 * Scales each frame's turn by elapsed time, keeping speed independent of frame rate.
 */
#include "play/CameraRotator.h"

#include "platform/core/Time.h"

namespace quillmoor {

void CameraRotator::OnUpdate() {
  GetTransform().Rotate({0.0f, 1.0f, 0.0f}, DegreesPerSecond * platform::Time::Delta(), true);
}

}  // namespace quillmoor
