/*
 * Keeps a value inside a range and mirrors it in the anchors of the fill and handle. Setters,
 * range changes and pointer input all end in Set, which clamps, rounds, redraws and then notifies.
 * Pointer positions are turned into a fraction of the slide area first.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/CloneMap.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace platform {

void Slider::SetRange(float min, float max) {
  if (min > max) std::swap(min, max);
  minValue = min;
  maxValue = max;
  // The old value may now lie outside the range, so this can move it and raise OnValueChanged.
  Set(value, true);
}

void Slider::SetWholeNumbers(bool v) {
  wholeNumbers = v;
  Set(value, true);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::NormalizedValue() const {
  // An empty range would divide by zero.
  if (maxValue - minValue <= 0.0f) return 0.0f;
  return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f)); }

void Slider::Set(float v, bool notify) {
  // NaN fails every comparison and would pass through the clamp.
  if (!std::isfinite(v)) v = minValue;
  v = std::clamp(v, minValue, maxValue);
  if (wholeNumbers) v = std::round(v);
  const bool changed = v != value;
  value = v;
  UpdateVisuals();
  // Raised last, so a handler already sees the new value and moved visuals.
  if (changed && notify) OnValueChanged(value);
}

void Slider::UpdateVisuals() {
  const float t = NormalizedValue();
  if (RectTransform* fill = FillRect.Get()) {
    fill->SetAnchors({0.0f, 0.0f}, {t, 1.0f});
    fill->SetSizeDelta({0.0f, 0.0f});
    fill->SetAnchoredPosition({0.0f, 0.0f});
  }
  if (RectTransform* handle = HandleRect.Get()) {
    // Only the anchors and position change; the handle keeps its size delta and thus its width.
    handle->SetAnchors({t, 0.0f}, {t, 1.0f});
    handle->SetAnchoredPosition({0.0f, 0.0f});
  }
}

void Slider::FollowPointer(glm::vec2 screenPoint) {
  // The slide area: the fill's parent when there is one, so the track may be
  // inset from the slider's own rectangle.
  const RectTransform* area = nullptr;
  if (RectTransform* fill = FillRect.Get(); fill && fill->GetTransform().Parent())
    area = fill->GetTransform().Parent()->Object().GetComponent<RectTransform>();
  if (!area) area = GetComponent<RectTransform>();
  if (!area) return;
  const RectGeometry g = area->Resolve();
  glm::vec2 local;
  if (!g.ScreenToLocal(screenPoint, local) || g.Rect.z <= 0.0f) return;
  // Rect.x is the left edge relative to the pivot. With width 200 and pivot 0.5, a local x of 50
  // gives (50 + 100) / 200 = 0.75. Drags past either end are clamped to it.
  SetNormalizedValue((local.x - g.Rect.x) / g.Rect.z);
}

void Slider::OnPointerDown(const PointerEventData& data) {
  Selectable::OnPointerDown(data);
  FollowPointer(data.Position);
}

void Slider::OnDrag(const PointerEventData& data) { FollowPointer(data.Position); }

void Slider::OnStart() {
  Selectable::OnStart();
  UpdateVisuals();
}

void Slider::RemapReferences(const CloneMap& map) {
  Selectable::RemapReferences(map);
  FillRect = map.Map(FillRect);
  HandleRect = map.Map(HandleRect);
}

}  // namespace platform
