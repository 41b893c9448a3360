#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/Ref.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "screens/Toast.h"
#include "screens/ToastBackground.h"
#include "screens/ToastRequest.h"

namespace quillmoor {

/// One toast on screen: a rectangle "Toast" under the safe area with its
/// background, fade group and label "Text". Cards are pooled: a released card
/// is deactivated and bound again for the next message.
class Toast::Card {
 public:
  /// The card's rectangle; pivot and anchors at the safe area's bottom-left,
  /// so its anchored position is its bottom-left corner.
  platform::Ref<platform::RectTransform> Rect;
  /// The message shown, or null while pooled.
  std::unique_ptr<Toast::Request> Request;
  /// Unscaled time at which the card is removed.
  double EndAt = 0.0;

  /// Wraps the pieces the overlay built for one card.
  Card(platform::RectTransform& rect, platform::Text& label, ToastBackground& background,
       platform::CanvasGroup& group);

  /// Takes the message and shows it with its options from now.
  void Bind(std::unique_ptr<Toast::Request> request, const platform::FontPtr& defaultFont, double now,
            bool immediate);
  /// Folds a merge into the shown message and restarts the hold (a fading
  /// card turns opaque again).
  void Refresh(std::optional<std::string> text, int64_t amount, double now, bool immediate);
  void UpdateAlpha(double now);
  /// Deactivates the card and hands back its message.
  std::unique_ptr<Toast::Request> Release();
  /// Sizes the card and its label for the message in a safe area of this
  /// size, cutting the text at its line limit; returns (width, height).
  glm::vec2 Measure(glm::vec2 available);

  const platform::Text* Label() const { return label.Get(); }
  const ToastBackground* Background() const { return background.Get(); }
  float Alpha() const;
  double FadeOutAt() const { return fadeOutAt; }

 private:
  void SetLifetime(double holdAt);
  float FadeInSeconds() const;

  platform::Ref<platform::Text> label;
  platform::Ref<ToastBackground> background;
  platform::Ref<platform::CanvasGroup> group;
  double fadeInAt = 0.0;
  double fadeOutAt = 0.0;
  std::vector<int> lineStarts;  // reused by Measure
};

}  // namespace quillmoor
