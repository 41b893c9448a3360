#include "platform/ui/CanvasGroup.h"

#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"

namespace platform {

GroupState GroupState::Under(const CanvasGroup* group) const {
  if (!group || !group->IsActiveAndEnabled()) return *this;
  GroupState base = group->IgnoreParentGroups ? GroupState{} : *this;
  base.Alpha *= group->Alpha;
  base.Interactable = base.Interactable && group->Interactable;
  base.BlocksRaycasts = base.BlocksRaycasts && group->BlocksRaycasts;
  return base;
}

GroupState GroupState::Of(const SceneObject& object) {
  // Collect the chain up to the canvas, then apply it from the top down so
  // IgnoreParentGroups cuts off exactly the groups above it.
  std::vector<const CanvasGroup*> chain;
  for (const Transform* t = &object.Transform(); t; t = t->Parent()) {
    if (const CanvasGroup* g = t->Object().GetComponent<CanvasGroup>()) chain.push_back(g);
    if (t->Object().GetComponent<Canvas>()) break;
  }
  GroupState state;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) state = state.Under(*it);
  return state;
}

}  // namespace platform
