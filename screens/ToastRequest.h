#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "screens/Toast.h"
#include "screens/ToastOptions.h"

namespace quillmoor {

/// The exact running total of merged amounts: wide enough that summing 64-bit
/// amounts can never overflow.
using ToastAmount = __int128;

/// Writes an amount in plain decimal digits, with a leading '-' when negative.
std::string FormatToastAmount(ToastAmount amount);

/// One message, waiting or bound to a card. Created by the overlay only.
class Toast::Request {
 public:
  Request(uint64_t id, std::optional<std::string> text, std::optional<std::string> prefix, int64_t amount,
          const ToastOptions& options, double now);

  /// Fixed at creation: 1, 2, 3, ... for the life of the process.
  const uint64_t Id;
  /// The caller's options, copied.
  const ToastOptions Options;

  /// What the card reads: the prefix followed by the amount when there is a
  /// prefix, else the text.
  std::string Content() const;
  /// True when an incoming message with this key and prefix may fold into
  /// this one now: same key and prefix (an absent prefix only matches an
  /// absent one) and no more than the merge window since the last update.
  bool CanMerge(std::string_view key, const std::optional<std::string>& incomingPrefix, double now) const;
  /// Folds an incoming message in: its text replaces ours, amounts add up.
  void Merge(std::optional<std::string> incomingText, int64_t incomingAmount, double now);

  ToastAmount Amount() const { return amount; }
  /// Unscaled time of creation or of the last merge.
  double UpdatedAt() const { return updatedAt; }

 private:
  const std::optional<std::string> prefix;
  std::optional<std::string> text;
  ToastAmount amount;
  double updatedAt;
};

}  // namespace quillmoor
