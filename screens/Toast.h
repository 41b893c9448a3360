#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/RectTransform.h"
#include "screens/ToastOptions.h"

namespace platform {
class Engine;
class Font;
}

namespace quillmoor {

/// Short transient messages drawn above every other piece of UI: purchase and
/// gift-code results, service warnings, coin gains. Callers hand over a text
/// (or a prefix and an amount) and options; the overlay queues, merges,
/// places, fades and removes the cards by itself and hands back an id that can
/// hide the message later (0: neither shown nor queued).
///
/// The static calls are the whole interface. They drive one overlay object,
/// "Toast Overlay", created on the first message and kept across scene loads;
/// every change of the active scene clears it. Main thread only; times come
/// from the unscaled clock.
class Toast : public platform::ComponentOf<Toast> {
 public:
  class Request;
  class Card;

  static constexpr int MaxVisible = 3;
  static constexpr int MaxQueued = 24;
  /// Seconds between two queued messages appearing.
  static constexpr float MinShowInterval = 0.2f;
  /// UI units kept free between stacked cards.
  static constexpr float StackGap = 12.0f;
  /// Widest card as a fraction of the safe area's width.
  static constexpr float MaxWidthRatio = 0.8f;
  static constexpr int DefaultFontSize = 51;
  /// Sort order of the overlay canvas: above every other canvas.
  static constexpr int OverlaySortOrder = 32767;

  /// Shows a text. A null, empty or all-white-space text returns 0 at once,
  /// without creating the overlay.
  static uint64_t Show(std::string_view text, ToastOptions options = {});
  static uint64_t Show(const char* text, ToastOptions options = {});
  /// Like Show, but skips the queue and the minimum interval and appears
  /// without a fade-in (it still needs a free place on screen).
  static uint64_t ShowImmediate(std::string_view text, ToastOptions options = {});
  static uint64_t ShowImmediate(const char* text, ToastOptions options = {});
  /// Shows the prefix followed directly by the amount in decimal ("coin +8").
  /// Merged messages add their amounts exactly. A null prefix is empty.
  static uint64_t ShowAmount(std::string_view prefix, int64_t amount, ToastOptions options = {});
  static uint64_t ShowAmount(const char* prefix, int64_t amount, ToastOptions options = {});
  /// Removes the message with this id at once, queued or shown (no fade).
  static void Hide(uint64_t id);
  /// Removes every message whose merge key is this (non-empty) key.
  static void ClearByKey(std::string_view key);
  static void ClearByKey(const char* key);
  /// Removes every message; the next one appears without waiting for the
  /// minimum interval.
  static void HideAll();
  /// The font of every card whose options name none; null restores the
  /// built-in UI font.
  static void UseGameFont(std::shared_ptr<platform::Font> font);

  /// The overlay, or null before the first message (and once its object is gone).
  static Toast* Instance();

  // ---- read-only view of the overlay (developer panel, tests) ----
  int VisibleCount() const { return static_cast<int>(visible.size()); }
  int WaitingCount() const { return static_cast<int>(waiting.size()); }
  /// Cards in the order they were shown.
  const Card& VisibleCard(int index) const { return *visible[static_cast<size_t>(index)]; }
  /// Queued messages in the order they will be shown.
  const Request& WaitingRequest(int index) const { return *waiting[static_cast<size_t>(index)]; }
  /// The rectangle all cards stand in: the screen's safe area.
  platform::RectTransform* SafeAreaRect() const { return safeArea.Get(); }

  Toast();
  /// A copy (a cloned overlay object) never becomes the instance and does nothing.
  Toast(const Toast& other);
  ~Toast() override;

  void OnLateUpdate() override;
  void OnDestroy() override;

 private:
  static Toast* GetInstance();
  static uint64_t Submit(std::optional<std::string> text, std::optional<std::string> prefix, int64_t amount,
                         const ToastOptions& options, bool immediate);
  void Setup(platform::Engine& engine);
  uint64_t SubmitHere(std::optional<std::string> text, std::optional<std::string> prefix, int64_t amount,
                      const ToastOptions& options, bool immediate);
  bool Enqueue(std::unique_ptr<Request> request);
  /// On success the request moves into a card (and the pointer goes null).
  bool TryShow(std::unique_ptr<Request>& request, double now, bool immediate);
  void UpdateSafeArea();
  void Reflow();
  bool Place(Card& card);
  bool TryStack(glm::vec4& rect, float height, bool downward) const;
  glm::vec2 SafeAreaSize() const;
  std::unique_ptr<Card> NewCard();
  /// Recycles every visible card whose message matches, last card first.
  template <class Predicate>
  void RemoveVisible(Predicate matches);
  /// Drops the matching messages, queued or shown.
  template <class Predicate>
  void RemoveRequests(Predicate matches);
  /// Takes the card off screen and back to the pool; returns its message.
  std::unique_ptr<Request> Recycle(size_t index);
  platform::RectTransform& CreateRect(const std::string& objectName, platform::SceneObject& parent);
  void Clear();
  void ClearOnSceneChange();

  static Toast* instance;
  static std::shared_ptr<platform::Font> gameFont;
  static uint64_t nextId;

  std::vector<std::unique_ptr<Request>> waiting;
  std::vector<std::unique_ptr<Card>> visible;
  std::vector<std::unique_ptr<Card>> pool;
  std::vector<glm::vec4> occupied;
  platform::Ref<platform::RectTransform> safeArea;
  glm::vec4 safePixels{0.0f};
  glm::ivec2 screenSize{0};
  glm::vec2 layoutSize{0.0f};
  double nextShowAt = 0.0;
  bool layoutDirty = false;
  std::shared_ptr<platform::Font> fallbackFont;
  platform::Engine* engine = nullptr;
  int sceneChangedConnection = 0;
};

}  // namespace quillmoor
