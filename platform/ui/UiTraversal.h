#pragma once
#include <functional>

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace platform {

class Canvas;
class Graphic;

/// One graphic met while walking the canvases in drawing order.
struct UiVisit {
  Graphic* Target = nullptr;
  Canvas* SourceCanvas = nullptr;
  const RectGeometry* Geometry = nullptr;
  GroupState Groups;
  /// Position in drawing order, from 0.
  int Depth = 0;
};

/// Walks every enabled canvas in drawing order and, inside each, its active
/// objects depth first in sibling order, visiting each enabled graphic.
/// Layout groups waiting for a rebuild are rebuilt as they are reached, so the
/// hit test and the renderer always see settled rectangles.
void WalkCanvases(const std::function<void(const UiVisit&)>& visitor);

}  // namespace platform
