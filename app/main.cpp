#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "app/HostOptions.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace {

// Until the game's scenes arrive, the host shows a small placeholder scene:
// one object turning slowly, to prove the loop runs.
class Spinner : public platform::ComponentOf<Spinner> {
 public:
  void OnUpdate() override { GetTransform().Rotate({0, 1, 0}, 45.0f * platform::Time::Delta()); }
};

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

  platform::Engine engine({.Seed = options.Seed, .DataDir = options.DataDir});
  engine.Scenes().Register("Placeholder", [](platform::Scene& scene) {
    scene.CreateObject("Spinner").AddComponent<Spinner>();
  });
  engine.Scenes().Load("Placeholder");
  platform::Log::Info("quillmoor started" + std::string(options.Headless ? " (headless)" : ""));

  auto last = std::chrono::steady_clock::now();
  for (int64_t frame = 0; !options.Frames || frame < *options.Frames; ++frame) {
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
  engine.SendAppQuit();
  platform::Log::Info("quillmoor stopped");
  return 0;
}
