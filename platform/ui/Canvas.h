#pragma once
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/Component.h"

namespace platform {

/// A screen-space overlay: the root of a UI tree drawn over the 3D scene.
/// Canvases draw in ascending sort order (ties in the order they were
/// enabled); inside one canvas, objects draw in hierarchy order, so a later
/// sibling covers an earlier one (SetAsLastSibling brings it to the top).
/// The canvas's own rectangle covers the whole screen.
class Canvas : public ComponentOf<Canvas> {
 public:
  int SortOrder = 0;

  /// Screen pixels per UI unit: the scaler's factor, or 1 without a scaler.
  float ScaleFactor() const;
  /// The canvas size in UI units (screen size ÷ scale factor).
  glm::vec2 Size() const;

  /// Every enabled canvas in drawing order (lowest sort order first).
  static std::vector<Canvas*> InDrawOrder();

  void OnEnable() override;
  void OnDisable() override;

 private:
  int enableSerial = 0;
};

/// Scales a canvas with the screen against a reference resolution: a match of
/// 0 follows the width, 1 the height, in between blends the two in log space.
/// The game's canvases use 1080 × 1920 and match the height fully.
class CanvasScaler : public ComponentOf<CanvasScaler> {
 public:
  glm::vec2 ReferenceResolution{1080.0f, 1920.0f};
  float MatchWidthOrHeight = 1.0f;

  /// Screen pixels per UI unit for a screen of this size.
  float ScaleFactorFor(glm::vec2 screenPixels) const;
};

/// The anchors (fractions of the screen) that make a rectangle under a canvas
/// cover the screen's safe area exactly.
void SafeAreaAnchors(glm::vec2& anchorMin, glm::vec2& anchorMax);

}  // namespace platform
