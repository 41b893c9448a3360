#pragma once
#include <unordered_map>

#include "platform/core/Ref.h"

namespace platform {

class SceneObject;
class Component;
class Transform;

/// While an object tree is cloned, maps each original object and component to
/// its copy, so a copy's references into its own tree point inside the copy.
/// References to anything outside the cloned tree are kept as they were.
class CloneMap {
 public:
  void Add(const SceneObject* original, SceneObject* copy) { objects[original] = copy; }
  void Add(const Component* original, Component* copy) { components[original] = copy; }

  SceneObject* Map(SceneObject* original) const;
  Transform* Map(Transform* original) const;
  template <class T>
    requires std::is_base_of_v<Component, T>
  T* Map(T* original) const {
    auto it = components.find(original);
    return it == components.end() ? original : static_cast<T*>(it->second);
  }
  template <class T>
  Ref<T> Map(const Ref<T>& original) const {
    return Ref<T>(Map(original.Get()));
  }
  /// Remaps every element of a list of pointers or references in place.
  template <class List>
  void MapAll(List& list) const {
    for (auto& item : list) item = Map(item);
  }

 private:
  std::unordered_map<const SceneObject*, SceneObject*> objects;
  std::unordered_map<const Component*, Component*> components;
};

}  // namespace platform
