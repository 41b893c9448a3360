/*
 * Tracks the enabled canvases, orders them for drawing and converts between screen pixels and UI
 * units. Enabling and disabling canvases maintains a shared registry, whose single frame hook
 * renders the UI for all of them, however many there are.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/ui/UiRenderer.h"

namespace platform {
namespace {
// Canvases enabled right now, and the UI phase hook they share: the first
// enabled canvas installs it, the last one disabled removes it (so it never
// outlives the engine, whose destruction disables every component first).
struct CanvasRegistry {
  std::vector<Canvas*> enabled;
  Engine* engine = nullptr;
  int hookId = 0;
  // Grows with every enable and is not reset, so a canvas that is disabled and enabled again moves
  // behind its equals in the order and is drawn over them.
  int serial = 0;
};
CanvasRegistry& Registry() {
  static CanvasRegistry registry;
  return registry;
}
}  // namespace

float Canvas::ScaleFactor() const {
  if (const CanvasScaler* scaler = GetComponent<CanvasScaler>())
    return scaler->ScaleFactorFor({static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())});
  return 1.0f;
}

glm::vec2 Canvas::Size() const {
  const float s = ScaleFactor();
  return {static_cast<float>(Screen::Width()) / s, static_cast<float>(Screen::Height()) / s};
}

std::vector<Canvas*> Canvas::InDrawOrder() {
  // Sorts a copy, so the registry keeps its own order and callers may hold the list while canvases
  // come and go.
  std::vector<Canvas*> list = Registry().enabled;
  std::stable_sort(list.begin(), list.end(), [](const Canvas* a, const Canvas* b) {
    if (a->SortOrder != b->SortOrder) return a->SortOrder < b->SortOrder;
    return a->enableSerial < b->enableSerial;
  });
  return list;
}

void Canvas::OnEnable() {
  CanvasRegistry& r = Registry();
  enableSerial = ++r.serial;
  r.enabled.push_back(this);
  Engine& engine = Owner().GetScene().GetEngine();
  if (r.hookId != 0 && r.engine != &engine) {
    // A canvas of another engine: tests make engines one after another.
    r.engine->RemoveFrameHook(r.hookId);
    // Zero means no hook is installed, so the next block registers one with the new engine.
    r.hookId = 0;
  }
  if (r.hookId == 0) {
    r.engine = &engine;
    r.hookId = engine.AddFrameHook(FramePhase::RenderUI, [] { UiRenderer::Render(); });
  }
}

void Canvas::OnDisable() {
  CanvasRegistry& r = Registry();
  std::erase(r.enabled, this);
  // The hook goes only with the last canvas; r.engine must still be set here, since the removal
  // goes through it.
  if (r.enabled.empty() && r.hookId != 0) {
    r.engine->RemoveFrameHook(r.hookId);
    r.hookId = 0;
    r.engine = nullptr;
  }
}

float CanvasScaler::ScaleFactorFor(glm::vec2 screenPixels) const {
  // The logarithms and divisions below need positive sizes, so anything else falls back to a
  // factor of 1.
  if (ReferenceResolution.x <= 0.0f || ReferenceResolution.y <= 0.0f || screenPixels.x <= 0.0f ||
      screenPixels.y <= 0.0f)
    return 1.0f;
  const float match = std::clamp(MatchWidthOrHeight, 0.0f, 1.0f);
  const float logWidth = std::log2(screenPixels.x / ReferenceResolution.x);
  const float logHeight = std::log2(screenPixels.y / ReferenceResolution.y);
  // Blending exponents makes doubling and halving cancel out: with ratios of 2 in width and 0.5 in
  // height, the logs are 1 and -1, and a match of 0.5 gives 2^0 = 1, where a plain average would
  // give 1.25.
  return std::exp2(logWidth + (logHeight - logWidth) * match);
}

void SafeAreaAnchors(glm::vec2& anchorMin, glm::vec2& anchorMax) {
  const glm::vec4 safe = Screen::SafeArea();
  const float w = static_cast<float>(Screen::Width());
  const float h = static_cast<float>(Screen::Height());
  anchorMin = {safe.x / w, safe.y / h};
  // The safe area is x, y, width, height: (0, 100, 1000, 1800) on a 1000 × 2000 screen gives
  // anchors (0, 0.05) and (1, 0.95).
  anchorMax = {(safe.x + safe.z) / w, (safe.y + safe.w) / h};
}

}  // namespace platform
