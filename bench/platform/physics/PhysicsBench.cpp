// One physics step of the worst crowd the play scene can hold: 300 balloons
// pushed sideways by gravity against a 20-segment hinged rope, everything
// locked to the balloons' height. A level is lost long before that many wait.
#include <algorithm>
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "tests/platform/physics/PhysicsFixture.h"

namespace {
using namespace platform;

struct Crowd {
  Engine engine;
  PhysicsWorld* world = nullptr;
  physicstest::Chain rope;
  std::vector<SceneObject*> balloons;

  Crowd(bool sleeping, int iterations) {
    Scene& scene = engine.ActiveScene();
    world = &scene.Service<PhysicsWorld>();
    world->SetGravity({0, 0, 9.81f});
    world->SetSleepingAllowed(sleeping);
    if (iterations > 0) world->SetSolverIterations(iterations);
    // 20 nodes 0.45 apart, across the scene at z = 0.
    rope = physicstest::BuildChain(scene, {-4.275f, 0.5f, 0}, {4.275f, 0.5f, 0}, 20);
    for (float x : {-4.6f, 4.6f}) {  // the scene's side walls funnel the crowd onto the rope
      SceneObject& wall = scene.CreateObject("Wall");
      wall.Transform().SetPosition({x, 0.5f, -8});
      wall.AddComponent<BoxCollider>(glm::vec3(0.3f, 2, 18));
    }
    for (int i = 0; i < 300; ++i) {
      SceneObject& b = physicstest::Ball(scene, {-4.0f + 0.62f * (i % 14), 0.5f, -1.0f - 0.62f * (i / 14)}, 0.3f);
      auto* body = b.GetComponent<RigidBody>();
      body->SetConstraints(BodyConstraints::FreezePositionY);
      body->SetDrag(1.0f);
      body->SetMass(0.1f);
      balloons.push_back(&b);
    }
    // Let the crowd pile up against the rope first (5 s).
    for (int i = 0; i < 300; ++i) world->Step();
  }
};

// Args: sleeping allowed (0/1), solver iterations (0: the world's default).
void BM_CrowdAgainstRope(benchmark::State& state) {
  Crowd crowd(state.range(0) != 0, static_cast<int>(state.range(1)));
  std::vector<double> steps;
  steps.reserve(1 << 16);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    crowd.world->Step();
    steps.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(steps.begin(), steps.end());
  state.counters["median_ms"] = steps[steps.size() / 2];
  state.counters["p95_ms"] = steps[steps.size() * 95 / 100];
  int held = 0, sleepingBodies = 0;
  for (SceneObject* b : crowd.balloons) {
    held += b->Transform().Position().z < 1.5f;
    sleepingBodies += b->GetComponent<RigidBody>()->IsSleeping();
  }
  state.counters["held"] = held;  // balloons still behind the rope
  state.counters["asleep"] = sleepingBodies;
  state.counters["rope_mid_z"] = crowd.rope.Nodes[10]->Transform().Position().z;
}

}  // namespace

BENCHMARK(BM_CrowdAgainstRope)
    ->ArgNames({"sleep", "iters"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 4})
    ->Args({0, 6})
    ->Args({0, 8})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600);

BENCHMARK_MAIN();
