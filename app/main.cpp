#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include <imgui/imgui.h>

#include "app/HostOptions.h"
#include "content/board/BoardScene.h"
#include "content/showcase/Showcase.h"
#include "content/sorting/SortingScene.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/EventPump.h"
#include "platform/net/HttpClient.h"
#include "platform/render/overlay/Overlay.h"
#include "platform/store/PreferenceStore.h"
#include "platform/ui/UiRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"

namespace {

// Until the game's scenes arrive the host starts in the showcase, which
// shows every facility of the engine layer at work.
constexpr const char* DefaultScene = quillmoor::ShowcaseSceneName;

}  // namespace

int main(int argc, char** argv) {
  using namespace quillmoor;
  const HostOptionsResult parsed = ParseHostOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.Options) {
    std::fprintf(stderr, "quillmoor: %s\n%s", parsed.Error.c_str(), HostUsage().c_str());
    return 2;
  }
  const HostOptions& options = *parsed.Options;
  if (options.Help) {
    std::printf("%s", HostUsage().c_str());
    return 0;
  }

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
  const std::string sceneName = options.Scene.empty() ? DefaultScene : options.Scene;
  if (!engine.Scenes().Load(sceneName)) {
    std::fprintf(stderr, "quillmoor: unknown scene: %s\n", sceneName.c_str());
    return 2;
  }
  platform::Log::Info("quillmoor started in " + sceneName + (options.Headless ? " (headless)" : ""));

  // Loop: headless frames are fixed 1/60 s and as fast as the machine goes;
  // a window runs real time, capped at the target frame rate.
  const bool screenshot = !options.Screenshot.empty();
  window->SetKeepLastFrame(screenshot && !options.Frames);
  auto last = std::chrono::steady_clock::now();
  for (int64_t frame = 0; (!options.Frames || frame < *options.Frames) && !window->QuitRequested(); ++frame) {
    if (screenshot && options.Frames && frame + 1 == *options.Frames) window->SetKeepLastFrame(true);
    if (options.Headless) {
      engine.Frame(1.0 / 60.0);
      continue;
    }
    const auto frameStart = std::chrono::steady_clock::now();
    engine.Frame(std::chrono::duration<double>(frameStart - last).count());
    last = frameStart;
    const auto budget = std::chrono::duration<double>(1.0 / platform::Time::TargetFrameRate());
    std::this_thread::sleep_until(frameStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(budget));
  }

  // Shut down.
  int status = 0;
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
