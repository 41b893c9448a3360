#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "playerdata/PlayerData.h"

namespace quillmoor {

/// Everything a purchase or a gift code can grant, by numeric item id, and
/// the rules for applying such grants to an in-memory player document.
/// Applying is all-or-nothing: every line valid and every sum within int32,
/// and all six balances change together, or the document is left as it was
/// with a short error code. Saving and exactly-once bookkeeping are the
/// callers'.
class RewardTable {
 public:
  RewardTable() = delete;

  static constexpr int32_t Coins = 1;
  static constexpr int32_t Slot = 101;
  static constexpr int32_t Wand = 102;
  static constexpr int32_t Swap = 103;
  static constexpr int32_t Hammer = 104;
  static constexpr int32_t Cooler = 105;

  /// The main list is empty.
  static constexpr std::string_view LocalRewardMissing = "local_reward_missing";
  /// A line has an unknown id or an amount of 0 or less.
  static constexpr std::string_view InvalidRewardItem = "invalid_reward_item";
  /// A balance would pass 2147483647.
  static constexpr std::string_view RewardOverflow = "reward_overflow";

  /// Whether the id is one of the six items above.
  static bool IsKnown(int32_t itemId);
  /// "coins", "slot", "wand", "swap", "hammer", "cooler", or "unknown".
  static std::string NameOf(int32_t itemId);

  /// Checks the rewards a product promises: false with LocalRewardMissing for
  /// an empty list, false with InvalidRewardItem at the first line with an
  /// unknown id or an amount below 1. On success `error` is emptied.
  static bool TryValidateMain(std::span<const RewardEntry> main, std::string& error);

  /// Adds every line of main and then of extra to the document's six
  /// balances, summed in 64 bits so nothing wraps. On success the balances
  /// are written back, WalletTimestamp moves when the coin balance changed,
  /// and `error` is emptied; the document is not saved. On failure (an
  /// invalid line, or a balance past 2147483647) the document is untouched.
  /// Repeated ids add up; stored balances below 0 are not an error.
  static bool TryApply(PlayerData& data, std::span<const RewardEntry> main, std::span<const RewardEntry> extra,
                       std::string& error);

  /// Reads the reward JSON the server sends with a grant. Accepted shapes: an
  /// array of {"item_id"|"itemId", "item_count"|"itemCount"} objects, or an
  /// object mapping item ids to counts; either at the root or under "rewards",
  /// "item_map", "itemMap" (the first present of these decides) or "items".
  /// Lines keep the input's order, repeats included. `skipped` counts the
  /// entries refused (unknown id, count not an integer 1..2147483647, ...)
  /// and is −1 when the text is not JSON or its root is neither an array nor
  /// an object (and not null). A blank text gives no lines and 0.
  static std::vector<RewardEntry> ParseServerRewards(std::string_view rewardJson, int32_t& skipped);
};

/// Reads a 32-bit signed integer the way the server's ids are written:
/// optional surrounding white space (tab, line feed, vertical tab, form feed,
/// carriage return, space), an optional '+' or '-', then decimal digits only.
/// False for anything else or a value outside int32.
bool TryParseInvariantInt32(std::string_view text, int32_t& out);

/// Whether the text is empty or holds only white space (any Unicode white
/// space character, UTF-8 encoded). Text that is not valid UTF-8 is not
/// blank.
bool IsBlank(std::string_view text);

}  // namespace quillmoor
