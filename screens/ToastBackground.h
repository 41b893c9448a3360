#pragma once
#include "platform/ui/Graphic.h"

namespace quillmoor {

/// A card background with rounded corners: a fan of 28 triangles around the
/// centre, six segments per corner. A radius beyond half the shorter side is
/// reduced to it (fully round ends); a negative or zero radius draws a plain
/// rectangle.
class ToastBackground : public platform::ComponentOf<ToastBackground, platform::MeshGraphic> {
 public:
  static constexpr int SegmentsPerCorner = 6;

  /// Corner radius in UI units.
  float Radius() const { return radius; }
  void SetRadius(float value);

 protected:
  void OnPopulateMesh(platform::UiMesh& mesh, glm::vec4 rect) override;

 private:
  float radius = 18.0f;
};

}  // namespace quillmoor
