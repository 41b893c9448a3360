#pragma once
#include <glm/vec4.hpp>

#include "platform/core/Component.h"
#include "platform/ui/TextLayout.h"

namespace platform {

/// Places the active child rectangles side by side, left to right, inside the
/// rectangle minus its padding, with a gap between neighbours. Children keep
/// their own sizes (size delta); the row as a whole and each child across it
/// are placed by the child alignment. The layout is redone on demand: after
/// MarkForRebuild (and when enabled) it runs before the next hit test or draw.
class HorizontalLayoutGroup : public ComponentOf<HorizontalLayoutGroup> {
 public:
  struct Insets {
    float Left = 0.0f;
    float Right = 0.0f;
    float Top = 0.0f;
    float Bottom = 0.0f;
  };
  Insets Padding;
  /// Gap between neighbours, UI units.
  float Spacing = 0.0f;
  TextAnchor ChildAlignment = TextAnchor::UpperLeft;
  /// Lay children out by their scaled size (size × local scale).
  bool UseChildScale = false;

  void MarkForRebuild() { dirty = true; }
  bool NeedsRebuild() const { return dirty; }
  /// Lays the children out now.
  void Rebuild();

  void OnEnable() override { dirty = true; }

 private:
  bool dirty = true;
};

}  // namespace platform
