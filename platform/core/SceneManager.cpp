/*
 * Switches the active scene, at once or through a queue that EndOfFrame drains from the front. A
 * switch destroys the old objects, installs an empty scene, runs its builder and then raises the
 * signal. The persistent scene is left alone.
 */
#include "platform/core/SceneManager.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace platform {

SceneManager::SceneManager(Engine& e)
    : engine(e), active(std::make_unique<Scene>(e, "")), persistent(std::make_unique<Scene>(e, "Persistent")) {}

SceneManager::~SceneManager() = default;

void SceneManager::Register(const std::string& name, Builder builder) { builders[name] = std::move(builder); }

bool SceneManager::IsRegistered(const std::string& name) const { return builders.count(name) > 0; }

// True means accepted: inside a frame the request is only queued, behind any earlier ones.
bool SceneManager::Load(const std::string& name) {
  if (!IsRegistered(name)) {
    Log::Error("Scene '" + name + "' is not registered");
    return false;
  }
  if (!engine.InFrame()) {
    Switch(name);
    return true;
  }
  auto op = std::make_shared<SceneLoadOperation>();
  op->sceneName = name;
  op->framesLeft = 0;  // at the end of this frame
  pending.push_back(std::move(op));
  return true;
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadAsync(const std::string& name) {
  auto op = std::make_shared<SceneLoadOperation>();
  op->sceneName = name;
  if (!IsRegistered(name)) {
    Log::Error("Scene '" + name + "' is not registered");
    op->failed = true;
    // Marked done without entering the queue, so polling ends; callers tell the outcome from
    // Failed.
    op->done = true;
    op->progress = 1.0f;
    return op;
  }
  pending.push_back(op);
  return op;
}

void SceneManager::EndOfFrame() {
  // Only the front request advances, so loads happen in the order asked.
  while (!pending.empty()) {
    auto op = pending.front();
    // An async request starts at 2: the first call as front gives 0.45, the second 0.9, and the
    // third switches.
    if (op->framesLeft > 0) {
      --op->framesLeft;
      op->progress = op->framesLeft > 0 ? 0.45f : 0.9f;
      return;
    }
    pending.pop_front();
    Switch(op->sceneName);
    op->progress = 1.0f;
    op->done = true;
  }
}

void SceneManager::Switch(const std::string& name) {
  // Copied because the old scene owns this string and is destroyed below.
  const std::string previous = active->Name();
  // Destroy the old scene's objects with their callbacks, then drop it.
  for (SceneObject* root : active->RootObjects()) engine.DestroyImmediate(*root);
  active = std::make_unique<Scene>(engine, name);
  // The new scene is already active while its builder runs. Both load paths check registration
  // beforehand, so the entry exists.
  builders[name](*active);
  ActiveSceneChanged(previous, name);
}

}  // namespace platform
