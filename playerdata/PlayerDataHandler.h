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
  /// Account binding: adds, in memory only, the pending snapshots and
  /// receipts kept for CurrentAccountId that the document lacks.
  static void MergePendingForAccount(PlayerData& document);
};

}  // namespace quillmoor
