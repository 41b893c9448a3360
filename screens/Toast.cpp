/*
 * Turns each static call into a request that merges into a queued or shown message, goes straight
 * onto a card, or waits in a priority-ordered queue. SubmitHere makes that choice; OnLateUpdate
 * then retires expired cards, fades the others and feeds the queue. Both run UpdateSafeArea before
 * Reflow, because placement needs the current area size and the rectangles Reflow rebuilds in
 * occupied. A request has one owner at a time, the queue or a card, and cards move between visible
 * and pool instead of being destroyed.
 */
#include "screens/Toast.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "screens/ToastCard.h"
#include "screens/ToastRequest.h"
#include "screens/ToastText.h"

namespace quillmoor {

Toast* Toast::instance = nullptr;
std::shared_ptr<platform::Font> Toast::gameFont;
uint64_t Toast::nextId = 0;

namespace {
constexpr glm::vec2 DefaultAnchor{0.5f, 0.75f};

// Unscaled time, so slowing or pausing game time does not hold messages on screen.
double Now() { return platform::Time::UnscaledSinceStart(); }

// The clock is a sum of frame times; a deadline met up to its rounding counts
// as met, so twelve 1/60 s frames do reach a 0.2 s interval.
bool Reached(double now, double deadline) { return now + platform::Time::Epsilon >= deadline; }

float Finite(float value) { return std::isfinite(value) ? value : 0.0f; }
}  // namespace

// ---- the static calls ----

uint64_t Toast::Show(std::string_view text, ToastOptions options) {
  if (IsBlankText(text)) return 0;
  return Submit(std::string(text), std::nullopt, 0, options, false);
}

uint64_t Toast::Show(const char* text, ToastOptions options) {
  // Building a string_view from null is undefined, so the pointer overloads test before
  // converting.
  return text ? Show(std::string_view(text), std::move(options)) : 0;
}

uint64_t Toast::ShowImmediate(std::string_view text, ToastOptions options) {
  if (IsBlankText(text)) return 0;
  options.FadeInSeconds = 0.0f;
  return Submit(std::string(text), std::nullopt, 0, options, true);
}

uint64_t Toast::ShowImmediate(const char* text, ToastOptions options) {
  return text ? ShowImmediate(std::string_view(text), std::move(options)) : 0;
}

uint64_t Toast::ShowAmount(std::string_view prefix, int64_t amount, ToastOptions options) {
  // There is no blank check here: with an empty prefix the amount alone is still a message.
  return Submit(std::nullopt, std::string(prefix), amount, options, false);
}

uint64_t Toast::ShowAmount(const char* prefix, int64_t amount, ToastOptions options) {
  return ShowAmount(std::string_view(prefix ? prefix : ""), amount, std::move(options));
}

void Toast::Hide(uint64_t id) {
  if (!instance || id == 0) return;
  instance->RemoveRequests([id](const Request& r) { return r.Id == id; });
}

void Toast::ClearByKey(std::string_view key) {
  // Messages without a merge key hold an empty one, so an empty key would match and remove all of
  // them.
  if (!instance || key.empty()) return;
  instance->RemoveRequests([key](const Request& r) { return r.Options.MergeKey == key; });
}

void Toast::ClearByKey(const char* key) {
  if (key) ClearByKey(std::string_view(key));
}

void Toast::HideAll() {
  if (instance) instance->Clear();
}

// The font is static, so it can be set before the overlay exists. TryShow reads it when it binds a
// card, which is when a new font takes effect.
void Toast::UseGameFont(std::shared_ptr<platform::Font> font) { gameFont = std::move(font); }

Toast* Toast::Instance() { return instance; }

uint64_t Toast::Submit(std::optional<std::string> text, std::optional<std::string> prefix, int64_t amount,
                       const ToastOptions& options, bool immediate) {
  Toast* overlay = GetInstance();
  return overlay ? overlay->SubmitHere(std::move(text), std::move(prefix), amount, options, immediate) : 0;
}

// ---- the overlay object ----

Toast::Toast() {
  waiting.reserve(MaxQueued);
  visible.reserve(MaxVisible);
  pool.reserve(MaxVisible);
  occupied.reserve(MaxVisible);
}

// Only the base is copied; the lists own their requests and cards through unique_ptr, so they
// start empty in the copy.
Toast::Toast(const Toast& other) : ComponentOf<Toast>(other) {}

// Defined here because destroying the unique_ptr lists needs the complete Request and Card types,
// which the header only declares.
Toast::~Toast() = default;

Toast* Toast::GetInstance() {
  if (instance) return instance;
  // Without a running engine there is no scene to hold the overlay; Submit then returns 0.
  if (!platform::Engine::HasCurrent()) return nullptr;
  platform::Engine& engine = platform::Engine::Current();
  platform::SceneObject& overlay = engine.ActiveScene().CreateObject("Toast Overlay");
  overlay.AddComponent<platform::RectTransform>();
  overlay.AddComponent<platform::Canvas>().SortOrder = OverlaySortOrder;
  auto& scaler = overlay.AddComponent<platform::CanvasScaler>();
  scaler.ReferenceResolution = {1080.0f, 1920.0f};
  scaler.MatchWidthOrHeight = 1.0f;
  engine.KeepAcrossLoads(overlay);
  Toast& toast = overlay.AddComponent<Toast>();
  instance = &toast;
  toast.Setup(engine);
  return instance;
}

void Toast::Setup(platform::Engine& owner) {
  engine = &owner;
  platform::RectTransform& area = CreateRect("Safe Area", Owner());
  // With the pivot in the bottom-left corner, card positions count right and up from that corner,
  // as Place computes them. The full stretch lasts until UpdateSafeArea sets the real anchors.
  area.SetPivot({0.0f, 0.0f});
  area.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
  area.SetAnchoredPosition({0.0f, 0.0f});
  area.SetSizeDelta({0.0f, 0.0f});
  safeArea.Reset(&area);
  fallbackFont = platform::Font::Default();
  // The handler captures this, so OnDestroy has to disconnect it before the overlay goes;
  // otherwise the next scene change would call into a dead object.
  sceneChangedConnection = owner.Scenes().ActiveSceneChanged.Connect(
      [this](const std::string&, const std::string&) { ClearOnSceneChange(); });
}

void Toast::OnDestroy() {
  if (instance != this) return;
  if (engine) engine->Scenes().ActiveSceneChanged.Disconnect(sceneChangedConnection);
  instance = nullptr;
}

platform::RectTransform& Toast::CreateRect(const std::string& objectName, platform::SceneObject& parent) {
  platform::SceneObject& object = parent.GetScene().CreateObject(objectName, &parent.Transform());
  return object.AddComponent<platform::RectTransform>();
}

uint64_t Toast::SubmitHere(std::optional<std::string> text, std::optional<std::string> prefix, int64_t amount,
                           const ToastOptions& options, bool immediate) {
  const double now = Now();
  UpdateSafeArea();
  Reflow();

  if (!options.MergeKey.empty()) {
    // Searched from the back, so when several queued messages could merge, the one due last takes
    // the new content. It keeps its id and its place in the queue.
    for (size_t i = waiting.size(); i-- > 0;) {
      Request& queued = *waiting[i];
      if (!queued.CanMerge(options.MergeKey, prefix, now)) continue;
      queued.Merge(std::move(text), amount, now);
      const uint64_t id = queued.Id;
      // On success TryShow leaves a null pointer in this slot, and the other loops over waiting
      // dereference each entry, so it must be erased at once. On failure the merged message simply
      // stays queued.
      if (immediate && TryShow(waiting[i], now, true)) waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
      return id;
    }
    for (size_t i = visible.size(); i-- > 0;) {
      Card& card = *visible[i];
      // An expired card is passed over even if OnLateUpdate has not recycled it yet, since content
      // merged into it would vanish with the card.
      if (Reached(now, card.EndAt) || !card.Request || !card.Request->CanMerge(options.MergeKey, prefix, now))
        continue;
      card.Refresh(std::move(text), amount, now, immediate);
      // New content can change the card's measured size, so the next Reflow has to place the stack
      // again.
      layoutDirty = true;
      return card.Request->Id;
    }
  }

  // Incrementing first makes ids start at 1 and leaves 0 free to mean "neither shown nor queued".
  // An id is used up even when the message ends up dropped.
  auto request = std::make_unique<Request>(++nextId, std::move(text), std::move(prefix), amount, options, now);
  const uint64_t id = request->Id;
  // An immediate message skips the queue and the interval; it appears without
  // a fade-in only because ShowImmediate zeroed its fade-in time.
  if ((immediate || (waiting.empty() && Reached(now, nextShowAt))) && TryShow(request, now, false)) return id;
  // A failed TryShow leaves the request with us, so it can still be queued. With another policy,
  // or when Enqueue refuses, it is destroyed here.
  if (options.QueuePolicy == ToastQueuePolicy::Queue && Enqueue(std::move(request))) return id;
  return 0;
}

bool Toast::Enqueue(std::unique_ptr<Request> request) {
  // After everything of equal or higher priority, so equal ones keep arrival order.
  size_t at = waiting.size();
  for (size_t i = 0; i < waiting.size(); ++i)
    if (waiting[i]->Options.Priority < request->Options.Priority) {
      at = i;
      break;
    }
  // With 24 messages of priority 0 waiting, another of priority 0 gets position 24 and is refused.
  // One of priority 1 gets position 0, and the last entry, the newest of the lowest priority, is
  // dropped to make room.
  if (at >= static_cast<size_t>(MaxQueued)) return false;
  if (waiting.size() >= static_cast<size_t>(MaxQueued)) waiting.pop_back();
  waiting.insert(waiting.begin() + static_cast<std::ptrdiff_t>(at), std::move(request));
  return true;
}

std::unique_ptr<Toast::Card> Toast::NewCard() {
  platform::RectTransform* area = safeArea.Get();
  if (!area) return nullptr;
  platform::RectTransform& rect = CreateRect("Toast", area->Owner());
  // Pivot and anchors sit at the safe area's bottom-left corner, so the x and y Place works out
  // can be used directly as the anchored position.
  rect.SetPivot({0.0f, 0.0f});
  rect.SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
  rect.SetAnchoredPosition({0.0f, 0.0f});
  platform::SceneObject& object = rect.Owner();
  auto& background = object.AddComponent<ToastBackground>();
  // The background, the group and the label all stay out of raycasts, so taps reach the UI
  // underneath.
  background.RaycastTarget = false;
  auto& group = object.AddComponent<platform::CanvasGroup>();
  group.Interactable = false;
  group.BlocksRaycasts = false;

  platform::RectTransform& labelRect = CreateRect("Text", object);
  labelRect.Stretch();
  auto& label = labelRect.Owner().AddComponent<platform::Text>();
  label.SetAlignment(platform::TextAnchor::MiddleCenter);
  label.SetHorizontalOverflow(platform::HorizontalWrapMode::Wrap);
  label.SetVerticalOverflow(platform::VerticalWrapMode::Truncate);
  label.RaycastTarget = false;
  return std::make_unique<Card>(rect, label, background, group);
}

bool Toast::TryShow(std::unique_ptr<Request>& request, double now, bool immediate) {
  // The card limit holds for immediate messages too; they skip the queue, not this check.
  if (!request || visible.size() >= static_cast<size_t>(MaxVisible)) return false;
  const glm::vec2 area = SafeAreaSize();
  if (area.x <= 0.0f || area.y <= 0.0f) return false;
  std::unique_ptr<Card> card;
  // A card is built only when the pool is empty and fewer than MaxVisible are shown, so no more
  // than three ever exist.
  if (!pool.empty()) {
    card = std::move(pool.back());
    pool.pop_back();
  } else {
    card = NewCard();
    if (!card) return false;
  }
  card->Bind(std::move(request), gameFont ? gameFont : fallbackFont, now, immediate);
  // Without a free place the request goes back to the caller's pointer and the card to the pool,
  // so the caller can still queue the message or leave it at the head.
  if (!Place(*card)) {
    request = card->Release();
    pool.push_back(std::move(card));
    return false;
  }
  visible.push_back(std::move(card));
  // Immediate messages move this deadline as well: one shown at 10.0 s holds the queue until about
  // 10.2 s.
  nextShowAt = now + static_cast<double>(MinShowInterval);
  return true;
}

glm::vec2 Toast::SafeAreaSize() const {
  const platform::RectTransform* area = safeArea.Get();
  return area ? area->Size() : glm::vec2(0.0f);
}

void Toast::UpdateSafeArea() {
  const int width = platform::Screen::Width();
  const int height = platform::Screen::Height();
  // A screen without a size would mean dividing by zero below; the last valid area stays in use.
  if (width <= 0 || height <= 0) return;
  const glm::vec4 safe = platform::Screen::SafeArea();
  if (glm::ivec2(width, height) == screenSize && safe == safePixels) return;
  screenSize = {width, height};
  safePixels = safe;
  if (platform::RectTransform* area = safeArea.Get()) {
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // Pixels become fractions of the screen: a 1000 x 2000 screen with safe area {0, 100, 1000,
    // 1800} gives anchors (0, 0.05) and (1, 0.95).
    area->SetAnchors({safe.x / w, safe.y / h}, {(safe.x + safe.z) / w, (safe.y + safe.w) / h});
    area->SetAnchoredPosition({0.0f, 0.0f});
    area->SetSizeDelta({0.0f, 0.0f});
  }
  layoutDirty = true;
}

void Toast::Reflow() {
  const glm::vec2 size = SafeAreaSize();
  const glm::vec2 change = size - layoutSize;
  // The squared length is compared, so size changes below about 0.00001 units do not trigger a new
  // layout.
  if (!layoutDirty && glm::dot(change, change) < 1e-10f) return;
  layoutSize = size;
  occupied.clear();
  // Cards are placed in the order they were shown, so older ones get first choice and newer ones
  // stack around them. The index advances only on success, because Recycle shifts the next card
  // into position i.
  for (size_t i = 0; i < visible.size();) {
    if (Place(*visible[i])) {
      ++i;
      continue;
    }
    // No room any more: back to the queue (same id) unless it may not wait.
    std::unique_ptr<Request> request = Recycle(i);
    // Enqueue can refuse when the queue is full, and the message is then lost.
    if (request && request->Options.QueuePolicy == ToastQueuePolicy::Queue) Enqueue(std::move(request));
  }
  layoutDirty = false;
}

bool Toast::Place(Card& card) {
  const glm::vec2 area = SafeAreaSize();
  platform::RectTransform* rectTransform = card.Rect.Get();
  if (area.x <= 0.0f || area.y <= 0.0f || !rectTransform || !card.Request) return false;
  const glm::vec2 size = card.Measure(area);
  const ToastOptions& o = card.Request->Options;
  const glm::vec2 anchor = o.Anchor.value_or(DefaultAnchor);
  // The anchor marks the card's centre: with area 1000 x 2000, a 400 x 100 card, the default
  // anchor and no offset, x is 500 - 200 = 300 and y is 1500 - 50 = 1450. Finite turns a NaN or
  // infinite result into 0, and the inner max keeps the upper bound from falling below 0, which
  // std::clamp does not allow.
  const float x = std::clamp(Finite(o.Offset.x + area.x * anchor.x - size.x / 2.0f), 0.0f,
                             std::max(0.0f, area.x - size.x));
  const float y = std::clamp(Finite(o.Offset.y + area.y * anchor.y - size.y / 2.0f), 0.0f,
                             std::max(0.0f, area.y - size.y));
  glm::vec4 rect{x, y, size.x, size.y};
  // Room below is tried first, then above. TryStack writes rect only on success, so the second
  // attempt starts from the wanted position again.
  if (!TryStack(rect, area.y, true) && !TryStack(rect, area.y, false)) return false;
  occupied.push_back(rect);
  rectTransform->SetAnchoredPosition({rect.x, rect.y});
  return true;
}

// Slides the rectangle vertically past each card it overlaps until it is clear or would leave the
// area; x never changes. With a 100-high card at y 1450, a second one wanting the same spot goes
// to 1450 - 12 - 100 = 1338 downward, or 1450 + 100 + 12 = 1562 upward.
bool Toast::TryStack(glm::vec4& rect, float height, bool downward) const {
  const float x = rect.x, w = rect.z, h = rect.w;
  float y = rect.y;
  for (size_t i = 0; i < occupied.size();) {
    const glm::vec4& item = occupied[i];
    const bool clear = x >= item.x + item.z || x + w <= item.x || y >= item.y + item.w + StackGap ||
                       y <= item.y - StackGap - h;
    if (clear) {
      ++i;
      continue;
    }
    // Each move goes strictly one way, so this ends.
    const float moved = downward ? item.y - StackGap - h : item.y + item.w + StackGap;
    if (moved < 0.0f || moved + h > height) return false;
    y = moved;
    // The new position may hit a card that was clear before, so the check starts over.
    i = 0;
  }
  rect.y = y;
  return true;
}

std::unique_ptr<Toast::Request> Toast::Recycle(size_t index) {
  std::unique_ptr<Card> card = std::move(visible[index]);
  visible.erase(visible.begin() + static_cast<std::ptrdiff_t>(index));
  std::unique_ptr<Request> request = card->Release();
  pool.push_back(std::move(card));
  // The remaining cards can now move into the freed space at the next Reflow.
  layoutDirty = true;
  return request;
}

template <class Predicate>
void Toast::RemoveVisible(Predicate matches) {
  // Recycle erases from visible, so walking backwards keeps the indexes still to be visited valid.
  for (size_t i = visible.size(); i-- > 0;)
    if (visible[i]->Request && matches(*visible[i]->Request)) Recycle(i);
}

template <class Predicate>
void Toast::RemoveRequests(Predicate matches) {
  std::erase_if(waiting, [&](const std::unique_ptr<Request>& r) { return matches(*r); });
  RemoveVisible(matches);
}

void Toast::Clear() {
  waiting.clear();
  for (size_t i = visible.size(); i-- > 0;) Recycle(i);
  nextShowAt = 0.0;
}

void Toast::ClearOnSceneChange() { Clear(); }

void Toast::OnLateUpdate() {
  if (instance != this) return;
  const double now = Now();
  for (size_t i = visible.size(); i-- > 0;) {
    if (Reached(now, visible[i]->EndAt))
      Recycle(i);
    else
      visible[i]->UpdateAlpha(now);
  }
  // A layout left dirty by the last card can wait, since SubmitHere reflows before it places
  // anything.
  if (visible.empty() && waiting.empty()) return;
  // Done before the queue is tried, so space freed by cards that expired above is available to the
  // waiting head in the same frame.
  UpdateSafeArea();
  Reflow();
  // One queued message per frame at most; a head that cannot show blocks the rest.
  if (!waiting.empty() && Reached(now, nextShowAt) && TryShow(waiting.front(), now, false))
    waiting.erase(waiting.begin());
}

}  // namespace quillmoor
