#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

namespace quillmoor {

class CellController;
class PieceController;
class BalloonController;
class HolderController;
class WandController;
class HammerController;
class CoolerController;
class KeyController;

/// Ordered set of slot numbers with find-first-from in a few word steps: a
/// bit per slot plus summary levels (a bit per non-empty word below), so
/// finding the lowest marked slot at or after a position reads one word per
/// level.
class SlotBitset {
 public:
  /// Adds one slot, unmarked; returns its number.
  int32_t Append();
  int32_t Size() const { return size; }
  void Mark(int32_t slot);
  void Unmark(int32_t slot);
  bool IsMarked(int32_t slot) const;
  /// The lowest marked slot ≥ from, or −1.
  int32_t FindFrom(int32_t from) const;

 private:
  int64_t FindAt(size_t level, int64_t from) const;
  std::vector<std::vector<uint64_t>> levels;  // levels[0]: one bit per slot
  int32_t size = 0;
};

/// The bookkeeping behind one pool: which slots may be free. A slot is
/// marked whenever its object is not active in the hierarchy, which covers
/// every object whose own flag is off; the pool checks the own flag of a
/// marked slot before handing it out, because an object under an inactive
/// parent is marked but not free (and may switch its own flag unseen, since
/// the engine reports no change below an inactive parent). A search thus
/// costs a few word reads plus one flag read per such hidden object ahead of
/// the first free one; the answer is always the linear scan's.
class PoolSlots {
 public:
  /// Registers a new object (inactive) and returns its slot.
  int32_t Add(platform::SceneObject& object);
  /// The first slot, in creation order, whose object's own flag is off; −1 when none.
  int32_t FirstFree() const;
  int32_t Size() const { return static_cast<int32_t>(objects.size()); }

  // Reported by PooledObject.
  void OnEntered(int32_t slot) { candidates.Unmark(slot); }
  void OnLeft(int32_t slot) { candidates.Mark(slot); }
  /// The tracker was removed while its object lives: no more reports will
  /// come, so the slot stays a candidate and is checked on every search.
  void OnUntracked(int32_t slot) { candidates.Mark(slot); }

 private:
  std::vector<platform::Ref<platform::SceneObject>> objects;  // null once destroyed
  // Dropped lazily when a search meets a destroyed object.
  mutable SlotBitset candidates;
};

/// Added by the pool to each object it creates: tells the pool when the
/// object enters or leaves the active hierarchy, and when it is destroyed.
/// A copy (an object cloned from a pooled one) belongs to no pool.
class PooledObject : public platform::ComponentOf<PooledObject> {
 public:
  PooledObject() = default;
  PooledObject(std::shared_ptr<PoolSlots> owner, int32_t slotNumber) : slots(std::move(owner)), slot(slotNumber) {}
  PooledObject(const PooledObject& other) : ComponentOf(other) {}

  int32_t Slot() const { return slot; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  std::shared_ptr<PoolSlots> slots;
  int32_t slot = -1;
};

/// Every object of one kind created by a pool, in creation order, in use or
/// free. An object is free exactly when its own active flag is off.
/// Kind is a component type; it needs to be complete only where Take is called.
template <class Kind>
class ObjectPool {
 public:
  ObjectPool() = default;
  /// A copied pool (a cloned PoolManager) starts empty: lists are runtime state.
  ObjectPool(const ObjectPool&) : ObjectPool() {}
  ObjectPool& operator=(const ObjectPool&) = delete;

  /// The first free object in creation order; when there is none, a new
  /// clone of the template's object at the world origin, unrotated, without
  /// parent, deactivated. Null (with an error) only when there is no
  /// template or the template lacks the kind's component.
  Kind* Take(const Kind* templateComponent) {
    if (int32_t slot = slots->FirstFree(); slot >= 0) return list[static_cast<size_t>(slot)].Get();
    if (!templateComponent) {
      platform::Log::Error("PoolManager: no template set for a pooled kind");
      return nullptr;
    }
    platform::SceneObject& object = platform::Instantiate(templateComponent->Owner(), glm::vec3(0.0f),
                                                          glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    object.SetActive(false);
    Kind* component = object.template GetComponent<Kind>();
    if (!component) {
      platform::Log::Error("PoolManager: template \"" + templateComponent->Owner().Name() +
                           "\" lost its pooled component when cloned");
      platform::Engine::Current().DestroyImmediate(object);
      return nullptr;
    }
    const int32_t slot = slots->Add(object);
    object.AddComponent<PooledObject>(slots, slot);
    list.emplace_back(component);
    return component;
  }

  /// Objects ever created, in creation order; an entry is null once its
  /// object was destroyed.
  size_t Size() const { return list.size(); }
  Kind* operator[](size_t index) const { return list[index].Get(); }
  const std::vector<platform::Ref<Kind>>& Objects() const { return list; }

 private:
  std::shared_ptr<PoolSlots> slots = std::make_shared<PoolSlots>();
  std::vector<platform::Ref<Kind>> list;
};

/// The play scene's pools: board cells, pieces, balloons, holders and the
/// power-up tools. Pooled objects are returned by deactivating them and are
/// never destroyed while the scene lives.
class PoolManager : public platform::ComponentOf<PoolManager> {
 public:
  /// The live pool, or null.
  static PoolManager* Instance;

  // Scene settings: the template of each kind.
  CellController* cellControllerTemplate = nullptr;
  PieceController* pieceControllerTemplate = nullptr;
  BalloonController* balloonControllerTemplate = nullptr;
  HolderController* holderControllerTemplate = nullptr;
  WandController* wandControllerTemplate = nullptr;
  HammerController* hammerControllerTemplate = nullptr;
  CoolerController* coolerControllerTemplate = nullptr;
  KeyController* keyControllerTemplate = nullptr;

  // Every object of each kind created by this pool, in creation order.
  ObjectPool<CellController> listCellController;
  ObjectPool<PieceController> listPieceController;
  ObjectPool<BalloonController> listBalloonController;
  ObjectPool<HolderController> listHolderController;
  ObjectPool<WandController> listWandController;
  ObjectPool<HammerController> listHammerController;
  ObjectPool<CoolerController> listCoolerController;
  ObjectPool<KeyController> listKeyController;

  // Each returns an inactive object of its kind (the first free one in
  // creation order, or a new one); the caller places, activates and
  // initialises it. Calling twice without activating returns the same object.
  // (Templates only so that this header does not need the controllers'
  // headers: the kind must be complete where the call is made.)
  template <class K = CellController>
  K* GetCellController() { return TakeFrom<K>(listCellController, cellControllerTemplate); }
  template <class K = PieceController>
  K* GetPieceController() { return TakeFrom<K>(listPieceController, pieceControllerTemplate); }
  template <class K = BalloonController>
  K* GetBalloonController() { return TakeFrom<K>(listBalloonController, balloonControllerTemplate); }
  template <class K = HolderController>
  K* GetHolderController() { return TakeFrom<K>(listHolderController, holderControllerTemplate); }
  template <class K = WandController>
  K* GetWandController() { return TakeFrom<K>(listWandController, wandControllerTemplate); }
  template <class K = HammerController>
  K* GetHammerController() { return TakeFrom<K>(listHammerController, hammerControllerTemplate); }
  template <class K = CoolerController>
  K* GetCoolerController() { return TakeFrom<K>(listCoolerController, coolerControllerTemplate); }
  template <class K = KeyController>
  K* GetKeyController() { return TakeFrom<K>(listKeyController, keyControllerTemplate); }

  /// A new list, in pool order, of the waiting balloons: pooled balloons that
  /// still exist, whose own flag is on, neither in a holder nor flying to one.
  /// A snapshot: later changes of the balloons do not change it.
  template <class K = BalloonController>
  std::vector<K*> GetActionBalloons() const {
    return WaitingOf<K>(listBalloonController);
  }

  /// The waiting balloons of any balloon list (see GetActionBalloons).
  template <class K>
  static std::vector<K*> WaitingOf(const ObjectPool<K>& balloons) {
    std::vector<K*> waiting;
    for (const platform::Ref<K>& ref : balloons.Objects()) {
      K* balloon = ref.Get();
      if (!balloon || !balloon->Owner().ActiveSelf()) continue;
      if (IsInHolder(*balloon) || IsFlyingToHolder(*balloon)) continue;
      waiting.push_back(balloon);
    }
    return waiting;
  }

  void OnCreate() override;
  void OnDestroy() override;

 private:
  template <class K>
  static K* TakeFrom(ObjectPool<K>& pool, const K* templateComponent) {
    return pool.Take(templateComponent);
  }
  // The balloon's read-only flags, whether it exposes them as properties or fields.
  template <class K>
  static bool IsInHolder(const K& b) {
    if constexpr (requires { b.IsInHolder(); })
      return b.IsInHolder();
    else
      return b.IsInHolder;
  }
  template <class K>
  static bool IsFlyingToHolder(const K& b) {
    if constexpr (requires { b.IsFlyingToHolder(); })
      return b.IsFlyingToHolder();
    else
      return b.IsFlyingToHolder;
  }
};

}  // namespace quillmoor
