#pragma once
#include <array>

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/core/Component.h"

namespace platform {

/// A resolved rectangle: its rect in its own local space (x, y, width, height,
/// with the pivot at the origin) and the 2D affine map from that space to
/// screen pixels (origin bottom-left, y up).
struct RectGeometry {
  glm::vec4 Rect{0.0f};
  glm::mat3 ToScreen{1.0f};
  /// Maps a local point to screen pixels.
  glm::vec2 LocalToScreen(glm::vec2 local) const;
  /// Maps screen pixels to a local point; false when the map is degenerate
  /// (a zero scale), in which case local is left unchanged.
  bool ScreenToLocal(glm::vec2 screen, glm::vec2& local) const;
  bool Contains(glm::vec2 local) const;
};

/// The UI rectangle of an object under a canvas. Its size and place follow its
/// parent's rectangle: the anchors are fractions of the parent's rectangle,
/// the anchored position puts the pivot relative to the anchors, the size
/// delta adds to the anchored span. Scale and rotation come from the object's
/// Transform (only the rotation about z and the x/y scale matter on screen).
/// All lengths are UI units of the canvas (pixels ÷ the canvas scale factor).
class RectTransform : public ComponentOf<RectTransform> {
 public:
  glm::vec2 AnchorMin() const { return anchorMin; }
  glm::vec2 AnchorMax() const { return anchorMax; }
  glm::vec2 Pivot() const { return pivot; }
  glm::vec2 AnchoredPosition() const { return anchoredPosition; }
  glm::vec2 SizeDelta() const { return sizeDelta; }
  void SetAnchorMin(glm::vec2 v) { anchorMin = v; }
  void SetAnchorMax(glm::vec2 v) { anchorMax = v; }
  void SetAnchors(glm::vec2 min, glm::vec2 max) {
    anchorMin = min;
    anchorMax = max;
  }
  void SetPivot(glm::vec2 v) { pivot = v; }
  void SetAnchoredPosition(glm::vec2 v) { anchoredPosition = v; }
  void SetSizeDelta(glm::vec2 v) { sizeDelta = v; }
  /// Stretches over the parent (anchors 0,0 to 1,1) with the given insets in
  /// UI units on each side (left, bottom, right, top).
  void Stretch(glm::vec4 insets = glm::vec4(0.0f));
  /// Fixed-size rectangle at one anchor point of the parent.
  void Place(glm::vec2 anchor, glm::vec2 pivotPoint, glm::vec2 position, glm::vec2 size);

  /// The rectangle in local space (x, y, width, height; pivot at the origin).
  glm::vec4 Rect() const { return Resolve().Rect; }
  glm::vec2 Size() const;
  /// Resolves this rectangle through its ancestors up to the canvas.
  RectGeometry Resolve() const;
  /// Resolves this rectangle inside an already resolved parent.
  RectGeometry ResolveUnder(const RectGeometry& parent) const;
  /// Corners in screen pixels: bottom-left, top-left, top-right, bottom-right.
  std::array<glm::vec2, 4> ScreenCorners() const;
  /// The axis-aligned bounds of the corners in screen pixels (x, y, w, h).
  glm::vec4 ScreenRect() const;

  /// Converts a screen point (pixels) to a point in this rectangle's local
  /// space; false when the rectangle is scaled to nothing.
  bool ScreenPointToLocalPoint(glm::vec2 screenPoint, glm::vec2& localPoint) const;
  glm::vec2 LocalPointToScreenPoint(glm::vec2 localPoint) const;
  /// True when the screen point lies inside the rectangle.
  bool ContainsScreenPoint(glm::vec2 screenPoint) const;

 private:
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 anchoredPosition{0.0f};
  glm::vec2 sizeDelta{100.0f};
};

/// The geometry of the rectangle a root object (a canvas or a rectangle with
/// no rectangle above it) stands in.
RectGeometry RootGeometry(const SceneObject& root);

}  // namespace platform
