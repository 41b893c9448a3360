/*
 * Fixes how the JSON layer parses, writes and reads values, mostly with tables of input and
 * expected outcome. Parsing reports bad text through its result and not by throwing, and tells
 * integers from fractional numbers by how they are spelled. Writing keeps member order and picks
 * text for finite doubles that reads back to the same value. The typed getters refuse a value of
 * the wrong kind or outside the target's range.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "platform/json/Json.h"

namespace platform {
namespace {

TEST(JsonParse, TellsNumberKindsAndOtherKindsApart) {
  struct Case {
    const char* Text;
    JsonKind Kind;
  };
  // Spelling decides the kind: 1e3 is a whole number but Fractional because it has an exponent.
  // 18446744073709551615 is the largest unsigned 64-bit value, so Integer does not promise that
  // the number fits int64_t.
  const Case cases[] = {
      {"0", JsonKind::Integer},
      {"-17", JsonKind::Integer},
      {"9223372036854775807", JsonKind::Integer},
      {"-9223372036854775808", JsonKind::Integer},
      {"18446744073709551615", JsonKind::Integer},
      {"1.0", JsonKind::Fractional},
      {"1e3", JsonKind::Fractional},
      {"-0.5E-2", JsonKind::Fractional},
      {"true", JsonKind::Bool},
      {"false", JsonKind::Bool},
      {"null", JsonKind::Null},
      {"\"12\"", JsonKind::String},
      {"[1,2]", JsonKind::Array},
      {"{\"a\":1}", JsonKind::Object},
  };
  for (const Case& c : cases) {
    const JsonParseResult parsed = ParseJson(c.Text);
    ASSERT_TRUE(parsed) << c.Text << ": " << parsed.Error;
    EXPECT_EQ(KindOf(*parsed.Value), c.Kind) << c.Text;
  }
}

TEST(JsonParse, RefusesBadTextAsAValue) {
  const char* const bad[] = {
      "",     "   ",      "{",        "[1,]",         "{\"a\":1}x", "{'a':1}", "{\"a\" 1}",
      "NaN",  "01",       "\"\\x\"",  "{\"a\":1,}",   "tru",
  };
  for (const char* text : bad) {
    JsonParseResult parsed;
    ASSERT_NO_THROW(parsed = ParseJson(text)) << text;
    EXPECT_FALSE(parsed) << text;
    EXPECT_FALSE(parsed.Error.empty()) << text;
  }
  // Invalid UTF-8 inside a string is refused too, not passed on.
  EXPECT_FALSE(ParseJson(std::string("\"a\xff\"")));
  // 0xC3 opens a two-byte sequence, but the closing quote follows in place of the second byte.
  EXPECT_FALSE(ParseJson(std::string("\"\xc3\"")));
}

// A repeated member keeps its first place and takes the last value, in small
// objects and in large ones (which the parser indexes), and nested
// containers land where they belong.
TEST(JsonParse, RepeatedMembersKeepTheirPlaceAndTakeTheLastValue) {
  for (int members : {3, 40, 5000}) {
    std::string text = "{";
    for (int i = 0; i < members; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    // The repeats come last and in reverse order, k1 then k0, so a parser that moved a repeated
    // member would fail the checks on the first two keys. They also follow on from the comma that
    // the loop leaves behind.
    text += "\"k1\":{\"inner\":[1,{\"x\":true}]},\"k0\":\"last\"}";
    JsonParseResult parsed = ParseJson(text);
    ASSERT_TRUE(parsed) << members << ": " << parsed.Error;
    const JsonValue& v = *parsed.Value;
    ASSERT_EQ(v.size(), static_cast<size_t>(members)) << members;
    EXPECT_EQ(v.begin().key(), "k0");
    EXPECT_EQ(v["k0"], "last");
    EXPECT_EQ(std::next(v.begin()).key(), "k1");
    EXPECT_EQ(DumpJson(v["k1"]), "{\"inner\":[1,{\"x\":true}]}");
    // The last key must be neither k0 nor k1, whose values were replaced, so the smallest size is
    // 3: there k2 still holds 2.
    EXPECT_EQ(v["k" + std::to_string(members - 1)], members - 1);
  }
}

TEST(JsonParse, TryFormLeavesOutputAloneOnFailure) {
  JsonValue out = 7;
  std::string error;
  EXPECT_FALSE(TryParseJson("[", out, &error));
  EXPECT_EQ(out, JsonValue(7));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(TryParseJson(" [ 1 , 2 ] ", out, &error));
  EXPECT_EQ(DumpJson(out), "[1,2]");
}

TEST(JsonDump, KeepsMemberOrderAndWritesCompactly) {
  // Neither object lists its names alphabetically, so storage that sorted its keys would fail
  // here.
  const char* pretty = "{\n  \"zeta\": 1,\n  \"alpha\": [ true, null, \"x\" ],\n  \"mid\": { \"b\": 2, \"a\": 1.5 }\n}";
  const JsonParseResult parsed = ParseJson(pretty);
  ASSERT_TRUE(parsed) << parsed.Error;
  EXPECT_EQ(DumpJson(*parsed.Value), R"({"zeta":1,"alpha":[true,null,"x"],"mid":{"b":2,"a":1.5}})");

  JsonValue built = JsonValue::object();
  built["second"] = 2;
  built["first"] = 1;
  EXPECT_EQ(DumpJson(built), R"({"second":2,"first":1})");
}

TEST(JsonDump, WritesNumbersAndStringsAsDocumented) {
  struct Case {
    JsonValue Value;
    std::string Text;
  };
  // NaN and the infinities have no JSON form and come out as null, so such a value does not read
  // back as a number. The bad-byte literal is split because \xffb would be taken as one hex
  // escape.
  const Case cases[] = {
      {JsonValue(0.1), "0.1"},
      {JsonValue(1.0), "1.0"},
      {JsonValue(1e300), "1e+300"},
      {JsonValue(-2.5e-7), "-2.5e-07"},
      {JsonValue(std::numeric_limits<double>::quiet_NaN()), "null"},
      {JsonValue(std::numeric_limits<double>::infinity()), "null"},
      {JsonValue(INT64_MAX), "9223372036854775807"},
      {JsonValue(INT64_MIN), "-9223372036854775808"},
      {JsonValue("caf\xc3\xa9 \xe2\x98\x83"), "\"caf\xc3\xa9 \xe2\x98\x83\""},
      {JsonValue("quote\" back\\ tab\t nl\n"), "\"quote\\\" back\\\\ tab\\t nl\\n\""},
      {JsonValue("\x01"), "\"\\u0001\""},
      // A bad byte from a std::string becomes U+FFFD instead of throwing.
      {JsonValue(std::string("a\xff" "b")), "\"a\xef\xbf\xbd" "b\""},
  };
  for (const Case& c : cases) {
    std::string text;
    ASSERT_NO_THROW(text = DumpJson(c.Value));
    EXPECT_EQ(text, c.Text);
  }
}

TEST(JsonDump, FractionalTextReadsBackToTheSameDouble) {
  const double values[] = {0.1, 1.0 / 3.0, 123456.789, 5e-324, 1.7976931348623157e308, -0.0, 2.0 / 7.0};
  for (double v : values) {
    const JsonParseResult parsed = ParseJson(DumpJson(JsonValue(v)));
    ASSERT_TRUE(parsed);
    double back = 0;
    ASSERT_TRUE(TryGetDouble(*parsed.Value, back));
    // -0.0 == 0.0 holds, so only the bytes can show that the sign survived.
    EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << v;
  }
}

TEST(JsonRead, TypedGettersCheckKindAndRange) {
  struct Case {
    const char* Text;
    bool Int32;
    bool Int64;
    bool Double;
  };
  // 9223372036854775808 is INT64_MAX + 1: too big for either integer getter but readable as a
  // double. 3.0 is whole, yet the integer getters go by kind and refuse it.
  const Case cases[] = {
      {"2147483647", true, true, true},
      {"-2147483648", true, true, true},
      {"2147483648", false, true, true},
      {"9223372036854775808", false, false, true},
      {"3.0", false, false, true},
      {"\"3\"", false, false, false},
      {"true", false, false, false},
      {"null", false, false, false},
  };
  for (const Case& c : cases) {
    const JsonValue v = *ParseJson(c.Text).Value;
    int32_t i32 = 0;
    int64_t i64 = 0;
    double d = 0;
    EXPECT_EQ(TryGetInt32(v, i32), c.Int32) << c.Text;
    EXPECT_EQ(TryGetInt64(v, i64), c.Int64) << c.Text;
    EXPECT_EQ(TryGetDouble(v, d), c.Double) << c.Text;
  }
  int32_t i32 = 0;
  ASSERT_TRUE(TryGetInt32(*ParseJson("-2147483648").Value, i32));
  EXPECT_EQ(i32, INT32_MIN);
}

TEST(JsonRead, FindMemberOnlyLooksInObjects) {
  const JsonValue doc = *ParseJson(R"({"a":{"b":null},"list":[1]})").Value;
  ASSERT_NE(FindMember(doc, "a"), nullptr);
  // A member that holds null is found and gives a pointer to a null value; nullptr means that the
  // name is absent or that the value searched is not an object.
  EXPECT_TRUE(FindMember(*FindMember(doc, "a"), "b")->is_null());
  EXPECT_EQ(FindMember(doc, "missing"), nullptr);
  EXPECT_EQ(FindMember(*FindMember(doc, "list"), "0"), nullptr);
  std::string s;
  EXPECT_FALSE(TryGetString(*FindMember(doc, "list"), s));
}

}  // namespace
}  // namespace platform
