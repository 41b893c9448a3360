/*
 * Lays out active children in a row in two passes: the first collects sizes, because the total
 * width must be known before the second can place the first child.
 */
#include "platform/ui/HorizontalLayoutGroup.h"

#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace platform {

void HorizontalLayoutGroup::Rebuild() {
  // Cleared before the early returns, so a group without a rectangle or children is not rebuilt
  // again until marked.
  dirty = false;
  const RectTransform* self = GetComponent<RectTransform>();
  if (!self) return;
  const glm::vec4 rect = self->Rect();

  struct Item {
    RectTransform* Rect;
    glm::vec2 Size;  // as laid out (scaled when UseChildScale)
  };
  std::vector<Item> items;
  for (Transform* child : GetTransform().Children()) {
    if (!child->Object().ActiveSelf()) continue;
    RectTransform* r = child->Object().GetComponent<RectTransform>();
    if (!r) continue;
    glm::vec2 size = r->SizeDelta();
    if (UseChildScale) size *= glm::vec2(child->LocalScale());
    items.push_back({r, size});
  }
  if (items.empty()) return;

  float total = Spacing * static_cast<float>(items.size() - 1);
  for (const Item& item : items) total += item.Size.x;
  const float innerWidth = rect.z - Padding.Left - Padding.Right;
  const float innerHeight = rect.w - Padding.Top - Padding.Bottom;
  // With an inner width of 200, a total of 120, left padding 10 and a fraction of 0.5, the row
  // starts at 10 + 80 × 0.5 = 50.
  float x = Padding.Left + (innerWidth - total) * AlignFractionX(ChildAlignment);
  const float fromTop = AlignFractionY(ChildAlignment);
  for (const Item& item : items) {
    RectTransform& r = *item.Rect;
    // Anchor at the parent's bottom-left corner with the child's own size, so
    // the position is simply measured from that corner.
    r.SetAnchors(glm::vec2(0.0f), glm::vec2(0.0f));
    // y grows upwards from the bottom, so the fraction from the top is inverted.
    const float y = Padding.Bottom + (innerHeight - item.Size.y) * (1.0f - fromTop);
    const glm::vec2 pivot = r.Pivot();
    r.SetAnchoredPosition({x + item.Size.x * pivot.x, y + item.Size.y * pivot.y});
    x += item.Size.x + Spacing;
  }
}

}  // namespace platform
