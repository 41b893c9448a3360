#pragma once
#include "platform/core/Component.h"

namespace platform {

/// Fades and gates a whole subtree: its alpha multiplies every graphic below;
/// a non-interactable group disables every control below; a group that does
/// not block raycasts hides its subtree from the UI hit test. Groups above
/// combine with it unless IgnoreParentGroups is set.
class CanvasGroup : public ComponentOf<CanvasGroup> {
 public:
  /// Opacity multiplier, 0 .. 1.
  float Alpha = 1.0f;
  bool Interactable = true;
  bool BlocksRaycasts = true;
  bool IgnoreParentGroups = false;
};

/// The combined effect of the groups above (and on) an object.
struct GroupState {
  float Alpha = 1.0f;
  bool Interactable = true;
  bool BlocksRaycasts = true;

  /// The state below an object with the given group (null: unchanged).
  GroupState Under(const CanvasGroup* group) const;
  /// Walks up from the object to its canvas.
  static GroupState Of(const SceneObject& object);
};

}  // namespace platform
