#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/LifeToken.h"
#include "platform/core/Task.h"

namespace platform {

class SceneObject;
class Transform;
class CloneMap;

/// Behaviour attached to a scene object. The engine calls the hooks in this
/// order over a component's life: OnCreate (the first time its object is
/// active) → OnEnable → OnStart (before its first update, on the frame after
/// it was enabled at the latest) → OnUpdate every frame → OnLateUpdate after
/// every component's update and the task phase → OnDisable → OnDestroy.
/// Derive through ComponentOf<Derived> so templates can clone it.
/// Careful: release engine resources (physics bodies, registrations) in
/// OnDisable / OnDestroy, never in the destructor; a destroyed object's memory
/// is released after its scene and the scene's services may already be gone.
class Component {
 public:
  virtual ~Component();

  SceneObject& Owner() const { return *owner; }
  /// The owner's transform. (Named so that component classes can still use
  /// the type name Transform for their own fields.)
  Transform& GetTransform() const;
  const std::string& Name() const;

  bool Enabled() const { return enabled; }
  /// Enables or disables this component alone; its tasks keep running.
  void SetEnabled(bool value);
  /// True while the component is enabled and its object active in the hierarchy.
  bool IsActiveAndEnabled() const;
  bool IsDestroyed() const { return destroyed; }
  /// The owner's life token, for Ref<T>.
  const LifeTokenPtr& Life() const;

  template <class T>
  T* GetComponent() const;

  // ---- frame-stepped tasks ----
  /// Starts a task owned by this component. Its first step runs now, up to its
  /// first wait. Refused (invalid handle, with a warning) while the object is
  /// inactive. Deactivating or destroying the object stops every task.
  TaskHandle StartTask(Task task);
  /// Stops one task started by this component; stale handles are ignored.
  void StopTask(TaskHandle& handle);
  void StopAllTasks();
  bool IsTaskRunning(TaskHandle handle) const;
  int RunningTaskCount() const { return static_cast<int>(tasks.size()); }
  /// Calls the callback after this many seconds of game time (a task).
  TaskHandle Invoke(std::function<void()> callback, float seconds);

  // ---- engine hooks (called by the engine only) ----
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnUpdate() {}
  virtual void OnLateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnAppPause(bool /*paused*/) {}
  virtual void OnAppFocus(bool /*focused*/) {}
  virtual void OnAppQuit() {}

  /// Copies this component's settings (not its runtime state) for cloning.
  virtual std::unique_ptr<Component> CloneComponent() const = 0;
  /// Points a clone's references into its own tree; see CloneMap.
  virtual void RemapReferences(const CloneMap& /*map*/) {}

 protected:
  Component() = default;
  /// Copies the settings a clone keeps: the enabled flag. Runtime state (owner,
  /// tasks, life-cycle progress) starts fresh.
  Component(const Component& other) : enabled(other.enabled) {}
  Component& operator=(const Component&) = delete;

 private:
  friend class SceneObject;
  friend class Engine;
  friend class TaskScheduler;
  void ForgetTask(TaskHandle handle);

  SceneObject* owner = nullptr;
  std::vector<TaskHandle> tasks;
  int updateIndex = -1;
  bool enabled = true;
  bool created = false;
  bool started = false;
  bool live = false;  // OnEnable delivered and not yet disabled
  bool pendingStart = false;
  bool destroyed = false;
};

/// Base for concrete components: supplies cloning through the copy
/// constructor, so a component's settings are its copyable fields.
template <class Derived, class Base = Component>
class ComponentOf : public Base {
 public:
  std::unique_ptr<Component> CloneComponent() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }

 protected:
  using Base::Base;
};

}  // namespace platform

#include "platform/core/SceneObject.h"

namespace platform {
template <class T>
T* Component::GetComponent() const {
  return owner->GetComponent<T>();
}
}  // namespace platform
