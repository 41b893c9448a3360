#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/SceneManager.h"
#include "platform/core/TaskScheduler.h"
#include "platform/core/TemplateLibrary.h"
#include "platform/core/Time.h"

namespace platform {

class Component;
class SceneObject;
class Scene;
class Transform;

/// Where the frame's facilities plug in, in the order a frame runs them:
/// input → fixed physics steps → (start, updates) → (tasks) → (late updates)
/// → after-update → 3D → UI → overlay → present → (destroys, scene loads).
enum class FramePhase { Input, FixedStep, AfterUpdate, Render3D, RenderUI, Overlay, Present, EndOfFrame, Count };

struct EngineSettings {
  /// Seed of the game's random source.
  uint64_t Seed = 0x5eed;
  /// Where saves and the log go; empty: nothing is written to disk.
  std::string DataDir;
};

/// The frame loop and everything it owns: clocks, tasks, scenes, templates and
/// the components taking part in the frame. One engine is current at a time
/// (tests make their own); game code reaches it through Engine::Current().
class Engine {
 public:
  explicit Engine(EngineSettings settings = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static bool HasCurrent();

  const EngineSettings& Settings() const { return settings; }
  FrameClock& Clock() { return clock; }
  TaskScheduler& Tasks() { return tasks; }
  SceneManager& Scenes() { return scenes; }
  TemplateLibrary& Templates() { return templates; }
  Scene& ActiveScene() { return scenes.Active(); }

  /// Runs one frame that lasted this many seconds of real time.
  void Frame(double unscaledDelta);
  /// Runs n frames of the given length (1/60 s by default).
  void RunFrames(int n, double delta = 1.0 / 60.0);
  /// Runs frames until the condition holds or maxFrames ran; true if it held.
  bool RunUntil(const std::function<bool()>& condition, int maxFrames, double delta = 1.0 / 60.0);
  bool InFrame() const { return inFrame; }

  /// Adds a callback to a phase of every frame; returns an id for removal.
  int AddFrameHook(FramePhase phase, std::function<void()> hook);
  void RemoveFrameHook(int id);

  /// Destroys the object and its subtree at the end of the frame.
  void Destroy(SceneObject& object);
  /// Destroys at once: callbacks run and references go null now; the memory is
  /// released at the end of the frame, so a component may destroy its own object.
  void DestroyImmediate(SceneObject& object);
  /// Removes one component at the end of the frame.
  void Destroy(Component& component);
  void DestroyImmediate(Component& component);
  /// Keeps the object's whole hierarchy alive across scene loads.
  void KeepAcrossLoads(SceneObject& object);

  /// Clones an object tree with its components and their settings. With a
  /// parent and no pose the clone keeps the original's local pose under it.
  SceneObject& Instantiate(const SceneObject& original, Transform* parent = nullptr);
  SceneObject& Instantiate(const SceneObject& original, glm::vec3 position, glm::quat rotation,
                           Transform* parent = nullptr);

  /// App life-cycle notices, delivered to every live component.
  void SendAppPause(bool paused);
  void SendAppFocus(bool focused);
  void SendAppQuit();

  /// Components taking part in updates (enabled on active objects).
  int LiveComponentCount() const;

  // ---- used by SceneObject and Component ----
  void ComponentEnabled(Component& component);
  void ComponentDisabled(Component& component);
  void Bury(std::unique_ptr<SceneObject> object);

 private:
  void RunHooks(FramePhase phase);
  void CompactHooks();
  void StartAndUpdate();
  void LateUpdate();
  void EndOfFrame();
  void DestroyNow(SceneObject& object);
  SceneObject& CloneTree(const SceneObject& original, Scene& scene, Transform* parent, class CloneMap& map);
  SceneObject& InstantiateWith(const SceneObject& original, Transform* parent,
                               const std::function<void(SceneObject&)>& place);
  std::vector<Component*> LiveSnapshot() const;

  EngineSettings settings;
  FrameClock clock;
  // Declared before the scenes so they outlive them: scene services (the
  // physics world, ...) remove their hooks as the scenes are torn down.
  // A hook removed while hooks run is only marked (it may be the one running)
  // and skipped; the lists are compacted once no phase is running. A deque
  // keeps a running hook in place while others are added.
  struct Hook {
    int Id;
    std::function<void()> Fn;
    bool Removed = false;
  };
  std::deque<Hook> hooks[static_cast<int>(FramePhase::Count)];
  int nextHookId = 1;
  int hookDepth = 0;
  bool hooksRemoved = false;

  TaskScheduler tasks;
  SceneManager scenes;
  TemplateLibrary templates;
  double fixedAccumulator = 0.0;
  bool inFrame = false;

  std::vector<Component*> updateList;   // null entries: disabled since
  std::vector<Component*> pendingAdd;   // enabled since the last update phase
  int updateTombstones = 0;
  std::vector<SceneObject*> destroyQueue;
  std::vector<Component*> componentDestroyQueue;
  std::vector<std::unique_ptr<SceneObject>> graveyard;
  Engine* previous = nullptr;
};

/// Clones through the current engine (see Engine::Instantiate).
SceneObject& Instantiate(const SceneObject& original, Transform* parent = nullptr);
SceneObject& Instantiate(const SceneObject& original, glm::vec3 position, glm::quat rotation,
                         Transform* parent = nullptr);

}  // namespace platform
