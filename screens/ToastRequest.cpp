/*
 * Keeps one message's content and decides whether a later message may fold into it. With a prefix
 * the card shows a running total and the text is ignored; without one it shows the latest text.
 * Merge checks nothing itself, so CanMerge has to be asked first.
 */
#include "screens/ToastRequest.h"

#include <algorithm>

#include "platform/core/Time.h"

namespace quillmoor {
namespace {
constexpr float DefaultMergeWindowSeconds = 0.5f;
}  // namespace

std::string FormatToastAmount(ToastAmount amount) {
  // The magnitude as unsigned, so the most negative value formats too.
  unsigned __int128 magnitude = amount < 0 ? -static_cast<unsigned __int128>(amount)
                                           : static_cast<unsigned __int128>(amount);
  // A 128-bit magnitude has at most 39 decimal digits.
  char digits[48];
  int n = 0;
  // Digits come out lowest first, so -305 is stored as 5, 0, 3 and read back in reverse. Testing
  // at the end lets zero produce "0".
  do {
    digits[n++] = static_cast<char>('0' + static_cast<int>(magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  std::string out;
  out.reserve(static_cast<size_t>(n) + 1);
  if (amount < 0) out += '-';
  while (n > 0) out += digits[--n];
  return out;
}

Toast::Request::Request(uint64_t id, std::optional<std::string> text, std::optional<std::string> prefix,
                        int64_t amount, const ToastOptions& options, double now)
    : Id(id), Options(options), prefix(std::move(prefix)), text(std::move(text)), amount(amount), updatedAt(now) {}

std::string Toast::Request::Content() const {
  if (prefix) return *prefix + FormatToastAmount(amount);
  return text.value_or(std::string());
}

bool Toast::Request::CanMerge(std::string_view key, const std::optional<std::string>& incomingPrefix,
                              double now) const {
  const float window = Options.MergeWindowSeconds.value_or(DefaultMergeWindowSeconds);
  // Written as a negation so that a NaN window also turns merging off.
  if (!(window > 0.0f)) return false;
  if (Options.MergeKey.empty() || Options.MergeKey != key) return false;
  if (prefix != incomingPrefix) return false;
  // The clock is a sum of frame times: allow its rounding at the window's edge.
  return now - updatedAt <= static_cast<double>(window) + platform::Time::Epsilon;
}

void Toast::Request::Merge(std::optional<std::string> incomingText, int64_t incomingAmount, double now) {
  text = std::move(incomingText);
  amount += incomingAmount;
  // Each merge restarts the window, so a steady stream of messages can keep merging beyond a
  // single window's length.
  updatedAt = now;
}

}  // namespace quillmoor
