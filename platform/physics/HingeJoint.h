#pragma once
#include <memory>

#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class btHingeConstraint;

namespace platform {

class PhysicsWorld;
class RigidBody;

/// How far a hinge may turn, in degrees either side of the pose it was made in.
struct JointLimits {
  float Min = 0.0f;
  float Max = 0.0f;
  /// 0: the joint stops dead at a limit; 1: it bounces back fully.
  float Bounciness = 0.0f;
  /// Degrees short of a limit at which it may start to act. Bullet's hinge
  /// engages at the limit itself, so only values near zero are reproduced.
  float ContactDistance = 0.0f;
};

/// Joins this object's RigidBody to another body (or to a fixed point in the
/// world when there is none) so they may only turn about one axis relative to
/// each other. Never breaks under load; destroy the component (or disable it)
/// to part the bodies. The joint is made when it, its body and the connected
/// body are all in the simulation, and remade, from the poses of that moment,
/// each time they come back after leaving it.
class HingeJoint : public ComponentOf<HingeJoint> {
 public:
  HingeJoint();
  HingeJoint(const HingeJoint& other);
  ~HingeJoint() override;

  /// The body at the other end. Null: the joint holds this body to the world.
  /// A connected body that is destroyed leaves the joint inert (not holding to
  /// the world).
  RigidBody* ConnectedBody() const { return connected.Get(); }
  void SetConnectedBody(RigidBody* body);

  /// The pivot, in this object's local space (scaled with it).
  glm::vec3 Anchor() const { return anchor; }
  void SetAnchor(glm::vec3 value);

  /// The pivot in the connected body's local space. Computed when the joint is
  /// made, so that it coincides with Anchor in the current poses.
  glm::vec3 ConnectedAnchor() const { return connectedAnchor; }

  /// The turning axis, in this object's local space (need not be normalised).
  glm::vec3 Axis() const { return axis; }
  void SetAxis(glm::vec3 value);

  bool UseLimits() const { return useLimits; }
  void SetUseLimits(bool value);
  JointLimits Limits() const { return limits; }
  void SetLimits(JointLimits value);

  /// Whether the two joined bodies collide with each other (default no).
  bool EnableCollision() const { return enableCollision; }
  void SetEnableCollision(bool value);

  /// Degrees turned from the pose the joint was made in; 0 while not made.
  float Angle() const;
  /// True while the joint holds its bodies together in the simulation.
  bool IsBuilt() const { return constraint != nullptr; }

  void OnEnable() override;
  void OnDisable() override;
  void RemapReferences(const CloneMap& map) override;

  // ---- used by the physics world and rigid bodies ----
  /// Makes the Bullet constraint when both bodies are ready; true when made.
  bool TryBuild();
  /// Takes the constraint out of the simulation; it is made again when possible.
  void Drop();
  void WorldGone();

 private:
  friend class PhysicsWorld;
  void Rebuild();
  void ApplyLimits();

  Ref<RigidBody> connected;
  bool hasConnected = false;
  glm::vec3 anchor{0.0f};
  glm::vec3 axis{1.0f, 0.0f, 0.0f};
  bool useLimits = false;
  JointLimits limits;
  bool enableCollision = false;

  // Runtime state: never copied to clones.
  std::unique_ptr<btHingeConstraint> constraint;
  glm::vec3 connectedAnchor{0.0f};
  RigidBody* ownBody = nullptr;  // the bodies the constraint joins while built
  RigidBody* otherBody = nullptr;
  PhysicsWorld* world = nullptr;
  int worldIndex = -1;
};

}  // namespace platform
