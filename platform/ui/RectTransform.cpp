/*
 * Turns anchors, pivot, offset and size into a local rectangle and a map to screen pixels. A query
 * climbs from the object to its root, then multiplies in one matrix per level on the way back
 * down. The climb ends at a canvas or at an object with no rectangle above it, where the screen
 * divided by the canvas scale serves as the rectangle. Nothing is cached, so every size, corner or
 * hit query walks the chain again; resolve once and reuse the geometry when several answers are
 * needed.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include "platform/core/Screen.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"

namespace platform {

glm::vec2 RectGeometry::LocalToScreen(glm::vec2 local) const {
  const glm::vec3 p = ToScreen * glm::vec3(local, 1.0f);
  return {p.x, p.y};
}

bool RectGeometry::ScreenToLocal(glm::vec2 screen, glm::vec2& local) const {
  const float det = glm::determinant(ToScreen);
  // The determinant is the product of the scales along the chain, so a zero on either axis makes
  // the map impossible to invert.
  if (!std::isfinite(det) || std::abs(det) < 1e-12f) return false;
  const glm::vec3 p = glm::inverse(ToScreen) * glm::vec3(screen, 1.0f);
  local = {p.x, p.y};
  return true;
}

bool RectGeometry::Contains(glm::vec2 local) const {
  // All four edges count as inside, so a point on a shared border hits both neighbours; a negative
  // width or height contains nothing.
  return local.x >= Rect.x && local.y >= Rect.y && local.x <= Rect.x + Rect.z && local.y <= Rect.y + Rect.w;
}

RectGeometry RootGeometry(const SceneObject& root) {
  float scale = 1.0f;
  if (const Canvas* canvas = root.GetComponent<Canvas>()) scale = canvas->ScaleFactor();
  RectGeometry g;
  // A 1920 pixel wide screen at scale 2 gives a 960 unit rectangle, and the matrix below doubles
  // it back to pixels. The origin here is the bottom-left corner, whatever the root's own pivot
  // is.
  g.Rect = {0.0f, 0.0f, static_cast<float>(Screen::Width()) / scale, static_cast<float>(Screen::Height()) / scale};
  g.ToScreen = glm::mat3(scale, 0.0f, 0.0f, 0.0f, scale, 0.0f, 0.0f, 0.0f, 1.0f);
  return g;
}

namespace {
// A canvas, or a rectangle with no rectangle above, stands for the screen.
bool IsRoot(const SceneObject& object) {
  if (object.GetComponent<Canvas>()) return true;
  const Transform* parent = object.Transform().Parent();
  return !parent || !parent->Object().GetComponent<RectTransform>();
}
}  // namespace

void RectTransform::Stretch(glm::vec4 insets) {
  anchorMin = glm::vec2(0.0f);
  anchorMax = glm::vec2(1.0f);
  // With stretched anchors the offsets are the insets; the pivot decides how
  // they split into a position and a size.
  const glm::vec2 offsetMin{insets.x, insets.y};
  const glm::vec2 offsetMax{-insets.z, -insets.w};
  // Insets of 10 left and 30 right give a size delta of -40 and, with pivot 0.5, a position of 10
  // - 20 = -10. The current pivot is used, so set it before stretching.
  sizeDelta = offsetMax - offsetMin;
  anchoredPosition = offsetMin + sizeDelta * pivot;
}

void RectTransform::Place(glm::vec2 anchor, glm::vec2 pivotPoint, glm::vec2 position, glm::vec2 size) {
  anchorMin = anchorMax = anchor;
  pivot = pivotPoint;
  anchoredPosition = position;
  sizeDelta = size;
}

glm::vec2 RectTransform::Size() const {
  const glm::vec4 r = Rect();
  return {r.z, r.w};
}

RectGeometry RectTransform::Resolve() const {
  const SceneObject& object = Owner();
  if (IsRoot(object)) return RootGeometry(object);
  // IsRoot returned false, so both the parent and its rectangle exist.
  const RectTransform* parent = object.Transform().Parent()->Object().GetComponent<RectTransform>();
  return ResolveUnder(parent->Resolve());
}

RectGeometry RectTransform::ResolveUnder(const RectGeometry& parent) const {
  if (IsRoot(Owner())) return RootGeometry(Owner());
  const glm::vec2 parentMin{parent.Rect.x, parent.Rect.y};
  const glm::vec2 parentSize{parent.Rect.z, parent.Rect.w};
  const glm::vec2 lo = parentMin + anchorMin * parentSize;
  const glm::vec2 hi = parentMin + anchorMax * parentSize;
  const glm::vec2 size = (hi - lo) + sizeDelta;
  // The pivot's place in the parent's local space. In a 200 wide parent with a centred pivot,
  // anchors at 0.5 give -100 + 100 = 0, the parent's middle.
  const glm::vec2 pivotAt = lo + (hi - lo) * pivot + anchoredPosition;

  const Transform& t = Owner().Transform();
  const glm::mat3 rotation = glm::mat3_cast(t.LocalRotation());
  const glm::vec3 scale = t.LocalScale();
  // Only the turn in the screen plane and the x/y scale show on a flat canvas.
  glm::mat3 local(1.0f);
  // GLM matrices are stored by column: the first two are the turned and scaled axes, the third is
  // the translation. The Transform's local position is not read.
  local[0] = glm::vec3(glm::vec2(rotation[0]) * scale.x, 0.0f);
  local[1] = glm::vec3(glm::vec2(rotation[1]) * scale.y, 0.0f);
  local[2] = glm::vec3(pivotAt, 1.0f);

  RectGeometry g;
  g.Rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  // The parent's map stands on the left so that it applies last, after this rectangle's own turn
  // and scale.
  g.ToScreen = parent.ToScreen * local;
  return g;
}

std::array<glm::vec2, 4> RectTransform::ScreenCorners() const {
  const RectGeometry g = Resolve();
  const glm::vec4 r = g.Rect;
  return {g.LocalToScreen({r.x, r.y}), g.LocalToScreen({r.x, r.y + r.w}), g.LocalToScreen({r.x + r.z, r.y + r.w}),
          g.LocalToScreen({r.x + r.z, r.y})};
}

glm::vec4 RectTransform::ScreenRect() const {
  const auto corners = ScreenCorners();
  glm::vec2 lo = corners[0], hi = corners[0];
  for (const glm::vec2& c : corners) {
    lo = glm::min(lo, c);
    hi = glm::max(hi, c);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool RectTransform::ScreenPointToLocalPoint(glm::vec2 screenPoint, glm::vec2& localPoint) const {
  return Resolve().ScreenToLocal(screenPoint, localPoint);
}

glm::vec2 RectTransform::LocalPointToScreenPoint(glm::vec2 localPoint) const {
  return Resolve().LocalToScreen(localPoint);
}

bool RectTransform::ContainsScreenPoint(glm::vec2 screenPoint) const {
  const RectGeometry g = Resolve();
  glm::vec2 local;
  // The order matters: local holds a value only once the conversion has succeeded.
  return g.ScreenToLocal(screenPoint, local) && g.Contains(local);
}

}  // namespace platform
