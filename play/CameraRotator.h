#pragma once
#include "platform/core/Component.h"

namespace quillmoor {

/// Turns its object slowly about the vertical axis: 10 degrees per second of
/// game time, in the negative sense.
class CameraRotator : public platform::ComponentOf<CameraRotator> {
 public:
  static constexpr float DegreesPerSecond = -10.0f;
  void OnUpdate() override;
};

}  // namespace quillmoor
