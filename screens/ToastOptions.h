#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

// Only the handle is needed here; keeping the UI headers out lets gameplay
// code pass options without pulling in the UI.
namespace platform {
class Font;
}

namespace quillmoor {

/// What a toast does when it cannot appear at once.
enum class ToastQueuePolicy : int32_t {
  /// Wait in the queue for a free place.
  Queue = 0,
  /// Give up: the call returns 0.
  DropIfBusy = 1,
};

/// How one toast looks and behaves. A default-constructed value is the plain
/// toast almost every caller wants; an unset optional means "use the default".
/// Lengths are UI units of the 1080 × 1920 overlay canvas; times are seconds of
/// real (unscaled) time, so toasts keep fading while the game is paused.
struct ToastOptions {
  /// Full-opacity time after the fade-in (default 1.35; negative acts as 0).
  std::optional<float> HoldSeconds;
  /// Fade from transparent to opaque (default 0.12; negative acts as 0).
  std::optional<float> FadeInSeconds;
  /// Fade from opaque to gone (default 0.25; negative acts as 0).
  std::optional<float> FadeOutSeconds;
  /// Where the card's centre sits, as fractions of the safe area's width and
  /// height from its bottom-left corner (default (0.5, 0.75)).
  std::optional<glm::vec2> Anchor;
  /// Added to the anchored position.
  glm::vec2 Offset{0.0f};
  /// Widest card as a fraction of the safe area's width (default 0.8; kept
  /// within 0.01 .. 0.8).
  std::optional<float> MaxWidthRatio;
  /// Lines kept (default 3, at least 1); the rest of the text is cut.
  std::optional<int32_t> MaxLines;
  /// Label size (default 51, at least 1).
  std::optional<int32_t> FontSize;
  /// Label font; none means the game font (Toast::UseGameFont), else the
  /// built-in UI font.
  std::shared_ptr<platform::Font> Font;
  /// Card background (default black at 0.85 opacity).
  std::optional<glm::vec4> BackgroundColor;
  /// Label colour (default opaque white).
  std::optional<glm::vec4> TextColor;
  /// Inset between the card's edge and the label, left/right and top/bottom
  /// (default (28, 16)); x is kept within a quarter of the card's widest
  /// width, y within a quarter of the safe area's height.
  std::optional<glm::vec2> Padding;
  /// Corner radius of the background (default 18); negative draws square
  /// corners, a radius beyond half the card's height rounds the ends fully.
  std::optional<float> CornerRadius;
  /// Label line spacing (default 1, at least 0.1).
  std::optional<float> LineSpacing;
  /// Messages with the same non-empty key may merge into one card.
  std::string MergeKey;
  /// How long after its last update a message still takes a merge (default
  /// 0.5); a set value of 0 or less turns merging off for this message.
  std::optional<float> MergeWindowSeconds;
  /// Queue order: higher first; equal priorities keep their arrival order.
  int32_t Priority = 0;
  ToastQueuePolicy QueuePolicy = ToastQueuePolicy::Queue;
};

}  // namespace quillmoor
