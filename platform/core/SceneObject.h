#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/LifeToken.h"
#include "platform/core/Transform.h"

namespace platform {

class Component;
class Scene;
class Engine;

/// An object in a scene: a name, its own active flag, a transform in a
/// hierarchy, and components. Created and destroyed through its Scene, which
/// owns it; everything else holds plain pointers the scene keeps valid or
/// Ref<SceneObject> where the object may go first.
class SceneObject {
 public:
  struct Key {  // only the scene creates objects
   private:
    friend class Scene;
    Key() = default;
  };
  SceneObject(Key, Scene& scene, std::string name);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  const std::string& Name() const { return name; }
  void SetName(std::string value) { name = std::move(value); }
  platform::Transform& Transform() { return transform; }
  const platform::Transform& Transform() const { return transform; }
  Scene& GetScene() const { return *scene; }

  /// The object's own flag; the object only takes part in the frame when every
  /// ancestor is active too.
  bool ActiveSelf() const { return activeSelf; }
  bool ActiveInHierarchy() const { return activeInHierarchy; }
  /// Activating or deactivating enables or disables every component below.
  void SetActive(bool active);

  bool IsDestroyed() const { return destroyed; }
  const LifeTokenPtr& Life() const { return life; }

  /// Attaches a new component; if the object is active it is created and
  /// enabled before this returns.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    Attach(std::move(component));
    return ref;
  }

  /// The first live component of type T on this object, or null.
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !IsComponentDestroyed(*c)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> found;
    for (const auto& c : components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !IsComponentDestroyed(*c)) found.push_back(t);
    return found;
  }
  /// Depth-first search of this object and its descendants, in child order.
  /// Inactive objects are skipped unless includeInactive.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    Visit(includeInactive, [&](const SceneObject& o) {
      found = o.GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> found;
    Visit(includeInactive, [&](const SceneObject& o) {
      for (T* t : o.GetComponents<T>()) found.push_back(t);
      return true;
    });
    return found;
  }
  /// This object's component or the nearest ancestor's.
  template <class T>
  T* GetComponentInParent() const {
    for (const platform::Transform* t = &transform; t; t = t->Parent())
      if (T* c = t->Object().GetComponent<T>()) return c;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

 private:
  friend class Scene;
  friend class Engine;
  friend class Component;
  friend class platform::Transform;

  void Attach(std::unique_ptr<Component> component);
  static bool IsComponentDestroyed(const Component& c);
  /// Walks the subtree depth first; stops when the visitor returns false.
  template <class F>
  bool Visit(bool includeInactive, F&& visitor) const {
    if (!includeInactive && !activeInHierarchy) return true;
    if (!visitor(*this)) return false;
    for (const platform::Transform* child : transform.Children())
      if (!child->Object().Visit(includeInactive, visitor)) return false;
    return true;
  }
  /// Re-evaluates activeInHierarchy for this subtree after a change above it.
  void RefreshActive();
  void OnParentChanged(bool wasActive);

  Scene* scene;
  std::string name;
  platform::Transform transform;
  std::vector<std::unique_ptr<Component>> components;
  LifeTokenPtr life;
  size_t sceneIndex = 0;
  bool activeSelf = true;
  bool activeInHierarchy = true;
  bool destroyed = false;
  bool pendingDestroy = false;
  bool dying = false;  // inside a DestroyImmediate of itself or an ancestor
  bool surviveLoads = false;
};

}  // namespace platform
