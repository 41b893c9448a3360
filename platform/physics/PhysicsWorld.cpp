/*
 * Runs a scene's simulation: it owns the Bullet world and lists the bodies, scenery and joints
 * that take part. Each fixed step brings Bullet up to date with the scene, advances it once, then
 * lets the bodies write their poses back. Ray casts do the same update first, so they see changes
 * made since the last step. Components add and remove themselves, and the lists hold plain
 * pointers that own nothing.
 */
#include "platform/physics/PhysicsWorld.h"

#include <cassert>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/Collider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/RigidBody.h"

namespace platform {
using namespace bulletmath;

namespace {

// The index lives in the item and is -1 while unlisted, so an item can be in one list per index
// member at a time.
template <class T>
void AddIndexed(std::vector<T*>& list, T& item, int T::*index) {
  assert(item.*index < 0 && "already listed");
  item.*index = static_cast<int>(list.size());
  list.push_back(&item);
}

// Swap-remove: O(1), and the same order again for the same history.
template <class T>
void RemoveIndexed(std::vector<T*>& list, T& item, int T::*index) {
  const int at = item.*index;
  // An unlisted item is ignored, so callers may remove without checking first.
  if (at < 0) return;
  assert(at < static_cast<int>(list.size()) && list[at] == &item && "list index out of date");
  // Removing A from [A, B, C] leaves [C, B] with C's index now 0. If the item is itself the last,
  // its index is briefly rewritten, which is why -1 is stored at the end.
  T* last = list.back();
  list[at] = last;
  last->*index = at;
  list.pop_back();
  item.*index = -1;
}

/// Nearest hit, remembering which child of a compound shape was hit so the
/// hit can name the collider, not just the body.
struct NearestHit : btCollisionWorld::ClosestRayResultCallback {
  using ClosestRayResultCallback::ClosestRayResultCallback;
  int childIndex = -1;
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
    const btScalar fraction = ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    // Bullet reports a compound's child number through the triangle index. A plain shape gives no
    // such info, hence -1. Farther hits are not passed on once a nearer one is known, so the last
    // value stored belongs to the nearest hit.
    childIndex = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
    return fraction;
  }
};

}  // namespace

// The Bullet parts are built in the order they are declared, each before the world that points to
// them, and destroyed in reverse. Reordering the members would break this.
PhysicsWorld::PhysicsWorld(Scene& s)
    : scene(&s),
      configuration(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher(std::make_unique<btCollisionDispatcher>(configuration.get())),
      broadphase(std::make_unique<btDbvtBroadphase>()),
      solver(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world(std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                      configuration.get())) {
  world->setGravity(ToBt(gravity));
  world->getSolverInfo().m_numIterations = solverIterations;
  // Static scenery moves rarely; its bounds are refreshed when it does.
  world->setForceUpdateAllAabbs(false);
  hookId = s.GetEngine().AddFrameHook(FramePhase::FixedStep, [this] { Step(); });
}

PhysicsWorld::~PhysicsWorld() {
  // The hook captures this world, so it goes before anything is torn down. Each WorldGone below
  // takes its component off the list, which is what ends the loops.
  scene->GetEngine().RemoveFrameHook(hookId);
  // Components outlive the world when the scene goes: cut them loose first,
  // joints before the bodies they hold.
  while (!builtJoints.empty()) builtJoints.back()->WorldGone();
  while (!pendingJoints.empty()) pendingJoints.back()->WorldGone();
  while (!bodies.empty()) bodies.back()->WorldGone();
  while (!statics.empty()) statics.back()->WorldGone();
}

void PhysicsWorld::SetGravity(glm::vec3 value) {
  gravity = value;
  world->setGravity(ToBt(value));  // bodies that ignore gravity keep zero
  for (RigidBody* b : bodies)
    if (b->Bullet()) b->Bullet()->activate();
}

void PhysicsWorld::SetSolverIterations(int value) {
  solverIterations = value < 1 ? 1 : value;
  world->getSolverInfo().m_numIterations = solverIterations;
}

void PhysicsWorld::SetSleepingAllowed(bool value) {
  if (sleepingAllowed == value) return;
  sleepingAllowed = value;
  // The sleeping choice is put into a body's activation state during its rebuild, so each one is
  // rebuilt.
  for (RigidBody* b : bodies) b->MarkDirty();
}

void PhysicsWorld::SyncTransforms() {
  // Index loops: a rebuild never adds or removes list entries.
  for (size_t i = 0; i < bodies.size(); ++i) bodies[i]->PreStep();
  // Bodies come before joints because TryBuild needs both ends already in Bullet.
  for (size_t i = 0; i < statics.size(); ++i) statics[i]->SyncStatic();
  // Swap-remove moves the last joint into the freed slot, so i advances only on failure. If A of
  // [A, B, C] is built, C is now at 0 and is tried next.
  for (size_t i = 0; i < pendingJoints.size();) {
    // A joint that is made moves itself to the built list.
    if (!pendingJoints[i]->TryBuild()) ++i;
  }
}

void PhysicsWorld::Step() {
  SyncTransforms();
  // One step of exactly the fixed length: no sub-steps, no interpolation.
  world->stepSimulation(Time::FixedDelta, 0, Time::FixedDelta);
  ++stepCount;
  for (size_t i = 0; i < bodies.size(); ++i) bodies[i]->PostStep();
}

bool PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit& hit) {
  hit = {};
  const float length = glm::length(direction);
  // Written as negated comparisons so that NaN is turned away too.
  if (!(length > 1e-12f) || !(maxDistance > 0.0f)) return false;
  SyncTransforms();
  const float reach = std::fmin(maxDistance, MaxRayDistance);
  const btVector3 from = ToBt(origin);
  // Direction (0, 0, 2) with maxDistance 20000 ends 10000 units along z. A hit fraction of 0.25
  // then means a distance of 2500.
  const btVector3 to = ToBt(origin + direction / length * reach);
  NearestHit callback(from, to);
  world->rayTest(from, to, callback);
  if (!callback.hasHit()) return false;

  Collider* collider = nullptr;
  const btCollisionObject* object = callback.m_collisionObject;
  // The user index tells which type the untyped pointer was stored as: 1 is a RigidBody, 0 a
  // Collider. The casts must match that.
  if (object->getUserIndex() == 1) {
    const auto* body = static_cast<const RigidBody*>(object->getUserPointer());
    const auto& parts = body->ShapeColliders();
    // A lone collider may be used without a compound, and then there is no child number. Otherwise
    // children were added in the order of ShapeColliders, so the number indexes that list.
    const int child = parts.size() == 1 ? 0 : callback.childIndex;
    if (child >= 0 && child < static_cast<int>(parts.size())) collider = parts[child];
  } else {
    collider = static_cast<Collider*>(object->getUserPointer());
  }
  if (!collider) return false;
  hit.HitCollider = collider;
  hit.Object = &collider->Owner();
  hit.Point = ToGlm(callback.m_hitPointWorld);
  hit.Normal = ToGlm(callback.m_hitNormalWorld);
  hit.Distance = callback.m_closestHitFraction * reach;
  return true;
}

void PhysicsWorld::AddBody(RigidBody& body) { AddIndexed(bodies, body, &RigidBody::worldIndex); }
void PhysicsWorld::RemoveBody(RigidBody& body) { RemoveIndexed(bodies, body, &RigidBody::worldIndex); }
void PhysicsWorld::AddStatic(Collider& collider) { AddIndexed(statics, collider, &Collider::worldIndex); }
void PhysicsWorld::RemoveStatic(Collider& collider) { RemoveIndexed(statics, collider, &Collider::worldIndex); }
void PhysicsWorld::AddPendingJoint(HingeJoint& joint) { AddIndexed(pendingJoints, joint, &HingeJoint::worldIndex); }
void PhysicsWorld::RemovePendingJoint(HingeJoint& joint) {
  RemoveIndexed(pendingJoints, joint, &HingeJoint::worldIndex);
}
void PhysicsWorld::AddBuiltJoint(HingeJoint& joint) { AddIndexed(builtJoints, joint, &HingeJoint::worldIndex); }
void PhysicsWorld::RemoveBuiltJoint(HingeJoint& joint) { RemoveIndexed(builtJoints, joint, &HingeJoint::worldIndex); }

bool Physics::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit& hit) {
  return World().Raycast(origin, direction, maxDistance, hit);
}

PhysicsWorld& Physics::World() { return Engine::Current().ActiveScene().Service<PhysicsWorld>(); }

}  // namespace platform
