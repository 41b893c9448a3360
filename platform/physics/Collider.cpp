/*
 * Turns an object's collision settings into Bullet shapes and keeps scenery in step with its
 * object. An enabled collider is either attached to a body, which takes in its shape, or listed in
 * the physics world as scenery with a Bullet object of its own. Setters just raise flags through
 * Changed; the Bullet work waits until the body rebuilds or the world calls SyncStatic. An old
 * shape may be freed only after the Bullet object using it has left the world.
 */
#include "platform/physics/Collider.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace platform {
using namespace bulletmath;

namespace {
constexpr float MinExtent = 1e-4f;
constexpr int StaticGroup = btBroadphaseProxy::StaticFilter;
constexpr int StaticMask =
    btBroadphaseProxy::AllFilter ^ (btBroadphaseProxy::StaticFilter | btBroadphaseProxy::KinematicFilter);
}  // namespace

Collider::Collider() = default;
Collider::Collider(const Collider& other) : Component(other), center(other.center) {}

Collider::~Collider() {
  if (world && inBullet) world->Bullet().removeCollisionObject(staticObject.get());
  if (world) world->RemoveStatic(*this);
}

void Collider::SetCenter(glm::vec3 value) {
  if (center == value) return;
  center = value;
  Changed();
}

void Collider::Changed() {
  shapeChanged = true;
  if (attachedBody)
    attachedBody->MarkDirty();
  else
    staticDirty = true;
}

void Collider::OnEnable() {
  RigidBody* body = Owner().GetComponent<RigidBody>();
  // An enabled body on this object takes the collider even if its own
  // OnEnable comes later in this activation.
  if (body && body->Enabled())
    AttachTo(*body);
  else
    JoinStatic();
}

// The body's next rebuild gathers only colliders that still name it, so clearing the pointer is
// what drops this one.
void Collider::OnDisable() {
  if (attachedBody) attachedBody->MarkDirty();
  attachedBody = nullptr;
  LeaveStatic();
}

void Collider::AttachTo(RigidBody& body) {
  if (attachedBody == &body) return;
  LeaveStatic();
  attachedBody = &body;
  body.MarkDirty();
}

void Collider::BecomeStatic() {
  attachedBody = nullptr;
  if (IsActiveAndEnabled()) JoinStatic();
}

// Lists the collider and no more; the dirty flag makes the next SyncStatic put its object into
// Bullet.
void Collider::JoinStatic() {
  if (world) return;
  world = &Owner().GetScene().Service<PhysicsWorld>();
  world->AddStatic(*this);
  staticDirty = true;
}

void Collider::LeaveStatic() {
  if (!world) return;
  if (inBullet) world->Bullet().removeCollisionObject(staticObject.get());
  inBullet = false;
  world->RemoveStatic(*this);
  world = nullptr;
}

void Collider::WorldGone() {
  // LeaveStatic clears world, so the old one is kept to compare scenes.
  PhysicsWorld* old = world;
  LeaveStatic();
  if (IsActiveAndEnabled() && !attachedBody && &Owner().GetScene() != &old->GetScene()) JoinStatic();
}

bool Collider::ShapeStale(glm::vec3 scale) const { return !shape || shapeChanged || scale != builtScale; }

btCollisionShape& Collider::BuildShape(glm::vec3 scale) {
  if (ShapeStale(scale)) {
    shape = MakeShape(scale);
    builtScale = scale;
    shapeChanged = false;
  }
  return *shape;
}

void Collider::SyncStatic() {
  const platform::Transform& t = GetTransform();
  if (!staticDirty && t.Version() == syncedVersion) return;
  syncedVersion = t.Version();
  // Sizes use the absolute scale but the offset below keeps the sign: a centre of (1, 0, 0) under
  // an x scale of -2 lies at x = -2, as mirroring requires.
  const glm::vec3 scale = AbsScale(t);
  // The shape sits at its centre; scenery has no compound, its pose carries the offset.
  const btTransform pose = PoseOf(t) * btTransform(btQuaternion::getIdentity(), ToBt(center * t.LossyScale()));
  if (!staticDirty && !ShapeStale(scale)) {
    // With staticDirty clear, the object exists and is in Bullet. Its bounds are refreshed here
    // because the world does not update resting objects by itself.
    staticObject->setWorldTransform(pose);
    world->Bullet().updateSingleAabb(staticObject.get());
    return;
  }
  btCollisionWorld& bullet = world->Bullet();
  // Out of the world first, because BuildShape may free the shape this object still points to.
  if (inBullet) bullet.removeCollisionObject(staticObject.get());
  inBullet = false;
  if (!staticObject) {
    staticObject = std::make_unique<btCollisionObject>();
    staticObject->setUserPointer(this);
    staticObject->setUserIndex(0);
    staticObject->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
  }
  staticObject->setCollisionShape(&BuildShape(scale));
  staticObject->setWorldTransform(pose);
  bullet.addCollisionObject(staticObject.get(), StaticGroup, StaticMask);
  inBullet = true;
  staticDirty = false;
}

void SphereCollider::SetRadius(float value) {
  if (radius == value) return;
  radius = value;
  Changed();
}

// Radius 0.5 at scale (1, 3, 2) gives 1.5; a zero scale gives MinExtent.
std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(glm::vec3 scale) const {
  const float largest = std::max({scale.x, scale.y, scale.z});
  return std::make_unique<btSphereShape>(std::max(radius * largest, MinExtent));
}

void BoxCollider::SetSize(glm::vec3 value) {
  if (size == value) return;
  size = value;
  Changed();
}

// Bullet takes half extents: size (2, 1, 0) at scale 1 becomes (1, 0.5, MinExtent). A thinnest
// half extent of 0.02 gets a margin of 0.01.
std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(glm::vec3 scale) const {
  const glm::vec3 half = glm::max(glm::abs(size) * scale * 0.5f, glm::vec3(MinExtent));
  auto box = std::make_unique<btBoxShape>(ToBt(half));
  // Bullet rounds a box's edges by its margin, inside the extents; keep that
  // small for thin boxes.
  box->setMargin(std::min(0.04f, std::min({half.x, half.y, half.z}) * 0.5f));
  return box;
}

}  // namespace platform
