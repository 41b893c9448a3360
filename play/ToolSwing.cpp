/*
 * Turns a tool's part from one rotation to another, one step a frame, by feeding the eased share
 * of elapsed time into a normalised quaternion blend.
 */
#include "play/ToolSwing.h"

#include <algorithm>

#include "play/EasyType.h"
#include "platform/core/Component.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace quillmoor {

glm::quat Nlerp(glm::quat from, glm::quat to, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  // q and -q are the same rotation; a negative dot means the blend would take the longer way
  // round.
  if (glm::dot(from, to) < 0.0f) to = -to;
  const glm::quat mixed = from * (1.0f - t) + to * t;
  const float length = glm::length(mixed);
  // Guards the division when the mix has almost no length.
  return length > 1e-6f ? mixed / length : to;
}

platform::Task CRSwingPhase(platform::Ref<platform::Component> tool, platform::Transform* part, SwingSpace space,
                            glm::quat from, glm::quat to, LerpType curve, float length) {
  float elapsed = 0.0f;
  do {
    if (!tool || !part) co_return;
    elapsed += platform::Time::Delta();
    // A length of 0 reads the curve at 1, and the loop ends after that single step.
    const float value = EasyType::MatchedLerpType(curve, length > 0.0f ? elapsed / length : 1.0f);
    const glm::quat rotation = Nlerp(from, to, value);
    if (space == SwingSpace::World)
      part->SetRotation(rotation);
    else
      part->SetLocalRotation(rotation);
    co_await platform::Wait::Frame();
  } while (elapsed + static_cast<float>(platform::Time::Epsilon) < length);
}

}  // namespace quillmoor
