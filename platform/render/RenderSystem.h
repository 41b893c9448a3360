#pragma once
#include <memory>
#include <vector>

#include "platform/render/RenderQueue.h"

namespace platform {

class Engine;
class Mesh;

/// What the last 3D pass cost.
struct RenderStats {
  int DrawCalls = 0;
  /// Objects drawn, summed over every call.
  int Instances = 0;
  int Triangles = 0;
};

/// The 3D pass. Registered in the engine's Render3D phase: clears the screen,
/// draws the active scene's background, then every enabled Renderer on an
/// active object (in the active and the kept-alive scene) through the main
/// camera. Needs a GL context (the window's); without one a frame draws
/// nothing and counts nothing. The pass leaves depth test, blending and face
/// culling off and no program bound, for the UI drawn after it.
class RenderSystem {
 public:
  explicit RenderSystem(Engine& engine);
  ~RenderSystem();
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  /// The system of the running host, or null (the developer panel reads stats here).
  static RenderSystem* Current();

  /// Draws one frame now (the Render3D hook calls this).
  void Render();
  /// The cost of the last Render().
  const RenderStats& Stats() const { return stats; }

 private:
  void Collect();
  void DrawBatches();

  Engine& engine;
  int hookId = 0;
  RenderStats stats;
  RenderQueue queue;
  std::vector<float> instanceData;
  std::unique_ptr<Mesh> backgroundQuad;
  unsigned instanceBuffer = 0;
  uint64_t bufferGeneration = 0;
  RenderSystem* previous = nullptr;
};

}  // namespace platform
