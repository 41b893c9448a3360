#include "platform/ui/UiTraversal.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/HorizontalLayoutGroup.h"

namespace platform {
namespace {
struct Walker {
  const std::function<void(const UiVisit&)>& visitor;
  Canvas* canvas = nullptr;
  int depth = 0;

  void Visit(SceneObject& object, const RectGeometry& parentGeometry, GroupState groups, bool isRoot) {
    if (!object.ActiveInHierarchy()) return;
    // A canvas inside another draws in its own pass, by its own sort order.
    if (!isRoot) {
      if (const Canvas* nested = object.GetComponent<Canvas>(); nested && nested->Enabled()) return;
    }
    RectGeometry geometry = parentGeometry;
    if (isRoot) {
      geometry = RootGeometry(object);
    } else if (const RectTransform* rect = object.GetComponent<RectTransform>()) {
      geometry = rect->ResolveUnder(parentGeometry);
    }
    groups = groups.Under(object.GetComponent<CanvasGroup>());
    if (HorizontalLayoutGroup* layout = object.GetComponent<HorizontalLayoutGroup>();
        layout && layout->IsActiveAndEnabled() && layout->NeedsRebuild())
      layout->Rebuild();
    for (Graphic* graphic : object.GetComponents<Graphic>()) {
      if (!graphic->IsActiveAndEnabled()) continue;
      UiVisit visit;
      visit.Target = graphic;
      visit.SourceCanvas = canvas;
      visit.Geometry = &geometry;
      visit.Groups = groups;
      visit.Depth = depth++;
      visitor(visit);
    }
    // Index loop: a visitor may not change the tree, but be safe if a layout
    // rebuild above touched sibling order.
    const auto& children = object.Transform().Children();
    for (size_t i = 0; i < children.size(); ++i) Visit(children[i]->Object(), geometry, groups, false);
  }
};
}  // namespace

void WalkCanvases(const std::function<void(const UiVisit&)>& visitor) {
  Walker walker{visitor};
  for (Canvas* canvas : Canvas::InDrawOrder()) {
    walker.canvas = canvas;
    walker.Visit(canvas->Owner(), RectGeometry{}, GroupState{}, true);
  }
}

}  // namespace platform
