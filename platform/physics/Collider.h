#pragma once
#include <cstdint>
#include <memory>

#include <glm/vec3.hpp>

#include "platform/core/Component.h"

class btCollisionShape;
class btCollisionObject;

namespace platform {

class PhysicsWorld;
class RigidBody;

/// A shape other bodies and rays collide with. On an object with an enabled
/// RigidBody it is part of that body; otherwise it is static scenery that
/// follows its object when game code moves it. Enabling and disabling take
/// effect before the next physics step or ray cast. The object's scale applies.
class Collider : public Component {
 public:
  ~Collider() override;

  /// Centre of the shape in the object's local space (scaled with it).
  glm::vec3 Center() const { return center; }
  void SetCenter(glm::vec3 value);

  /// The body this collider is part of, or null when it is static.
  RigidBody* AttachedRigidBody() const { return attachedBody; }

  void OnEnable() override;
  void OnDisable() override;

  // ---- used by the physics world and rigid bodies ----
  /// The Bullet shape for the given world scale, rebuilt when the scale or the
  /// settings changed. Only call it while no Bullet object uses the old shape.
  btCollisionShape& BuildShape(glm::vec3 scale);
  /// Its shape needs rebuilding for this scale or after a settings change.
  bool ShapeStale(glm::vec3 scale) const;
  /// The body on this object turned on: leave the static scenery for it.
  void AttachTo(RigidBody& body);
  /// The body on this object turned off while this collider stays on.
  void BecomeStatic();
  void SyncStatic();
  void WorldGone();

 protected:
  Collider();
  Collider(const Collider& other);
  /// A new Bullet shape for the given absolute world scale, centred on the origin.
  virtual std::unique_ptr<btCollisionShape> MakeShape(glm::vec3 scale) const = 0;
  /// Settings changed: the shape is rebuilt before the next step.
  void Changed();

 private:
  friend class PhysicsWorld;
  friend class RigidBody;
  void JoinStatic();
  void LeaveStatic();

  glm::vec3 center{0.0f};

  // Runtime state: never copied to clones.
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> staticObject;
  glm::vec3 builtScale{0.0f};
  bool shapeChanged = true;
  RigidBody* attachedBody = nullptr;
  PhysicsWorld* world = nullptr;  // set while static scenery
  int worldIndex = -1;
  bool inBullet = false;
  bool staticDirty = true;
  uint64_t syncedVersion = 0;
};

/// A ball. The radius is scaled by the largest axis of the object's scale.
class SphereCollider : public ComponentOf<SphereCollider, Collider> {
 public:
  SphereCollider() = default;
  explicit SphereCollider(float radius) : radius(radius) {}

  /// World units before scaling (default 0.5).
  float Radius() const { return radius; }
  void SetRadius(float value);

 protected:
  std::unique_ptr<btCollisionShape> MakeShape(glm::vec3 scale) const override;

 private:
  float radius = 0.5f;
};

/// A box aligned with its object's axes.
class BoxCollider : public ComponentOf<BoxCollider, Collider> {
 public:
  BoxCollider() = default;
  explicit BoxCollider(glm::vec3 size) : size(size) {}

  /// Edge lengths along the object's local x, y, z before scaling (default 1).
  glm::vec3 Size() const { return size; }
  void SetSize(glm::vec3 value);

 protected:
  std::unique_ptr<btCollisionShape> MakeShape(glm::vec3 scale) const override;

 private:
  glm::vec3 size{1.0f};
};

}  // namespace platform
