#pragma once
#include <cstdint>

namespace quillmoor {

/// One row of the camera rig's table: the camera height and distance used
/// for boards whose width lies in minGridWidth..maxGridWidth.
struct CameraConfig {
  int32_t minGridWidth = 8;
  int32_t maxGridWidth = 10;
  /// World units.
  float camYPos = 0.0f;
  /// World units.
  float camZPos = 0.0f;

  int32_t MinGridWidth() const { return minGridWidth; }
  int32_t MaxGridWidth() const { return maxGridWidth; }
  float CamYPos() const { return camYPos; }
  float CamZPos() const { return camZPos; }
};

}  // namespace quillmoor
