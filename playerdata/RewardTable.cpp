#include "playerdata/RewardTable.h"

#include <array>
#include <limits>

#include "platform/json/Json.h"
#include "playerdata/PlayerDataHandler.h"

namespace quillmoor {

using platform::JsonValue;

namespace {

constexpr int64_t Int32Max = std::numeric_limits<int32_t>::max();

bool IsAsciiWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The six balances of a document, widened so that sums cannot wrap.
struct Totals {
  int64_t Coins = 0;
  int64_t Slot = 0;
  int64_t Wand = 0;
  int64_t Swap = 0;
  int64_t Hammer = 0;
  int64_t Cooler = 0;

  int64_t* For(int32_t itemId) {
    switch (itemId) {
      case RewardTable::Coins: return &Coins;
      case RewardTable::Slot: return &Slot;
      case RewardTable::Wand: return &Wand;
      case RewardTable::Swap: return &Swap;
      case RewardTable::Hammer: return &Hammer;
      case RewardTable::Cooler: return &Cooler;
      default: return nullptr;
    }
  }

  bool AnyAboveInt32() const {
    return Coins > Int32Max || Slot > Int32Max || Wand > Int32Max || Swap > Int32Max || Hammer > Int32Max ||
           Cooler > Int32Max;
  }
};

bool Accumulate(Totals& totals, std::span<const RewardEntry> lines, std::string& error) {
  for (const RewardEntry& line : lines) {
    int64_t* total = totals.For(line.ItemId);
    if (!total || line.Amount < 1) {
      error = RewardTable::InvalidRewardItem;
      return false;
    }
    *total += line.Amount;
  }
  if (totals.AnyAboveInt32()) {
    error = RewardTable::RewardOverflow;
    return false;
  }
  return true;
}

// A count the server sends: a JSON integer from 1 to 2147483647, nothing else.
bool TryReadCount(const JsonValue& value, int32_t& count) {
  int32_t parsed = 0;
  if (!platform::TryGetInt32(value, parsed) || parsed < 1) return false;
  count = parsed;
  return true;
}

void ReadMapForm(const JsonValue& object, std::vector<RewardEntry>& result, int32_t& skipped) {
  for (const auto& [name, value] : object.items()) {
    int32_t id = 0;
    int32_t count = 0;
    if (TryParseInvariantInt32(name, id) && RewardTable::IsKnown(id) && TryReadCount(value, count)) {
      result.emplace_back(id, count);
    } else {
      ++skipped;
    }
  }
}

// The id of an items-form element: a JSON integer, or a string holding one.
bool TryReadItemId(const JsonValue& token, int32_t& id) {
  if (token.is_string()) return TryParseInvariantInt32(token.get_ref<const std::string&>(), id);
  // An integer token is read through its decimal text, so one beyond int32
  // is refused just as the same digits in a string would be.
  return token.is_number_integer() && platform::TryGetInt32(token, id);
}

void ReadItemsForm(const JsonValue& array, std::vector<RewardEntry>& result, int32_t& skipped) {
  for (const JsonValue& element : array) {
    if (element.is_object() && element.empty()) continue;
    if (!element.is_object()) {
      ++skipped;
      continue;
    }
    const JsonValue* idToken = platform::FindMember(element, "item_id");
    if (!idToken) idToken = platform::FindMember(element, "itemId");
    const JsonValue* countToken = platform::FindMember(element, "item_count");
    if (!countToken) countToken = platform::FindMember(element, "itemCount");
    int32_t id = 0;
    int32_t count = 0;
    if (idToken && TryReadItemId(*idToken, id) && countToken && RewardTable::IsKnown(id) &&
        TryReadCount(*countToken, count)) {
      result.emplace_back(id, count);
    } else {
      ++skipped;
    }
  }
}

// Reads an object or an array in its form; false for any other value.
bool TryReadEither(const JsonValue& value, std::vector<RewardEntry>& result, int32_t& skipped) {
  if (value.is_object()) {
    ReadMapForm(value, result, skipped);
    return true;
  }
  if (value.is_array()) {
    ReadItemsForm(value, result, skipped);
    return true;
  }
  return false;
}

}  // namespace

bool RewardTable::IsKnown(int32_t itemId) { return itemId == Coins || (itemId >= Slot && itemId <= Cooler); }

std::string RewardTable::NameOf(int32_t itemId) {
  switch (itemId) {
    case Coins: return "coins";
    case Slot: return "slot";
    case Wand: return "wand";
    case Swap: return "swap";
    case Hammer: return "hammer";
    case Cooler: return "cooler";
    default: return "unknown";
  }
}

bool RewardTable::TryValidateMain(std::span<const RewardEntry> main, std::string& error) {
  if (main.empty()) {
    error = LocalRewardMissing;
    return false;
  }
  for (const RewardEntry& line : main) {
    if (!IsKnown(line.ItemId) || line.Amount < 1) {
      error = InvalidRewardItem;
      return false;
    }
  }
  error.clear();
  return true;
}

bool RewardTable::TryApply(PlayerData& data, std::span<const RewardEntry> main, std::span<const RewardEntry> extra,
                           std::string& error) {
  Totals totals{data.TotalCoins, data.SlotCount, data.WandCount, data.SwapCount, data.HammerCount, data.CoolerCount};
  const int32_t coinsBefore = data.TotalCoins;
  if (!Accumulate(totals, main, error) || !Accumulate(totals, extra, error)) return false;

  // Every total is now within int32: a stored balance is at least the int32
  // minimum and only amounts of 1 or more were added to it.
  data.TotalCoins = static_cast<int32_t>(totals.Coins);
  data.SlotCount = static_cast<int32_t>(totals.Slot);
  data.WandCount = static_cast<int32_t>(totals.Wand);
  data.SwapCount = static_cast<int32_t>(totals.Swap);
  data.HammerCount = static_cast<int32_t>(totals.Hammer);
  data.CoolerCount = static_cast<int32_t>(totals.Cooler);
  PlayerDataHandler::MarkWalletChanged(data, coinsBefore);
  error.clear();
  return true;
}

std::vector<RewardEntry> RewardTable::ParseServerRewards(std::string_view rewardJson, int32_t& skipped) {
  skipped = 0;
  std::vector<RewardEntry> result;
  if (IsBlank(rewardJson)) return result;

  platform::JsonParseResult parsed = platform::ParseJson(rewardJson);
  if (!parsed) {
    skipped = -1;
    return result;
  }
  const JsonValue& root = *parsed.Value;
  if (root.is_null()) return result;
  if (root.is_array()) {
    ReadItemsForm(root, result, skipped);
    return result;
  }
  if (!root.is_object()) {
    skipped = -1;
    return result;
  }

  // Only the first of these envelopes that is present is considered, whatever
  // its value; a value that is neither form falls through to "items".
  for (const char* envelope : {"rewards", "item_map", "itemMap"}) {
    if (const JsonValue* member = platform::FindMember(root, envelope)) {
      if (TryReadEither(*member, result, skipped)) return result;
      break;
    }
  }
  const JsonValue* items = platform::FindMember(root, "items");
  if (!items || !TryReadEither(*items, result, skipped)) ReadMapForm(root, result, skipped);
  return result;
}

bool TryParseInvariantInt32(std::string_view text, int32_t& out) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsAsciiWhiteSpace(text[begin])) ++begin;
  while (end > begin && IsAsciiWhiteSpace(text[end - 1])) --end;
  bool negative = false;
  if (begin < end && (text[begin] == '+' || text[begin] == '-')) {
    negative = text[begin] == '-';
    ++begin;
  }
  if (begin == end) return false;
  // Accumulated as a negative number so the int32 minimum needs no special case.
  int64_t value = 0;
  for (size_t i = begin; i < end; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 - (c - '0');
    if (value < std::numeric_limits<int32_t>::min()) return false;
  }
  if (!negative) {
    if (-value > Int32Max) return false;
    value = -value;
  }
  out = static_cast<int32_t>(value);
  return true;
}

bool IsBlank(std::string_view text) {
  // The white space characters beyond ASCII, as UTF-8: U+0085, U+00A0,
  // U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
  static constexpr std::array<std::string_view, 19> Wide = {
      "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83",
      "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A",
      "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
  size_t i = 0;
  while (i < text.size()) {
    if (IsAsciiWhiteSpace(text[i])) {
      ++i;
      continue;
    }
    const std::string_view rest = text.substr(i);
    bool matched = false;
    for (std::string_view space : Wide) {
      if (rest.starts_with(space)) {
        i += space.size();
        matched = true;
        break;
      }
    }
    if (!matched) return false;
  }
  return true;
}

}  // namespace quillmoor
