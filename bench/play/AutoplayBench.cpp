// A whole level played by the built-in player, as `--headless --autoplay`
// plays it but without drawing: the play scene of a generated stress level
// (a 20 × 20 board of 400 one-cell pieces in eight colours: 3,600 balloons
// for 1,200 holders), tapped piece by piece through the scripted pointer
// until the attempt ends. One iteration is the whole attempt; it reports
// the median, 99th percentile and worst frame cost (logic, physics and the
// player's own look at the scene), the player's own worst share of a frame,
// the cost of the first frame (the board being built), the total wall time,
// the frames played and whether the level was won.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include <benchmark/benchmark.h>

#include "board/LevelData.h"
#include "board/LevelLoader.h"
#include "content/ingame/IngameScene.h"
#include "play/AttemptResult.h"
#include "play/AutoPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Screen.h"
#include "platform/input/EventPump.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "platform/store/PreferenceStore.h"
#include "playerdata/PlayerDataHandler.h"

namespace {
using namespace quillmoor;

constexpr int StressLevelNumber = 900;
// Long enough for 400 taps at a person's pace.
constexpr float StressLevelSeconds = 900.0f;
constexpr int MaxFrames = 60 * 1000;

quillmoor::LevelData StressLevel() {
  LevelData level;
  level.InitializeGrid(20, 20);
  level.gridData->FillAll();
  level.InitializeDefaultPowerUps();
  level.levelNumber = StressLevelNumber;
  level.totalLevelTime = StressLevelSeconds;
  level.ropeResilience = 60;
  level.balloonLayers.emplace_back(0);
  int id = 1;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      BalloonData piece(id++, static_cast<PuzzleColor>((x + y) % 8));
      piece.positions.emplace_back(x, y);
      level.balloonLayers[0].balloons.push_back(piece);
    }
  return level;
}

void BM_AutoplayStressLevel(benchmark::State& state) {
  platform::Log::SetEchoToStderr(false);
  // The generated level goes in a scratch asset folder searched first.
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "quillmoor-autoplay-bench";
  std::filesystem::create_directories(root / "Levels");
  std::ofstream(root / "Levels" / ("Level_" + std::to_string(StressLevelNumber) + ".json"))
      << LevelLoader::WriteLevel(StressLevel());
  const std::vector<std::string> savedRoots = platform::Resources::Roots();
  std::vector<std::string> roots{root.string()};
  roots.insert(roots.end(), savedRoots.begin(), savedRoots.end());
  platform::Resources::SetRoots(roots);
  platform::Resources::ClearCache();

  std::vector<double> frameMs;
  std::vector<double> playerMs;
  double wallSeconds = 0.0;
  bool won = false;
  int64_t frames = 0;
  for (auto _ : state) {
    platform::ScopedPrefs<platform::MemoryPreferenceStore> prefs;
    platform::Engine engine({.Seed = 7, .DataDir = {}});
    platform::Screen::SetSize(540, 960);
    platform::EventPump events(engine);
    PlayerDataHandler::UpdateWatchedTutorial();
    BuildIngameScene(engine.ActiveScene(), {.TestLevel = StressLevelNumber});
    // The player's look at the scene runs between these two marks: hooks of
    // one phase run in the order they were added.
    std::chrono::steady_clock::time_point playerStart;
    double playerFrameMs = 0.0;
    const int beforePlayer =
        engine.AddFrameHook(platform::FramePhase::AfterUpdate, [&] { playerStart = std::chrono::steady_clock::now(); });
    AutoPlayer player(engine, 7);
    const int afterPlayer = engine.AddFrameHook(platform::FramePhase::AfterUpdate, [&] {
      playerFrameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - playerStart).count();
    });
    AttemptWatcher watcher(engine);
    frameMs.clear();
    playerMs.clear();
    const auto start = std::chrono::steady_clock::now();
    while (!watcher.Result() && static_cast<int>(frameMs.size()) < MaxFrames) {
      const auto before = std::chrono::steady_clock::now();
      playerFrameMs = 0.0;
      engine.Frame(1.0 / 60.0);
      frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count());
      playerMs.push_back(playerFrameMs);
    }
    wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    won = watcher.Result() && watcher.Result()->What == AttemptResult::Outcome::Won;
    frames = static_cast<int64_t>(frameMs.size());
    state.SetLabel(watcher.Result() ? watcher.Result()->Line() : "unfinished");
    engine.RemoveFrameHook(afterPlayer);
    engine.RemoveFrameHook(beforePlayer);
  }
  // The first frame starts the scene's components: the in-game controller
  // loads the level and builds the whole board (its cells, pieces and
  // blocks) and the rope. That is the scene's set-up, done on the frame the
  // scene takes over from the loading screen, before anything of it has been
  // drawn or any tap taken; it is reported on its own (load_frame_ms) and
  // left out of the played frames' figures.
  const double loadFrameMs = frameMs.empty() ? 0.0 : frameMs.front();
  std::vector<double> sorted(frameMs.begin() + (frameMs.empty() ? 0 : 1), frameMs.end());
  std::sort(sorted.begin(), sorted.end());
  state.counters["median_ms"] = sorted.empty() ? 0.0 : sorted[sorted.size() / 2];
  state.counters["worst_ms"] = sorted.empty() ? 0.0 : sorted.back();
  state.counters["p99_ms"] = sorted.empty() ? 0.0 : sorted[sorted.size() * 99 / 100];
  state.counters["player_worst_ms"] = playerMs.empty() ? 0.0 : *std::max_element(playerMs.begin(), playerMs.end());
  state.counters["load_frame_ms"] = loadFrameMs;
  state.counters["wall_s"] = wallSeconds;
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["won"] = won ? 1.0 : 0.0;

  platform::Resources::SetRoots(savedRoots);
  platform::Resources::ClearCache();
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
}
BENCHMARK(BM_AutoplayStressLevel)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
BENCHMARK_MAIN();
