#include "playerdata/PlayerDataHandler.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/UtcClock.h"
#include "platform/json/JsonRecord.h"
#include "platform/store/PreferenceStore.h"
#include "playerdata/SafeLogText.h"

namespace quillmoor {

using platform::Log;
using platform::Prefs;

namespace {

// The last stored text that was decoded and what it gave. A getter on an
// unchanged store compares texts and reuses the document; any change of the
// text (a save, another writer, another store) decodes again.
struct DecodedText {
  bool Valid = false;
  std::string Text;
  // Empty when the text could not be decoded.
  std::optional<PlayerData> Document;
  // Why the text could not be decoded, and where it was copied aside (empty
  // until that succeeded).
  std::string Error;
  std::string BackupKey;
  // Whether a failure to copy it has been reported (and not since overcome).
  bool CopyFailureReported = false;
};

DecodedText& LastDecoded() {
  static DecodedText last;
  return last;
}

// After a verified save the written document is what the next read would
// decode, so it is remembered with its text, except where writing is lossy:
// a float with no JSON form (written as null, read back as the default) or a
// string that was not valid UTF-8 (its bad bytes written as U+FFFD, which is
// looked for in the text; a real U+FFFD merely skips the shortcut).
void RememberSaved(std::string text, const PlayerData& document) {
  DecodedText& last = LastDecoded();
  last.Valid = false;
  if (!std::isfinite(document.SoundValue) || !std::isfinite(document.MusicValue)) return;
  if (text.find("\xEF\xBF\xBD") != std::string::npos) return;
  last.Text = std::move(text);
  last.Document = document;
  last.Error.clear();
  last.BackupKey.clear();
  last.CopyFailureReported = false;
  last.Valid = true;
}

// Whether the last read of the document key failed (as opposed to finding no
// key): a change must then not be saved, since the fresh document it would
// start from would replace progress that is merely unreadable for a moment.
bool& LastReadFailed() {
  static bool failed = false;
  return failed;
}

bool RefuseSaveAfterFailedRead() {
  if (!LastReadFailed()) return false;
  Log::Error("[PlayerData] change not saved: the stored document could not be read");
  return true;
}

std::function<int32_t()>& InitialCoinsSource() {
  static std::function<int32_t()> source;
  return source;
}

// Copies an undecodable document text aside so a fresh save cannot lose it.
// Returns the key it went under, or empty (with `error` set) on failure.
std::string KeepUnreadableText(const std::string& text, std::string& error) {
  int64_t stamp = platform::UtcClock::NowMilliseconds();
  std::string key;
  for (;;) {
    key = std::string(PlayerDataHandler::CORRUPT_PREFIX) + std::to_string(stamp);
    const std::optional<std::string> existing = Prefs::Find(key);
    if (!existing) break;
    if (*existing == text) return key;  // already kept, e.g. by an earlier run
    ++stamp;
  }
  platform::StoreStatus status = Prefs::SetString(key, text);
  if (status) status = Prefs::Flush();
  if (!status) {
    error = status.Error;
    return {};
  }
  if (Prefs::GetString(key) != text) {
    error = "the copy did not read back";
    return {};
  }
  return key;
}

// What a stored undecodable text needs each time it is read: a copy aside,
// made again whenever it is missing (a newly installed store, a copy deleted),
// with one error line per copy made and one for a copy that cannot be made.
void HandleUnreadable(DecodedText& last, bool firstSight) {
  if (last.Text.empty()) {
    if (firstSight) Log::Error("[PlayerData] stored document is empty; reading it as no document");
    return;
  }
  if (!last.BackupKey.empty() && Prefs::GetString(last.BackupKey) == last.Text) return;
  std::string error;
  last.BackupKey = KeepUnreadableText(last.Text, error);
  if (!last.BackupKey.empty()) {
    last.CopyFailureReported = false;
    Log::Error("[PlayerData] stored document unreadable (" + last.Error + "); kept under " + last.BackupKey +
               "; reading it as no document, the next save writes a fresh one");
  } else if (!last.CopyFailureReported) {
    last.CopyFailureReported = true;
    Log::Error("[PlayerData] stored document unreadable (" + last.Error + ") and could not be kept aside: " + error);
  }
}

// Adds a delta to a count, stopping at the int32 limits rather than wrapping.
int32_t AddClamped(int32_t count, int32_t delta) {
  const int64_t sum = static_cast<int64_t>(count) + delta;
  return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

template <class Change>
void Update(Change change) {
  PlayerData document = PlayerDataHandler::LoadDocument().value_or(PlayerDataHandler::CreateDefaultData());
  if (RefuseSaveAfterFailedRead()) return;
  change(document);
  PlayerDataHandler::SaveData(document);
}

}  // namespace

int PlayerDataHandler::Notification::Add(std::function<void()> subscriber) {
  return subscribers.Connect([subscriber = std::move(subscriber)] {
    try {
      subscriber();
    } catch (const std::exception& e) {
      Log::Error(std::string("[PlayerData] DataSaved handler failed: ") + e.what());
    } catch (...) {
      Log::Error("[PlayerData] DataSaved handler failed: unknown exception");
    }
  });
}

void PlayerDataHandler::Notification::Remove(int id) { subscribers.Disconnect(id); }

bool PlayerDataHandler::HasDocument() { return Prefs::HasKey(PLAYER_DATA); }

PlayerData PlayerDataHandler::CreateDefaultData() {
  PlayerData document;
  document.TotalCoins = 0;
  document.WalletTimestamp = 0;
  document.SchemaVersion = 1;
  document.SlotCount = 0;
  document.WandCount = 0;
  document.SwapCount = 0;
  document.HammerCount = 0;
  document.CoolerCount = 0;
  return document;
}

PlayerData PlayerDataHandler::CreateInitialData() {
  PlayerData document = CreateDefaultData();
  const auto& source = InitialCoinsSource();
  document.TotalCoins = source ? source() : 0;
  document.CurrentLevel = 1;
  document.TargetLevel = 1;
  document.SlotCount = 1;
  document.WandCount = 1;
  document.SwapCount = 1;
  document.HammerCount = 1;
  document.CoolerCount = 1;
  return document;
}

void PlayerDataHandler::SetInitialCoinsSource(std::function<int32_t()> source) {
  InitialCoinsSource() = std::move(source);
}

const PlayerData* PlayerDataHandler::ReadStored() {
  platform::StoreRead read = Prefs::Read(PLAYER_DATA);
  LastReadFailed() = !read.Status;
  std::optional<std::string> text = std::move(read.Value);
  if (!read.Status || !text) return nullptr;
  DecodedText& last = LastDecoded();
  if (last.Valid && last.Text == *text) {
    if (last.Document) return &*last.Document;
    HandleUnreadable(last, false);
    return nullptr;
  }

  last.Valid = true;
  last.Text = std::move(*text);
  last.Error.clear();
  last.BackupKey.clear();
  last.CopyFailureReported = false;
  PlayerData document;
  const bool decoded = platform::TryDecodeRecord(last.Text, document, &last.Error);
  last.Error = WithoutQuotedInput(last.Error);
  if (decoded) {
    Normalize(document);
    last.Document = std::move(document);
    return &*last.Document;
  }
  last.Document.reset();
  HandleUnreadable(last, true);
  return nullptr;
}

const PlayerData& PlayerDataHandler::View() {
  static const PlayerData defaults = CreateDefaultData();
  const PlayerData* stored = ReadStored();
  return stored ? *stored : defaults;
}

std::optional<PlayerData> PlayerDataHandler::LoadDocument() {
  const PlayerData* stored = ReadStored();
  if (!stored) return std::nullopt;
  PlayerData document = *stored;
  MergePendingForAccount(document);
  return document;
}

PlayerData PlayerDataHandler::LoadOrDefault() { return LoadDocument().value_or(CreateDefaultData()); }

bool PlayerDataHandler::HasData() {
  const PlayerData* stored = ReadStored();
  if (!stored) return false;
  CurrentTotalCoin = stored->TotalCoins;
  return true;
}

void PlayerDataHandler::Normalize(PlayerData& document) {
  if (document.SchemaVersion <= 0) document.SchemaVersion = 1;
  if (document.WalletTimestamp < 0) document.WalletTimestamp = 0;
  // The six lists cannot be missing here: a decoded list that was absent or
  // null is already empty.
}

bool PlayerDataHandler::TrySaveData(PlayerData& document, bool notify) {
  std::string text;
  try {
    Normalize(document);
    text = platform::EncodeRecord(document);
    if (text.empty()) {
      Log::Error("[PlayerData] save exception: the document could not be encoded");
      return false;
    }
    platform::StoreStatus status = Prefs::SetString(PLAYER_DATA, text);
    if (!status) {
      Log::Error("[PlayerData] save exception: " + status.Error);
      return false;
    }
    CurrentTotalCoin = document.TotalCoins;
    status = Prefs::Flush();
    if (!status) {
      Log::Error("[PlayerData] save exception: " + status.Error);
      return false;
    }
  } catch (const std::exception& e) {
    Log::Error(std::string("[PlayerData] save exception: ") + e.what());
    return false;
  }

  if (Prefs::GetString(PLAYER_DATA) != text) {
    Log::Error("[PlayerData] save verification failed");
    return false;
  }
  RememberSaved(std::move(text), document);
  if (notify && !SuppressNotifications) DataSaved.Raise();
  return true;
}

void PlayerDataHandler::SaveData(PlayerData& document) {
  if (!TrySaveData(document, true)) Log::Error("[PlayerData] save failed");
}

void PlayerDataHandler::MarkWalletChanged(PlayerData& document, int32_t coinsBefore) {
  if (document.TotalCoins == coinsBefore) return;
  const int64_t now = platform::UtcClock::NowMilliseconds();
  if (document.WalletTimestamp < now) {
    document.WalletTimestamp = now;
  } else if (document.WalletTimestamp < std::numeric_limits<int64_t>::max()) {
    document.WalletTimestamp = document.WalletTimestamp + 1;
  }
}

int32_t PlayerDataHandler::GetCurrentLevel() { return View().CurrentLevel; }
void PlayerDataHandler::UpdateCurrentLevel(int32_t newLevel) {
  Update([&](PlayerData& d) { d.CurrentLevel = newLevel; });
}

int32_t PlayerDataHandler::GetTargetLevel() { return View().TargetLevel; }
void PlayerDataHandler::UpdateTargetLevel(int32_t newLevel) {
  Update([&](PlayerData& d) { d.TargetLevel = newLevel; });
}

std::string PlayerDataHandler::GetUserName() { return View().UserName; }
void PlayerDataHandler::UpdateUserName(const std::string& userName) {
  Update([&](PlayerData& d) { d.UserName = userName; });
}

int32_t PlayerDataHandler::GetTotalCoin() {
  if (CurrentTotalCoin < 0) CurrentTotalCoin = View().TotalCoins;
  return CurrentTotalCoin;
}

void PlayerDataHandler::UpdateTotalCoin(int32_t newCoin) {
  PlayerData document = LoadOrDefault();
  if (RefuseSaveAfterFailedRead()) return;
  if (document.TotalCoins == newCoin) return;
  const int32_t before = document.TotalCoins;
  document.TotalCoins = newCoin;
  MarkWalletChanged(document, before);
  SaveData(document);
}

float PlayerDataHandler::GetSoundValue() { return View().SoundValue; }
void PlayerDataHandler::UpdateSoundValue(float value) {
  Update([&](PlayerData& d) { d.SoundValue = value; });
}

float PlayerDataHandler::GetMusicValue() { return View().MusicValue; }
void PlayerDataHandler::UpdateMusicValue(float value) {
  Update([&](PlayerData& d) { d.MusicValue = value; });
}

bool PlayerDataHandler::IsWatchedTutorial() { return View().WatchedTutorial == 1; }
void PlayerDataHandler::UpdateWatchedTutorial() {
  Update([](PlayerData& d) { d.WatchedTutorial = 1; });
}

int32_t PlayerDataHandler::GetStar(int32_t level) {
  const std::vector<StarData>& stars = View().ListStarData;
  const auto it = std::find_if(stars.begin(), stars.end(), [level](const StarData& s) { return s.Level == level; });
  return it == stars.end() ? 0 : it->Star;
}

void PlayerDataHandler::UpdateStar(int32_t level, int32_t star) {
  // Decide on the stored document first, so a result that is no better costs
  // no copy of the document and writes nothing.
  const std::vector<StarData>& stored = View().ListStarData;
  const auto found = std::find_if(stored.begin(), stored.end(), [level](const StarData& s) { return s.Level == level; });
  if (found != stored.end() && found->Star >= star) return;

  PlayerData document = LoadOrDefault();
  if (RefuseSaveAfterFailedRead()) return;
  auto& stars = document.ListStarData;
  const auto it = std::find_if(stars.begin(), stars.end(), [level](const StarData& s) { return s.Level == level; });
  if (it != stars.end()) {
    it->Star = star;
  } else {
    stars.emplace_back(level, star);
  }
  SaveData(document);
}

void PlayerDataHandler::UpdatePurchasedProduct(const std::string& productId) {
  if (IsPurchasedProduct(productId)) return;
  Update([&](PlayerData& d) { d.ListPurchasedProduct.push_back(productId); });
}

bool PlayerDataHandler::IsPurchasedProduct(const std::string& productId) {
  const std::vector<std::string>& products = View().ListPurchasedProduct;
  return std::find(products.begin(), products.end(), productId) != products.end();
}

int32_t PlayerDataHandler::GetSlotCount() { return View().SlotCount; }
int32_t PlayerDataHandler::GetWandCount() { return View().WandCount; }
int32_t PlayerDataHandler::GetSwapCount() { return View().SwapCount; }
int32_t PlayerDataHandler::GetHammerCount() { return View().HammerCount; }
int32_t PlayerDataHandler::GetCoolerCount() { return View().CoolerCount; }

void PlayerDataHandler::UpdateSlotCount(int32_t value) {
  Update([&](PlayerData& d) { d.SlotCount = AddClamped(d.SlotCount, value); });
}
void PlayerDataHandler::UpdateWandCount(int32_t value) {
  Update([&](PlayerData& d) { d.WandCount = AddClamped(d.WandCount, value); });
}
void PlayerDataHandler::UpdateSwapCount(int32_t value) {
  Update([&](PlayerData& d) { d.SwapCount = AddClamped(d.SwapCount, value); });
}
void PlayerDataHandler::UpdateHammerCount(int32_t value) {
  Update([&](PlayerData& d) { d.HammerCount = AddClamped(d.HammerCount, value); });
}
void PlayerDataHandler::UpdateCoolerCount(int32_t value) {
  Update([&](PlayerData& d) { d.CoolerCount = AddClamped(d.CoolerCount, value); });
}

}  // namespace quillmoor
