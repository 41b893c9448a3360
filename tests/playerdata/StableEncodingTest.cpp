#include <string>

#include <gtest/gtest.h>

#include "platform/core/Random.h"
#include "platform/core/UtcClock.h"
#include "platform/json/JsonRecord.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "platform/store/PreferenceStore.h"
#include "playerdata/PlayerDataHandler.h"

namespace quillmoor {
namespace {

using H = PlayerDataHandler;

// Text a player might type or a server might send: ASCII, quotes and
// escapes, accents, non-Latin scripts, emoji.
std::string RandomText(platform::RandomSource& rng) {
  static const char* const pieces[] = {"a", "Z", "9", " ", "\"", "\\", "/", "\n", "\t", "é", "ß", "日本", "ж",
                                       "🎈", "{", "}", "[", "]", ":", ",", "\x7f", "x"};
  std::string text;
  const int length = rng.Range(0, 12);
  for (int i = 0; i < length; ++i) text += pieces[rng.Range(0, static_cast<int>(std::size(pieces)))];
  return text;
}

// Whatever sequence of changes the handler saves, the stored text decodes
// and encodes back to exactly the same bytes, so a reload never rewrites it.
TEST(PlayerDocumentEncoding, EveryDocumentTheHandlerWritesReencodesByteForByte) {
  platform::ScopedPrefs<platform::MemoryPreferenceStore> prefs;
  platform::ManualUtcClock clock(1'700'000'000'000);
  H::CurrentTotalCoin = -1;
  H::SuppressNotifications = false;
  H::CurrentAccountId.clear();
  platform::RandomSource rng(20261222);
  H::SaveData(H::CreateInitialData());
  H::SetCurrentAccount("player-a");
  H::BindActiveAccount("player-a");
  int checked = 0;
  for (int step = 0; step < 1500; ++step) {
    clock.Advance(rng.Range(0, 5000));
    // Mostly everyday updates; now and then a pending purchase or gift comes
    // or goes, so the lists stay the size a real document has.
    const int pick = rng.Range(0, 40);
    switch (pick < 14 ? pick : pick % 10) {
      case 0: H::UpdateCurrentLevel(rng.Range(-5, 5000)); break;
      case 1: H::UpdateTargetLevel(rng.Range(-5, 5000)); break;
      case 2: H::UpdateUserName(RandomText(rng)); break;
      case 3: H::UpdateTotalCoin(rng.Range(-1000, 1'000'000)); break;
      case 4: H::UpdateSoundValue(rng.Value() * 1.5f - 0.25f); break;
      case 5: H::UpdateMusicValue(rng.Value()); break;
      case 6: H::UpdateStar(rng.Range(1, 200), rng.Range(-1, 5)); break;
      case 7: H::UpdatePurchasedProduct(RandomText(rng)); break;
      case 8: H::UpdateSlotCount(rng.Range(-3, 4)); break;
      case 9: H::UpdateWandCount(rng.Range(-3, 4)); break;
      case 10: {
        PurchaseSnapshot s;
        s.ClientPurchaseId = "p" + std::to_string(step);
        s.ProductId = RandomText(rng);
        s.UserId = "player-a";
        s.CreatedAt = 1'700'000'000'000 + step;
        s.Rewards = {{1, rng.Range(1, 1000)}, {101, rng.Range(1, 5)}};
        H::TryAddPurchaseSnapshot(s);
        break;
      }
      case 12: H::RemovePendingPurchase("p" + std::to_string(rng.Range(0, step + 1))); break;
      case 13: H::RemovePendingRedeemReceipt("t" + std::to_string(rng.Range(0, step + 1))); break;
      default: {
        RedeemReceipt r;
        r.TransactionKey = "t" + std::to_string(step);
        r.RewardJson = "{\"items\":[{\"item_id\":1,\"item_count\":" + std::to_string(rng.Range(1, 99)) + "}]}";
        r.UserId = "player-a";
        r.ReceivedAt = 1'700'000'000'000 + step;
        H::TryAddRedeemReceipt(r);
        break;
      }
    }
    const std::string stored = platform::Prefs::GetString(H::PLAYER_DATA);
    PlayerData decoded;
    ASSERT_TRUE(platform::TryDecodeRecord(stored, decoded)) << "step " << step;
    ASSERT_EQ(platform::EncodeRecord(decoded), stored) << "step " << step;
    ++checked;
  }
  EXPECT_EQ(checked, 1500);
}

}  // namespace
}  // namespace quillmoor
