#include "playerdata/PlayerSnapshot.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/json/Json.h"
#include "platform/json/JsonBuilder.h"
#include "platform/json/JsonRecord.h"
#include "playerdata/PlayerData.h"
#include "playerdata/PlayerDataHandler.h"
#include "playerdata/RewardTable.h"

namespace quillmoor {

using platform::JsonValue;

namespace {

constexpr int64_t Int32Max = std::numeric_limits<int32_t>::max();

[[noreturn]] void Reject(std::string message) { throw InvalidOperationError(std::move(message)); }

[[noreturn]] void RejectField(std::string_view path, std::string_view ending) {
  std::string message = "Snapshot field ";
  message += path;
  message += ending;
  Reject(std::move(message));
}

// ---- Reading the text -------------------------------------------------------
//
// A snapshot comes from the cloud and may be anything, so it is read with the
// platform's builder on the parser's event interface, for two reasons:
// - an integer written without fraction or exponent but too large even for 64
//   bits reaches the parser's event as a fractional number together with its
//   text; the snapshot's builder keeps it as an integer marker (a binary value whose
//   subtype gives its sign), so such a value is "out of range", never "not an
//   integer";
// - the document model looks members up by walking them, which makes reading
//   an object with many members quadratic; the builder indexes the members of
//   large objects while it reads, so a hostile snapshot cannot stall the main
//   thread.

constexpr std::uint8_t AboveInt64 = 1;
constexpr std::uint8_t BelowInt64 = 2;

// The platform's linear builder, with integers beyond int64 kept as markers.
class TreeBuilder : public platform::JsonBuilder {
 public:
  bool number_float(number_float_t value, const string_t& text) {
    if (text.find_first_of(".eE") == string_t::npos)
      return PutValue(JsonValue::binary({}, text.starts_with('-') ? BelowInt64 : AboveInt64));
    return platform::JsonBuilder::number_float(value, text);
  }
};

// The snapshot's root object. Raises for a blank text, a text that is not
// JSON, and a root that is not an object.
JsonValue ParseSnapshot(std::string_view dataJson) {
  if (IsBlank(dataJson)) Reject("Snapshot JSON is empty.");
  TreeBuilder builder;
  bool parsed = false;
  try {
    parsed = JsonValue::sax_parse(dataJson.begin(), dataJson.end(), &builder);
  } catch (const JsonValue::exception&) {
    parsed = false;
  }
  if (!parsed || !builder.Root().is_object()) Reject("Snapshot JSON cannot be parsed.");
  return std::move(builder.Root());
}

// ---- Numbers as written -----------------------------------------------------

// A JSON integer as written, with where it lies relative to int64.
struct WrittenInteger {
  int64_t Value = 0;
  // 0 when Value holds it, +1 above int64, −1 below.
  int Beyond = 0;
};

std::optional<WrittenInteger> AsInteger(const JsonValue& value) {
  if (value.is_number_unsigned()) {
    const uint64_t u = value.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return WrittenInteger{0, +1};
    return WrittenInteger{static_cast<int64_t>(u), 0};
  }
  if (value.is_number_integer()) return WrittenInteger{value.get<int64_t>(), 0};
  if (value.is_binary() && value.get_binary().has_subtype()) {
    return WrittenInteger{0, value.get_binary().subtype() == BelowInt64 ? -1 : +1};
  }
  return std::nullopt;
}

bool InRange(const WrittenInteger& n, int64_t lowest, int64_t highest) {
  return n.Beyond == 0 && n.Value >= lowest && n.Value <= highest;
}

// An integer that must lie in lowest..highest; raises the field message of
// path otherwise, or `outOfRange` as a whole message when one is given.
int64_t RequireInteger(const JsonValue& value, std::string_view path, int64_t lowest, int64_t highest,
                       std::string_view outOfRange = {}) {
  const std::optional<WrittenInteger> n = AsInteger(value);
  if (!n) RejectField(path, " must be a JSON integer.");
  if (!InRange(*n, lowest, highest)) {
    if (outOfRange.empty()) RejectField(path, " is out of range.");
    Reject(std::string(outOfRange));
  }
  return n->Value;
}

bool IsNonBlankString(const JsonValue* value) {
  return value && value->is_string() && !IsBlank(value->get_ref<const std::string&>());
}

void RequireNonBlankString(const JsonValue& object, std::string_view member, std::string_view path) {
  if (!IsNonBlankString(platform::FindMember(object, member))) RejectField(path, " must be a non-empty string.");
}

// A member that must be an integer: absent reads as a non-integer.
const JsonValue& MemberOrNull(const JsonValue& object, std::string_view member) {
  static const JsonValue absent;
  const JsonValue* found = platform::FindMember(object, member);
  return found ? *found : absent;
}

// ---- Validation ---------------------------------------------------------------

int32_t ReadVersion(const JsonValue& root) {
  const JsonValue* version = platform::FindMember(root, "SchemaVersion");
  if (!version) return 0;
  const std::optional<WrittenInteger> n = AsInteger(*version);
  if (!n) Reject("SchemaVersion must be a JSON integer.");
  if (!InRange(*n, 0, Int32Max)) Reject("SchemaVersion is out of range.");
  return static_cast<int32_t>(n->Value);
}

void RejectNewerVersion(int32_t version) {
  if (version > PlayerSnapshot::CurrentVersion) {
    Reject("Unsupported snapshot schema version " + std::to_string(version) + ".");
  }
}

void ValidateStars(const JsonValue& stars) {
  for (const JsonValue& entry : stars) {
    if (!entry.is_object()) Reject("ListStarData contains a non-object entry.");
    const std::optional<WrittenInteger> level = AsInteger(MemberOrNull(entry, "Level"));
    if (!level) RejectField("ListStarData.Level", " must be a JSON integer.");
    const std::optional<WrittenInteger> star = AsInteger(MemberOrNull(entry, "Star"));
    if (!star) RejectField("ListStarData.Star", " must be a JSON integer.");
    if (!InRange(*level, 0, Int32Max) || !InRange(*star, 0, Int32Max)) {
      Reject("ListStarData contains an out-of-range entry.");
    }
  }
}

void ValidatePurchases(const JsonValue& purchases) {
  constexpr int64_t Int64Max = std::numeric_limits<int64_t>::max();
  for (const JsonValue& entry : purchases) {
    if (!entry.is_object()) Reject("PendingPurchaseSnapshots contains a non-object entry.");
    RequireNonBlankString(entry, "ClientPurchaseId", "PendingPurchaseSnapshots.ClientPurchaseId");
    RequireNonBlankString(entry, "ProductId", "PendingPurchaseSnapshots.ProductId");
    RequireNonBlankString(entry, "UserId", "PendingPurchaseSnapshots.UserId");
    RequireInteger(MemberOrNull(entry, "CreatedAt"), "PendingPurchaseSnapshots.CreatedAt", 1, Int64Max,
                   "PendingPurchaseSnapshots.CreatedAt is out of range.");
    const JsonValue* rewards = platform::FindMember(entry, "Rewards");
    if (!rewards || !rewards->is_array()) Reject("PendingPurchaseSnapshots.Rewards must be an array.");
    for (const JsonValue& reward : *rewards) {
      if (!reward.is_object()) Reject("PendingPurchaseSnapshots.Rewards contains a non-object entry.");
      const std::optional<WrittenInteger> itemId = AsInteger(MemberOrNull(reward, "ItemId"));
      if (!itemId) RejectField("PendingPurchaseSnapshots.Rewards.ItemId", " must be a JSON integer.");
      const std::optional<WrittenInteger> amount = AsInteger(MemberOrNull(reward, "Amount"));
      if (!amount) RejectField("PendingPurchaseSnapshots.Rewards.Amount", " must be a JSON integer.");
      // Ids are not matched against the reward table here: a grant of an item
      // this build does not know is kept until it is settled.
      if (!InRange(*itemId, 0, Int32Max) || !InRange(*amount, 1, Int32Max)) {
        Reject("PendingPurchaseSnapshots.Rewards contains an invalid entry.");
      }
    }
  }
}

void ValidateReceipts(const JsonValue& receipts) {
  constexpr int64_t Int64Max = std::numeric_limits<int64_t>::max();
  for (const JsonValue& entry : receipts) {
    if (!entry.is_object()) Reject("PendingRedeemReceipts contains a non-object entry.");
    RequireNonBlankString(entry, "TransactionKey", "PendingRedeemReceipts.TransactionKey");
    RequireNonBlankString(entry, "RewardJson", "PendingRedeemReceipts.RewardJson");
    RequireNonBlankString(entry, "UserId", "PendingRedeemReceipts.UserId");
    RequireInteger(MemberOrNull(entry, "ReceivedAt"), "PendingRedeemReceipts.ReceivedAt", 1, Int64Max,
                   "PendingRedeemReceipts.ReceivedAt is out of range.");
  }
}

// Checks every member the document reads, in a fixed order, and raises at the
// first fault. Members that are not document fields are not examined.
void Validate(const JsonValue& root) {
  for (std::string_view name : PlayerSnapshot::IntegerFields) {
    if (const JsonValue* value = platform::FindMember(root, name)) RequireInteger(*value, name, 0, Int32Max);
  }
  if (const JsonValue* stamp = platform::FindMember(root, "WalletTimestamp")) {
    // The document holds it in 64 bits, so beyond int64 is out of range too.
    RequireInteger(*stamp, "WalletTimestamp", 0, std::numeric_limits<int64_t>::max());
  }
  for (std::string_view name : {"SoundValue", "MusicValue"}) {
    const JsonValue* value = platform::FindMember(root, name);
    if (value && !value->is_number_float() && !AsInteger(*value)) RejectField(name, " must be a JSON number.");
  }
  if (const JsonValue* name = platform::FindMember(root, "UserName"); name && !name->is_string()) {
    Reject("Snapshot field UserName must be a string.");
  }
  for (std::string_view name : PlayerSnapshot::CollectionFields) {
    const JsonValue* value = platform::FindMember(root, name);
    if (value && !value->is_array()) RejectField(name, " must be an array.");
  }
  for (std::string_view name : PlayerSnapshot::StringArrayFields) {
    const JsonValue* list = platform::FindMember(root, name);
    if (!list) continue;
    for (const JsonValue& entry : *list) {
      if (!IsNonBlankString(&entry)) RejectField(name, " contains an invalid entry.");
    }
  }
  if (const JsonValue* stars = platform::FindMember(root, "ListStarData")) ValidateStars(*stars);
  if (const JsonValue* purchases = platform::FindMember(root, "PendingPurchaseSnapshots")) ValidatePurchases(*purchases);
  if (const JsonValue* receipts = platform::FindMember(root, "PendingRedeemReceipts")) ValidateReceipts(*receipts);
}

// A validated integer member, or 0 when absent.
int64_t IntegerOrZero(const JsonValue& root, std::string_view name) {
  const JsonValue* value = platform::FindMember(root, name);
  if (!value) return 0;
  const std::optional<WrittenInteger> n = AsInteger(*value);
  return n ? n->Value : 0;
}

PlayerData MigrateToDocument(std::string_view dataJson) {
  const JsonValue root = ParseSnapshot(dataJson);
  RejectNewerVersion(ReadVersion(root));
  if (root.empty()) return PlayerDataHandler::CreateDefaultData();
  Validate(root);
  PlayerData document;
  if (!platform::TryRecordFromJson(root, document)) Reject("Snapshot JSON is not a player data document.");
  document.SchemaVersion = PlayerSnapshot::CurrentVersion;
  PlayerDataHandler::Normalize(document);
  return document;
}

std::function<void()>& WalletRefresh() {
  static std::function<void()> refresh;
  return refresh;
}

// Suppresses DataSaved for the saves of a restore, and lifts it again however
// the restore ends.
class QuietSaves {
 public:
  QuietSaves() { PlayerDataHandler::SuppressNotifications = true; }
  ~QuietSaves() { PlayerDataHandler::SuppressNotifications = false; }
  QuietSaves(const QuietSaves&) = delete;
  QuietSaves& operator=(const QuietSaves&) = delete;
};

}  // namespace

std::string PlayerSnapshot::Build() {
  const std::optional<PlayerData> document = PlayerDataHandler::LoadDocument();
  return document ? platform::EncodeRecord(*document) : std::string("{}");
}

std::string PlayerSnapshot::Migrate(std::string_view dataJson) {
  return platform::EncodeRecord(MigrateToDocument(dataJson));
}

bool PlayerSnapshot::HasProgress(std::string_view dataJson) {
  if (IsBlank(dataJson)) return false;
  const JsonValue root = ParseSnapshot(dataJson);
  if (root.empty()) return false;
  RejectNewerVersion(ReadVersion(root));
  Validate(root);

  if (IntegerOrZero(root, "WalletTimestamp") > 0) return true;
  if (IntegerOrZero(root, "WatchedTutorial") == 1) return true;
  if (IntegerOrZero(root, "CurrentLevel") > 1 || IntegerOrZero(root, "TargetLevel") > 1) return true;
  for (std::string_view name : CollectionFields) {
    const JsonValue* list = platform::FindMember(root, name);
    if (list && !list->empty()) return true;
  }
  // 500 is what a newly constructed document holds, so a snapshot from before
  // wallet timestamps existed has progressed only if its balance moved.
  if (!platform::FindMember(root, "WalletTimestamp")) {
    const int64_t coins = IntegerOrZero(root, "TotalCoins");
    if (coins != 0 && coins != 500) return true;
  }
  // A new player starts with one of each power-up.
  for (std::string_view name : {"SlotCount", "WandCount", "SwapCount", "HammerCount", "CoolerCount"}) {
    if (IntegerOrZero(root, name) > 1) return true;
  }
  return false;
}

void PlayerSnapshot::Apply(std::string_view dataJson) {
  const std::string migrated = Migrate(dataJson);
  PlayerData document;
  if (!platform::TryDecodeRecord(migrated, document)) Reject("Snapshot JSON is not a player data document.");

  PlayerDataHandler::PrepareProjection(document);
  bool saved = false;
  {
    QuietSaves quiet;
    saved = PlayerDataHandler::TrySaveData(document, false);
    if (saved && WalletRefresh()) WalletRefresh()();
  }
  if (!saved) Reject("Snapshot apply could not be persisted.");
  appliedSinceBootstrap = true;
}

void PlayerSnapshot::SetWalletRefresh(std::function<void()> refresh) { WalletRefresh() = std::move(refresh); }

}  // namespace quillmoor
