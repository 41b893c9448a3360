/*
 * Joins a body to another body, or to the world, with a Bullet hinge constraint. An enabled joint
 * waits on the world's pending list until TryBuild succeeds, then moves to the built list; Drop
 * reverses this when a body leaves or a setting fixed at creation changes. Limits are applied to
 * the live constraint instead, so the zero angle survives. One index serves both lists, so a joint
 * must leave one before it enters the other.
 */
#include "platform/physics/HingeJoint.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "platform/core/CloneMap.h"
#include "platform/core/Scene.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace platform {
using namespace bulletmath;

namespace {

/// A frame at the pivot whose z is the hinge axis: Bullet's hinge turns about
/// its frames' z.
btTransform HingeFrame(const btVector3& pivot, const btVector3& axis) {
  // The matrix is filled row by row, so x, y and axis end up as its columns. Axis (1, 0, 0) gives
  // x = (0, 1, 0) and y = (0, 0, 1). The axis must have unit length for this to be a rotation.
  btVector3 x, y;
  btPlaneSpace1(axis, x, y);
  btMatrix3x3 basis(x.x(), y.x(), axis.x(), x.y(), y.y(), axis.y(), x.z(), y.z(), axis.z());
  return btTransform(basis, pivot);
}

}  // namespace

HingeJoint::HingeJoint() = default;

HingeJoint::HingeJoint(const HingeJoint& other)
    : ComponentOf(other),
      connected(other.connected),
      hasConnected(other.hasConnected),
      anchor(other.anchor),
      axis(other.axis),
      useLimits(other.useLimits),
      limits(other.limits),
      enableCollision(other.enableCollision) {}

// Drop can put a still enabled joint back on the pending list, so the removal has to come after
// it.
HingeJoint::~HingeJoint() {
  Drop();
  if (world) world->RemovePendingJoint(*this);
}

void HingeJoint::OnEnable() {
  if (world) return;
  world = &Owner().GetScene().Service<PhysicsWorld>();
  world->AddPendingJoint(*this);
}

void HingeJoint::OnDisable() {
  Drop();
  if (world) world->RemovePendingJoint(*this);
  world = nullptr;
}

void HingeJoint::WorldGone() {
  Drop();
  if (world) world->RemovePendingJoint(*this);
  world = nullptr;
}

void HingeJoint::RemapReferences(const CloneMap& map) { connected = map.Map(connected); }

void HingeJoint::SetConnectedBody(RigidBody* body) {
  connected.Reset(body);
  // Kept apart from the reference so that TryBuild can tell "none was set" from "it has gone".
  hasConnected = body != nullptr;
  Rebuild();
}

void HingeJoint::SetAnchor(glm::vec3 value) {
  anchor = value;
  Rebuild();
}

void HingeJoint::SetAxis(glm::vec3 value) {
  axis = value;
  Rebuild();
}

void HingeJoint::SetUseLimits(bool value) {
  useLimits = value;
  ApplyLimits();
}

void HingeJoint::SetLimits(JointLimits value) {
  limits = value;
  ApplyLimits();
}

void HingeJoint::SetEnableCollision(bool value) {
  enableCollision = value;
  Rebuild();
}

float HingeJoint::Angle() const { return constraint ? glm::degrees(constraint->getHingeAngle()) : 0.0f; }

void HingeJoint::Rebuild() {
  // Made again, from the poses of that moment, before the next step.
  Drop();
}

void HingeJoint::ApplyLimits() {
  if (!constraint) return;
  if (useLimits)
    constraint->setLimit(glm::radians(limits.Min), glm::radians(limits.Max), 0.9f, 0.6f,
                         std::clamp(limits.Bounciness, 0.0f, 1.0f));
  else
    constraint->setLimit(1.0f, -1.0f);  // an empty range: free to turn
  // A sleeping body would not respond to the new limits. During TryBuild ownBody is still null,
  // and the bodies are woken at its end.
  if (ownBody) ownBody->WakeUp();
}

bool HingeJoint::TryBuild() {
  if (constraint || !world) return constraint != nullptr;
  RigidBody* own = Owner().GetComponent<RigidBody>();
  // Returning false leaves the joint pending, to be tried again at the next sync.
  if (!own || !own->InBullet()) return false;
  RigidBody* other = connected.Get();
  // A connected body that has gone leaves the joint inert rather than pinning
  // this body to the world.
  if (hasConnected && (!other || !other->InBullet())) return false;
  if (other == own) return false;

  const platform::Transform& t = GetTransform();
  const glm::vec3 direction = glm::length(axis) > 1e-6f ? glm::normalize(axis) : glm::vec3(1.0f, 0.0f, 0.0f);
  const btTransform frameA = HingeFrame(ToBt(anchor * t.LossyScale()), ToBt(direction));
  const btTransform poseA = own->Bullet()->getWorldTransform();
  const glm::vec3 worldPivot = t.TransformPoint(anchor);

  // B's frame is A's frame as B sees it now, so the joint starts at angle 0
  // with its pivots together.
  if (other) {
    // Solves poseB * frameB = poseA * frameA. Without rotation, A at x = 3 with its pivot at 1
    // puts the pivot at x = 4; for B at x = 10 that is -6.
    const btTransform frameB = other->Bullet()->getWorldTransform().inverse() * poseA * frameA;
    constraint = std::make_unique<btHingeConstraint>(*own->Bullet(), *other->Bullet(), frameA, frameB);
    connectedAnchor = other->GetTransform().InverseTransformPoint(worldPivot);
  } else {
    // The fixed body sits at the world's origin, so its frame is simply A's frame in world space.
    constraint =
        std::make_unique<btHingeConstraint>(*own->Bullet(), btTypedConstraint::getFixedBody(), frameA, poseA * frameA);
    connectedAnchor = worldPivot;
  }
  ApplyLimits();
  world->Bullet().addConstraint(constraint.get(), !enableCollision);
  ownBody = own;
  otherBody = other;
  own->AttachJoint(*this);
  if (other) other->AttachJoint(*this);
  world->RemovePendingJoint(*this);
  world->AddBuiltJoint(*this);
  own->WakeUp();
  if (other) other->WakeUp();
  return true;
}

void HingeJoint::Drop() {
  if (!constraint) return;
  // Bullet keeps a plain pointer, so the constraint leaves the world before it is freed.
  world->Bullet().removeConstraint(constraint.get());
  constraint.reset();
  if (ownBody) ownBody->DetachJoint(*this);
  if (otherBody) otherBody->DetachJoint(*this);
  ownBody = otherBody = nullptr;
  world->RemoveBuiltJoint(*this);
  if (IsActiveAndEnabled()) world->AddPendingJoint(*this);
}

}  // namespace platform
