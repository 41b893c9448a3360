/*
 * Times the conversion of a large player document to JSON text and back, as whole records and as
 * the bare document model, plus the parsing of one very wide object. The input is built before
 * each timed loop, so the figures cover the conversion and not the making of the data. Four of the
 * benchmarks share the document from MakeDocument, which has fixed contents, so their results can
 * be set against each other.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "platform/json/JsonRecord.h"

namespace {

using platform::Field;

// A record of the shape and size of a long-lived player document: the usual
// scalars and small lists, and one list of 10,000 transaction keys (32 hex
// digits each), which is what grows for the life of a document.
struct Entry {
  int32_t Level = 1;
  int32_t Star = 1;
  // Pairs each JSON name with a pointer to its member, since C++ cannot list the members of a
  // struct by itself. A new member needs its own entry here to take part.
  static constexpr auto Fields() { return std::tuple{Field("Level", &Entry::Level), Field("Star", &Entry::Star)}; }
};

struct Doc {
  int32_t SchemaVersion = 1;
  int32_t CurrentLevel = 1;
  int32_t TotalCoins = 500;
  int64_t WalletTimestamp = 0;
  float SoundValue = 1.0f;
  float MusicValue = 1.0f;
  std::string UserName;
  std::vector<Entry> ListStarData;
  std::vector<std::string> ListPurchasedProduct;
  int32_t SlotCount = 0;
  std::vector<std::string> ProcessedTransactions;
  std::vector<std::string> ProcessedRedeems;
  static constexpr auto Fields() {
    return std::tuple{Field("SchemaVersion", &Doc::SchemaVersion),
                      Field("CurrentLevel", &Doc::CurrentLevel),
                      Field("TotalCoins", &Doc::TotalCoins),
                      Field("WalletTimestamp", &Doc::WalletTimestamp),
                      Field("SoundValue", &Doc::SoundValue),
                      Field("MusicValue", &Doc::MusicValue),
                      Field("UserName", &Doc::UserName),
                      Field("ListStarData", &Doc::ListStarData),
                      Field("ListPurchasedProduct", &Doc::ListPurchasedProduct),
                      Field("SlotCount", &Doc::SlotCount),
                      Field("ProcessedTransactions", &Doc::ProcessedTransactions),
                      Field("ProcessedRedeems", &Doc::ProcessedRedeems)};
  }
};

Doc MakeDocument() {
  Doc d;
  d.CurrentLevel = 120;
  d.TotalCoins = 48213;
  d.WalletTimestamp = 1717750000123;
  d.SoundValue = 0.8f;
  d.UserName = "Player One";
  // Gives levels 1 to 119, those below CurrentLevel, with stars running 2, 3, 1, 2 and so on.
  for (int level = 1; level < 120; ++level) d.ListStarData.push_back({level, 1 + level % 3});
  // Room for the 32 digits and the closing null.
  char key[40];
  for (int i = 0; i < 10000; ++i) {
    // The product wraps modulo 2^32, which is well defined for unsigned numbers, and spreads the
    // digits of the first half. The second half is i itself, so no two keys are equal: i = 1 gives
    // 000000009e3779b1 followed by 0000000000000001.
    std::snprintf(key, sizeof key, "%016x%016x", static_cast<unsigned>(i * 2654435761u), static_cast<unsigned>(i));
    d.ProcessedTransactions.emplace_back(key);
  }
  d.ProcessedRedeems = {"r1", "r2"};
  return d;
}

void BM_DecodeDocument(benchmark::State& state) {
  const std::string text = platform::EncodeRecord(MakeDocument());
  for (auto _ : state) {
    // A fresh Doc each pass makes the lists grow from empty, so their allocation and release are
    // part of the time.
    Doc d;
    bool ok = platform::TryDecodeRecord(text, d);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(d.ProcessedTransactions.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.counters["text_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_DecodeDocument)->Unit(benchmark::kMillisecond);

void BM_EncodeDocument(benchmark::State& state) {
  const Doc d = MakeDocument();
  size_t size = 0;
  for (auto _ : state) {
    std::string text = platform::EncodeRecord(d);
    // Kept outside the loop's scope because the text is gone after each pass, while the byte rate
    // below needs its length.
    size = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_EncodeDocument)->Unit(benchmark::kMillisecond);

// What a getter-then-updater pair costs: decode, change one field, encode.
void BM_DecodeChangeEncode(benchmark::State& state) {
  const std::string text = platform::EncodeRecord(MakeDocument());
  for (auto _ : state) {
    Doc d;
    if (!platform::TryDecodeRecord(text, d)) state.SkipWithError("decode failed");
    // Each pass decodes the same text again, so the coins go from 48213 to 48214 and do not add up
    // over the passes.
    d.TotalCoins += 1;
    std::string out = platform::EncodeRecord(d);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_DecodeChangeEncode)->Unit(benchmark::kMillisecond);

// The document model alone, without the field mapping.
void BM_ParseAndDumpOnly(benchmark::State& state) {
  const std::string text = platform::EncodeRecord(MakeDocument());
  for (auto _ : state) {
    platform::JsonParseResult parsed = platform::ParseJson(text);
    std::string out = platform::DumpJson(*parsed.Value);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ParseAndDumpOnly)->Unit(benchmark::kMillisecond);

// One object of 70,000 members (about 1 MB), as a map-shaped reward list or
// cloud snapshot could be: parsing must stay linear in the member count.
void BM_ParseObjectWithManyMembers(benchmark::State& state) {
  std::string text = "{";
  for (int i = 0; i < 70000; ++i) text += "\"member" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  // Each member is followed by a comma, and the last comma becomes the closing brace: two members
  // would give {"member0":0,"member1":1}. With no members this would overwrite the opening brace.
  text.back() = '}';
  for (auto _ : state) {
    platform::JsonParseResult parsed = platform::ParseJson(text);
    benchmark::DoNotOptimize(parsed.Value->size());
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseObjectWithManyMembers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
