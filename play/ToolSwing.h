#pragma once
#include <glm/gtc/quaternion.hpp>

#include "play/LerpType.h"
#include "platform/core/Ref.h"
#include "platform/core/Task.h"

namespace platform {
class Component;
class Transform;
}  // namespace platform

namespace quillmoor {

/// Normalised linear interpolation of two rotations along the shorter way;
/// t is clamped to 0..1, so t = 1 gives exactly `to`.
glm::quat Nlerp(glm::quat from, glm::quat to, float t);

/// Which rotation of the moving part a swing turns.
enum class SwingSpace { World, Local };

/// One phase of a tool's swing: every frame the frame time is added to the
/// elapsed time, the curve is read at elapsed ÷ length and the part's
/// rotation set between from and to by that value (clamped to 0..1); then
/// one frame is waited, until elapsed reaches length (seconds of game time).
/// The first step runs at once. Ends early when the owner tool is gone.
platform::Task CRSwingPhase(platform::Ref<platform::Component> tool, platform::Transform* part, SwingSpace space,
                            glm::quat from, glm::quat to, LerpType curve, float length);

}  // namespace quillmoor
