/*
 * Switches scenes from a task so that a delay can pass first; the name is looked up only after the
 * wait, just before loading.
 */
#include "screens/BaseViewController.h"

#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace quillmoor {

void BaseViewController::LoadScene(std::string sceneName, float delay) {
  StartTask(CRLoadScene(std::move(sceneName), delay));
}

platform::Task BaseViewController::CRLoadScene(std::string sceneName, float delay) {
  // A delay of 0 or less skips the wait.
  if (delay > 0.0f) co_await platform::Wait::Seconds(delay);
  platform::SceneManager& scenes = platform::Engine::Current().Scenes();
  if (!scenes.IsRegistered(sceneName)) {
    platform::Log::Warning("No scene named \"" + sceneName + "\" to go to");
    co_return;
  }
  scenes.Load(sceneName);
}

}  // namespace quillmoor
