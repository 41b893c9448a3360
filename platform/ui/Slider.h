#pragma once
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace platform {

/// A horizontal slider between a minimum and a maximum, dragged with the
/// pointer: a press or drag puts the value where the pointer is along the
/// slide area (the fill's parent rectangle, else the slider's own). The fill
/// rectangle stretches from the left edge to the value; the handle sits at it.
class Slider : public ComponentOf<Slider, Selectable> {
 public:
  float MinValue() const { return minValue; }
  float MaxValue() const { return maxValue; }
  /// Sets the range (swapped if given backwards) and re-clamps the value.
  void SetRange(float min, float max);
  bool WholeNumbers() const { return wholeNumbers; }
  void SetWholeNumbers(bool value);

  float Value() const { return value; }
  /// Clamps (and rounds with whole numbers) the value; raises OnValueChanged
  /// when it changed.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  /// The value as a fraction of the range, 0 .. 1.
  float NormalizedValue() const;
  void SetNormalizedValue(float t);

  Ref<RectTransform> FillRect;
  Ref<RectTransform> HandleRect;

  /// Raised with the new value whenever it changes.
  UiEvent<float> OnValueChanged;

  void OnPointerDown(const PointerEventData& data) override;
  void OnDrag(const PointerEventData& data) override;
  void OnStart() override;
  void RemapReferences(const CloneMap& map) override;

 private:
  void Set(float v, bool notify);
  void UpdateVisuals();
  void FollowPointer(glm::vec2 screenPoint);

  float minValue = 0.0f;
  float maxValue = 1.0f;
  float value = 0.0f;
  bool wholeNumbers = false;
};

}  // namespace platform
