/*
 * Runs a component's enable and disable steps and tracks the tasks it started. The tasks run in
 * the engine's scheduler, reached through the owner and its scene, while the component keeps their
 * handles so it can stop them and turn away handles that are not its own.
 */
#include "platform/core/Component.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace platform {
namespace {

// The callback is taken by value so it lives in the coroutine's frame across the wait.
Task InvokeAfter(std::function<void()> callback, float seconds) {
  co_await Wait::Seconds(seconds);
  callback();
}

}  // namespace

Component::~Component() = default;

Transform& Component::GetTransform() const { return owner->Transform(); }
const std::string& Component::Name() const { return owner->Name(); }
const LifeTokenPtr& Component::Life() const { return owner->Life(); }

void Component::SetEnabled(bool value) {
  if (enabled == value || destroyed) return;
  enabled = value;
  // On an inactive object only the flag changes and no hook runs.
  if (!owner || !owner->ActiveInHierarchy()) return;
  if (value) {
    if (!created) {
      created = true;
      OnCreate();
    }
    // Checked again because OnCreate may have disabled the component or deactivated its object.
    if (enabled && !live && owner->ActiveInHierarchy()) {
      live = true;
      owner->GetScene().GetEngine().ComponentEnabled(*this);
      OnEnable();
    }
  } else if (live) {
    live = false;
    owner->GetScene().GetEngine().ComponentDisabled(*this);
    OnDisable();
  }
}

bool Component::IsActiveAndEnabled() const { return live; }

TaskHandle Component::StartTask(Task task) {
  if (!task.IsValid()) return {};
  if (destroyed || !owner || !owner->ActiveInHierarchy()) {
    Log::Warning("Task not started: '" + (owner ? owner->Name() : std::string("?")) + "' is inactive");
    return {};
  }
  TaskScheduler& scheduler = owner->GetScene().GetEngine().Tasks();
  // Reserve the handle before the first step: that step may stop the task.
  const size_t index = tasks.size();
  tasks.push_back({});
  TaskHandle handle = scheduler.Start(std::move(task), this);
  // The first step may have emptied or shifted the list, so the handle is stored only if an empty
  // slot is still at this index; an invalid handle removes the slot instead.
  if (index < tasks.size() && !tasks[index].IsValid()) {
    if (handle.IsValid())
      tasks[index] = handle;
    else
      tasks.erase(tasks.begin() + static_cast<long>(index));
  }
  return handle;
}

void Component::ForgetTask(TaskHandle handle) {
  auto it = std::find(tasks.begin(), tasks.end(), handle);
  if (it != tasks.end()) tasks.erase(it);
}

void Component::StopTask(TaskHandle& handle) {
  // A handle this component does not track is not stopped, but the caller's handle is cleared
  // either way.
  if (handle.IsValid() && owner && std::find(tasks.begin(), tasks.end(), handle) != tasks.end())
    owner->GetScene().GetEngine().Tasks().Stop(handle);
  handle = {};
}

void Component::StopAllTasks() {
  if (!owner) return;
  TaskScheduler& scheduler = owner->GetScene().GetEngine().Tasks();
  // Stopping may run destructors that start or stop other tasks: work on a copy.
  const std::vector<TaskHandle> running = tasks;
  for (TaskHandle h : running)
    if (h.IsValid()) scheduler.Stop(h);
  // Filters by what still runs instead of clearing, so a task started during the stopping stays
  // tracked.
  std::erase_if(tasks, [&](TaskHandle h) { return !scheduler.IsRunning(h); });
}

bool Component::IsTaskRunning(TaskHandle handle) const {
  return owner && std::find(tasks.begin(), tasks.end(), handle) != tasks.end() &&
         owner->GetScene().GetEngine().Tasks().IsRunning(handle);
}

TaskHandle Component::Invoke(std::function<void()> callback, float seconds) {
  return StartTask(InvokeAfter(std::move(callback), seconds));
}

}  // namespace platform
