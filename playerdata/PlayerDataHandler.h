#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Signal.h"
#include "playerdata/PlayerData.h"

namespace quillmoor {

/// Owns the player document in the preference store: decodes, repairs,
/// verifies and writes it, and offers one getter and one updater per piece of
/// progress. Every getter reflects what is stored at the moment of the call;
/// every updater is load, change, save. Main thread only, except adding and
/// removing DataSaved subscribers.
///
/// The handler keeps no document of its own. It remembers the last stored
/// text it decoded or saved together with the document it stands for, so
/// reading an unchanged store costs one read and one text comparison instead
/// of a full decode.
class PlayerDataHandler {
 public:
  PlayerDataHandler() = delete;

  /// The document's JSON text.
  static constexpr std::string_view PLAYER_DATA = "TARNVIK_PLAYER_DATA";
  /// Id of the account that owns the stored document.
  static constexpr std::string_view PLAYER_ACCOUNT = "TARNVIK_PLAYER_ACCOUNT";
  /// Followed by an account key: that account's pending store.
  static constexpr std::string_view PENDING_PREFIX = "TARNVIK_PENDING_";
  /// Followed by an account key: an archived copy of a document.
  static constexpr std::string_view ARCHIVE_PREFIX = "TARNVIK_ARCHIVE_";
  /// The account name used where an owner is empty.
  static constexpr std::string_view ORPHAN_ACCOUNT = "_orphan";
  /// Followed by UTC Unix milliseconds: a stored document text that could not
  /// be decoded, copied aside before a fresh document may replace it.
  static constexpr std::string_view CORRUPT_PREFIX = "TARNVIK_PLAYER_DATA_CORRUPT_";

  /// A notification without arguments that several subscribers share. Adding
  /// and removing replace the subscriber list atomically, so both are safe
  /// from any thread and while the notification is being raised.
  class Notification {
   public:
    /// Subscribes; returns the id Remove takes. A subscriber that throws is
    /// logged and the others still run.
    int Add(std::function<void()> subscriber);
    void Remove(int id);
    int Count() const { return subscribers.Count(); }

   private:
    friend class PlayerDataHandler;
    /// Calls every subscriber of the list as it is now, in subscription order.
    void Raise() const { subscribers(); }

    platform::Signal<> subscribers;
  };

  /// Raised after every verified save that asked to notify, unless
  /// SuppressNotifications is set.
  static inline Notification DataSaved;
  /// While true, no save raises DataSaved (set around internal saves).
  static inline bool SuppressNotifications = false;
  /// Cache of the coin total; −1 means unknown, to be read from the document.
  /// Set by every save that stores its text, by HasData and by GetTotalCoin.
  static inline int32_t CurrentTotalCoin = -1;
  /// The signed-in account as last told to the handler (memory only).
  static inline std::string CurrentAccountId;

  /// Whether the document key exists in the store, whatever its content.
  static bool HasDocument();

  /// A new document with the constructor defaults, but no coins, a wallet that
  /// never changed and no power-ups. Not saved.
  static PlayerData CreateDefaultData();
  /// The first document of a new player: CreateDefaultData with the wallet's
  /// starting coins, levels 1 and one of each power-up. Not saved.
  static PlayerData CreateInitialData();
  /// Where CreateInitialData takes the starting coins from: the coin wallet
  /// installs its configured amount; with none installed a new player starts
  /// with 0.
  static void SetInitialCoinsSource(std::function<int32_t()> source);

  /// The stored document, decoded and repaired, with the current account's
  /// pending grants merged in (in memory only). None when there is no
  /// document, or when the stored text cannot be decoded: that text is first
  /// copied aside under CORRUPT_PREFIX + UTC ms and one error is logged, and
  /// the next save writes a fresh document over it. Nothing else is written.
  static std::optional<PlayerData> LoadDocument();
  /// Whether a readable document is stored; when it is, the coin cache is
  /// filled from it.
  static bool HasData();

  /// Repairs a document in place: SchemaVersion ≤ 0 becomes 1 and a negative
  /// WalletTimestamp becomes 0. Nothing else is examined.
  static void Normalize(PlayerData& document);

  /// Repairs, encodes and stores the document, flushes the store and reads it
  /// back. False (with one error line) when storing or flushing fails or the
  /// read-back text differs; then nothing is notified. On success DataSaved
  /// is raised when notify is true and notifications are not suppressed.
  /// Careful: the document is normalised in place.
  static bool TrySaveData(PlayerData& document, bool notify);
  static bool TrySaveData(PlayerData&& document, bool notify) { return TrySaveData(document, notify); }
  /// TrySaveData with notification, for everyday progress: a failure is
  /// logged and otherwise ignored.
  static void SaveData(PlayerData& document);
  static void SaveData(PlayerData&& document) { SaveData(document); }

  /// Call after changing TotalCoins in memory (the caller saves): when the
  /// balance differs from coinsBefore, WalletTimestamp moves to now, or one
  /// past its old value when that is not behind the clock, so it strictly
  /// increases with every real change even when the device clock goes back.
  static void MarkWalletChanged(PlayerData& document, int32_t coinsBefore);

  // Getters and updaters. Before any document exists getters answer from
  // CreateDefaultData, and an updater creates the document from it.

  static int32_t GetCurrentLevel();
  static void UpdateCurrentLevel(int32_t newLevel);
  static int32_t GetTargetLevel();
  static void UpdateTargetLevel(int32_t newLevel);
  static std::string GetUserName();
  static void UpdateUserName(const std::string& userName);

  /// The cached coin total; read from the document only while the cache is
  /// below 0.
  static int32_t GetTotalCoin();
  /// Sets the absolute balance. The stored balance again writes nothing and
  /// notifies nothing; otherwise the wallet timestamp moves and it saves.
  static void UpdateTotalCoin(int32_t newCoin);

  static float GetSoundValue();
  static void UpdateSoundValue(float value);
  static float GetMusicValue();
  static void UpdateMusicValue(float value);
  static bool IsWatchedTutorial();
  static void UpdateWatchedTutorial();

  /// Stars of the first record for the level, or 0 when it has none.
  static int32_t GetStar(int32_t level);
  /// Keeps the best star count per level: raises the first record of the
  /// level, or appends one; a result no better than the stored one writes
  /// nothing.
  static void UpdateStar(int32_t level, int32_t star);

  /// Marks a product as purchased; one already marked writes nothing.
  static void UpdatePurchasedProduct(const std::string& productId);
  static bool IsPurchasedProduct(const std::string& productId);

  static int32_t GetSlotCount();
  static int32_t GetWandCount();
  static int32_t GetSwapCount();
  static int32_t GetHammerCount();
  static int32_t GetCoolerCount();
  /// Each adds value (a delta: −1 for a use, the amount for a purchase) to
  /// its power-up count; counts may go negative. A sum beyond the int32 range
  /// stops at its limit instead of wrapping round.
  static void UpdateSlotCount(int32_t value);
  static void UpdateWandCount(int32_t value);
  static void UpdateSwapCount(int32_t value);
  static void UpdateHammerCount(int32_t value);
  static void UpdateCoolerCount(int32_t value);

  // Account binding. The stored document is the local projection of one
  // account's progress, the bound account. Its unsettled purchases and gift
  // codes are written twice, into the document and into the owner's pending
  // store, so they follow their owner across restarts, account switches and
  // sign-outs and are never applied to another account.

  /// Tells the handler which account the online services report as signed
  /// in (memory only); empty for none.
  static void SetCurrentAccount(std::string_view userId);
  /// The account that owns the stored document, or empty when the device is
  /// unbound (first run, or after a sign-out reset).
  static std::string BoundAccountId();
  /// Makes userId current and binds the stored document to it (flushed).
  /// An empty id does nothing. Used once a cloud document has been applied.
  static void BindActiveAccount(const std::string& userId);
  /// Whether userId is not empty and owns the stored document.
  static bool IsProjectionOwnedBy(const std::string& userId);
  /// The signed-in account is ready: it becomes current, a document of a
  /// different bound account (unless the cloud has already supplied this
  /// account's document since the services started) is archived with its
  /// unsettled items parked in that account's store, the device is bound to
  /// userId, a first document is created when none exists, and items of other
  /// accounts found in the document are moved to their owners' stores.
  /// Saves made here never raise DataSaved.
  /// Careful: when the previous account's document cannot be moved aside
  /// safely, the binding is kept (one error line) and a later call retries.
  static void OnAccountReady(const std::string& userId);
  /// For a document about to replace the stored one (a cloud restore): the
  /// unsettled items of the document being replaced are parked in their
  /// owners' stores, items of other accounts in data go to their owners'
  /// stores, the current account's items in data are copied to its store and
  /// its stored items are merged in. The caller saves.
  static void PrepareProjection(PlayerData& data);
  /// Sign-out: parks the document's unsettled items in their owners' stores
  /// (accountId's for those without an owner; empty accountId means the
  /// current account), archives the full document first when
  /// preserveFullProfile is set, then stores a fresh first document keeping
  /// only the two volumes, and unbinds the device. When that cannot be
  /// persisted the device stays bound and the old document stays stored.
  static void ResetAccountDataForLogout(const std::string& accountId, bool preserveFullProfile);

  // Purchase snapshots: the intent of a purchase, kept until it is granted or
  // dropped. Identified by ClientPurchaseId.

  /// Persists the snapshot in the document (verified save, DataSaved raised)
  /// and in its owner's store (the current account when UserId is empty),
  /// then proves it by reading the document back. False when the id is empty
  /// or the snapshot is not provably stored: then the purchase must not start.
  static bool TryAddPurchaseSnapshot(PurchaseSnapshot snapshot);
  /// The current account's pending snapshot with this id, from the document
  /// or else from its store; none for another account's snapshot, an empty
  /// id or no current account.
  static std::optional<PurchaseSnapshot> FindPendingPurchase(const std::string& clientPurchaseId);
  /// Drops the snapshot from the document and from its owner's store.
  static void RemovePendingPurchase(const std::string& clientPurchaseId);
  /// Whether the purchase transaction key is already recorded as granted in
  /// the stored document. False for an empty key or no document.
  static bool IsTransactionProcessed(const std::string& transactionKey);
  /// Removes the snapshot from owner's store only (the orphan store for an
  /// empty owner); the document is not touched.
  static void ForgetStoredPurchase(const std::string& owner, const std::string& clientPurchaseId);

  // Redeem receipts: gift-code grants received and not yet applied, with the
  // same rules as snapshots, identified by TransactionKey and settled against
  // ProcessedRedeems.

  static bool TryAddRedeemReceipt(RedeemReceipt receipt);
  static void RemovePendingRedeemReceipt(const std::string& transactionKey);
  static bool IsRedeemProcessed(const std::string& transactionKey);
  static void ForgetStoredRedeem(const std::string& owner, const std::string& transactionKey);
  /// A receipt whose owner cannot be proven to be the bound account: stored
  /// in the pending store of its UserId (the orphan store when empty) only.
  /// An empty TransactionKey does nothing.
  static void PreserveRedeemReceipt(const RedeemReceipt& receipt);

  /// The 32 lowercase hex digits that name an account's pending store and
  /// archive: the first 16 bytes of the SHA-256 of its UTF-8 name. An empty
  /// account is keyed as ORPHAN_ACCOUNT.
  static std::string AccountKey(std::string_view account);

 private:
  /// LoadDocument, or CreateDefaultData when there is none.
  static PlayerData LoadOrDefault();
  /// The stored document as decoded and repaired (no pending merge), or null
  /// when there is none or it is unreadable. Valid until the next call.
  static const PlayerData* ReadStored();
  /// ReadStored, or a default document when there is none. The getters read
  /// through this: the pending merge adds only pending snapshots and
  /// receipts, which no getter here reads.
  static const PlayerData& View();
  /// Adds, in memory only, the pending snapshots and receipts kept in
  /// CurrentAccountId's store that the document lacks (by id), in store order.
  static void MergePendingForAccount(PlayerData& document);

  // The pending stores. Each write is flushed; a store is never written over
  // a text that could not be read (a failed store read), since that would
  // lose the items it holds.

  /// userId's store (the orphan store for an empty id), or a new empty one
  /// when it is absent, unreadable or names another account. `readFailed`,
  /// when given, is set when the store could not be read at all.
  static PendingAccountData LoadPendingStore(std::string_view userId, bool* readFailed = nullptr);
  /// Writes the store under its own account's key (an empty UserId becomes
  /// ORPHAN_ACCOUNT), flushes and reads it back; false when it did not hold.
  /// During a switch or sign-out a store can become an item's only copy.
  static bool SavePendingStore(PendingAccountData& store);
  /// Puts the item into owner's store (the orphan store for an empty owner),
  /// replacing any with the same id; an empty UserId becomes that account.
  /// False when it could not be persisted.
  static bool StorePendingSnapshot(std::string_view owner, PurchaseSnapshot snapshot);
  static bool StoreRedeemReceipt(std::string_view owner, RedeemReceipt receipt);
  /// Removes every entry with the id from owner's store; writes only when
  /// something was removed. False only when a needed write failed.
  static bool RemoveStoredSnapshot(std::string_view owner, const std::string& clientPurchaseId);
  static bool RemoveStoredReceipt(std::string_view owner, const std::string& transactionKey);

  /// Moves items of accounts other than CurrentAccountId out of the document
  /// into their owners' stores. An item whose store copy cannot be written
  /// stays where it is. True when the document changed; the caller saves.
  static bool SanitizePendingOwnership(PlayerData& document);
  /// Stores every item of the document in its owner's store (fallbackOwner's
  /// for items without one) and empties both lists of the in-memory document.
  /// False when some item could not be stored; the lists are then left as
  /// they were.
  static bool DetachPending(PlayerData& document, const std::string& fallbackOwner);
  /// Archives the stored document for owner, parks its items and empties the
  /// active slot. False (nothing deleted) when the document could not be read
  /// or the archive or the parked items could not be persisted.
  static bool IsolateActiveProfile(const std::string& owner);
  /// Writes rawJson as owner's archive (replacing an earlier one), flushes
  /// and reads it back; false when it did not persist.
  static bool ArchiveProfile(std::string_view owner, const std::string& rawJson);
  /// Saves the document without raising DataSaved, with notifications
  /// suppressed around the save (restored afterwards, also on failure).
  static bool SaveQuietly(PlayerData& document);

  /// The rules the snapshot and receipt operations share.
  struct Detail;
};

}  // namespace quillmoor
