/*
 * Checks how reward lines are recognised, read from server JSON and added to a player document.
 * The pieces build on each other: the integer parser reads ids given as text, the table says which
 * ids exist, and the apply step uses both lists of lines to change balances. Most tests are tables
 * of inputs with expected results. The apply tests also compare the encoded document before and
 * after, and a random run checks them against sums worked out separately.
 */
#include "playerdata/RewardTable.h"

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/UtcClock.h"
#include "platform/json/JsonRecord.h"
#include "playerdata/PlayerDataHandler.h"

namespace quillmoor {
namespace {

constexpr int32_t Max = std::numeric_limits<int32_t>::max();
constexpr int32_t Min = std::numeric_limits<int32_t>::min();
constexpr int64_t Now = 1'700'000'000'000;

using Lines = std::vector<RewardEntry>;

// Writes lines as text such as "(1,500)(102,2)", so two lists can be compared in order and a
// failure prints readable values. An empty list gives an empty string.
std::string Describe(const Lines& lines) {
  std::string text;
  for (const RewardEntry& line : lines) {
    text += '(';
    text += std::to_string(line.ItemId);
    text += ',';
    text += std::to_string(line.Amount);
    text += ')';
  }
  return text;
}

TEST(RewardTableTest, KnowsExactlyTheSixItemsByName) {
  struct Case {
    int32_t Id;
    bool Known;
    const char* Name;
  };
  // The unknown ids are mostly neighbours of the known ones: 0 and 2 around 1, 100 and 106 around
  // 101 to 105. The value -101 shows that the sign is not dropped.
  const Case cases[] = {{1, true, "coins"},    {101, true, "slot"},   {102, true, "wand"},    {103, true, "swap"},
                        {104, true, "hammer"}, {105, true, "cooler"}, {0, false, "unknown"},  {2, false, "unknown"},
                        {100, false, "unknown"}, {106, false, "unknown"}, {-1, false, "unknown"},
                        {-101, false, "unknown"}, {Max, false, "unknown"}, {Min, false, "unknown"}};
  for (const Case& c : cases) {
    EXPECT_EQ(RewardTable::IsKnown(c.Id), c.Known) << c.Id;
    EXPECT_EQ(RewardTable::NameOf(c.Id), c.Name) << c.Id;
  }
}

// Accepted text is optional ASCII white space, at most one sign directly before the digits, and a
// value that fits in 32 bits. A no-break space is not trimmed here, although IsBlank counts it as
// white space.
TEST(RewardTableTest, ParsesIdsByTheInvariantIntegerRules) {
  struct Case {
    const char* Text;
    bool Ok;
    int32_t Value;
  };
  // For the failing rows the last column is not used. The no-break space is written as a separate
  // literal because a hex escape would otherwise take the following 5 as one of its digits.
  const Case cases[] = {
      {"102", true, 102},          {" 102 ", true, 102},         {"\t+102\r\n", true, 102},
      {"-5", true, -5},            {"007", true, 7},             {"-0", true, 0},
      {"2147483647", true, Max},   {"-2147483648", true, Min},   {"\v\f1\v\f", true, 1},
      {"2147483648", false, 0},    {"-2147483649", false, 0},    {"99999999999999999999", false, 0},
      {"102.0", false, 0},         {"1e2", false, 0},            {"0x10", false, 0},
      {"", false, 0},              {"  ", false, 0},             {"+", false, 0},
      {"-", false, 0},             {"+ 5", false, 0},            {"5 5", false, 0},
      {"--5", false, 0},           {"+-5", false, 0},            {"\xC2\xA0" "5", false, 0},
      {"\xEF\xBC\x95", false, 0},  // a full-width digit five
  };
  for (const Case& c : cases) {
    // A value that no row expects, so the check below shows that a failed parse leaves the output
    // as it was.
    int32_t value = 12345;
    EXPECT_EQ(TryParseInvariantInt32(c.Text, value), c.Ok) << '"' << c.Text << '"';
    EXPECT_EQ(value, c.Ok ? c.Value : 12345) << '"' << c.Text << '"';
  }
}

TEST(RewardTableTest, BlankMeansOnlyWhiteSpaceOfAnyKind) {
  // White space is judged by whole characters: U+00A0, U+2003, U+3000 and U+0085 count, while
  // U+200B, the zero-width space, does not. The lone C2 and the cut-off E2 80 are incomplete UTF-8
  // and make the text non-blank.
  const std::pair<const char*, bool> cases[] = {
      {"", true},  {" \t\r\n\v\f", true}, {"\xC2\xA0", true}, {"\xE2\x80\x83\xE3\x80\x80", true}, {"\xC2\x85", true},
      {"x", false}, {" x ", false},       {"\xC2", false},    {"\xE2\x80", false},                 {"\xE2\x80\x8B", false},
  };
  for (const auto& [text, blank] : cases) EXPECT_EQ(IsBlank(text), blank) << '"' << text << '"';
}

// The main list must hold at least one line, and each line needs a known id and a positive amount.
// Balances are not consulted, so two lines of the largest amount pass here and are left for
// TryApply to refuse.
TEST(RewardTableTest, ValidatesTheMainList) {
  struct Case {
    Lines Main;
    bool Ok;
    std::string Error;
  };
  const Case cases[] = {
      {{}, false, "local_reward_missing"},
      {{{7, 1}}, false, "invalid_reward_item"},
      {{{1, 0}}, false, "invalid_reward_item"},
      {{{101, -3}}, false, "invalid_reward_item"},
      {{{1, 500}, {106, 1}}, false, "invalid_reward_item"},
      {{{1, 500}}, true, ""},
      {{{1, Max}, {1, Max}, {105, 1}}, true, ""},  // sums are TryApply's concern
  };
  for (const Case& c : cases) {
    // Starts with old text, so the successful rows prove that the error is cleared and not just
    // left alone.
    std::string error = "stale";
    EXPECT_EQ(RewardTable::TryValidateMain(c.Main, error), c.Ok) << Describe(c.Main);
    EXPECT_EQ(error, c.Error) << Describe(c.Main);
  }
}

class RewardApplyTest : public ::testing::Test {
 protected:
  RewardApplyTest() : clock(Now) {}

  // The six balances all differ, so a reward added to the wrong one gives a wrong number
  // somewhere. The wallet timestamp lies 1000 before the clock, which makes a moved timestamp
  // visible.
  static PlayerData Document() {
    PlayerData document = PlayerDataHandler::CreateDefaultData();
    document.TotalCoins = 40;
    document.SlotCount = 1;
    document.WandCount = 2;
    document.SwapCount = 3;
    document.HammerCount = 4;
    document.CoolerCount = 5;
    document.WalletTimestamp = Now - 1000;
    return document;
  }

  platform::ManualUtcClock clock;
};

TEST_F(RewardApplyTest, AddsBothListsAndMovesTheWalletTimestamp) {
  PlayerData document = Document();
  std::string error = "stale";
  // Coins appear in both lists and must add up: 40 + 100 + 50 = 190. Hammers go from 4 to 6.
  ASSERT_TRUE(RewardTable::TryApply(document, Lines{{1, 100}}, Lines{{1, 50}, {104, 2}}, error));
  EXPECT_EQ(error, "");
  EXPECT_EQ(document.TotalCoins, 190);
  EXPECT_EQ(document.HammerCount, 6);
  EXPECT_EQ(document.SlotCount, 1);
  EXPECT_EQ(document.CoolerCount, 5);
  EXPECT_EQ(document.WalletTimestamp, Now);
}

// The timestamp follows the coins only: none of these four lines has item 1, so the old time must
// stay.
TEST_F(RewardApplyTest, PowerUpsAloneLeaveTheWalletTimestamp) {
  PlayerData document = Document();
  std::string error;
  ASSERT_TRUE(RewardTable::TryApply(document, Lines{{101, 1}, {102, 1}, {103, 1}, {105, 2}}, {}, error));
  EXPECT_EQ(document.SlotCount, 2);
  EXPECT_EQ(document.WandCount, 3);
  EXPECT_EQ(document.SwapCount, 4);
  EXPECT_EQ(document.CoolerCount, 7);
  EXPECT_EQ(document.WalletTimestamp, Now - 1000);
}

// Only the upper limit is enforced. A stored balance below zero is added to as it stands: -1 + 5 =
// 4, and the lowest 32-bit value plus the highest gives -1.
TEST_F(RewardApplyTest, StoredNegativeCountsAreNotABound) {
  PlayerData document = Document();
  document.SlotCount = -1;
  document.TotalCoins = Min;
  std::string error;
  ASSERT_TRUE(RewardTable::TryApply(document, Lines{{101, 5}, {1, Max}}, {}, error));
  EXPECT_EQ(document.SlotCount, 4);
  EXPECT_EQ(document.TotalCoins, -1);
}

// A refusal must leave no partial change, even when earlier lines were good. With 40 coins stored,
// Max - 40 fills the balance exactly and the single extra coin tips it over. In the third row the
// main list overflows before the bad extra line is reached, so the overflow is what gets reported.
TEST_F(RewardApplyTest, RefusalsLeaveTheDocumentByteIdentical) {
  struct Case {
    const char* What;
    Lines Main;
    Lines Extra;
    const char* Error;
  };
  const Case cases[] = {
      {"coins summing past int32", {{1, Max - 40}}, {{1, 1}}, "reward_overflow"},
      {"two lines each within int32", {{103, Max}, {103, Max}}, {}, "reward_overflow"},
      {"overflow in main wins over a bad extra line", {{105, Max}}, {{7, 1}}, "reward_overflow"},
      {"unknown id in extra after a good main", {{1, 100}}, {{106, 1}}, "invalid_reward_item"},
      {"zero amount", {{1, 0}}, {}, "invalid_reward_item"},
      {"negative amount after good lines", {{1, 5}, {102, 1}, {104, -1}}, {}, "invalid_reward_item"},
  };
  for (const Case& c : cases) {
    PlayerData document = Document();
    // Encoding covers every stored member, so a change to the timestamp or a list would be noticed
    // as well as one to a balance.
    const std::string before = platform::EncodeRecord(document);
    std::string error;
    EXPECT_FALSE(RewardTable::TryApply(document, c.Main, c.Extra, error)) << c.What;
    EXPECT_EQ(error, c.Error) << c.What;
    EXPECT_EQ(platform::EncodeRecord(document), before) << c.What;
  }
}

TEST_F(RewardApplyTest, EitherEveryBalanceMovesByItsSumOrNothingChanges) {
  std::mt19937 random(20261222);
  // The order matters to the draws below: the first six ids are the known ones and the last three
  // are not, just as the first six amounts are positive and the last two are refused. Three draws
  // in four stay within the first six.
  const int32_t ids[] = {1, 101, 102, 103, 104, 105, 0, 106, 7};
  const int32_t amounts[] = {1, 2, 50, 1000, Max / 2, Max, 0, -1};
  auto randomLines = [&] {
    Lines lines(random() % 4);
    for (RewardEntry& line : lines) {
      // Mostly valid lines, so successes and overflows both happen often.
      line.ItemId = ids[random() % (random() % 4 == 0 ? 9 : 6)];
      line.Amount = amounts[random() % (random() % 4 == 0 ? 8 : 6)];
    }
    return lines;
  };
  int applied = 0;
  int refused = 0;
  for (int step = 0; step < 4000; ++step) {
    PlayerData document = Document();
    // In slot order: coins first, then items 101 to 105, matching the index worked out for the
    // expected sums. The pointers refer to this round's document, so they show its balances both
    // before and after the call.
    int32_t* balances[] = {&document.TotalCoins, &document.SlotCount,   &document.WandCount,
                           &document.SwapCount,  &document.HammerCount, &document.CoolerCount};
    for (int32_t* balance : balances) *balance = static_cast<int32_t>(random() % 2000) - 100;
    // In about one round in eight, one balance is put within 2 of the limit, so that even small
    // amounts can overflow it.
    if (random() % 8 == 0) *balances[random() % 6] = Max - static_cast<int32_t>(random() % 3);
    const Lines main = randomLines();
    const Lines extra = randomLines();

    // Held in 64 bits, because up to six lines of the largest 32-bit amount may land on one
    // balance.
    int64_t sums[6] = {};
    for (const Lines* list : {&main, &extra}) {
      for (const RewardEntry& line : *list) {
        // Item 1 maps to slot 0 and 101 to 105 map to 1 to 5. The unknown ids fall outside: 0
        // gives -100, 7 gives -93 and 106 gives 6. An id of 100 would land on the coins' slot, so
        // it must not be added to the list of ids.
        const int slot = line.ItemId == 1 ? 0 : line.ItemId - 100;
        if (slot >= 0 && slot < 6 && line.Amount > 0) sums[slot] += line.Amount;
      }
    }
    const std::string before = platform::EncodeRecord(document);
    int32_t old[6];
    // Copied by value, since the pointers will show the new balances after the call.
    for (int i = 0; i < 6; ++i) old[i] = *balances[i];
    std::string error;
    // Moves the clock each round, so an applied coin reward has to carry this round's time and not
    // one left from an earlier round.
    clock.Advance(1);
    if (RewardTable::TryApply(document, main, extra, error)) {
      ++applied;
      for (int i = 0; i < 6; ++i) ASSERT_EQ(*balances[i], old[i] + sums[i]) << step << " balance " << i;
      ASSERT_EQ(document.WalletTimestamp, sums[0] > 0 ? clock.Now() : Now - 1000) << step;
      ASSERT_EQ(error, "");
    } else {
      ++refused;
      ASSERT_EQ(platform::EncodeRecord(document), before) << step << " " << error;
      ASSERT_TRUE(error == "invalid_reward_item" || error == "reward_overflow") << error;
    }
  }
  // The sequence must exercise both outcomes to prove anything.
  EXPECT_GT(applied, 500);
  EXPECT_GT(refused, 500);
}

// The skipped count tells three outcomes apart: -1 for text that is not JSON or whose root is a
// lone string, number or boolean, 0 when nothing was dropped, and otherwise the number of entries
// passed over. Blank text and null are treated as no rewards, not as errors.
TEST(RewardTableTest, ReadsEveryShapeOfServerRewards) {
  struct Case {
    const char* Json;
    Lines Expected;
    int32_t Skipped;
  };
  // Ids may be JSON integers or integer text, but counts must be JSON integers. The id 4294967297
  // is 2^32 + 1 and would turn into 1, the coins, if it were cut to 32 bits. Where "rewards" holds
  // "x", item_map is not tried; the root is then read as a map, and both of its names are skipped
  // as non-numeric. An empty "rewards" object is a valid map, so it ends the search with no lines.
  const Case cases[] = {
      // Blank, null, empty and non-documents.
      {"", {}, 0},
      {" \n\t", {}, 0},
      {"null", {}, 0},
      {"[]", {}, 0},
      {"{}", {}, 0},
      {"abc", {}, -1},
      {"5", {}, -1},
      {"\"1\"", {}, -1},
      {"true", {}, -1},
      {"[{\"item_id\":1,\"item_count\":5}", {}, -1},
      // Items form at the root.
      {R"([{"item_id":1,"item_count":500},{},7])", {{1, 500}}, 1},
      {R"([{"itemId":102,"itemCount":2},{"item_id":"103","itemCount":1},null])", {{102, 2}, {103, 1}}, 1},
      {R"([{"item_id":" 102 ","item_count":3}])", {{102, 3}}, 0},
      {R"([{"item_id":"+104","item_count":1}])", {{104, 1}}, 0},
      {R"([{"item_id":"102.0","item_count":3},{"item_id":102.0,"item_count":3}])", {}, 2},
      {R"([{"item_id":1,"item_count":0},{"item_id":1,"item_count":-5},{"item_id":1,"item_count":2147483648}])", {}, 3},
      {R"([{"item_id":1,"item_count":"5"},{"item_id":1,"item_count":5.0},{"item_id":1}])", {}, 3},
      {R"([{"item_count":5},{"item_id":true,"item_count":5},{"item_id":7,"item_count":5}])", {}, 3},
      {R"([{"item_id":4294967297,"item_count":1},{"item_id":"4294967297","item_count":1}])", {}, 2},
      {R"([{"item_id":1,"item_count":2147483647},[1,2]])", {{1, Max}}, 1},
      // "item_id" wins over "itemId" even when it is bad; so does "item_count".
      {R"([{"item_id":"x","itemId":1,"item_count":1}])", {}, 1},
      {R"([{"item_id":1,"item_count":"x","itemCount":1}])", {}, 1},
      // Repeats stay separate lines, in input order.
      {R"([{"item_id":105,"item_count":1},{"item_id":1,"item_count":2},{"item_id":105,"item_count":3}])",
       {{105, 1}, {1, 2}, {105, 3}},
       0},
      // Map form at the root.
      {R"({"1":500,"102":2})", {{1, 500}, {102, 2}}, 0},
      {R"({"1":10,"note":"x"})", {{1, 10}}, 1},
      {R"({" 101 ":1,"-1":1,"106":1,"1.0":1,"103":0,"104":"2"})", {{101, 1}}, 5},
      // Envelopes: the first present of rewards / item_map / itemMap decides.
      {R"({"rewards":{"1":5}})", {{1, 5}}, 0},
      {R"({"rewards":[{"item_id":101,"item_count":1}],"item_map":{"1":5}})", {{101, 1}}, 0},
      {R"({"item_map":{"102":1},"itemMap":{"1":5}})", {{102, 1}}, 0},
      {R"({"itemMap":[{"itemId":103,"itemCount":4}]})", {{103, 4}}, 0},
      {R"({"code":0,"items":[{"item_id":1,"item_count":9}]})", {{1, 9}}, 0},
      {R"({"items":{"104":2},"code":0})", {{104, 2}}, 0},
      // A first envelope that is neither form falls through to "items", then
      // to the root read as a map (its non-numeric members count as skipped).
      {R"({"rewards":null,"itemMap":{"1":5},"items":[{"item_id":1,"item_count":7}]})", {{1, 7}}, 0},
      {R"({"rewards":null,"1":3})", {{1, 3}}, 1},
      {R"({"rewards":"x","item_map":{"1":5}})", {}, 2},
      {R"({"items":5,"1":2})", {{1, 2}}, 1},
      {R"({"rewards":{},"1":2})", {}, 0},
  };
  for (const Case& c : cases) {
    // Must be overwritten by each call, including those that find nothing to skip.
    int32_t skipped = 999;
    const Lines lines = RewardTable::ParseServerRewards(c.Json, skipped);
    EXPECT_EQ(Describe(lines), Describe(c.Expected)) << c.Json;
    EXPECT_EQ(skipped, c.Skipped) << c.Json;
  }
}

TEST(RewardTableTest, ServerRewardsNestedDeeplyAreReadWithoutRecursion) {
  const std::string deep = std::string(50000, '[') + std::string(50000, ']');
  struct Case {
    std::string Json;
    int32_t Skipped;
  };
  // In the first three the deep array is a single entry of the wrong kind, so it counts as one
  // skip. Dropping the first bracket leaves one closing bracket too many, which makes the last
  // text unparsable.
  const Case cases[] = {{deep, 1}, {"{\"items\":" + deep + "}", 1}, {"{\"1\":" + deep + "}", 1}, {deep.substr(1), -1}};
  for (const Case& c : cases) {
    int32_t skipped = 999;
    const Lines lines = RewardTable::ParseServerRewards(c.Json, skipped);
    EXPECT_TRUE(lines.empty());
    // Prints just the start of the text, as the whole is about 100000 characters long.
    EXPECT_EQ(skipped, c.Skipped) << c.Json.substr(0, 12);
  }
}

}  // namespace
}  // namespace quillmoor
