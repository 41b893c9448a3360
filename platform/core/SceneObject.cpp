/*
 * Keeps each object's effective active state in step with its own flag and its ancestors, and
 * drives component callbacks from it. OnCreate runs once, when the object is first active;
 * enabling and disabling follow later changes. Callbacks can re-enter this code, so flags are set
 * before each call and tested again after.
 */
#include "platform/core/SceneObject.h"

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace platform {

SceneObject::SceneObject(Key, Scene& s, std::string n)
    : scene(&s), name(std::move(n)), transform(*this), life(std::make_shared<LifeToken>()) {}

SceneObject::~SceneObject() { life->Alive = false; }

bool SceneObject::IsComponentDestroyed(const Component& c) { return c.destroyed; }

void SceneObject::Attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.owner = this;
  components.push_back(std::move(component));
  // On an inactive object, creation waits until RefreshActive first finds it active.
  if (!activeInHierarchy || destroyed) return;
  c.created = true;
  c.OnCreate();
  // OnCreate may have disabled or destroyed the component, deactivated the object, or already
  // caused it to go live.
  if (c.enabled && !c.live && activeInHierarchy && !c.destroyed) {
    c.live = true;
    scene->GetEngine().ComponentEnabled(c);
    c.OnEnable();
  }
}

void SceneObject::SetActive(bool active) {
  if (activeSelf == active || destroyed) return;
  activeSelf = active;
  RefreshActive();
}

void SceneObject::OnParentChanged(bool wasActive) {
  // A child follows its parent into the parent's scene.
  if (platform::Transform* p = transform.Parent(); p && &p->Object().GetScene() != scene) {
    Scene& target = p->Object().GetScene();
    std::vector<SceneObject*> subtree;
    // Inactive descendants are included, so the whole subtree lands in one scene.
    Visit(true, [&](const SceneObject& o) {
      subtree.push_back(const_cast<SceneObject*>(&o));
      return true;
    });
    for (SceneObject* o : subtree) target.Adopt(o->scene->Release(*o));
  }
  if (wasActive != (activeSelf && (!transform.Parent() || transform.Parent()->Object().activeInHierarchy)))
    RefreshActive();
}

void SceneObject::RefreshActive() {
  const platform::Transform* p = transform.Parent();
  const bool now = activeSelf && (!p || p->Object().activeInHierarchy) && !destroyed;
  // Children depend on this result, so no change here means none below: setting a child active
  // under an inactive parent stops here.
  if (now == activeInHierarchy) return;
  activeInHierarchy = now;
  Engine& engine = scene->GetEngine();
  // Callbacks may add or remove components and children: walk by index and
  // over a copy of the child list, re-checking the state before each call.
  for (size_t i = 0; i < components.size(); ++i) {
    Component& c = *components[i];
    if (c.destroyed) continue;
    if (now) {
      // A callback flipped the state back, and the nested refresh has already handled the
      // components.
      if (!activeInHierarchy) break;
      if (!c.created) {
        c.created = true;
        c.OnCreate();
      }
      if (c.enabled && !c.live && activeInHierarchy && !c.destroyed) {
        c.live = true;
        engine.ComponentEnabled(c);
        c.OnEnable();
      }
    } else {
      if (activeInHierarchy) break;
      // Tasks stop even on components that are not live.
      c.StopAllTasks();
      if (c.live) {
        c.live = false;
        engine.ComponentDisabled(c);
        c.OnDisable();
      }
    }
  }
  const std::vector<platform::Transform*> kids = transform.Children();
  // Skips children that a callback moved to another parent.
  for (platform::Transform* child : kids)
    if (child->Parent() == &transform) child->Object().RefreshActive();
}

}  // namespace platform
