// 200 labels whose texts change every frame: the cost of re-laying them out
// (line breaking, glyph placement, mesh building) and, with a GL context on
// the offscreen driver, of drawing them too.
#include <cstdlib>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/render/Gl.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRenderer.h"

namespace {
using namespace platform;

constexpr int LabelCount = 200;

struct LabelScene {
  Engine engine;
  std::vector<Text*> labels;

  explicit LabelScene(bool wrapped) {
    Screen::SetSize(1080, 1920);
    Scene& scene = engine.ActiveScene();
    SceneObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<CanvasScaler>();
    for (int i = 0; i < LabelCount; ++i) {
      SceneObject& o = scene.CreateObject("Label", &canvas.Transform());
      const glm::vec2 at{-400.0f + 200.0f * static_cast<float>(i % 5), -900.0f + 45.0f * static_cast<float>(i / 5)};
      o.AddComponent<RectTransform>().Place({0.5f, 0.5f}, {0.5f, 0.5f}, at, {wrapped ? 190.0f : 400.0f, 44.0f});
      Text& label = o.AddComponent<Text>();
      label.SetFontSize(wrapped ? 14 : 32);
      label.SetAlignment(TextAnchor::MiddleCenter);
      labels.push_back(&label);
    }
  }

  void Change(int frame, bool wrapped) {
    for (int i = 0; i < LabelCount; ++i) {
      std::string text = wrapped ? "Holder " + std::to_string(i) + " filled after " + std::to_string(frame) +
                                       " taps, coin +" + std::to_string(frame % 97)
                                 : "coin +" + std::to_string(frame * 7 + i);
      labels[static_cast<size_t>(i)]->SetText(std::move(text));
    }
  }
};

void Relayout(benchmark::State& state, bool wrapped) {
  LabelScene s(wrapped);
  int frame = 0;
  for (auto _ : state) {
    s.Change(++frame, wrapped);
    for (Text* label : s.labels) {
      const glm::vec4 rect = label->LocalRect();
      benchmark::DoNotOptimize(label->MeshFor(rect).Vertices.data());
    }
  }
  state.counters["labels/frame"] = LabelCount;
  state.SetItemsProcessed(state.iterations() * LabelCount);
}

void BM_Relayout200Labels(benchmark::State& state) { Relayout(state, false); }
void BM_Relayout200WrappedLabels(benchmark::State& state) { Relayout(state, true); }

// The whole UI phase of a frame: walk, re-lay out, batch and draw (Mesa's
// software renderer when run headless).
void BM_Draw200ChangingLabels(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError("no video driver");
    return;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 1080, 1920, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    state.SkipWithError("no GL 3.3 context");
  } else {
    LabelScene s(false);
    int frame = 0;
    for (auto _ : state) {
      s.Change(++frame, false);
      UiRenderer::Render();
      // The offscreen surface never swaps: without waiting for the driver
      // the time would leave out the rasterising, and the queued frames
      // would pile up in memory.
      glFinish();
    }
    state.counters["draw calls"] = UiRenderer::LastFrame().DrawCalls;
    UiRenderer::ReleaseGraphicsResources();
    SDL_GL_DeleteContext(context);
  }
  if (window) SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace

BENCHMARK(BM_Relayout200Labels)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Relayout200WrappedLabels)->Unit(benchmark::kMicrosecond);
// The driver rasterises on its own threads: wall time is the cost.
BENCHMARK(BM_Draw200ChangingLabels)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
