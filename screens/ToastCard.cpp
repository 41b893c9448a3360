/*
 * Drives one pooled card from binding to release, with the caller's clock passed in as now. Bind
 * and Refresh turn the options into fadeInAt, fadeOutAt and EndAt, and UpdateAlpha derives the
 * opacity from these times, so a merge only has to move them. Neither writes the message to the
 * label: Measure does that, and has to run after them for new text to show. A null Request marks a
 * free card, on which Refresh, UpdateAlpha and Measure change nothing.
 */
#include "screens/ToastCard.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/SceneObject.h"
#include "screens/ToastText.h"

namespace quillmoor {
namespace {
constexpr float DefaultHoldSeconds = 1.35f;
constexpr float DefaultFadeInSeconds = 0.12f;
constexpr float DefaultFadeOutSeconds = 0.25f;
constexpr int DefaultMaxLines = 3;
constexpr float DefaultCornerRadius = 18.0f;
constexpr glm::vec2 DefaultPadding{28.0f, 16.0f};
constexpr glm::vec4 DefaultBackground{0.0f, 0.0f, 0.0f, 0.85f};
constexpr glm::vec4 DefaultTextColor{1.0f, 1.0f, 1.0f, 1.0f};

// A duration option: unset takes the default; negative (and NaN) act as 0.
double Seconds(const std::optional<float>& value, float fallback) {
  // The argument order matters: std::max returns its first argument when the comparison with NaN
  // is false, so NaN becomes 0.
  return static_cast<double>(std::max(0.0f, value.value_or(fallback)));
}

// A number that is not a number would pass through every clamp below.
float OrIfNaN(float value, float fallback) { return std::isnan(value) ? fallback : value; }
}  // namespace

Toast::Card::Card(platform::RectTransform& rect, platform::Text& text, ToastBackground& back,
                  platform::CanvasGroup& fade)
    : Rect(rect), label(text), background(back), group(fade) {
  lineStarts.reserve(8);
}

float Toast::Card::FadeInSeconds() const {
  return static_cast<float>(Seconds(Request->Options.FadeInSeconds, DefaultFadeInSeconds));
}

void Toast::Card::Bind(std::unique_ptr<Toast::Request> request, const platform::FontPtr& defaultFont, double now,
                       bool immediate) {
  // The request must not be null, since its options are read at once. The reference below stays
  // valid because the card now owns the request.
  Request = std::move(request);
  const ToastOptions& o = Request->Options;
  if (platform::Text* text = label.Get()) {
    text->SetFont(o.Font ? o.Font : defaultFont);
    text->SetFontSize(std::max(1, o.FontSize.value_or(Toast::DefaultFontSize)));
    text->SetLineSpacing(std::max(0.1f, o.LineSpacing.value_or(1.0f)));
    text->SetColor(o.TextColor.value_or(DefaultTextColor));
  }
  if (ToastBackground* back = background.Get()) {
    back->SetColor(o.BackgroundColor.value_or(DefaultBackground));
    back->SetRadius(o.CornerRadius.value_or(DefaultCornerRadius));
  }
  double holdAt;
  if (immediate) {
    // An infinitely old start makes the fade-in count as finished at any time, so the card is
    // opaque at once.
    fadeInAt = -std::numeric_limits<double>::infinity();
    holdAt = now;
  } else {
    fadeInAt = now;
    holdAt = now + FadeInSeconds();
  }
  SetLifetime(holdAt);
  UpdateAlpha(now);
  // Activated only after the alpha is set, so a reused card does not appear with the opacity of
  // its last message.
  if (platform::RectTransform* rect = Rect.Get()) rect->Owner().SetActive(true);
}

void Toast::Card::SetLifetime(double holdAt) {
  const ToastOptions& o = Request->Options;
  // With the defaults, a hold starting at 10.12 gives fadeOutAt 11.47 and EndAt 11.72.
  fadeOutAt = holdAt + Seconds(o.HoldSeconds, DefaultHoldSeconds);
  EndAt = fadeOutAt + Seconds(o.FadeOutSeconds, DefaultFadeOutSeconds);
}

void Toast::Card::Refresh(std::optional<std::string> text, int64_t amount, double now, bool immediate) {
  if (!Request) return;
  Request->Merge(std::move(text), amount, now);
  // A card bound at 10 with the default fade-in is opaque at 10.12. A merge at 10.05 holds from
  // 10.12, while one at 11 holds from 11.
  if (immediate) {
    fadeInAt = -std::numeric_limits<double>::infinity();
    SetLifetime(now);
  } else {
    // The hold restarts now, or where a fade-in still running ends.
    SetLifetime(std::max(now, fadeInAt + FadeInSeconds()));
  }
  UpdateAlpha(now);
}

void Toast::Card::UpdateAlpha(double now) {
  platform::CanvasGroup* fade = group.Get();
  if (!fade || !Request) return;
  double alpha;
  if (now < fadeOutAt) {
    const double f = FadeInSeconds();
    // A zero-length fade-in is opaque at once; dividing by it could give 0/0 on the first frame.
    alpha = f == 0.0 ? 1.0 : std::clamp((now - fadeInAt) / f, 0.0, 1.0);
  } else {
    // Falls from 1 at fadeOutAt to 0 at EndAt. Without a fade-out both times are equal, and the
    // test avoids dividing by zero.
    alpha = EndAt <= fadeOutAt ? 0.0 : std::clamp((EndAt - now) / (EndAt - fadeOutAt), 0.0, 1.0);
  }
  fade->Alpha = static_cast<float>(alpha);
}

float Toast::Card::Alpha() const {
  const platform::CanvasGroup* fade = group.Get();
  return fade ? fade->Alpha : 0.0f;
}

std::unique_ptr<Toast::Request> Toast::Card::Release() {
  if (platform::RectTransform* rect = Rect.Get()) rect->Owner().SetActive(false);
  if (platform::Text* text = label.Get()) text->SetText(std::string());
  // Moving the request out leaves Request null, which marks the card as free.
  return std::move(Request);
}

glm::vec2 Toast::Card::Measure(glm::vec2 available) {
  platform::Text* text = label.Get();
  platform::RectTransform* rect = Rect.Get();
  if (!text || !rect || !Request) return glm::vec2(0.0f);
  const ToastOptions& o = Request->Options;
  const float maxWidth = available.x * std::clamp(OrIfNaN(o.MaxWidthRatio.value_or(Toast::MaxWidthRatio), Toast::MaxWidthRatio), 0.01f,
                                                  Toast::MaxWidthRatio);
  // Capping each side at a quarter of maxWidth leaves at least half of it for text: a maxWidth of
  // 800 allows 200 per side.
  const float px = o.Padding ? std::clamp(OrIfNaN(o.Padding->x, 0.0f), 0.0f, maxWidth / 4.0f)
                             : std::min(DefaultPadding.x, maxWidth / 4.0f);
  const float py = std::clamp(o.Padding ? OrIfNaN(o.Padding->y, 0.0f) : DefaultPadding.y, 0.0f, available.y / 4.0f);

  // Starts again from the full message, so a cut made by an earlier call does not carry over.
  text->SetText(Request->Content());
  // A preferred width of 300.4 with padding 28 gives 56 + 301 + 1 = 358, leaving the label 302.
  const float width = std::min(maxWidth, 2.0f * px + std::ceil(text->PreferredWidth()) + 1.0f);
  const float labelWidth = width - 2.0f * px;

  // Every line the text wraps into at this width; keep the first maxLines.
  const int maxLines = std::max(1, o.MaxLines.value_or(DefaultMaxLines));
  text->GetLineStarts(labelWidth, lineStarts);
  if (static_cast<int>(lineStarts.size()) > maxLines) {
    // Entry maxLines is where the first dropped line begins: with 3 lines kept, index 3 is the
    // start of the fourth. The height is measured after this cut, so it covers only the kept
    // lines.
    std::string cut = text->GetText().substr(0, static_cast<size_t>(lineStarts[static_cast<size_t>(maxLines)]));
    TrimTrailingWhiteSpace(cut);
    text->SetText(std::move(cut));
  }
  // Label sizes are UI units already: one UI unit per label pixel.
  const float height = std::min(available.y, 2.0f * py + std::ceil(text->PreferredHeightAt(labelWidth)) + 1.0f);

  rect->SetSizeDelta({width, height});
  if (platform::RectTransform* labelRect = text->GetComponent<platform::RectTransform>())
    labelRect->Stretch({px, py, px, py});
  return {width, height};
}

}  // namespace quillmoor
