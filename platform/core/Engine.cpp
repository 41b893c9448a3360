/*
 * Drives the frame loop and the lives of the objects and components in it. Frame advances the
 * clock, then runs input hooks, fixed steps, starts and updates, due tasks, late updates, drawing
 * hooks and the end-of-frame work. Components enter through ComponentEnabled, wait in pendingAdd
 * and join updateList at the next StartAndUpdate. Destroy only queues; EndOfFrame drains the
 * queues through DestroyImmediate, which parks a destroyed object's memory in graveyard until the
 * frame closes.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <cassert>

#include "platform/core/CloneMap.h"
#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace platform {
namespace {
Engine* current = nullptr;
constexpr int MaxFixedStepsPerFrame = 5;
}  // namespace

Engine::Engine(EngineSettings s) : settings(std::move(s)), tasks(clock), scenes(*this), templates(*this) {
  // Engines nest like a stack: the new one becomes current and remembers the one it replaced, so
  // they must be destroyed in reverse order of construction.
  previous = current;
  current = this;
  Random::Seed(settings.Seed);
}

Engine::~Engine() {
  inFrame = false;
  for (SceneObject* root : scenes.Active().RootObjects()) DestroyImmediate(*root);
  for (SceneObject* root : scenes.Persistent().RootObjects()) DestroyImmediate(*root);
  graveyard.clear();
  current = previous;
}

Engine& Engine::Current() {
  assert(current && "no engine is running");
  return *current;
}

bool Engine::HasCurrent() { return current != nullptr; }

int Engine::AddFrameHook(FramePhase phase, std::function<void()> hook) {
  const int id = nextHookId++;
  hooks[static_cast<int>(phase)].push_back({id, std::move(hook)});
  return id;
}

void Engine::RemoveFrameHook(int id) {
  for (auto& list : hooks)
    for (Hook& h : list)
      if (h.Id == id && !h.Removed) {
        h.Removed = true;
        hooksRemoved = true;
      }
  if (hookDepth == 0) CompactHooks();
}

void Engine::CompactHooks() {
  if (!hooksRemoved) return;
  for (auto& list : hooks) std::erase_if(list, [](const Hook& h) { return h.Removed; });
  hooksRemoved = false;
}

void Engine::RunHooks(FramePhase phase) {
  auto& list = hooks[static_cast<int>(phase)];
  // Hooks added while this phase runs wait for its next run; removed ones
  // are skipped from the moment they are removed.
  const size_t count = list.size();
  // Counts nested calls, since a hook may itself run a frame. Only the outermost call compacts, so
  // no index in an outer loop shifts.
  ++hookDepth;
  for (size_t i = 0; i < count; ++i)
    if (!list[i].Removed) list[i].Fn();
  if (--hookDepth == 0) CompactHooks();
}

void Engine::Frame(double unscaledDelta) {
  inFrame = true;
  clock.Advance(unscaledDelta);
  RunHooks(FramePhase::Input);
  fixedAccumulator += clock.Delta;
  int steps = 0;
  // Epsilon lets a step run when rounding leaves the sum a hair short of FixedDelta. The remainder
  // carries over to the next frame, except after a stall: 7.5 steps' worth runs five, leaves 2.5
  // and is then reset to zero, while 5.5 leaves half a step, which is kept.
  while (fixedAccumulator + Time::Epsilon >= Time::FixedDelta && steps < MaxFixedStepsPerFrame) {
    RunHooks(FramePhase::FixedStep);
    fixedAccumulator -= Time::FixedDelta;
    ++steps;
  }
  // Far behind (a long stall): drop the backlog rather than spiral.
  if (steps == MaxFixedStepsPerFrame && fixedAccumulator > Time::FixedDelta) fixedAccumulator = 0.0;
  StartAndUpdate();
  tasks.ResumeDue();
  LateUpdate();
  RunHooks(FramePhase::AfterUpdate);
  RunHooks(FramePhase::Render3D);
  RunHooks(FramePhase::RenderUI);
  RunHooks(FramePhase::Overlay);
  RunHooks(FramePhase::Present);
  EndOfFrame();
  inFrame = false;
}

void Engine::RunFrames(int n, double delta) {
  for (int i = 0; i < n; ++i) Frame(delta);
}

bool Engine::RunUntil(const std::function<bool()>& condition, int maxFrames, double delta) {
  for (int i = 0; i < maxFrames; ++i) {
    if (condition()) return true;
    Frame(delta);
  }
  return condition();
}

void Engine::ComponentEnabled(Component& c) {
  if (c.updateIndex >= 0 || c.pendingStart) return;
  c.pendingStart = true;
  pendingAdd.push_back(&c);
}

void Engine::ComponentDisabled(Component& c) {
  if (c.updateIndex >= 0) {
    // Nulls the slot instead of erasing it, because StartAndUpdate or LateUpdate may be walking
    // the list and the other components' updateIndex values must stay right.
    updateList[c.updateIndex] = nullptr;
    c.updateIndex = -1;
    ++updateTombstones;
  }
  if (c.pendingStart) {
    std::erase(pendingAdd, &c);
    c.pendingStart = false;
  }
}

void Engine::StartAndUpdate() {
  // Components enabled since the last frame join now: start, then update.
  std::vector<Component*> joining;
  joining.swap(pendingAdd);
  for (Component* c : joining) {
    if (!c->pendingStart) continue;
    c->pendingStart = false;
    c->updateIndex = static_cast<int>(updateList.size());
    updateList.push_back(c);
  }
  for (Component* c : joining) {
    // Every joiner has its slot before the first OnStart, so an OnStart that disables a later
    // joiner clears that slot and this check skips it. Its started flag stays false, so OnStart
    // still runs if it is enabled again.
    if (c->updateIndex < 0 || updateList[c->updateIndex] != c || c->started) continue;
    c->started = true;
    c->OnStart();
  }
  const size_t count = updateList.size();
  for (size_t i = 0; i < count; ++i)
    if (Component* c = updateList[i]) c->OnUpdate();
}

void Engine::LateUpdate() {
  const size_t count = updateList.size();
  for (size_t i = 0; i < count; ++i)
    if (Component* c = updateList[i]; c && c->started) c->OnLateUpdate();
  // Compacts once at least a quarter of the slots are null, for example 25 of 100, and only after
  // the walk, since erasing moves entries and each updateIndex has to be rewritten.
  if (updateTombstones > 0 && updateTombstones * 4 >= static_cast<int>(updateList.size())) {
    std::erase(updateList, nullptr);
    for (size_t i = 0; i < updateList.size(); ++i) updateList[i]->updateIndex = static_cast<int>(i);
    updateTombstones = 0;
  }
}

void Engine::EndOfFrame() {
  RunHooks(FramePhase::EndOfFrame);
  // Destroys may queue more destroys from their callbacks: drain until empty.
  while (!destroyQueue.empty() || !componentDestroyQueue.empty()) {
    // Swapped into locals because a callback may push to the member queues, and DestroyImmediate
    // erases from destroyQueue. An object queued by an OnDestroy here is taken by the next pass.
    std::vector<SceneObject*> objects;
    objects.swap(destroyQueue);
    std::vector<Component*> comps;
    comps.swap(componentDestroyQueue);
    for (Component* c : comps) DestroyImmediate(*c);
    for (SceneObject* o : objects) DestroyImmediate(*o);
  }
  scenes.EndOfFrame();
  // Cleared last: the queues and local lists above may still point at objects destroyed earlier in
  // the frame, whose destroyed flags must stay readable.
  graveyard.clear();
}

void Engine::Destroy(SceneObject& object) {
  if (object.destroyed || object.pendingDestroy) return;
  object.pendingDestroy = true;
  destroyQueue.push_back(&object);
}

// Repeats are allowed in this queue: the second entry finds destroyed already set in
// DestroyImmediate and does nothing.
void Engine::Destroy(Component& component) {
  if (component.destroyed) return;
  componentDestroyQueue.push_back(&component);
}

void Engine::DestroyImmediate(Component& c) {
  if (c.destroyed) return;
  c.StopAllTasks();
  if (c.live) {
    c.live = false;
    ComponentDisabled(c);
    c.OnDisable();
  }
  c.destroyed = true;
  if (c.created) c.OnDestroy();
  // The memory stays with its object until the object goes.
}

void Engine::DestroyImmediate(SceneObject& object) {
  // An object already on its way out (a callback of the destroy that is
  // taking it destroys it again) is left to that destroy.
  if (object.destroyed || object.dying) return;
  // Everything below goes too; collect first, callbacks may reshape the tree.
  std::vector<SceneObject*> subtree;
  object.Visit(true, [&](const SceneObject& o) {
    subtree.push_back(const_cast<SceneObject*>(&o));
    return true;
  });
  // Marked before the callbacks below, so destroying any object of the subtree again from
  // OnDisable or OnDestroy returns at once.
  for (SceneObject* o : subtree) o->dying = true;
  object.transform.Detach();
  object.activeSelf = false;
  object.RefreshActive();  // OnDisable below, tasks stopped
  for (SceneObject* o : subtree) {
    if (o->destroyed) continue;
    o->destroyed = true;
    // Goes by index and reads the size again each time, since an OnDestroy that adds a component
    // could invalidate iterators.
    for (size_t i = 0; i < o->components.size(); ++i) {
      Component& c = *o->components[i];
      if (c.destroyed) continue;
      c.StopAllTasks();
      c.destroyed = true;
      if (c.created) c.OnDestroy();
    }
    // Cleared after this object's OnDestroy calls, so its token still reads alive during them.
    o->life->Alive = false;
  }
  // Unlinks only after the callbacks have run, so an OnDestroy can still walk the tree below the
  // detached root. Release hands ownership to graveyard, which keeps the memory until it is
  // cleared.
  for (SceneObject* o : subtree) {
    for (Transform* child : std::vector<Transform*>(o->transform.Children())) child->parent = nullptr;
    o->transform.children.clear();
    o->transform.parent = nullptr;
    graveyard.push_back(o->scene->Release(*o));
  }
  std::erase_if(destroyQueue, [&](SceneObject* q) { return q->destroyed; });
}

void Engine::Bury(std::unique_ptr<SceneObject> object) { graveyard.push_back(std::move(object)); }

void Engine::KeepAcrossLoads(SceneObject& object) {
  SceneObject& root = object.transform.Root().Object();
  if (&root.GetScene() == &scenes.Persistent()) return;
  std::vector<SceneObject*> subtree;
  root.Visit(true, [&](const SceneObject& o) {
    subtree.push_back(const_cast<SceneObject*>(&o));
    return true;
  });
  for (SceneObject* o : subtree) {
    o->surviveLoads = true;
    scenes.Persistent().Adopt(o->scene->Release(*o));
  }
}

// Copies depth first, writing parent and child links directly instead of through SetParent. Each
// object and component is paired with its copy in the map, which InstantiateWith uses afterwards
// to redirect references. Destroyed components are left out.
SceneObject& Engine::CloneTree(const SceneObject& original, Scene& scene, Transform* parent, CloneMap& map) {
  SceneObject& copy = scene.CreateObject(original.Name());
  map.Add(&original, &copy);
  copy.activeSelf = original.activeSelf;
  copy.activeInHierarchy = false;
  if (parent) {
    copy.transform.parent = parent;
    parent->children.push_back(&copy.transform);
  }
  copy.transform.localPosition = original.transform.localPosition;
  copy.transform.localRotation = original.transform.localRotation;
  copy.transform.localScale = original.transform.localScale;
  copy.transform.MarkDirty();
  for (const auto& c : original.components) {
    if (c->destroyed) continue;
    std::unique_ptr<Component> clone = c->CloneComponent();
    clone->owner = &copy;
    map.Add(c.get(), clone.get());
    copy.components.push_back(std::move(clone));
  }
  for (const Transform* child : original.transform.Children()) CloneTree(child->Object(), scene, &copy.transform, map);
  return copy;
}

SceneObject& Engine::Instantiate(const SceneObject& original, Transform* parent) {
  return InstantiateWith(original, parent, [&](SceneObject& copy) {
    if (parent) copy.transform.SetParent(parent, false);
  });
}

SceneObject& Engine::Instantiate(const SceneObject& original, glm::vec3 position, glm::quat rotation,
                                 Transform* parent) {
  return InstantiateWith(original, parent, [&](SceneObject& copy) {
    copy.transform.SetPositionAndRotation(position, rotation);
    if (parent) copy.transform.SetParent(parent, true);
  });
}

SceneObject& Engine::InstantiateWith(const SceneObject& original, Transform* parent,
                                     const std::function<void(SceneObject&)>& place) {
  Scene& scene = parent ? parent->Object().GetScene() : scenes.Active();
  CloneMap map;
  // Built detached and inactive, wired up and placed, then activated in one
  // go so that every component of the clone sees a complete tree in OnCreate.
  SceneObject& copy = CloneTree(original, scene, nullptr, map);
  const bool wantActive = copy.activeSelf;
  copy.activeSelf = false;
  // Needs the finished map: a component may refer to an object that was cloned after it.
  copy.Visit(true, [&](const SceneObject& o) {
    for (const auto& c : o.components) c->RemapReferences(map);
    return true;
  });
  place(copy);
  copy.SetActive(wantActive);
  return copy;
}

// Copies the lists because callbacks may enable, disable or destroy components. Waiting components
// are included, so a notice may arrive before OnStart. The senders test live again, which skips a
// component disabled by an earlier callback.
std::vector<Component*> Engine::LiveSnapshot() const {
  std::vector<Component*> live;
  for (Component* c : updateList)
    if (c) live.push_back(c);
  for (Component* c : pendingAdd) live.push_back(c);
  return live;
}

void Engine::SendAppPause(bool paused) {
  for (Component* c : LiveSnapshot())
    if (c->live) c->OnAppPause(paused);
}

void Engine::SendAppFocus(bool focused) {
  for (Component* c : LiveSnapshot())
    if (c->live) c->OnAppFocus(focused);
}

void Engine::SendAppQuit() {
  for (Component* c : LiveSnapshot())
    if (c->live) c->OnAppQuit();
}

int Engine::LiveComponentCount() const { return static_cast<int>(LiveSnapshot().size()); }

SceneObject& Instantiate(const SceneObject& original, Transform* parent) {
  return Engine::Current().Instantiate(original, parent);
}

SceneObject& Instantiate(const SceneObject& original, glm::vec3 position, glm::quat rotation, Transform* parent) {
  return Engine::Current().Instantiate(original, position, rotation, parent);
}

}  // namespace platform
