#pragma once
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/core/Signal.h"

namespace platform {

class Engine;
class Scene;

/// Progress of an asynchronous scene load, polled by tasks.
class SceneLoadOperation {
 public:
  /// 0 when requested, rising to 1 once the new scene is active.
  float Progress() const { return progress; }
  bool IsDone() const { return done; }
  /// True when the scene name was not registered (the load then ends at once).
  bool Failed() const { return failed; }
  const std::string& SceneName() const { return sceneName; }

 private:
  friend class SceneManager;
  std::string sceneName;
  float progress = 0.0f;
  int framesLeft = 2;
  bool done = false;
  bool failed = false;
};

/// Scenes by name, each built by a registered builder. Loading replaces the
/// active scene's objects; objects kept across loads live in their own scene.
class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;

  explicit SceneManager(Engine& engine);
  ~SceneManager();

  void Register(const std::string& name, Builder builder);
  bool IsRegistered(const std::string& name) const;

  Scene& Active() { return *active; }
  /// Objects that survive scene loads.
  Scene& Persistent() { return *persistent; }

  /// Loads a scene at once: immediately when called outside a frame, else at
  /// the end of the current frame (so the caller's own objects stay valid
  /// until its callback returns). Returns false for an unknown name.
  bool Load(const std::string& name);
  /// Loads over the next frames: progress rises each frame and the switch
  /// happens at the end of a frame. Unknown names give a failed, done operation.
  std::shared_ptr<SceneLoadOperation> LoadAsync(const std::string& name);

  /// Raised after a new scene became active: (previous name, new name).
  Signal<const std::string&, const std::string&> ActiveSceneChanged;

  /// Called by the engine at the end of every frame.
  void EndOfFrame();

 private:
  void Switch(const std::string& name);

  Engine& engine;
  std::map<std::string, Builder> builders;
  std::unique_ptr<Scene> active;
  std::unique_ptr<Scene> persistent;
  std::deque<std::shared_ptr<SceneLoadOperation>> pending;
};

}  // namespace platform
