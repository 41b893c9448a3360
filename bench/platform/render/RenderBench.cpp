/*
 * Times the drawing of one crowded frame in a headless window. The engine, window and renderer are
 * made first, then a camera, a background and the objects, whose places and colours follow from
 * their index, so each run draws the same scene. One untimed frame comes before the loop, and both
 * it and the timed frames end by waiting for GL to finish.
 */
#include <cstdlib>
#include <memory>

#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Gl.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Shader.h"
#include "platform/render/Window.h"
#include "platform/render/meshes/BoardMeshes.h"
#include "platform/render/meshes/PropMeshes.h"

namespace {

// 5,000 balloons and 2,500 blocks, all in view of a portrait camera at the
// reference size, on the software GL driver.
void BM_RenderBalloonsAndBlocks(benchmark::State& state) {
  // Has to come before the window is created, as SDL reads the variable when its video part
  // starts. The 1 replaces a value already set.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  platform::Engine engine;
  auto window = platform::Window::Create({.Width = 1080, .Height = 1920, .Headless = true});
  if (!window) {
    state.SkipWithError("no headless GL window");
    return;
  }
  platform::RenderSystem renderer(engine);
  platform::Scene& scene = engine.ActiveScene();

  platform::SceneObject& cameraObject = scene.CreateObject("Camera");
  // From 14 up and 16 back, the line to the board's centre falls by about 41 degrees, close to the
  // camera's tilt of 40.
  cameraObject.Transform().SetPosition({0.0f, 14.0f, -16.0f});
  cameraObject.Transform().SetLocalEulerAngles({40.0f, 0.0f, 0.0f});
  cameraObject.AddComponent<platform::Camera>().FieldOfView = 60.0f;
  auto background = std::make_shared<platform::Material>(platform::Shaders::Background());
  background->SetColor("_TopColor", {0.5f, 0.7f, 1.0f, 1.0f});
  background->SetColor("_BottomColor", {1.0f, 0.9f, 0.8f, 1.0f});
  scene.Service<platform::RenderSettings>().Background = background;

  // Blocks share one material and balloons the other; what differs from object to object goes into
  // its property block.
  const auto lit = std::make_shared<platform::Material>(platform::Shaders::Lit());
  const auto balloonMaterial = std::make_shared<platform::Material>(platform::Shaders::Lit());
  // The game's own meshes: one balloon, the four block shapes.
  using platform::meshes::BlockShape;
  const auto balloon = std::make_shared<platform::Mesh>(platform::meshes::Balloon());
  std::shared_ptr<platform::Mesh> blocks[] = {
      std::make_shared<platform::Mesh>(platform::meshes::Block(BlockShape::Single)),
      std::make_shared<platform::Mesh>(platform::meshes::Block(BlockShape::Cap)),
      std::make_shared<platform::Mesh>(platform::meshes::Block(BlockShape::Corner)),
      std::make_shared<platform::Mesh>(platform::meshes::Block(BlockShape::Cross))};

  platform::MaterialPropertyBlock scratch;
  for (int i = 0; i < 2500; ++i) {  // a 50 × 50 board
    platform::SceneObject& o = scene.CreateObject("Block");
    // The remainder picks the column and the whole-number division the row: block 51 is in column
    // 1, row 1, at x = z = -7.2.
    o.Transform().SetPosition({(i % 50) * 0.3f - 7.5f, 0.0f, (i / 50) * 0.3f - 7.5f});
    o.Transform().SetLocalScale(glm::vec3(0.3f));
    // The one scratch block serves every object, so it is emptied first to keep out the values of
    // the object before.
    scratch.Clear();
    scratch.SetColor("_Color", {(i % 7) / 7.0f, (i % 5) / 5.0f, (i % 3) / 3.0f, 1.0f});
    o.AddComponent<platform::MeshRenderer>(blocks[i % 4], lit).SetPropertyBlock(scratch);
  }
  for (int i = 0; i < 5000; ++i) {  // balloons floating above it
    platform::SceneObject& o = scene.CreateObject("Balloon");
    // 100 columns by 50 rows, at heights 1.0, 1.3 and 1.6 in turn.
    o.Transform().SetPosition({(i % 100) * 0.15f - 7.5f, 1.0f + (i % 3) * 0.3f, (i / 100) * 0.3f - 7.5f});
    o.Transform().SetLocalScale(glm::vec3(0.15f));
    scratch.Clear();
    scratch.SetColor("_Color", {(i % 4) / 4.0f, 0.6f, (i % 6) / 6.0f, 1.0f});
    // One balloon in ten shines, 500 in all.
    scratch.SetFloat("_ShineStrength", (i % 10) == 0 ? 1.0f : 0.0f);
    o.AddComponent<platform::MeshRenderer>(balloon, balloonMaterial).SetPropertyBlock(scratch);
  }

  renderer.Render();  // compile shaders and upload meshes outside the timing
  glFinish();
  for (auto _ : state) {
    renderer.Render();
    // GL calls may return before the drawing is done; without this wait the loop would time little
    // more than the issuing of commands.
    glFinish();
  }
  state.counters["draw_calls"] = renderer.Stats().DrawCalls;
  state.counters["instances"] = renderer.Stats().Instances;
  state.counters["triangles"] = renderer.Stats().Triangles;
}
// Measures wall-clock time, because the CPU time of this thread would leave out work the driver
// does on threads of its own.
BENCHMARK(BM_RenderBalloonsAndBlocks)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
