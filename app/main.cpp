#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <imgui/imgui.h>

#include "app/HostOptions.h"
#include "content/board/BoardScene.h"
#include "content/ingame/IngameScene.h"
#include "content/services/ServicesContent.h"
#include "content/showcase/Showcase.h"
#include "content/sorting/SortingScene.h"
#include "play/AttemptResult.h"
#include "play/AutoPlayer.h"
#include "play/InputRecording.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/EventPump.h"
#include "platform/input/ScriptedInput.h"
#include "platform/net/HttpClient.h"
#include "platform/render/overlay/Overlay.h"
#include "platform/store/PreferenceStore.h"
#include "platform/ui/UiRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"

namespace {

// The host starts in play, on the player's own level, until the home screen
// and level map come; `--scene Showcase` shows the engine layer at work.
constexpr const char* DefaultScene = quillmoor::IngameSceneName;

// With no level attempt decided by then, an autoplay or a replay gives up:
// an hour of game time at 60 frames a second.
constexpr int64_t AttemptFrameCap = 60 * 60 * 60;
// Seconds of real time a window stays open after an attempt has ended.
constexpr double WindowLingerSeconds = 3.0;

}  // namespace

int main(int argc, char** argv) {
  using namespace quillmoor;
  const HostOptionsResult parsed = ParseHostOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.Options) {
    std::fprintf(stderr, "quillmoor: %s\n%s", parsed.Error.c_str(), HostUsage().c_str());
    return 2;
  }
  HostOptions options = *parsed.Options;
  if (options.Help) {
    std::printf("%s", HostUsage().c_str());
    return 0;
  }

  // A replay starts as its recording did, unless a flag says otherwise.
  std::optional<InputRecording> replay;
  if (!options.ReplayFile.empty()) {
    std::string error;
    replay = InputRecording::Load(options.ReplayFile, &error);
    if (!replay) {
      std::fprintf(stderr, "quillmoor: --replay: %s\n", error.c_str());
      return 2;
    }
    if (!options.SeedGiven) options.Seed = replay->Seed;
    if (!options.LevelGiven && replay->Level > 0) {
      options.Level = replay->Level;
      options.LevelGiven = true;
    }
    if (parsed.Options->Width == 540 && parsed.Options->Height == 960 && replay->Width > 0) {
      options.Width = replay->Width;
      options.Height = replay->Height;
    }
  }
  // The built-in player, recordings and replays are about level attempts.
  const bool playsAttempt = options.Autoplay || replay || !options.RecordFile.empty();

  std::error_code ec;
  std::filesystem::create_directories(options.DataDir, ec);
  if (!ec) platform::Log::SetFile(options.DataDir + "/quillmoor.log");

  // Init: the engine, the window and its GL context (headless picks its SDL
  // drivers there), then the facilities that plug into the frame. They are
  // torn down in reverse, the engine last, since they unhook from it.
  platform::Engine engine({.Seed = options.Seed, .DataDir = options.DataDir});
  std::unique_ptr<platform::Window> window = platform::Window::Create(
      {.Width = options.Width, .Height = options.Height, .Headless = options.Headless});
  if (!window) {
    std::fprintf(stderr, "quillmoor: cannot open a window%s\n", options.Headless ? "" : " (try --headless)");
    return 1;
  }
  platform::EventPump events(engine);
  platform::RenderSystem renderer(engine);
  window->AttachTo(engine);
  platform::Overlay overlay(engine);
  platform::HttpClient http(engine);

  // Saves: the preference store in the data folder, or memory when it cannot
  // be used; then the player hears once that progress will not be kept.
  platform::Prefs::OpenInDataDir(options.DataDir);
  int noticePanel = 0;
  if (const auto warning = platform::Prefs::TakeUnsavedWarning()) {
    platform::Log::Warning(*warning);
    noticePanel = overlay.AddPanel([text = *warning] {
      if (platform::Time::UnscaledSinceStart() > 8.0) return;
      ImGui::SetNextWindowPos(ImVec2(16, 120), ImGuiCond_FirstUseEver);
      ImGui::Begin("Saving", nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse);
      ImGui::TextUnformatted(text.c_str());
      ImGui::End();
    });
  }

  RegisterShowcase(engine.Scenes());
  RegisterBoardScene(engine.Scenes(), options.Level);
  RegisterSortingScene(engine.Scenes(), options.Level);
  RegisterIngameScene(engine.Scenes(), {.TestLevel = options.LevelGiven ? options.Level : 0});
  const std::string sceneName = options.Scene.empty() ? DefaultScene : options.Scene;
  // Play is entered here directly, so this does what the home screen does as
  // a player arrives: a first-time player gets the starting document.
  if (sceneName == IngameSceneName && WriteFirstPlayerDocument(engine))
    platform::Log::Info("first player document written");
  if (!engine.Scenes().Load(sceneName)) {
    std::fprintf(stderr, "quillmoor: unknown scene: %s\n", sceneName.c_str());
    return 2;
  }
  platform::Log::Info("quillmoor started in " + sceneName + (options.Headless ? " (headless)" : ""));

  // Who taps: the built-in player, a recording, or whoever sits at the window;
  // a recorder writes down whatever arrives.
  std::unique_ptr<AutoPlayer> autoPlayer;
  if (options.Autoplay) autoPlayer = std::make_unique<AutoPlayer>(engine, options.Seed);
  platform::ScriptedInput replayScript;
  if (replay) replay->ScheduleOn(replayScript);
  std::unique_ptr<InputRecorder> recorder;
  if (!options.RecordFile.empty()) {
    recorder = std::make_unique<InputRecorder>(options.RecordFile, options.Seed, options.LevelGiven ? options.Level : 0,
                                               options.Width, options.Height);
    if (!recorder->Ok()) {
      std::fprintf(stderr, "quillmoor: --record: cannot write %s\n", options.RecordFile.c_str());
      return 2;
    }
  }
  const bool reportsResult = options.Autoplay || replay.has_value();
  AttemptWatcher watcher(engine);

  // Loop: headless frames are fixed 1/60 s and as fast as the machine goes;
  // a window runs real time, capped at the target frame rate.
  const bool screenshot = !options.Screenshot.empty();
  window->SetKeepLastFrame(screenshot && !options.Frames);
  // An attempt that is played, recorded or replayed steps fixed 1/60 s frames
  // in the window too, so what was recorded replays exactly.
  const bool fixedSteps = options.Headless || playsAttempt;
  auto last = std::chrono::steady_clock::now();
  std::optional<std::chrono::steady_clock::time_point> endedAt;
  for (int64_t frame = 0; (!options.Frames || frame < *options.Frames) && !window->QuitRequested(); ++frame) {
    if (screenshot && options.Frames && frame + 1 == *options.Frames) window->SetKeepLastFrame(true);
    if (reportsResult) {
      if (watcher.Result() || frame >= AttemptFrameCap) {
        if (options.Headless) break;
        // The window shows the end of the attempt a moment longer.
        if (!endedAt) endedAt = std::chrono::steady_clock::now();
        if (std::chrono::steady_clock::now() - *endedAt > std::chrono::duration<double>(WindowLingerSeconds)) break;
      }
    }
    if (options.Headless) {
      engine.Frame(1.0 / 60.0);
      continue;
    }
    const auto frameStart = std::chrono::steady_clock::now();
    engine.Frame(fixedSteps ? 1.0 / 60.0 : std::chrono::duration<double>(frameStart - last).count());
    last = frameStart;
    const auto budget = std::chrono::duration<double>(1.0 / platform::Time::TargetFrameRate());
    std::this_thread::sleep_until(frameStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(budget));
  }

  // Shut down.
  int status = 0;
  if (reportsResult) {
    if (const std::optional<AttemptResult>& result = watcher.Result();
        result && result->What == AttemptResult::Outcome::Unavailable) {
      std::fprintf(stderr, "quillmoor: level %d cannot be loaded\n", static_cast<int>(result->Level));
      status = 2;
    } else if (result) {
      std::printf("%s\n", result->Line().c_str());
    } else {
      std::printf("result: unfinished frames=%lld\n", static_cast<long long>(platform::Time::FrameCount()));
      if (!options.Frames) status = 1;
    }
    std::fflush(stdout);
  }
  recorder.reset();
  if (screenshot) {
    if (window->LastFrame().WritePng(options.Screenshot))
      platform::Log::Info("screenshot written to " + options.Screenshot);
    else
      status = 1;
  }
  engine.SendAppQuit();
  if (noticePanel) overlay.RemovePanel(noticePanel);
  platform::Prefs::Flush();
  platform::UiRenderer::ReleaseGraphicsResources();
  platform::Log::Info("quillmoor stopped");
  return status;
}
