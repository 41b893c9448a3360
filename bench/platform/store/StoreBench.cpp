#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/Log.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "platform/store/SqlitePreferenceStore.h"

namespace {

// A temporary folder next to where the benchmark runs' temp files go; the
// figures depend on that disk's sync cost (QM_BENCH_DIR overrides it).
class BenchFolder {
 public:
  BenchFolder() {
    const char* root = std::getenv("QM_BENCH_DIR");
    std::string pattern =
        ((root ? std::filesystem::path(root) : std::filesystem::temp_directory_path()) / "qm-bench-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~BenchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string File() const { return (path / "prefs.sqlite3").string(); }

 private:
  std::filesystem::path path;
};

std::unique_ptr<platform::SqlitePreferenceStore> OpenStore(const BenchFolder& folder, benchmark::State& state) {
  auto opened = platform::SqlitePreferenceStore::Open(folder.File());
  if (!opened.Store) state.SkipWithError(opened.Error.c_str());
  return std::move(opened.Store);
}

// The game's save: one document text set, then flushed (a synced commit).
// Argument: the document's size in bytes.
void BM_SqliteSetFlush(benchmark::State& state) {
  BenchFolder folder;
  auto store = OpenStore(folder, state);
  if (!store) return;
  std::string value(static_cast<size_t>(state.range(0)), 'd');
  // Every write must differ: SQLite skips rewriting identical content, and
  // a commit with nothing to write costs no sync.
  uint32_t counter = 0;
  for (auto _ : state) {
    std::memcpy(value.data(), &++counter, sizeof counter);
    if (!store->SetString("TARNVIK_PLAYER_DATA", value) || !store->Flush()) state.SkipWithError("write failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_SqliteSetFlush)->Arg(2 << 10)->Arg(400 << 10)->Unit(benchmark::kMicrosecond);

// A set without a flush: joins the open transaction, no sync.
void BM_SqliteSetOnly(benchmark::State& state) {
  BenchFolder folder;
  auto store = OpenStore(folder, state);
  if (!store) return;
  std::string value(static_cast<size_t>(state.range(0)), 'd');
  // Every write must differ: SQLite skips rewriting identical content, and
  // a commit with nothing to write costs no sync.
  uint32_t counter = 0;
  for (auto _ : state) {
    std::memcpy(value.data(), &++counter, sizeof counter);
    if (!store->SetString("TARNVIK_PLAYER_DATA", value)) state.SkipWithError("write failed");
  }
  (void)store->Flush();
}
BENCHMARK(BM_SqliteSetOnly)->Arg(2 << 10)->Arg(400 << 10)->Unit(benchmark::kMicrosecond);

// A getter's read of the document.
void BM_SqliteGet(benchmark::State& state) {
  BenchFolder folder;
  auto store = OpenStore(folder, state);
  if (!store) return;
  (void)store->SetString("TARNVIK_PLAYER_DATA", std::string(static_cast<size_t>(state.range(0)), 'd'));
  (void)store->Flush();
  for (auto _ : state) {
    std::string text = store->GetString("TARNVIK_PLAYER_DATA");
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_SqliteGet)->Arg(2 << 10)->Arg(400 << 10)->Unit(benchmark::kMicrosecond);

// Opening at start-up, including the integrity check, on a file with 1,000 keys.
void BM_SqliteOpen(benchmark::State& state) {
  BenchFolder folder;
  {
    auto store = OpenStore(folder, state);
    if (!store) return;
    for (int i = 0; i < 1000; ++i) (void)store->SetString(std::string("key") + std::to_string(i), std::string(200, 'v'));
    (void)store->Flush();
  }
  for (auto _ : state) {
    auto store = OpenStore(folder, state);
    benchmark::DoNotOptimize(store.get());
  }
}
BENCHMARK(BM_SqliteOpen)->Unit(benchmark::kMicrosecond);

void BM_MemorySetFlush(benchmark::State& state) {
  platform::MemoryPreferenceStore store;
  const std::string value(static_cast<size_t>(state.range(0)), 'd');
  for (auto _ : state) {
    (void)store.SetString("TARNVIK_PLAYER_DATA", value);
    (void)store.Flush();
  }
}
BENCHMARK(BM_MemorySetFlush)->Arg(2 << 10)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  platform::Log::SetEchoToStderr(false);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
