// Account binding, the per-account pending stores and profile archives.
//
// An unsettled purchase snapshot or redeem receipt lives in two places: the
// document's pending lists and its owner's pending store. The store copy is
// merged back into the document whenever its owner is the current account;
// the document copy is parked in the owner's store whenever the document is
// set aside, reset or found to hold another account's items. Nothing here
// ever drops the last persisted copy of an item: a write that cannot be
// proven stops the operation before anything is deleted.
#include <algorithm>
#include <map>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/crypto/Sha256.h"
#include "platform/json/Json.h"
#include "platform/json/JsonRecord.h"
#include "platform/store/PreferenceStore.h"
#include "playerdata/PlayerDataHandler.h"
#include "playerdata/PlayerSnapshot.h"
#include "playerdata/SafeLogText.h"

namespace quillmoor {

using platform::Log;
using platform::Prefs;

namespace {

using H = PlayerDataHandler;

// The two kinds of unsettled item share every rule; only their id, their
// lists and their processed-key list differ.
struct SnapshotItems {
  using Item = PurchaseSnapshot;
  static const std::string& Id(const Item& item) { return item.ClientPurchaseId; }
  static std::vector<Item>& InDocument(PlayerData& document) { return document.PendingPurchaseSnapshots; }
  static const std::vector<Item>& InDocument(const PlayerData& document) { return document.PendingPurchaseSnapshots; }
  static std::vector<Item>& InStore(PendingAccountData& store) { return store.PurchaseSnapshots; }
  static const std::vector<std::string>& Processed(const PlayerData& document) {
    return document.ProcessedTransactions;
  }
};

struct ReceiptItems {
  using Item = RedeemReceipt;
  static const std::string& Id(const Item& item) { return item.TransactionKey; }
  static std::vector<Item>& InDocument(PlayerData& document) { return document.PendingRedeemReceipts; }
  static const std::vector<Item>& InDocument(const PlayerData& document) { return document.PendingRedeemReceipts; }
  static std::vector<Item>& InStore(PendingAccountData& store) { return store.RedeemReceipts; }
  static const std::vector<std::string>& Processed(const PlayerData& document) { return document.ProcessedRedeems; }
};

std::string_view AccountOrOrphan(std::string_view account) {
  return account.empty() ? H::ORPHAN_ACCOUNT : account;
}

std::string PendingKey(std::string_view account) { return std::string(H::PENDING_PREFIX) + H::AccountKey(account); }
std::string ArchiveKey(std::string_view account) { return std::string(H::ARCHIVE_PREFIX) + H::AccountKey(account); }

template <class Items>
bool Holds(const std::vector<typename Items::Item>& list, const std::string& id) {
  return std::any_of(list.begin(), list.end(), [&](const auto& item) { return Items::Id(item) == id; });
}

template <class Items>
typename Items::Item* FindIn(std::vector<typename Items::Item>& list, const std::string& id) {
  const auto it = std::find_if(list.begin(), list.end(), [&](const auto& item) { return Items::Id(item) == id; });
  return it == list.end() ? nullptr : &*it;
}

template <class Items>
std::size_t EraseId(std::vector<typename Items::Item>& list, const std::string& id) {
  return std::erase_if(list, [&](const auto& item) { return Items::Id(item) == id; });
}

// Writes text under key, flushes and reads it back.
bool WriteProven(const std::string& key, const std::string& text) {
  platform::StoreStatus status = Prefs::SetString(key, text);
  if (status) status = Prefs::Flush();
  if (!status) return false;
  const platform::StoreRead back = Prefs::Read(key);
  return back.Status && back.Value && *back.Value == text;
}

}  // namespace

// The rules snapshots and receipts share, written once for both kinds.
struct PlayerDataHandler::Detail {
  // Adds items to a store's list: an entry with the same id as an incoming
  // item is replaced by it. The same as removing and appending one item at a
  // time (so of two incoming items with one id the later wins), in one pass.
  template <class Items>
  static void PutInto(std::vector<typename Items::Item>& list, std::vector<typename Items::Item>& incoming) {
    if (incoming.empty()) return;
    std::unordered_map<std::string, std::size_t> last;
    last.reserve(incoming.size());
    for (std::size_t i = 0; i < incoming.size(); ++i) last[Items::Id(incoming[i])] = i;
    std::erase_if(list, [&](const auto& item) { return last.count(Items::Id(item)) > 0; });
    for (std::size_t i = 0; i < incoming.size(); ++i) {
      if (last[Items::Id(incoming[i])] == i) list.push_back(std::move(incoming[i]));
    }
  }

  // Puts snapshots and receipts into the stores of their owners, one load and
  // one save per owner. Each item goes to ownerOf(item) (the orphan store for
  // an empty owner); an item without UserId takes that account as its owner.
  // False when some owner's store could not be read or written.
  template <class OwnerOf>
  static bool StoreItems(const std::vector<PurchaseSnapshot>& snapshots, const std::vector<RedeemReceipt>& receipts,
                         OwnerOf ownerOf) {
    std::vector<std::string> owners;
    const auto note = [&](const auto& item) {
      std::string owner(AccountOrOrphan(ownerOf(item)));
      if (std::find(owners.begin(), owners.end(), owner) == owners.end()) owners.push_back(std::move(owner));
    };
    for (const auto& item : snapshots) note(item);
    for (const auto& item : receipts) note(item);

    bool allStored = true;
    for (const std::string& owner : owners) {
      bool readFailed = false;
      PendingAccountData store = LoadPendingStore(owner, &readFailed);
      if (readFailed) {
        allStored = false;
        continue;
      }
      const auto theirs = [&](const auto& items) {
        std::remove_cvref_t<decltype(items)> mine;
        for (const auto& given : items) {
          if (AccountOrOrphan(ownerOf(given)) != owner) continue;
          mine.push_back(given);
          if (mine.back().UserId.empty()) mine.back().UserId = owner;
        }
        return mine;
      };
      std::vector<PurchaseSnapshot> newSnapshots = theirs(snapshots);
      std::vector<RedeemReceipt> newReceipts = theirs(receipts);
      PutInto<SnapshotItems>(store.PurchaseSnapshots, newSnapshots);
      PutInto<ReceiptItems>(store.RedeemReceipts, newReceipts);
      if (!SavePendingStore(store)) allStored = false;
    }
    return allStored;
  }

  template <class Items, class OwnerOf>
  static bool StoreByOwner(const std::vector<typename Items::Item>& items, OwnerOf ownerOf) {
    if constexpr (std::is_same_v<Items, SnapshotItems>) {
      return StoreItems(items, {}, ownerOf);
    } else {
      return StoreItems({}, items, ownerOf);
    }
  }

  template <class Items>
  static bool StoreOne(std::string_view owner, typename Items::Item item) {
    const std::string account(AccountOrOrphan(owner));
    return StoreByOwner<Items>({std::move(item)}, [&](const auto&) -> std::string_view { return account; });
  }

  // Appends the items of `from` whose id `into` lacks; an item without owner
  // takes `owner`.
  template <class Items>
  static void CarryOver(const std::vector<typename Items::Item>& from, std::vector<typename Items::Item>& into,
                        const std::string& owner) {
    for (auto item : from) {
      if (Holds<Items>(into, Items::Id(item))) continue;
      if (item.UserId.empty()) item.UserId = std::string(AccountOrOrphan(owner));
      into.push_back(std::move(item));
    }
  }

  // Copies the items of `account` in the list to its store.
  template <class Items>
  static void StoreOwnCopies(const std::vector<typename Items::Item>& list, const std::string& account) {
    std::vector<typename Items::Item> own;
    for (const auto& item : list) {
      if (item.UserId == account) own.push_back(item);
    }
    if (own.empty()) return;
    StoreByOwner<Items>(own, [&](const auto&) -> std::string_view { return account; });
  }

  template <class Items>
  static bool RemoveStored(std::string_view owner, const std::string& id) {
    bool readFailed = false;
    PendingAccountData store = LoadPendingStore(owner, &readFailed);
    if (readFailed) return false;
    if (EraseId<Items>(Items::InStore(store), id) == 0) return true;
    return SavePendingStore(store);
  }

  template <class Items>
  static void Merge(std::vector<typename Items::Item>& into, const std::vector<typename Items::Item>& stored,
                    const std::string& account) {
    if (stored.empty()) return;
    std::unordered_set<std::string> held;
    held.reserve(into.size() + stored.size());
    for (const auto& item : into) held.insert(Items::Id(item));
    for (const auto& item : stored) {
      if (item.UserId != account) continue;
      if (!held.insert(Items::Id(item)).second) continue;
      into.push_back(item);
    }
  }

  // Moves the items of accounts other than `account` out of the list into
  // their owners' stores. The items of an owner whose store refused them
  // stay. True when something was removed.
  template <class Items>
  static bool MoveForeign(std::vector<typename Items::Item>& list, const std::string& account) {
    // Walked from the last entry to the first: the order they reach their
    // stores in.
    std::vector<typename Items::Item> foreign;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      if (it->UserId != account) foreign.push_back(*it);
    }
    if (foreign.empty()) return false;

    std::vector<std::string> owners;
    for (const auto& item : foreign) {
      std::string owner(AccountOrOrphan(item.UserId));
      if (std::find(owners.begin(), owners.end(), owner) == owners.end()) owners.push_back(std::move(owner));
    }
    std::vector<std::string> refused;
    for (const std::string& owner : owners) {
      std::vector<typename Items::Item> theirs;
      for (const auto& item : foreign) {
        if (AccountOrOrphan(item.UserId) == owner) theirs.push_back(item);
      }
      if (!StoreByOwner<Items>(theirs, [&](const auto&) -> std::string_view { return owner; })) {
        refused.push_back(owner);
      }
    }
    const std::size_t removed = std::erase_if(list, [&](const auto& item) {
      if (item.UserId == account) return false;
      return std::find(refused.begin(), refused.end(), AccountOrOrphan(item.UserId)) == refused.end();
    });
    return removed > 0;
  }

  template <class Items>
  static bool TryAdd(typename Items::Item item) {
    const std::string id = Items::Id(item);
    if (id.empty()) return false;
    if (item.UserId.empty()) item.UserId = CurrentAccountId;

    // A document that cannot be read is not an absent one: a default
    // document saved in its place would wipe the player's progress.
    if (!Prefs::Read(PLAYER_DATA).Status) return false;
    PlayerData document = LoadDocument().value_or(CreateDefaultData());
    auto& list = Items::InDocument(document);
    EraseId<Items>(list, id);
    list.push_back(item);
    if (!TrySaveData(document, true)) return false;

    const std::string owner = item.UserId;
    StoreOne<Items>(owner, std::move(item));

    // The proof: the document as stored now holds the item (the stored text
    // itself, not a merge of the store copy).
    const PlayerData* stored = ReadStored();
    return stored && Holds<Items>(Items::InDocument(*stored), id);
  }

  template <class Items>
  static void RemovePending(const std::string& id) {
    if (id.empty()) return;
    std::string owner = CurrentAccountId;
    std::optional<PlayerData> document = LoadDocument();
    if (document) {
      auto& list = Items::InDocument(*document);
      if (const auto* found = FindIn<Items>(list, id)) {
        owner = found->UserId;
        EraseId<Items>(list, id);
        TrySaveData(*document, true);
      }
    }
    RemoveStored<Items>(owner, id);
  }

  template <class Items>
  static bool IsProcessed(const std::string& key) {
    if (key.empty()) return false;
    const PlayerData* document = ReadStored();
    if (!document) return false;
    const auto& processed = Items::Processed(*document);
    return std::find(processed.begin(), processed.end(), key) != processed.end();
  }
};

namespace {

enum class StoreOutcome { Readable, OwnerMismatch, Unreadable };

struct DecodedStore {
  bool Valid = false;
  std::string Text;
  StoreOutcome Outcome = StoreOutcome::Unreadable;
  PendingAccountData Store;
  // Why an unreadable text was refused, fit for the log.
  std::string Error;
};

DecodedStore DecodeStore(const std::string& text, const std::string& account) {
  DecodedStore result;
  platform::JsonValue json;
  std::string error;
  if (!platform::TryParseJson(text, json, &error)) {
    result.Error = WithoutQuotedInput(error);
    return result;
  }
  if (json.is_null()) {
    result.Outcome = StoreOutcome::OwnerMismatch;
    return result;
  }
  if (!platform::TryRecordFromJson(json, result.Store, &error)) {
    result.Error = WithoutQuotedInput(error);
    return result;
  }
  // A missing or null list has already decoded as an empty one.
  result.Outcome = result.Store.UserId == account ? StoreOutcome::Readable : StoreOutcome::OwnerMismatch;
  if (result.Outcome != StoreOutcome::Readable) result.Store = PendingAccountData();
  return result;
}

// The last decoded text of each account's store. A device sees a handful of
// accounts; the memory is dropped if that ever grows.
DecodedStore& LastDecodedStore(const std::string& account) {
  static std::map<std::string, DecodedStore, std::less<>> decoded;
  if (decoded.size() > 16 && decoded.find(account) == decoded.end()) decoded.clear();
  return decoded[account];
}

// Whether the cloud has already supplied the signed-in account's document
// since the online services last started: then the stored document is that
// account's and must not be moved aside as a previous account's.
bool CloudDocumentAppliedThisRun() { return PlayerSnapshot::WasAppliedSinceBootstrap(); }

}  // namespace

std::string PlayerDataHandler::AccountKey(std::string_view account) {
  return platform::Sha256HexPrefix(AccountOrOrphan(account), 16);
}

// --- Pending stores --------------------------------------------------------

PendingAccountData PlayerDataHandler::LoadPendingStore(std::string_view userId, bool* readFailed) {
  const std::string account(AccountOrOrphan(userId));
  if (readFailed) *readFailed = false;
  PendingAccountData empty;
  empty.UserId = account;

  const platform::StoreRead read = Prefs::Read(PendingKey(account));
  if (!read.Status) {
    // Not the same as an absent store: writing a fresh one over it would lose
    // what it holds.
    if (readFailed) *readFailed = true;
    Log::Error("[PlayerData] pending store unreadable: " + read.Status.Error);
    return empty;
  }
  const std::string text = read.Value.value_or(std::string());
  if (text.empty()) return empty;

  // Every load merges the current account's store, so what its text decoded
  // to is remembered; an unchanged text costs one comparison.
  DecodedStore& decoded = LastDecodedStore(account);
  if (!decoded.Valid || decoded.Text != text) {
    decoded = DecodeStore(text, account);
    decoded.Text = text;
    decoded.Valid = true;
  }
  switch (decoded.Outcome) {
    case StoreOutcome::Readable:
      return decoded.Store;
    case StoreOutcome::OwnerMismatch:
      Log::Error("[PlayerData] pending store owner mismatch; ignored");
      return empty;
    case StoreOutcome::Unreadable:
      Log::Error("[PlayerData] pending store unreadable: " + decoded.Error);
      return empty;
  }
  return empty;
}

bool PlayerDataHandler::SavePendingStore(PendingAccountData& store) {
  if (store.UserId.empty()) store.UserId = ORPHAN_ACCOUNT;
  if (WriteProven(PendingKey(store.UserId), platform::EncodeRecord(store))) return true;
  Log::Error("[PlayerData] pending store could not be saved");
  return false;
}

bool PlayerDataHandler::StorePendingSnapshot(std::string_view owner, PurchaseSnapshot snapshot) {
  return Detail::StoreOne<SnapshotItems>(owner, std::move(snapshot));
}

bool PlayerDataHandler::StoreRedeemReceipt(std::string_view owner, RedeemReceipt receipt) {
  return Detail::StoreOne<ReceiptItems>(owner, std::move(receipt));
}

bool PlayerDataHandler::RemoveStoredSnapshot(std::string_view owner, const std::string& clientPurchaseId) {
  return Detail::RemoveStored<SnapshotItems>(owner, clientPurchaseId);
}

bool PlayerDataHandler::RemoveStoredReceipt(std::string_view owner, const std::string& transactionKey) {
  return Detail::RemoveStored<ReceiptItems>(owner, transactionKey);
}

// --- Merge, sanitise, detach -----------------------------------------------


void PlayerDataHandler::MergePendingForAccount(PlayerData& document) {
  if (CurrentAccountId.empty()) return;
  PendingAccountData store = LoadPendingStore(CurrentAccountId);
  Detail::Merge<SnapshotItems>(document.PendingPurchaseSnapshots, store.PurchaseSnapshots, CurrentAccountId);
  Detail::Merge<ReceiptItems>(document.PendingRedeemReceipts, store.RedeemReceipts, CurrentAccountId);
}

bool PlayerDataHandler::SanitizePendingOwnership(PlayerData& document) {
  if (CurrentAccountId.empty()) return false;
  const std::string account = CurrentAccountId;
  const bool snapshots =
      Detail::MoveForeign<SnapshotItems>(document.PendingPurchaseSnapshots, account);
  const bool receipts =
      Detail::MoveForeign<ReceiptItems>(document.PendingRedeemReceipts, account);
  return snapshots || receipts;
}

bool PlayerDataHandler::DetachPending(PlayerData& document, const std::string& fallbackOwner) {
  const auto ownerOf = [&](const auto& item) -> std::string_view {
    return item.UserId.empty() ? std::string_view(fallbackOwner) : std::string_view(item.UserId);
  };
  if (!Detail::StoreItems(document.PendingPurchaseSnapshots, document.PendingRedeemReceipts, ownerOf)) return false;
  document.PendingPurchaseSnapshots.clear();
  document.PendingRedeemReceipts.clear();
  return true;
}

// --- Archives and the active slot ------------------------------------------

bool PlayerDataHandler::ArchiveProfile(std::string_view owner, const std::string& rawJson) {
  if (WriteProven(ArchiveKey(owner), rawJson)) return true;
  Log::Error("[PlayerData] profile archive could not be saved");
  return false;
}

bool PlayerDataHandler::IsolateActiveProfile(const std::string& owner) {
  const platform::StoreRead read = Prefs::Read(PLAYER_DATA);
  if (!read.Status) return false;
  const std::string raw = read.Value.value_or(std::string());
  if (raw.empty()) return true;

  // The archive is written first and must hold before the slot is emptied:
  // it is then the only copy of the previous account's document.
  if (!ArchiveProfile(owner, raw)) return false;

  PlayerData document;
  std::string error;
  if (platform::TryDecodeRecord(raw, document, &error)) {
    Normalize(document);
    // Its unsettled items must reach their stores before the document goes,
    // or they would survive only in an archive nothing reads.
    if (!DetachPending(document, owner)) return false;
  } else {
    Log::Error("[PlayerData] active profile could not be detached: " + WithoutQuotedInput(error));
  }

  platform::StoreStatus status = Prefs::DeleteKey(PLAYER_DATA);
  if (status) status = Prefs::Flush();
  if (!status) return false;
  CurrentTotalCoin = -1;
  return true;
}

bool PlayerDataHandler::SaveQuietly(PlayerData& document) {
  // Put back what was there before rather than plain false, so a caller that
  // had already suppressed notifications around this call keeps them off.
  const bool suppressedBefore = SuppressNotifications;
  SuppressNotifications = true;
  bool saved = false;
  try {
    saved = TrySaveData(document, false);
  } catch (...) {
    SuppressNotifications = suppressedBefore;
    throw;
  }
  SuppressNotifications = suppressedBefore;
  return saved;
}

// --- Binding ---------------------------------------------------------------

void PlayerDataHandler::SetCurrentAccount(std::string_view userId) { CurrentAccountId = std::string(userId); }

std::string PlayerDataHandler::BoundAccountId() { return Prefs::GetString(PLAYER_ACCOUNT); }

void PlayerDataHandler::BindActiveAccount(const std::string& userId) {
  if (userId.empty()) return;
  CurrentAccountId = userId;
  platform::StoreStatus status = Prefs::SetString(PLAYER_ACCOUNT, userId);
  if (status) status = Prefs::Flush();
  if (!status) Log::Error("[PlayerData] account binding could not be saved");
}

bool PlayerDataHandler::IsProjectionOwnedBy(const std::string& userId) {
  return !userId.empty() && userId == BoundAccountId();
}

void PlayerDataHandler::OnAccountReady(const std::string& userId) {
  if (userId.empty()) return;
  CurrentAccountId = userId;

  // A binding that cannot be read is not an unbound device: taking the
  // document over for this account could hand it another account's progress.
  const platform::StoreRead binding = Prefs::Read(PLAYER_ACCOUNT);
  if (!binding.Status) {
    Log::Error("[PlayerData] account binding unreadable; account binding kept");
    return;
  }
  const std::string bound = binding.Value.value_or(std::string());
  if (!bound.empty() && bound != userId && !CloudDocumentAppliedThisRun()) {
    if (!IsolateActiveProfile(bound)) {
      Log::Error("[PlayerData] previous account's profile could not be set aside; account binding kept");
      return;
    }
  }

  platform::StoreStatus status = Prefs::SetString(PLAYER_ACCOUNT, userId);
  if (status) status = Prefs::Flush();
  if (!status) {
    Log::Error("[PlayerData] account binding could not be saved");
    return;
  }

  if (!HasDocument()) {
    PlayerData initial = CreateInitialData();
    SaveQuietly(initial);
  }

  // The load merges this account's own stored items; what is left of other
  // accounts goes to their stores, so a save holds exactly this account's.
  std::optional<PlayerData> document = LoadDocument();
  if (document && SanitizePendingOwnership(*document)) SaveQuietly(*document);
}

void PlayerDataHandler::PrepareProjection(PlayerData& data) {
  // The document this one replaces may hold unsettled items that have no
  // store copy (one that came with an earlier cloud document, or whose store
  // write failed): they are parked first, so replacing it loses none. Those
  // of the current account come straight back with the merge below.
  if (const PlayerData* replaced = ReadStored()) {
    PlayerData parked = *replaced;
    const std::string owner = BoundAccountId();
    if (!DetachPending(parked, owner)) {
      // Not provably parked: they ride along in the new document instead of
      // being dropped with the old one (another account's are sent home
      // below, or on a later ready call, and are never offered meanwhile).
      Detail::CarryOver<SnapshotItems>(parked.PendingPurchaseSnapshots, data.PendingPurchaseSnapshots, owner);
      Detail::CarryOver<ReceiptItems>(parked.PendingRedeemReceipts, data.PendingRedeemReceipts, owner);
    }
  }
  SanitizePendingOwnership(data);
  // The current account's items in data get their second copy now, or a
  // later cloud document without them would lose them. (Another account's
  // item is still here only if its own store refused it.)
  if (!CurrentAccountId.empty()) {
    Detail::StoreOwnCopies<SnapshotItems>(data.PendingPurchaseSnapshots, CurrentAccountId);
    Detail::StoreOwnCopies<ReceiptItems>(data.PendingRedeemReceipts, CurrentAccountId);
  }
  MergePendingForAccount(data);
}

void PlayerDataHandler::ResetAccountDataForLogout(const std::string& accountId, bool preserveFullProfile) {
  const std::string account = accountId.empty() ? CurrentAccountId : accountId;
  const auto keepBinding = [] {
    Log::Error("[PlayerData] logout reset could not be persisted; account binding kept");
  };

  // A document that cannot be read must not be replaced by a fresh one.
  const platform::StoreRead read = Prefs::Read(PLAYER_DATA);
  if (!read.Status) return keepBinding();
  const std::string raw = read.Value.value_or(std::string());
  std::optional<PlayerData> document = LoadDocument();

  if (document) {
    if (preserveFullProfile && !ArchiveProfile(account, platform::EncodeRecord(*document))) return keepBinding();
    if (!DetachPending(*document, account)) return keepBinding();
  } else if (preserveFullProfile && !raw.empty()) {
    if (!ArchiveProfile(account, raw)) return keepBinding();
  }

  PlayerData fresh = CreateInitialData();
  if (document) {
    fresh.SoundValue = document->SoundValue;
    fresh.MusicValue = document->MusicValue;
  }
  fresh.WalletTimestamp = 0;
  if (!SaveQuietly(fresh)) return keepBinding();

  platform::StoreStatus status = Prefs::DeleteKey(PLAYER_ACCOUNT);
  if (status) status = Prefs::Flush();
  if (!status) Log::Error("[PlayerData] account binding could not be removed");
  CurrentAccountId.clear();
  CurrentTotalCoin = -1;
}

// --- Snapshots and receipts ------------------------------------------------


bool PlayerDataHandler::TryAddPurchaseSnapshot(PurchaseSnapshot snapshot) {
  return Detail::TryAdd<SnapshotItems>(std::move(snapshot));
}

bool PlayerDataHandler::TryAddRedeemReceipt(RedeemReceipt receipt) {
  return Detail::TryAdd<ReceiptItems>(std::move(receipt));
}

std::optional<PurchaseSnapshot> PlayerDataHandler::FindPendingPurchase(const std::string& clientPurchaseId) {
  if (clientPurchaseId.empty() || CurrentAccountId.empty()) return std::nullopt;
  const auto owned = [](const PurchaseSnapshot* found) -> std::optional<PurchaseSnapshot> {
    if (found && found->UserId == CurrentAccountId) return *found;
    return std::nullopt;
  };
  std::optional<PlayerData> document = LoadDocument();
  if (document) {
    if (const PurchaseSnapshot* found = FindIn<SnapshotItems>(document->PendingPurchaseSnapshots, clientPurchaseId)) {
      return owned(found);
    }
  }
  PendingAccountData store = LoadPendingStore(CurrentAccountId);
  return owned(FindIn<SnapshotItems>(store.PurchaseSnapshots, clientPurchaseId));
}

void PlayerDataHandler::RemovePendingPurchase(const std::string& clientPurchaseId) {
  Detail::RemovePending<SnapshotItems>(clientPurchaseId);
}

void PlayerDataHandler::RemovePendingRedeemReceipt(const std::string& transactionKey) {
  Detail::RemovePending<ReceiptItems>(transactionKey);
}

bool PlayerDataHandler::IsTransactionProcessed(const std::string& transactionKey) {
  return Detail::IsProcessed<SnapshotItems>(transactionKey);
}

bool PlayerDataHandler::IsRedeemProcessed(const std::string& transactionKey) {
  return Detail::IsProcessed<ReceiptItems>(transactionKey);
}

void PlayerDataHandler::ForgetStoredPurchase(const std::string& owner, const std::string& clientPurchaseId) {
  if (!clientPurchaseId.empty()) RemoveStoredSnapshot(owner, clientPurchaseId);
}

void PlayerDataHandler::ForgetStoredRedeem(const std::string& owner, const std::string& transactionKey) {
  if (!transactionKey.empty()) RemoveStoredReceipt(owner, transactionKey);
}

void PlayerDataHandler::PreserveRedeemReceipt(const RedeemReceipt& receipt) {
  if (receipt.TransactionKey.empty()) return;
  StoreRedeemReceipt(receipt.UserId, receipt);
}

}  // namespace quillmoor
