// The countdown label of the decay overlay. Kept apart from the flames
// because the UI's sprite type and the 3D sprite type share a name.
#include <string>

#include "board/DecayStateController.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace quillmoor {

void DecayStateController::ShowCount(int value) {
  if (countdownText) countdownText->SetText(std::to_string(value));
}

void DecayStateController::OnLateUpdate() {
  // The label lives on a screen-space canvas: keep it over the flames.
  if (!countdownText) return;
  auto* rect = countdownText->GetComponent<platform::RectTransform>();
  const platform::Camera* camera = platform::Camera::Main();
  if (!rect || !camera) return;
  const platform::Canvas* canvas = countdownText->Owner().GetComponentInParent<platform::Canvas>();
  const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
  const glm::vec3 anchor = stateModel ? stateModel->Transform().Position() : GetTransform().Position();
  const glm::vec3 screen = camera->WorldToScreenPoint(anchor);
  rect->SetAnchors(glm::vec2(0.0f), glm::vec2(0.0f));
  rect->SetAnchoredPosition(glm::vec2(screen.x, screen.y) / (scale > 0.0f ? scale : 1.0f));
}

void DecayStateController::RemapLabel(const platform::CloneMap& map) { countdownText = map.Map(countdownText); }

}  // namespace quillmoor
