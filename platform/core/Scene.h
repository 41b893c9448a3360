#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/SceneObject.h"

namespace platform {

class Engine;

/// A per-scene facility (the physics world, render settings, ...), created on
/// first use and discarded with its scene.
class SceneService {
 public:
  virtual ~SceneService() = default;
};

/// One loaded scene: owns its objects and its services. The engine keeps the
/// active scene, a scene of objects kept across loads, and the template shelf.
class Scene {
 public:
  Scene(Engine& engine, std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& Name() const { return name; }
  Engine& GetEngine() const { return *engine; }

  /// Creates an active object, as a child of parent when given (which must
  /// belong to this scene).
  SceneObject& CreateObject(std::string objectName, Transform* parent = nullptr);
  std::vector<SceneObject*> RootObjects() const;
  int ObjectCount() const { return static_cast<int>(objects.size()); }
  /// The first root object with the name, then a "/"-separated path below it.
  SceneObject* Find(std::string_view path) const;

  /// Every live component of type T in the scene (inactive objects included
  /// when asked), in the scene's object order (deterministic, not creation order).
  template <class T>
  std::vector<T*> FindAll(bool includeInactive = false) const {
    std::vector<T*> found;
    for (const auto& o : objects) {
      if (o->IsDestroyed() || (!includeInactive && !o->ActiveInHierarchy())) continue;
      for (T* t : o->GetComponents<T>()) found.push_back(t);
    }
    return found;
  }
  template <class T>
  T* FindFirst(bool includeInactive = false) const {
    for (const auto& o : objects) {
      if (o->IsDestroyed() || (!includeInactive && !o->ActiveInHierarchy())) continue;
      if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }

  /// The scene's service of type T, created on first use.
  template <class T>
  T& Service() {
    auto& slot = services[std::type_index(typeid(T))];
    if (!slot) slot = std::make_unique<T>(*this);
    return static_cast<T&>(*slot);
  }
  /// The service if it exists already, else null.
  template <class T>
  T* FindService() const {
    auto it = services.find(std::type_index(typeid(T)));
    return it == services.end() ? nullptr : static_cast<T*>(it->second.get());
  }
  template <class T>
  void RemoveService() {
    services.erase(std::type_index(typeid(T)));
  }

 private:
  friend class Engine;
  friend class SceneObject;
  void Adopt(std::unique_ptr<SceneObject> object);
  std::unique_ptr<SceneObject> Release(SceneObject& object);

  Engine* engine;
  std::string name;
  std::vector<std::unique_ptr<SceneObject>> objects;
  std::unordered_map<std::type_index, std::unique_ptr<SceneService>> services;
};

}  // namespace platform
