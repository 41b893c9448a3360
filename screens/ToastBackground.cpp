/*
 * Builds a triangle fan with the rect's centre as vertex 0 and the rounded outline as the rim, and
 * falls back to the base class's mesh when there is nothing to round.
 */
#include "screens/ToastBackground.h"

#include <algorithm>
#include <cmath>

namespace quillmoor {

void ToastBackground::SetRadius(float value) {
  radius = value;
  SetVerticesDirty();
}

void ToastBackground::OnPopulateMesh(platform::UiMesh& mesh, glm::vec4 rect) {
  mesh.Clear();
  const float x = rect.x, y = rect.y, w = rect.z, h = rect.w;
  // NaN counts as "no rounding" along with negative values.
  float r = radius;
  if (!(r >= 0.0f)) {
    platform::MeshGraphic::OnPopulateMesh(mesh, rect);
    return;
  }
  // A 200 by 60 rect with radius 40 gets 30 here, so opposite corners meet without overlapping.
  r = std::min(r, std::min(w, h) / 2.0f);
  if (!(r > 0.0f)) {
    platform::MeshGraphic::OnPopulateMesh(mesh, rect);
    return;
  }
  const glm::vec4 colour = Color();
  mesh.AddVertex({x + w / 2.0f, y + h / 2.0f}, colour);
  // Corners clockwise from the top-right; each sweeps a quarter turn clockwise.
  constexpr float Pi = 3.14159265358979323846f;
  // Corner i starts at 90 - 90i degrees: 90 to 0 at the top-right, then 0 to -90 at the
  // bottom-right.
  for (int i = 0; i < 4; ++i) {
    const float cx = (i == 0 || i == 1) ? x + w - r : x + r;
    const float cy = (i == 0 || i == 3) ? y + h - r : y + r;
    for (int j = 0; j <= SegmentsPerCorner; ++j) {
      const float degrees = 90.0f - (static_cast<float>(j) / SegmentsPerCorner + static_cast<float>(i)) * 90.0f;
      const float theta = degrees * Pi / 180.0f;
      mesh.AddVertex({cx + r * std::cos(theta), cy + r * std::sin(theta)}, colour);
    }
  }
  // Four corners of seven points give rim vertices 1 to 28; the last triangle wraps back to vertex
  // 1 to close the outline.
  const uint32_t rim = 4 * (SegmentsPerCorner + 1);
  for (uint32_t k = 1; k <= rim; ++k) mesh.AddTriangle(0, k, k == rim ? 1 : k + 1);
}

}  // namespace quillmoor
