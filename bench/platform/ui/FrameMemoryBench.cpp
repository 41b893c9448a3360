// Resident memory over a long run of whole headless frames that draw UI: the
// 3D pass, a canvas whose labels change every frame, an overlay panel, and
// the window's present, as the game's host runs them. Once warmed up, a
// frame must not leave anything behind, so "rss_growth_MB_per_1000_frames"
// should stay near 0; a frame whose GL work is never handed to the driver
// (or a texture, buffer or surface made per frame) shows here as steady growth.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <imgui/imgui.h>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Shader.h"
#include "platform/render/Window.h"
#include "platform/render/meshes/PropMeshes.h"
#include "platform/render/overlay/Overlay.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRenderer.h"

namespace {
using namespace platform;

constexpr int FramesPerIteration = 1000;
// Enough for shaders to compile, glyphs to reach the atlas and the driver's
// pools to fill before anything is counted.
constexpr int WarmUpFrames = 300;
constexpr int LabelCount = 40;

double ResidentMegabytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_ResidentGrowthOfUiFrames(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  Engine engine;
  auto window = Window::Create({.Width = 540, .Height = 960, .Headless = true});
  if (!window) {
    state.SkipWithError("no headless GL window");
    return;
  }
  RenderSystem renderer(engine);
  window->AttachTo(engine);
  Overlay overlay(engine);
  Scene& scene = engine.ActiveScene();

  SceneObject& cameraObject = scene.CreateObject("Camera");
  cameraObject.Transform().SetPosition({0.0f, 0.0f, -6.0f});
  cameraObject.AddComponent<Camera>();
  const auto balloon = std::make_shared<Mesh>(meshes::Balloon());
  const auto lit = std::make_shared<Material>(Shaders::Lit());
  for (int i = 0; i < 20; ++i) {
    SceneObject& o = scene.CreateObject("Balloon");
    o.Transform().SetPosition({(i % 5) * 1.0f - 2.0f, (i / 5) * 1.0f - 1.5f, 0.0f});
    o.Transform().SetLocalScale(glm::vec3(0.4f));
    o.AddComponent<MeshRenderer>(balloon, lit);
  }

  SceneObject& canvas = scene.CreateObject("Canvas");
  canvas.AddComponent<RectTransform>();
  canvas.AddComponent<Canvas>();
  canvas.AddComponent<CanvasScaler>();
  std::vector<Text*> labels;
  for (int i = 0; i < LabelCount; ++i) {
    SceneObject& o = scene.CreateObject("Label", &canvas.Transform());
    const glm::vec2 at{-300.0f + 300.0f * static_cast<float>(i % 3), -900.0f + 130.0f * static_cast<float>(i / 3)};
    o.AddComponent<RectTransform>().Place({0.5f, 0.5f}, {0.5f, 0.5f}, at, {280.0f, 110.0f});
    o.AddComponent<Image>().SetColor({0.16f, 0.55f, 0.95f, 0.8f});
    SceneObject& textObject = scene.CreateObject("Text", &o.Transform());
    textObject.AddComponent<RectTransform>().Stretch();
    Text& label = textObject.AddComponent<Text>();
    label.SetFontSize(40);
    label.SetAlignment(TextAnchor::MiddleCenter);
    labels.push_back(&label);
  }
  const int panel = overlay.AddPanel([] {
    ImGui::Begin("Frame");
    ImGui::Text("Frame %lld", static_cast<long long>(Time::FrameCount()));
    ImGui::End();
  });

  int frame = 0;
  auto step = [&] {
    ++frame;
    for (size_t i = 0; i < labels.size(); ++i) labels[i]->SetText(std::to_string(frame * 7 + static_cast<int>(i)));
    engine.Frame(1.0 / 60.0);
  };
  for (int i = 0; i < WarmUpFrames; ++i) step();

  const double start = ResidentMegabytes();
  for (auto _ : state) {
    for (int i = 0; i < FramesPerIteration; ++i) step();
  }
  const double end = ResidentMegabytes();
  state.counters["rss_growth_MB_per_1000_frames"] =
      (end - start) * 1000.0 / (static_cast<double>(state.iterations()) * FramesPerIteration);
  state.counters["rss_MB"] = end;
  state.counters["ui_draw_calls"] = UiRenderer::LastFrame().DrawCalls;
  overlay.RemovePanel(panel);
  UiRenderer::ReleaseGraphicsResources();  // while the window's context is still current
}
BENCHMARK(BM_ResidentGrowthOfUiFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
