#include "content/board/DecayLabel.h"

#include "board/DecayStateController.h"
#include "platform/core/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace quillmoor {

void AddDecayCountdownLabel(platform::SceneObject& overlay, DecayStateController& decay) {
  platform::SceneObject& canvasObject = overlay.GetScene().CreateObject("Countdown", &overlay.Transform());
  canvasObject.AddComponent<platform::RectTransform>();
  // Above the board, below the screens' own canvases.
  canvasObject.AddComponent<platform::Canvas>().SortOrder = -10;
  canvasObject.AddComponent<platform::CanvasScaler>();
  platform::SceneObject& labelObject = overlay.GetScene().CreateObject("Label", &canvasObject.Transform());
  // Placed at the flames' screen point each frame; centred on it.
  labelObject.AddComponent<platform::RectTransform>().Place({0.0f, 0.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {160.0f, 90.0f});
  auto& text = labelObject.AddComponent<platform::Text>();
  text.SetText("");
  text.SetFontSize(64);
  // Dark ink reads over every block colour and over the flame.
  text.SetColor({0.30f, 0.06f, 0.04f, 1.0f});
  text.SetAlignment(platform::TextAnchor::MiddleCenter);
  text.RaycastTarget = false;
  decay.countdownText = &text;
}

}  // namespace quillmoor
