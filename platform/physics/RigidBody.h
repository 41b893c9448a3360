#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/Component.h"

class btRigidBody;
class btCompoundShape;
class btCollisionShape;

namespace platform {

class Collider;
class HingeJoint;
class PhysicsWorld;

/// Axes a body may not move along or turn about, in world space.
enum class BodyConstraints : uint8_t {
  None = 0,
  FreezePositionX = 1 << 0,
  FreezePositionY = 1 << 1,
  FreezePositionZ = 1 << 2,
  FreezeRotationX = 1 << 3,
  FreezeRotationY = 1 << 4,
  FreezeRotationZ = 1 << 5,
  FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
  FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
  FreezeAll = FreezePosition | FreezeRotation,
};
constexpr BodyConstraints operator|(BodyConstraints a, BodyConstraints b) {
  return static_cast<BodyConstraints>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr BodyConstraints operator&(BodyConstraints a, BodyConstraints b) {
  return static_cast<BodyConstraints>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}
constexpr bool HasAny(BodyConstraints set, BodyConstraints flags) { return (set & flags) != BodyConstraints::None; }

enum class CollisionDetection : uint8_t {
  /// Overlaps are found at the end of each step; fast bodies may pass through thin ones.
  Discrete,
  /// The body's motion is swept each step, so it cannot tunnel through others.
  ContinuousDynamic,
};

/// Puts its object under the physics world's control. The colliders on the
/// same object give it its shape (none: it touches nothing but still moves).
///
/// A dynamic body drives its object: after every step the object takes the
/// body's pose. A kinematic body follows its object: game code moves the
/// object and the body is moved there before the next step, pushing dynamic
/// bodies out of its way. Moving a dynamic body's object from game code
/// teleports the body.
///
/// The body joins the simulation when it is enabled on an active object and
/// leaves it when disabled or deactivated; it comes back at rest (zero
/// velocity) at its object's pose. The Bullet object is made on the first
/// enable and kept for the next, so pooled objects cost nothing to recycle.
/// Clones of a template copy the settings and get their own Bullet object.
class RigidBody : public ComponentOf<RigidBody> {
 public:
  RigidBody();
  RigidBody(const RigidBody& other);
  ~RigidBody() override;

  /// Kilograms; at least 0.0001. Ignored while kinematic.
  float Mass() const { return settings.Mass; }
  void SetMass(float kilograms);

  bool IsKinematic() const { return settings.Kinematic; }
  /// Careful: a body turned dynamic starts at rest; a body turned kinematic
  /// stays where its object is until game code moves it.
  void SetKinematic(bool value);

  bool UseGravity() const { return settings.UseGravity; }
  void SetUseGravity(bool value);

  BodyConstraints Constraints() const { return settings.Constraints; }
  /// Frozen axes keep their current value: freezing world y at 0.5 keeps the
  /// body at height 0.5 whatever pushes it. Velocity along a frozen axis is dropped.
  void SetConstraints(BodyConstraints value);

  CollisionDetection CollisionDetectionMode() const { return settings.Detection; }
  void SetCollisionDetectionMode(CollisionDetection value);

  /// Radians per second the body's spin is capped at (default 7).
  float MaxAngularVelocity() const { return settings.MaxAngularVelocity; }
  void SetMaxAngularVelocity(float radiansPerSecond);

  /// Linear drag, per second: each step the velocity is divided by
  /// (1 + drag × step length). 0 (the default) keeps it.
  float Drag() const { return settings.Drag; }
  void SetDrag(float perSecond);
  /// The same for the spin (default 0.05).
  float AngularDrag() const { return settings.AngularDrag; }
  void SetAngularDrag(float perSecond);

  /// World units per second. Zero while the body is not in the simulation.
  glm::vec3 LinearVelocity() const;
  /// Setting wakes the body; components along frozen axes are dropped.
  /// Ignored while the body is not in the simulation or is kinematic.
  void SetLinearVelocity(glm::vec3 value);
  /// Radians per second about world axes.
  glm::vec3 AngularVelocity() const;
  void SetAngularVelocity(glm::vec3 value);

  /// True while the body rests and is skipped by the simulation.
  bool IsSleeping() const;
  void WakeUp();

  /// True while the body takes part in the simulation (enabled, active object).
  bool InSimulation() const { return world != nullptr; }

  void OnEnable() override;
  void OnDisable() override;

  // ---- used by the physics world, colliders and joints ----
  btRigidBody* Bullet() const { return body.get(); }
  /// The colliders making up the shape, in the order Bullet numbers them.
  const std::vector<Collider*>& ShapeColliders() const { return shapeColliders; }
  /// True once the body has been added to Bullet with its current shape.
  bool InBullet() const { return inBullet; }
  /// Shape, mass or kind changed: rebuilt and re-added before the next step.
  void MarkDirty();
  void AttachJoint(HingeJoint& joint);
  void DetachJoint(HingeJoint& joint);
  void PreStep();
  void PostStep();
  /// The world is going away before this body left it.
  void WorldGone();

 private:
  friend class PhysicsWorld;

  struct Settings {
    float Mass = 1.0f;
    bool Kinematic = false;
    bool UseGravity = true;
    BodyConstraints Constraints = BodyConstraints::None;
    CollisionDetection Detection = CollisionDetection::Discrete;
    float MaxAngularVelocity = 7.0f;
    float Drag = 0.0f;
    float AngularDrag = 0.05f;
  };

  void Join();
  void Leave();
  void Rebuild();
  void ApplyFactors();
  void ApplyDamping();
  void ApplyGravityFlag();
  void ApplyContinuous();
  void ClampSpin();
  void DropJoints();

  Settings settings;

  // Runtime state: never copied to clones.
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btCollisionShape> noShape;
  std::vector<Collider*> shapeColliders;
  std::vector<HingeJoint*> joints;
  PhysicsWorld* world = nullptr;
  int worldIndex = -1;
  bool inBullet = false;
  bool dirty = true;
  bool wroteAsleep = false;
  uint64_t syncedVersion = 0;
  glm::vec3 shapeScale{1.0f};
};

}  // namespace platform
