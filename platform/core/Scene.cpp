/*
 * Owns a scene's objects in one flat list and finds them by name or path. Each object stores its
 * own slot in that list, which Adopt and Release must keep right. Parent links live in the
 * transforms, so root and path searches filter the flat list.
 */
#include "platform/core/Scene.h"

#include <cassert>

#include "platform/core/Engine.h"

namespace platform {

Scene::Scene(Engine& e, std::string n) : engine(&e), name(std::move(n)) {}

Scene::~Scene() {
  // The engine destroys a scene's objects (with their callbacks) before it
  // drops the scene; whatever is left here has no live components.
  for (auto& o : objects) o->life->Alive = false;
}

SceneObject& Scene::CreateObject(std::string objectName, Transform* parent) {
  auto object = std::make_unique<SceneObject>(SceneObject::Key{}, *this, std::move(objectName));
  SceneObject& ref = *object;
  // Adopt before parenting, so the object already has a valid slot if it must move scenes.
  Adopt(std::move(object));
  if (parent) ref.Transform().SetParent(parent, false);
  return ref;
}

void Scene::Adopt(std::unique_ptr<SceneObject> object) {
  object->scene = this;
  object->sceneIndex = objects.size();
  objects.push_back(std::move(object));
}

// The released object keeps its old scene pointer and index until Adopt overwrites them.
std::unique_ptr<SceneObject> Scene::Release(SceneObject& object) {
  const size_t index = object.sceneIndex;
  assert(index < objects.size() && objects[index].get() == &object && "object is not in this scene");
  std::unique_ptr<SceneObject> released = std::move(objects[index]);
  // Swap-remove: O(1), and still the same order for the same history.
  if (index + 1 != objects.size()) {
    // Releasing B from [A, B, C, D] leaves [A, D, C], with D's index now 1.
    objects[index] = std::move(objects.back());
    objects[index]->sceneIndex = index;
  }
  objects.pop_back();
  return released;
}

std::vector<SceneObject*> Scene::RootObjects() const {
  std::vector<SceneObject*> roots;
  for (const auto& o : objects)
    if (!o->Transform().Parent() && !o->IsDestroyed()) roots.push_back(o.get());
  return roots;
}

SceneObject* Scene::Find(std::string_view path) const {
  const size_t slash = path.find('/');
  const std::string_view rootName = path.substr(0, slash);
  for (const auto& o : objects) {
    if (o->Transform().Parent() || o->IsDestroyed() || o->Name() != rootName) continue;
    if (slash == std::string_view::npos) return o.get();
    // For "A/B/C" this looks up "B/C" below root A; on a miss, later roots with the same name are
    // tried.
    if (Transform* t = o->Transform().Find(path.substr(slash + 1))) return &t->Object();
  }
  return nullptr;
}

}  // namespace platform
