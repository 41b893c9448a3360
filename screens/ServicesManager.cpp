/*
 * Holds one services object at a time: the first created registers itself and persists, while a
 * later one is destroyed before it can replace the static pointer.
 */
#include "screens/ServicesManager.h"

#include "platform/core/CloneMap.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace quillmoor {

void ServicesManager::OnCreate() {
  if (instance && instance != this) {
    platform::Log::Warning("ServicesManager: one exists already; the new '" + Owner().Name() + "' is removed");
    platform::Engine::Current().DestroyImmediate(Owner());
    return;
  }
  instance = this;
  platform::Engine::Current().KeepAcrossLoads(Owner());
}

void ServicesManager::OnDestroy() {
  // Destroying a rejected duplicate must not clear the surviving object's pointer.
  if (instance == this) instance = nullptr;
}

void ServicesManager::RemapReferences(const platform::CloneMap& map) {
  soundManager = map.Map(soundManager);
  coinManager = map.Map(coinManager);
}

}  // namespace quillmoor
