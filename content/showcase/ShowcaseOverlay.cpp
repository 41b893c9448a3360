/*
 * Shows a small immediate-mode window through the host's overlay. BuildShowcaseOverlay adds a
 * component that registers a draw callback when enabled and removes it when disabled, with the
 * panel id linking the two steps.
 */
#include "content/showcase/ShowcaseOverlay.h"

#include <imgui/imgui.h>

#include "platform/core/Component.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/overlay/Overlay.h"

namespace quillmoor {
namespace {

// Keeps one overlay window up while its object is live.
class ShowcaseOverlayPanel : public platform::ComponentOf<ShowcaseOverlayPanel> {
 public:
  void OnEnable() override {
    // Without a current overlay nothing is registered and panelId stays 0, which OnDisable reads
    // as no panel to remove.
    if (platform::Overlay* overlay = platform::Overlay::Current())
      panelId = overlay->AddPanel([] {
        ImGui::SetNextWindowPos(ImVec2(16, 16), ImGuiCond_FirstUseEver);
        ImGui::Begin("Showcase overlay");
        ImGui::Text("Frame %lld", static_cast<long long>(platform::Time::FrameCount()));
        ImGui::Text("F1: developer panel");
        ImGui::End();
      });
  }
  void OnDisable() override {
    if (platform::Overlay* overlay = platform::Overlay::Current(); overlay && panelId) overlay->RemovePanel(panelId);
    // Cleared even when the overlay has already gone, so a stale id is not reused.
    panelId = 0;
  }

 private:
  int panelId = 0;
};

}  // namespace

void BuildShowcaseOverlay(platform::Scene& scene) {
  scene.CreateObject("Showcase overlay").AddComponent<ShowcaseOverlayPanel>();
}

}  // namespace quillmoor
