#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/Scene.h"

class btDiscreteDynamicsWorld;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;

namespace platform {

class Collider;
class RigidBody;
class HingeJoint;

/// What a ray found: the collider, its object, where and how far along the ray.
struct RaycastHit {
  Collider* HitCollider = nullptr;
  SceneObject* Object = nullptr;
  /// World-space point where the ray enters the collider.
  glm::vec3 Point{0.0f};
  /// World-space surface normal at Point.
  glm::vec3 Normal{0.0f};
  /// World units from the ray's origin to Point.
  float Distance = 0.0f;
};

/// The scene's physics simulation on Bullet: every enabled rigid body,
/// collider and hinge joint of the scene's objects takes part. Created on first
/// use (scene.Service<PhysicsWorld>()), stepped once per fixed step of the
/// frame loop, discarded with the scene.
///
/// The world advances by exactly Time::FixedDelta per step with no sub-steps
/// and no interpolation, so the same scene driven by the same inputs replays
/// bit for bit.
class PhysicsWorld : public SceneService {
 public:
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// World units per second², applied to every body that uses gravity. A scene
  /// setting: the play scene pulls sideways, towards the rope.
  glm::vec3 Gravity() const { return gravity; }
  void SetGravity(glm::vec3 value);

  /// Velocity iterations of the constraint solver per step (at least 1). More
  /// makes stacks and the rope stiffer at a linear cost.
  int SolverIterations() const { return solverIterations; }
  void SetSolverIterations(int value);

  /// Whether bodies that have come to rest may sleep (and cost nothing) until
  /// something touches them. Applies to bodies as they (re)join the world.
  bool SleepingAllowed() const { return sleepingAllowed; }
  void SetSleepingAllowed(bool value);

  /// Advances the simulation by one fixed step. The frame loop calls it; tests
  /// and benchmarks may call it directly.
  void Step();
  /// Number of steps taken so far.
  int64_t StepCount() const { return stepCount; }

  /// Casts a ray from origin along direction (need not be normalised) up to
  /// maxDistance world units (capped at MaxRayDistance) against every enabled
  /// collider; true with the nearest hit. A zero direction hits nothing.
  bool Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit& hit);
  static constexpr float MaxRayDistance = 10000.0f;

  /// Brings the simulation up to date with the scene: bodies and colliders
  /// enabled or changed since the last step, objects moved by game code. Step
  /// and Raycast do this first; nothing else needs to call it.
  void SyncTransforms();

  /// Bodies taking part in the simulation (enabled, on active objects).
  int BodyCount() const { return static_cast<int>(bodies.size()); }

  // ---- used by the physics components ----
  btDiscreteDynamicsWorld& Bullet() { return *world; }
  Scene& GetScene() const { return *scene; }
  void AddBody(RigidBody& body);
  void RemoveBody(RigidBody& body);
  void AddStatic(Collider& collider);
  void RemoveStatic(Collider& collider);
  /// Joints wait here until both their bodies are in the simulation.
  void AddPendingJoint(HingeJoint& joint);
  void RemovePendingJoint(HingeJoint& joint);
  void AddBuiltJoint(HingeJoint& joint);
  void RemoveBuiltJoint(HingeJoint& joint);

 private:
  Scene* scene;
  int hookId = 0;
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  int solverIterations = 10;
  bool sleepingAllowed = true;
  int64_t stepCount = 0;

  std::unique_ptr<btCollisionConfiguration> configuration;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btBroadphaseInterface> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;

  // Each component keeps its own index into these lists, so joining and
  // leaving (every pooled balloon, every time) is O(1) and allocation-free.
  std::vector<RigidBody*> bodies;
  std::vector<Collider*> statics;
  std::vector<HingeJoint*> pendingJoints;
  std::vector<HingeJoint*> builtJoints;
};

/// The active scene's physics, for game code.
class Physics {
 public:
  /// Raycast in the active scene's physics world (see PhysicsWorld::Raycast).
  static bool Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit& hit);
  static PhysicsWorld& World();
};

}  // namespace platform
