/*
 * Checks that structs which list their members in a static Fields() become JSON text through
 * EncodeRecord and come back through TryDecodeRecord. Two Document states carry most of the tests:
 * the default one, whose text is DefaultText, and the one from Filled(), which puts edge values in
 * its fields. Encoding is compared with literal text, which fixes member order and number form.
 * Decoding is judged field by field or by encoding the result again, which is also how the failure
 * cases show that the output record was left as it was.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "platform/json/JsonRecord.h"

namespace platform {
namespace {

// Small records shaped like the stored ones: scalars of every supported
// kind, a nested record, lists of strings and of records.
enum class Tint : int32_t { None = -1, Red = 0, Blue = 7 };

struct Reward {
  int32_t ItemId = 0;
  int32_t Amount = 0;
  static constexpr auto Fields() { return std::tuple{Field("ItemId", &Reward::ItemId), Field("Amount", &Reward::Amount)}; }
};

struct Snapshot {
  std::string Id;
  int64_t CreatedAt = 0;
  std::vector<Reward> Rewards;
  static constexpr auto Fields() {
    return std::tuple{Field("Id", &Snapshot::Id), Field("CreatedAt", &Snapshot::CreatedAt),
                      Field("Rewards", &Snapshot::Rewards)};
  }
};

// The defaults here are expected results too: DefaultText spells them out, and decoding {} must
// give them back. A changed default, a new field or a new order in Fields() means changing
// DefaultText as well.
struct Document {
  int32_t SchemaVersion = 1;
  int32_t TotalCoins = 500;
  int64_t WalletTimestamp = 0;
  float SoundValue = 1.0f;
  double Ratio = 0.25;
  bool Muted = false;
  Tint Color = Tint::None;
  std::string UserName;
  std::vector<std::string> Tags;
  std::vector<int64_t> Times;
  Reward Best;
  std::vector<Snapshot> Pending;
  static constexpr auto Fields() {
    return std::tuple{Field("SchemaVersion", &Document::SchemaVersion),
                      Field("TotalCoins", &Document::TotalCoins),
                      Field("WalletTimestamp", &Document::WalletTimestamp),
                      Field("SoundValue", &Document::SoundValue),
                      Field("Ratio", &Document::Ratio),
                      Field("Muted", &Document::Muted),
                      Field("Color", &Document::Color),
                      Field("UserName", &Document::UserName),
                      Field("Tags", &Document::Tags),
                      Field("Times", &Document::Times),
                      Field("Best", &Document::Best),
                      Field("Pending", &Document::Pending)};
  }
};

constexpr const char* DefaultText =
    R"({"SchemaVersion":1,"TotalCoins":500,"WalletTimestamp":0,"SoundValue":1.0,"Ratio":0.25,"Muted":false,)"
    R"("Color":-1,"UserName":"","Tags":[],"Times":[],"Best":{"ItemId":0,"Amount":0},"Pending":[]})";

Document Filled() {
  Document d;
  d.SchemaVersion = 3;
  d.TotalCoins = -12;
  // INT64_MAX has no exact double, so a trip through double would turn 9223372036854775807 into
  // 9223372036854775808 and fail the comparison.
  d.WalletTimestamp = INT64_MAX;
  // Widened to double, 0.1f is 0.10000000149011612. The expected text is 0.1, so the encoder has
  // to pick digits at float precision.
  d.SoundValue = 0.1f;
  d.Ratio = 1.0 / 3.0;
  d.Muted = true;
  d.Color = Tint::Blue;
  d.UserName = "Zo\xc3\xab \xe2\x98\x83 \"q\"";
  d.Tags = {"a", "", "\xe6\x97\xa5\xe6\x9c\xac"};
  d.Times = {INT64_MIN, 0, 1700000000123};
  d.Best = {101, 3};
  d.Pending = {{"p1", 42, {{1, 100}, {102, 2}}}, {"p2", -1, {}}};
  return d;
}

// Compares with exact equality, floating-point fields included, because a round trip has to return
// the same value and not a near one. An ASSERT in here leaves only this helper; the calling test
// goes on.
void ExpectSame(const Document& a, const Document& b) {
  EXPECT_EQ(a.SchemaVersion, b.SchemaVersion);
  EXPECT_EQ(a.TotalCoins, b.TotalCoins);
  EXPECT_EQ(a.WalletTimestamp, b.WalletTimestamp);
  EXPECT_EQ(a.SoundValue, b.SoundValue);
  EXPECT_EQ(a.Ratio, b.Ratio);
  EXPECT_EQ(a.Muted, b.Muted);
  EXPECT_EQ(a.Color, b.Color);
  EXPECT_EQ(a.UserName, b.UserName);
  EXPECT_EQ(a.Tags, b.Tags);
  EXPECT_EQ(a.Times, b.Times);
  EXPECT_EQ(a.Best.ItemId, b.Best.ItemId);
  EXPECT_EQ(a.Best.Amount, b.Best.Amount);
  // The sizes must match before the loop indexes b with a's count; a non-fatal check would let it
  // read past the end of b.Pending.
  ASSERT_EQ(a.Pending.size(), b.Pending.size());
  for (size_t i = 0; i < a.Pending.size(); ++i) {
    EXPECT_EQ(a.Pending[i].Id, b.Pending[i].Id);
    EXPECT_EQ(a.Pending[i].CreatedAt, b.Pending[i].CreatedAt);
    ASSERT_EQ(a.Pending[i].Rewards.size(), b.Pending[i].Rewards.size());
    for (size_t k = 0; k < a.Pending[i].Rewards.size(); ++k) {
      EXPECT_EQ(a.Pending[i].Rewards[k].ItemId, b.Pending[i].Rewards[k].ItemId);
      EXPECT_EQ(a.Pending[i].Rewards[k].Amount, b.Pending[i].Rewards[k].Amount);
    }
  }
}

TEST(JsonRecordEncode, WritesEveryFieldInDeclarationOrder) {
  EXPECT_EQ(EncodeRecord(Document{}), DefaultText);
}

TEST(JsonRecordEncode, FilledRecordHasTheDocumentedForm) {
  // Raw literals do not process escapes, so the text is cut into ordinary literals where UTF-8
  // bytes are given as \x codes. Inside the raw parts \" is the two characters that an escaped
  // quote takes in JSON.
  EXPECT_EQ(EncodeRecord(Filled()),
            R"({"SchemaVersion":3,"TotalCoins":-12,"WalletTimestamp":9223372036854775807,"SoundValue":0.1,)"
            R"("Ratio":0.3333333333333333,"Muted":true,"Color":7,"UserName":"Zo)" "\xc3\xab \xe2\x98\x83" R"( \"q\"",)"
            R"("Tags":["a","",")" "\xe6\x97\xa5\xe6\x9c\xac" R"("],"Times":[-9223372036854775808,0,1700000000123],)"
            R"("Best":{"ItemId":101,"Amount":3},"Pending":[{"Id":"p1","CreatedAt":42,"Rewards":[{"ItemId":1,"Amount":100},)"
            R"({"ItemId":102,"Amount":2}]},{"Id":"p2","CreatedAt":-1,"Rewards":[]}]})");
}

TEST(JsonRecordEncode, IsStableAndRoundTrips) {
  const Document original = Filled();
  const std::string first = EncodeRecord(original);
  EXPECT_EQ(EncodeRecord(original), first);

  Document decoded;
  std::string error;
  ASSERT_TRUE(TryDecodeRecord(first, decoded, &error)) << error;
  ExpectSame(decoded, original);
  EXPECT_EQ(EncodeRecord(decoded), first);
}

TEST(JsonRecordEncode, FloatsUseTheShortestTextThatReadsBack) {
  struct Case {
    float Value;
    const char* Text;
  };
  // 1e-45f is really about 1.4e-45, the smallest positive float, yet 1e-45 is enough to read it
  // back. 3.4028235e38f is the largest finite one and needs all eight digits.
  const Case cases[] = {{0.1f, "0.1"}, {1.0f, "1.0"}, {0.5f, "0.5"}, {0.7f, "0.7"}, {3.4028235e38f, "3.4028235e+38"},
                        {1e-45f, "1e-45"}, {-0.33f, "-0.33"}};
  for (const Case& c : cases) EXPECT_EQ(DumpJson(JsonValue(JsonNumberFromFloat(c.Value))), c.Text) << c.Value;

  // Any float bit pattern that is finite survives encode and decode exactly.
  std::mt19937 random(12345);
  struct OneFloat {
    float Value = 0;
    static constexpr auto Fields() { return std::tuple{Field("Value", &OneFloat::Value)}; }
  };
  for (int i = 0; i < 20000; ++i) {
    // mt19937 gives 32 bits a call, so subnormals and negative zero can come up as well. The fixed
    // seed repeats the same sequence on each run.
    const uint32_t bits = random();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    OneFloat back{123.0f};
    ASSERT_TRUE(TryDecodeRecord(EncodeRecord(OneFloat{value}), back));
    // The bytes are compared because == treats 0.0 and -0.0 as equal and would hide a lost sign.
    ASSERT_EQ(std::memcmp(&back.Value, &value, sizeof value), 0) << EncodeRecord(OneFloat{value});
  }
}

TEST(JsonRecordDecode, AbsentAndNullMembersKeepDefaults) {
  const char* texts[] = {"{}", R"({"TotalCoins":null,"SoundValue":null,"Tags":null,"Best":null,"UserName":null})"};
  for (const char* text : texts) {
    Document d;
    d.TotalCoins = 9;  // decoding starts from a fresh record, not from `d`
    std::string error;
    ASSERT_TRUE(TryDecodeRecord(text, d, &error)) << error;
    EXPECT_EQ(EncodeRecord(d), DefaultText) << text;
  }
}

TEST(JsonRecordDecode, IgnoresUnknownMembersAndAcceptsAnyOrder) {
  Document d;
  std::string error;
  // Bonus shows that unknown members are skipped inside nested records too. The null in Tags is
  // dropped, not stored as an empty string, so three elements give two.
  ASSERT_TRUE(TryDecodeRecord(
      R"({"Extra":{"deep":[1,2]},"UserName":"Ann","Best":{"Amount":5,"Bonus":true},"SchemaVersion":2,"Tags":["x",null,"y"]})",
      d, &error))
      << error;
  EXPECT_EQ(d.UserName, "Ann");
  EXPECT_EQ(d.SchemaVersion, 2);
  EXPECT_EQ(d.TotalCoins, 500);
  EXPECT_EQ(d.Best.ItemId, 0);
  EXPECT_EQ(d.Best.Amount, 5);
  EXPECT_EQ(d.Tags, (std::vector<std::string>{"x", "y"}));
  // Re-encoding drops the unknown members and restores the field order.
  EXPECT_EQ(EncodeRecord(d).substr(0, 31), R"({"SchemaVersion":2,"TotalCoins")");
  EXPECT_EQ(EncodeRecord(d).find("Extra"), std::string::npos);
}

TEST(JsonRecordDecode, NumbersOfEitherFormFillFloatFields) {
  Document d;
  ASSERT_TRUE(TryDecodeRecord(R"({"SoundValue":0,"Ratio":2})", d));
  EXPECT_EQ(d.SoundValue, 0.0f);
  EXPECT_EQ(d.Ratio, 2.0);
  ASSERT_TRUE(TryDecodeRecord(R"({"SoundValue":0.5e0})", d));
  EXPECT_EQ(d.SoundValue, 0.5f);
}

TEST(JsonRecordDecode, MistypedMembersFailWithTheirPathAndLeaveOutputAlone) {
  struct Case {
    const char* Text;
    const char* Error;
  };
  // Paths join member names with dots and count list positions from zero, so the second reward of
  // the second snapshot is Pending[1].Rewards[1]. A wrong root has no path and gives the bare
  // message. The integer range cases sit one past the limit: 2147483648 is INT32_MAX + 1. 1e39 is
  // above the largest float, about 3.4e38.
  const Case cases[] = {
      {R"({"TotalCoins":"5"})", "TotalCoins: expected integer, found string"},
      {R"({"TotalCoins":5.0})", "TotalCoins: expected integer, found fractional number"},
      {R"({"TotalCoins":2147483648})", "TotalCoins: integer 2147483648 out of range"},
      {R"({"WalletTimestamp":9223372036854775808})", "WalletTimestamp: integer 9223372036854775808 out of range"},
      {R"({"SoundValue":1e39})", "SoundValue: number out of float range"},
      {R"({"SoundValue":"1"})", "SoundValue: expected number, found string"},
      {R"({"Muted":1})", "Muted: expected boolean, found integer"},
      {R"({"UserName":7})", "UserName: expected string, found integer"},
      {R"({"Tags":"a"})", "Tags: expected array, found string"},
      {R"({"Tags":["a",3]})", "Tags[1]: expected string, found integer"},
      {R"({"Best":[]})", "Best: expected object, found array"},
      {R"({"Best":{"Amount":true}})", "Best.Amount: expected integer, found boolean"},
      {R"({"Pending":[{},{"Rewards":[{"ItemId":1},{"Amount":"x"}]}]})",
       "Pending[1].Rewards[1].Amount: expected integer, found string"},
      {R"([1])", "expected object, found array"},
  };
  for (const Case& c : cases) {
    // Starting from a filled record exposes both ways of spoiling the output, a half-written
    // result and a reset to defaults.
    Document d = Filled();
    std::string error;
    EXPECT_FALSE(TryDecodeRecord(c.Text, d, &error)) << c.Text;
    EXPECT_EQ(error, c.Error) << c.Text;
    EXPECT_EQ(EncodeRecord(d), EncodeRecord(Filled())) << c.Text;
  }

  Document d;
  std::string error;
  EXPECT_FALSE(TryDecodeRecord("{\"TotalCoins\":", d, &error));
  EXPECT_NE(error.find("parse error"), std::string::npos) << error;
}

}  // namespace
}  // namespace platform
