/*
 * Keeps a Bullet rigid body matched to its object and settings. Joining a world only lists the
 * body; the first PreStep finds it dirty and Rebuild gathers the colliders, sets mass and flags
 * and adds it to Bullet. After that PreStep carries moves made by game code into Bullet, and
 * PostStep carries simulated poses back. The transform's version number, stored after each
 * transfer, tells the two directions apart. The Bullet object is kept while disabled and used
 * again, so leaving and joining must reset its state.
 */
#include "platform/physics/RigidBody.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/Collider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {
using namespace bulletmath;

namespace {

constexpr float MinMass = 1e-4f;
constexpr int KinematicGroup = btBroadphaseProxy::KinematicFilter;
// Kinematic bodies and scenery never push each other: no pairs between them.
constexpr int KinematicMask =
    btBroadphaseProxy::AllFilter ^ (btBroadphaseProxy::StaticFilter | btBroadphaseProxy::KinematicFilter);

/// Bullet damps by (1 − d)^dt; drag divides the velocity by (1 + drag·dt) per
/// fixed step. The two agree exactly at the fixed step length.
float BulletDamping(float drag) {
  // Solving (1 − d)^dt = 1 / (1 + drag·dt) gives d = 1 − (1 + drag·dt)^(−1/dt). With dt = 0.5 and
  // drag 2, d = 1 − 2^−2 = 0.75, and 0.25^0.5 halves the velocity, as dividing by 2 does.
  if (!(drag > 0.0f)) return 0.0f;
  const double dt = Time::FixedDelta;
  const double factor = std::pow(1.0 + drag * dt, -1.0 / dt);
  return static_cast<float>(std::clamp(1.0 - factor, 0.0, 1.0));
}

// Gives a multiplier per axis, 0 where frozen: freezing x and z yields (0, 1, 0).
btVector3 Axes(BodyConstraints set, BodyConstraints x, BodyConstraints y, BodyConstraints z) {
  return {HasAny(set, x) ? 0.0f : 1.0f, HasAny(set, y) ? 0.0f : 1.0f, HasAny(set, z) ? 0.0f : 1.0f};
}

}  // namespace

RigidBody::RigidBody() = default;
// A clone takes the settings alone and makes its own Bullet body when it first joins a world.
RigidBody::RigidBody(const RigidBody& other) : ComponentOf(other), settings(other.settings) {}

RigidBody::~RigidBody() {
  // OnDisable has taken the body out of its world before its memory goes; the
  // owner's other components may already be gone here, so touch none of them.
  if (world) {
    DropJoints();
    if (inBullet) world->Bullet().removeRigidBody(body.get());
    world->RemoveBody(*this);
  }
}

void RigidBody::OnEnable() { Join(); }
void RigidBody::OnDisable() { Leave(); }

void RigidBody::Join() {
  if (world) return;
  world = &Owner().GetScene().Service<PhysicsWorld>();
  if (!body) {
    // Stands in as the shape until Rebuild finds colliders, and serves for good on a body that has
    // none.
    noShape = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(settings.Mass, nullptr, noShape.get());
    body = std::make_unique<btRigidBody>(info);
    body->setUserPointer(this);
    body->setUserIndex(1);  // tells rays this is a body, not scenery
  }
  // Back at rest wherever the object is now.
  body->setLinearVelocity(btVector3(0, 0, 0));
  body->setAngularVelocity(btVector3(0, 0, 0));
  body->clearForces();
  // Takes over colliders that were enabled earlier and may already be scenery. Those enabled later
  // attach themselves in their own OnEnable.
  for (Collider* c : Owner().GetComponents<Collider>())
    if (c->IsActiveAndEnabled()) c->AttachTo(*this);
  world->AddBody(*this);
  dirty = true;
}

// Joints go first because their constraints point at this body. The world is cleared before the
// colliders are handed over.
void RigidBody::Leave() {
  if (!world) return;
  DropJoints();
  if (inBullet) world->Bullet().removeRigidBody(body.get());
  inBullet = false;
  world->RemoveBody(*this);
  world = nullptr;
  dirty = true;
  // Colliders that stay on become scenery. When the whole object is going
  // inactive they are about to leave too: skip the round trip.
  const bool objectStays = Owner().ActiveInHierarchy() && !Owner().IsDestroyed();
  for (Collider* c : Owner().GetComponents<Collider>()) {
    if (c->AttachedRigidBody() != this) continue;
    if (objectStays)
      c->BecomeStatic();
    else
      c->attachedBody = nullptr;
  }
  // These are plain pointers, and the colliders may be destroyed while this body is out of the
  // world.
  shapeColliders.clear();
}

void RigidBody::WorldGone() {
  PhysicsWorld* old = world;
  Leave();
  // An object carried into another scene (kept across loads) goes on in that
  // scene's world.
  if (IsActiveAndEnabled() && &Owner().GetScene() != &old->GetScene()) Join();
}

// The work waits for the next PreStep, so many changes between steps cost one rebuild.
void RigidBody::MarkDirty() { dirty = true; }

void RigidBody::AttachJoint(HingeJoint& joint) {
  if (std::find(joints.begin(), joints.end(), &joint) == joints.end()) joints.push_back(&joint);
}

void RigidBody::DetachJoint(HingeJoint& joint) { std::erase(joints, &joint); }

void RigidBody::DropJoints() {
  // A joint detaches itself from both of its bodies as it drops.
  while (!joints.empty()) {
    HingeJoint* j = joints.back();
    j->Drop();
    // Drop has normally removed the entry already; erasing again makes sure that the loop shrinks
    // each time.
    std::erase(joints, j);
  }
}

// Makes the Bullet body afresh from settings, colliders and transform. The body must be out of the
// world meanwhile: shapes it uses may be freed, and its collision group and mask are given when it
// is added. Velocities are kept, except along frozen axes.
void RigidBody::Rebuild() {
  btDiscreteDynamicsWorld& bullet = world->Bullet();
  if (inBullet) bullet.removeRigidBody(body.get());
  inBullet = false;

  const platform::Transform& t = GetTransform();
  shapeScale = AbsScale(t);
  shapeColliders.clear();
  for (Collider* c : Owner().GetComponents<Collider>())
    if (c->AttachedRigidBody() == this) shapeColliders.push_back(c);

  btCollisionShape* shape = noShape.get();
  compound.reset();
  // A single centred collider can serve directly. An offset one needs a compound, since the Bullet
  // body's origin has to stay at the object's origin.
  if (shapeColliders.size() == 1 && shapeColliders[0]->Center() == glm::vec3(0.0f)) {
    shape = &shapeColliders[0]->BuildShape(shapeScale);
  } else if (!shapeColliders.empty()) {
    // The false turns off Bullet's tree over the children. Their order must match shapeColliders,
    // because ray hits are looked up by child number.
    compound = std::make_unique<btCompoundShape>(false, static_cast<int>(shapeColliders.size()));
    for (Collider* c : shapeColliders) {
      btTransform local(btQuaternion::getIdentity(), ToBt(c->Center() * t.LossyScale()));
      compound->addChildShape(local, &c->BuildShape(shapeScale));
    }
    shape = compound.get();
  }
  body->setCollisionShape(shape);

  int flags =
      body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (settings.Kinematic) {
    body->setMassProps(0.0f, btVector3(0, 0, 0));
    // Bullet marks a body of zero mass as static. The flags were read before that, so writing them
    // back leaves kinematic alone set.
    body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    body->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    // Zero mass would make Bullet treat the body as static, so a dynamic one keeps at least
    // MinMass.
    const float mass = std::max(settings.Mass, MinMass);
    btVector3 inertia(0, 0, 0);
    // A solid ball has inertia 2/5·m·r², which at r = 0.5 is 0.1·m: mass 2 gives 0.2 on each axis.
    // The empty shape has nothing to compute it from.
    if (shapeColliders.empty())
      inertia = btVector3(1, 1, 1) * (0.1f * mass);  // a ball of radius 0.5
    else
      shape->calculateLocalInertia(mass, inertia);
    body->setMassProps(mass, inertia);
    body->setCollisionFlags(flags);
    // Forced, because a plain state change does not override DISABLE_DEACTIVATION left from an
    // earlier rebuild.
    body->forceActivationState(world->SleepingAllowed() ? ACTIVE_TAG : DISABLE_DEACTIVATION);
    body->setDeactivationTime(0.0f);
  }
  body->updateInertiaTensor();
  // These follow the mass and shape: Bullet turns gravity into a force using the mass, and
  // ApplyContinuous measures the shape.
  ApplyFactors();
  ApplyDamping();
  ApplyGravityFlag();
  ApplyContinuous();

  const btTransform pose = PoseOf(t);
  body->setWorldTransform(pose);
  // With both poses equal, a kinematic body gets no velocity from the jump to its new place.
  body->setInterpolationWorldTransform(pose);
  syncedVersion = t.Version();

  int group = btBroadphaseProxy::DefaultFilter;
  int mask = btBroadphaseProxy::AllFilter;
  if (shapeColliders.empty()) {
    group = 0;  // touches nothing, seen by no ray
    mask = 0;
  } else if (settings.Kinematic) {
    group = KinematicGroup;
    mask = KinematicMask;
  }
  bullet.addRigidBody(body.get(), group, mask);
  inBullet = true;
  dirty = false;
  // Makes PostStep write the pose at least once more, even if the body is asleep by then.
  wroteAsleep = false;
}

void RigidBody::ApplyFactors() {
  if (!body) return;
  using C = BodyConstraints;
  const BodyConstraints set = settings.Constraints;
  const btVector3 linear = Axes(set, C::FreezePositionX, C::FreezePositionY, C::FreezePositionZ);
  const btVector3 angular = Axes(set, C::FreezeRotationX, C::FreezeRotationY, C::FreezeRotationZ);
  body->setLinearFactor(linear);
  body->setAngularFactor(angular);
  // The factors act on later changes, so motion already under way on a frozen axis is removed
  // here: (3, 2, 1) with y frozen becomes (3, 0, 1).
  if (!settings.Kinematic) {
    body->setLinearVelocity(body->getLinearVelocity() * linear);
    body->setAngularVelocity(body->getAngularVelocity() * angular);
  }
}

void RigidBody::ApplyDamping() {
  if (body) body->setDamping(BulletDamping(settings.Drag), BulletDamping(settings.AngularDrag));
}

void RigidBody::ApplyGravityFlag() {
  if (!body) return;
  // The flag stops the world from handing its gravity to this body, now or when it is added again;
  // the zero clears what it already had.
  if (settings.UseGravity) {
    body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    if (world) body->setGravity(ToBt(world->Gravity()));
  } else {
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(btVector3(0, 0, 0));
  }
}

void RigidBody::ApplyContinuous() {
  if (!body) return;
  if (settings.Detection == CollisionDetection::ContinuousDynamic && !shapeColliders.empty()) {
    // Sweep a ball a little smaller than the body whenever it moves more than
    // half its size in one step.
    btVector3 centre;
    btScalar radius = 0;
    // A bounding radius of 1 gives a threshold and a swept radius of 0.5. A threshold of zero, as
    // below, switches the sweep off.
    body->getCollisionShape()->getBoundingSphere(centre, radius);
    body->setCcdMotionThreshold(radius * 0.5f);
    body->setCcdSweptSphereRadius(radius * 0.5f);
  } else {
    body->setCcdMotionThreshold(0.0f);
    body->setCcdSweptSphereRadius(0.0f);
  }
}

void RigidBody::ClampSpin() {
  const btVector3 w = body->getAngularVelocity();
  const btScalar max = settings.MaxAngularVelocity;
  const btScalar len2 = w.length2();
  // Shortens the spin but keeps its axis: (0, 6, 8) has length 10, so a limit of 7 gives (0, 4.2,
  // 5.6). The length cannot be zero here, as its square exceeds max².
  if (len2 > max * max) body->setAngularVelocity(w * (max / std::sqrt(len2)));
}

void RigidBody::PreStep() {
  if (dirty) {
    Rebuild();
    return;
  }
  platform::Transform& t = GetTransform();
  // PostStep stores the version it produced, so a difference means something else changed the
  // transform.
  if (t.Version() != syncedVersion) {
    syncedVersion = t.Version();
    // A new scale needs new shapes, and Rebuild sets the pose as well.
    if (!shapeColliders.empty() && AbsScale(t) != shapeScale) {
      Rebuild();
      return;
    }
    const btTransform pose = PoseOf(t);
    body->setWorldTransform(pose);
    // A kinematic body keeps its previous pose as the interpolation pose, so
    // Bullet turns the move into a velocity that pushes what it meets.
    if (!settings.Kinematic) {
      body->setInterpolationWorldTransform(pose);
      body->activate(true);
      wroteAsleep = false;
    }
    // A ray cast may come before the next step, so the bounds must already fit the new pose.
    world->Bullet().updateSingleAabb(body.get());
  }
  if (!settings.Kinematic) ClampSpin();
}

void RigidBody::PostStep() {
  if (!inBullet || settings.Kinematic) return;
  const bool active = body->isActive();
  // A sleeping body did not move: its pose was written when it fell asleep.
  if (!active && wroteAsleep) return;
  // The step in which a body falls asleep still writes its pose; later ones are skipped until it
  // wakes.
  wroteAsleep = !active;
  ClampSpin();
  const btTransform& pose = body->getWorldTransform();
  platform::Transform& t = GetTransform();
  t.SetPositionAndRotation(ToGlm(pose.getOrigin()), ToGlm(pose.getRotation()));
  // Without this the next PreStep would take the write for a move by game code and wake the body
  // every step.
  syncedVersion = t.Version();
}

// Inertia depends on mass, so the change goes through a rebuild.
void RigidBody::SetMass(float kilograms) {
  settings.Mass = std::max(kilograms, MinMass);
  dirty = true;
}

void RigidBody::SetKinematic(bool value) {
  if (settings.Kinematic == value) return;
  settings.Kinematic = value;
  // A body turned dynamic starts from rest, not with velocity left over from before.
  if (body && !value) {
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
  }
  dirty = true;
}

void RigidBody::SetUseGravity(bool value) {
  settings.UseGravity = value;
  ApplyGravityFlag();
  // A sleeping body would otherwise hang in place when gravity is turned on.
  if (body && inBullet) body->activate();
}

void RigidBody::SetConstraints(BodyConstraints value) {
  settings.Constraints = value;
  ApplyFactors();
}

void RigidBody::SetCollisionDetectionMode(CollisionDetection value) {
  settings.Detection = value;
  // Outside Bullet the shape may not be set yet; Rebuild applies the mode then.
  if (inBullet) ApplyContinuous();
}

void RigidBody::SetMaxAngularVelocity(float radiansPerSecond) {
  settings.MaxAngularVelocity = std::max(radiansPerSecond, 0.0f);
}

void RigidBody::SetDrag(float perSecond) {
  settings.Drag = std::max(perSecond, 0.0f);
  ApplyDamping();
}

void RigidBody::SetAngularDrag(float perSecond) {
  settings.AngularDrag = std::max(perSecond, 0.0f);
  ApplyDamping();
}

glm::vec3 RigidBody::LinearVelocity() const {
  // The Bullet body outlives a disable with its old velocity, so without a world the answer is
  // zero.
  return world && body ? ToGlm(body->getLinearVelocity()) : glm::vec3(0.0f);
}

void RigidBody::SetLinearVelocity(glm::vec3 value) {
  if (!world || !body || settings.Kinematic) return;
  // Frozen axes are masked out: (5, 1, 0) with x frozen becomes (0, 1, 0). Setting zero does not
  // wake a sleeping body.
  body->setLinearVelocity(ToBt(value) * body->getLinearFactor());
  if (value != glm::vec3(0.0f)) body->activate();
}

glm::vec3 RigidBody::AngularVelocity() const {
  return world && body ? ToGlm(body->getAngularVelocity()) : glm::vec3(0.0f);
}

void RigidBody::SetAngularVelocity(glm::vec3 value) {
  if (!world || !body || settings.Kinematic) return;
  body->setAngularVelocity(ToBt(value) * body->getAngularFactor());
  if (value != glm::vec3(0.0f)) body->activate();
}

// A body that is merely ready to sleep still counts as awake.
bool RigidBody::IsSleeping() const { return inBullet && body->getActivationState() == ISLAND_SLEEPING; }

void RigidBody::WakeUp() {
  if (inBullet) body->activate(true);
}

}  // namespace platform
