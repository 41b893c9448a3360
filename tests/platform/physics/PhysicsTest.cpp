/*
 * Tests the physics world through scene objects: locked axes, hinge chains, rays, bodies joining
 * and leaving the simulation, and repeatable results. A typical test sets gravity, builds objects,
 * runs a number of engine frames and compares transforms with values worked out by hand. Gravity
 * often points along +z while y is frozen, so things "fall" sideways in a flat plane. The expected
 * numbers rely on each frame making one step of 1/60 s, which the locked-height test checks
 * itself.
 */
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/TemplateLibrary.h"
#include "platform/core/Time.h"
#include "tests/platform/physics/PhysicsFixture.h"

namespace {
using namespace platform;
using physicstest::Ball;
using physicstest::BuildChain;
using physicstest::Chain;

// Each test has its own engine, so no body or gravity setting carries over. The scene and world
// are looked up on every call rather than cached.
class PhysicsTest : public ::testing::Test {
 protected:
  Engine engine;
  Scene& scene() { return engine.ActiveScene(); }
  PhysicsWorld& world() { return scene().Service<PhysicsWorld>(); }
};

// ---- locked height ----

struct LockCase {
  const char* name;
  glm::vec3 gravity;
  bool ramp;  // a slope in the ball's way that would lift an unlocked ball
};

class LockedHeight : public PhysicsTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(LockedHeight, BallSlidesAndKeepsItsHeight) {
  const LockCase& c = GetParam();
  world().SetGravity(c.gravity);
  // Starts at the locked height of 0.5, with room to pick up speed before it meets the ramp.
  SceneObject& ball = Ball(scene(), {0, 0.5f, 0}, 0.25f);
  auto* body = ball.GetComponent<RigidBody>();
  body->SetConstraints(BodyConstraints::FreezePositionY);
  if (c.ramp) {
    SceneObject& ramp = scene().CreateObject("Ramp");
    ramp.Transform().SetPosition({0, 0, 2});
    // The slope's top face, with the ball's radius added, passes height 0.5 near z = 2.17, so that
    // is about where a ball that can't climb has to stop.
    ramp.Transform().SetEulerAngles({-30, 0, 0});  // rises towards +z
    ramp.AddComponent<BoxCollider>(glm::vec3(4, 0.2f, 6));
  }
  // Both extremes are sampled after every frame, so a brief lift that later settles back would
  // still be caught.
  float highest = 0.5f, lowest = 0.5f;
  for (int i = 0; i < 120; ++i) {
    engine.RunFrames(1);
    highest = std::max(highest, ball.Transform().Position().y);
    lowest = std::min(lowest, ball.Transform().Position().y);
  }
  EXPECT_NEAR(highest, 0.5f, 1e-5f);
  EXPECT_NEAR(lowest, 0.5f, 1e-5f);
  // Exactly zero, not merely small: the frozen axis must gain no velocity, even with gravity
  // pulling along it.
  EXPECT_EQ(body->LinearVelocity().y, 0.0f);
  if (!c.ramp) {
    // Two seconds of steps of exactly 1/60 s: z = g·dt²·(1 + 2 + … + 120).
    const float dt = Time::FixedDelta;
    // The sum holds because velocity is advanced before position in each step: 9.81 × 7260 / 3600
    // ≈ 19.78, while the continuous formula ½gt² would give 19.62.
    EXPECT_NEAR(ball.Transform().Position().z, c.gravity.z * dt * dt * (120 * 121 / 2), 1e-3f);
    EXPECT_EQ(world().StepCount(), 120);
  } else {
    EXPECT_NEAR(body->LinearVelocity().z, 0.0f, 0.05f) << "the ramp should have stopped the ball";
    // A ball that passed through the ramp would be near 19.78 by now.
    EXPECT_LT(ball.Transform().Position().z, 3.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Physics, LockedHeight,
                         ::testing::Values(LockCase{"Sideways", {0, 0, 9.81f}, false},
                                           LockCase{"SidewaysAndDown", {0, -9.81f, 9.81f}, false},
                                           LockCase{"AgainstARamp", {0, 0, 9.81f}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- hinge chain ----

TEST_F(PhysicsTest, ChainHangsWithinItsLimits) {
  // The nodes' height is frozen, so gravity along z is what makes the chain sag.
  world().SetGravity({0, 0, 9.81f});
  Chain chain = BuildChain(scene(), {-2.25f, 0.5f, 0}, {2.25f, 0.5f, 0}, 11);
  engine.RunFrames(2);
  // Bring the right end in so the chain has slack to bow out with gravity.
  for (int i = 0; i < 30; ++i) {
    // Thirty small shifts add up to 0.2, with a frame after each so the joints can follow instead
    // of being torn by one jump.
    chain.Nodes[10]->Transform().Translate({-0.2f / 30, 0, 0});
    engine.RunFrames(1);
  }
  // Three seconds for the swinging to settle before anything is measured.
  engine.RunFrames(180);
  float widest = 0;
  // Starts at 1 because node 0 has no joint.
  for (int i = 1; i < 11; ++i) {
    ASSERT_TRUE(chain.Joint(i)->IsBuilt()) << i;
    const float angle = chain.Joint(i)->Angle();
    // The limit is 25 degrees; the extra 1.5 allows for the solver overshooting it slightly.
    EXPECT_LE(std::abs(angle), 25.0f + 1.5f) << "joint " << i;
    widest = std::max(widest, std::abs(angle));
    // Neighbouring ends must still meet at the pivot, or the chain has come apart.
    EXPECT_NEAR(glm::distance(chain.LeftEnd(i), chain.RightEnd(i - 1)), 0.0f, 0.02f) << "joint " << i;
    EXPECT_NEAR(chain.Nodes[i]->Transform().Position().y, 0.5f, 1e-4f);
  }
  // Guards against a chain that meets the limits above merely by staying straight.
  EXPECT_GT(widest, 10.0f) << "the chain should bend";
  EXPECT_GT(chain.Nodes[5]->Transform().Position().z, 0.3f) << "the middle should bow with gravity";
  EXPECT_NEAR(chain.Nodes[0]->Transform().Position().x, -2.25f, 1e-5f);
  // The kinematic end stays where it was put: 2.25 - 0.2 = 2.05.
  EXPECT_NEAR(chain.Nodes[10]->Transform().Position().x, 2.05f, 1e-4f);
}

class ChainBreak : public PhysicsTest, public ::testing::WithParamInterface<bool> {};

// Runs once with the joint removed on the spot and once with removal left to the engine's deferred
// path. After the frames that follow, both must end in the same state.
TEST_P(ChainBreak, DestroyingTheMiddleJointPartsTheChain) {
  const bool immediate = GetParam();
  world().SetGravity({0, 0, 9.81f});
  Chain chain = BuildChain(scene(), {-2.25f, 0.5f, 0}, {2.25f, 0.5f, 0}, 11);
  engine.RunFrames(30);
  // Pulled sideways while taut, the joints give a little.
  ASSERT_NEAR(glm::distance(chain.LeftEnd(5), chain.RightEnd(4)), 0.0f, 0.08f);
  if (immediate)
    engine.DestroyImmediate(*chain.Joint(5));
  else
    engine.Destroy(*chain.Joint(5));
  engine.RunFrames(120);
  // The component itself is gone from the node, not just its constraint.
  EXPECT_EQ(chain.Joint(5), nullptr);
  EXPECT_GT(glm::distance(chain.LeftEnd(5), chain.RightEnd(4)), 0.3f) << "the halves should swing apart";
  // Joint 5 is left out; all the others must have survived their neighbour's removal.
  for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 10}) {
    EXPECT_TRUE(chain.Joint(i)->IsBuilt()) << i;
    EXPECT_NEAR(glm::distance(chain.LeftEnd(i), chain.RightEnd(i - 1)), 0.0f, 0.05f) << "joint " << i;
  }
  // Each half hangs from its fixed end, towards gravity.
  EXPECT_GT(chain.Nodes[4]->Transform().Position().z, 0.5f);
  EXPECT_GT(chain.Nodes[5]->Transform().Position().z, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Physics, ChainBreak, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Immediate" : "EndOfFrame"; });

// ---- rays ----

struct RayCase {
  const char* name;
  glm::vec3 origin, direction;
  float maxDistance;
  const char* expected;  // name of the object hit, or null for a miss
  // Read only when a hit is expected; the miss cases put 0 here.
  float distance;
};

class Rays : public PhysicsTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(Rays, FindTheNearestEnabledCollider) {
  const RayCase& c = GetParam();
  // Without gravity the objects stay at the positions from which the distances were worked out.
  world().SetGravity({0, 0, 0});
  SceneObject& ball = Ball(scene(), {0, 0.5f, 3}, 0.5f);
  ball.SetName("Ball");
  SceneObject& wall = scene().CreateObject("Wall");  // scenery: no body
  wall.Transform().SetPosition({0, 0.5f, 6});
  wall.AddComponent<BoxCollider>(glm::vec3(4, 4, 1));
  // Stands between the ray's start and the visible ball. If it counted, the ray from z = -5 would
  // stop at 5.5 instead of 7.5.
  SceneObject& hidden = Ball(scene(), {0, 0.5f, 1}, 0.5f);  // its collider is off
  hidden.SetName("Hidden");
  hidden.GetComponent<SphereCollider>()->SetEnabled(false);
  SceneObject& scaled = scene().CreateObject("Scaled");  // radius 0.5 × scale 2, offset by its centre
  scaled.Transform().SetPosition({5, 0.5f, 0});
  scaled.Transform().SetLocalScale(glm::vec3(2));
  // The centre offset is scaled too: (0, 0, 1) × 2 puts the sphere at (5, 0.5, 2) with radius 1,
  // so its top is at y = 1.5 and a ray from y = 10 travels 8.5.
  scaled.AddComponent<SphereCollider>(0.5f).SetCenter({0, 0, 1});
  // A second collider on the same scaled object. It reaches only to z = 0.2, so the ray at z = 2
  // has to find the sphere.
  scaled.AddComponent<BoxCollider>(glm::vec3(0.2f));

  RaycastHit hit;
  const bool found = world().Raycast(c.origin, c.direction, c.maxDistance, hit);
  if (!c.expected) {
    EXPECT_FALSE(found);
    // A miss must leave no collider in the result.
    EXPECT_EQ(hit.HitCollider, nullptr);
    return;
  }
  ASSERT_TRUE(found);
  EXPECT_EQ(hit.Object->Name(), c.expected);
  EXPECT_EQ(&hit.HitCollider->Owner(), hit.Object);
  EXPECT_NEAR(hit.Distance, c.distance, 1e-3f);
  // Distances are in world units whatever the length of the direction passed in, so the expected
  // point is measured along the unit vector.
  const glm::vec3 unit = glm::normalize(c.direction);
  EXPECT_NEAR(glm::distance(hit.Point, c.origin + unit * c.distance), 0.0f, 1e-3f);
  // Every hit in the table is head-on, so the surface normal points straight back along the ray.
  EXPECT_NEAR(glm::dot(hit.Normal, unit), -1.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Physics, Rays,
                         ::testing::Values(RayCase{"HitsTheBall", {0, 0.5f, -5}, {0, 0, 1}, 100, "Ball", 7.5f},
                                           RayCase{
                                               "DirectionNeedNotBeUnit", {0, 0.5f, -5}, {0, 0, 20}, 100, "Ball", 7.5f},
                                           RayCase{"DownOntoTheBall", {0, 10, 3}, {0, -1, 0}, 1000, "Ball", 9.0f},
                                           RayCase{"TooShort", {0, 0.5f, -5}, {0, 0, 1}, 7.4f, nullptr, 0},
                                           RayCase{"PointingAway", {0, 0.5f, -5}, {0, 0, -1}, 100, nullptr, 0},
                                           RayCase{"ZeroDirection", {0, 0.5f, -5}, {0, 0, 0}, 100, nullptr, 0},
                                           RayCase{"ScenerySideOn", {0, 0.5f, 20}, {0, 0, -1}, 100, "Wall", 13.5f},
                                           RayCase{"ScaledAndOffset", {5, 10, 2}, {0, -1, 0}, 100, "Scaled", 8.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

// One body carries two shapes, so the hit has to be traced back to the collider it belongs to and
// not just to the object.
TEST_F(PhysicsTest, RayNamesTheColliderOfABodyWithSeveral) {
  SceneObject& pair = scene().CreateObject("Pair");
  pair.Transform().SetPosition({0, 0, 5});
  auto& left = pair.AddComponent<SphereCollider>(0.5f);
  left.SetCenter({-2, 0, 0});
  auto& right = pair.AddComponent<BoxCollider>(glm::vec3(1));
  right.SetCenter({2, 0, 0});
  pair.AddComponent<RigidBody>().SetKinematic(true);
  RaycastHit hit;
  ASSERT_TRUE(world().Raycast({2, 0, 0}, {0, 0, 1}, 100, hit));
  EXPECT_EQ(hit.HitCollider, &right);
  ASSERT_TRUE(world().Raycast({-2, 0, 0}, {0, 0, 1}, 100, hit));
  EXPECT_EQ(hit.HitCollider, &left);
  // Moved by game code: the ray sees the new pose without waiting for a step.
  pair.Transform().SetPosition({0, 0, 10});
  ASSERT_TRUE(world().Raycast({2, 0, 0}, {0, 0, 1}, 100, hit));
  // The box is 1 wide and now centred at z = 10, so its face is at 9.5; the old pose would give
  // 4.5.
  EXPECT_NEAR(hit.Distance, 9.5f, 1e-3f);
}

// ---- life cycle ----

TEST_F(PhysicsTest, DeactivatedBodyRejoinsAtRestWhereItsObjectIs) {
  world().SetGravity({0, 0, 9.81f});
  SceneObject& ball = Ball(scene(), {0, 0.5f, 0}, 0.25f);
  auto* body = ball.GetComponent<RigidBody>();
  body->SetConstraints(BodyConstraints::FreezePositionY);
  engine.RunFrames(30);
  EXPECT_EQ(world().BodyCount(), 1);
  // Half a second of 9.81 gives about 4.9, so the ball has real speed to lose when it is taken
  // out.
  EXPECT_GT(body->LinearVelocity().z, 4.0f);

  ball.SetActive(false);  // back to its pool
  // The body leaves the world at once, without waiting for a frame.
  EXPECT_EQ(world().BodyCount(), 0);
  EXPECT_FALSE(body->InSimulation());
  const glm::vec3 parked = ball.Transform().Position();
  engine.RunFrames(30);
  EXPECT_EQ(ball.Transform().Position(), parked);

  // Each round ends with the ball moving again, so the next one shows that old velocity doesn't
  // survive deactivation.
  for (int round = 0; round < 3; ++round) {  // reused again and again
    // The object is moved while inactive, and the body must pick up that pose when it rejoins.
    ball.Transform().SetPosition({1, 0.5f, -3});
    ball.SetActive(true);
    EXPECT_EQ(world().BodyCount(), 1);
    EXPECT_EQ(body->LinearVelocity(), glm::vec3(0));
    engine.RunFrames(1);
    EXPECT_NEAR(ball.Transform().Position().x, 1.0f, 1e-6f);
    // From rest, one step gives a speed of g / 60 and then a shift of g / 3600 ≈ 0.0027. Leftover
    // speed would show up here as a larger shift.
    EXPECT_NEAR(ball.Transform().Position().z, -3.0f + 9.81f / 3600, 1e-5f) << "one step from rest";
    engine.RunFrames(29);
    ball.SetActive(false);
  }
  EXPECT_EQ(world().BodyCount(), 0);
}

// Cloning has to do more than copy values: the bob's joint refers to the root's body, and in each
// copy that reference must point to the copy's own root.
TEST_F(PhysicsTest, ClonedTemplatesGetTheirOwnBodiesAndJoints) {
  engine.Templates().Register("Pendulum", [](SceneObject& root) {
    root.AddComponent<BoxCollider>(glm::vec3(0.2f)).SetEnabled(true);
    root.AddComponent<RigidBody>().SetKinematic(true);
    SceneObject& bob = root.GetScene().CreateObject("Bob", &root.Transform());
    bob.Transform().SetLocalPosition({1, 0, 0});
    bob.AddComponent<SphereCollider>(0.2f);
    auto& body = bob.AddComponent<RigidBody>();
    body.SetMass(2.0f);
    body.SetConstraints(BodyConstraints::FreezePositionY);
    auto& joint = bob.AddComponent<HingeJoint>();
    joint.SetConnectedBody(root.GetComponent<RigidBody>());
    // The bob sits one unit along x from the root, so this anchor puts the pivot at the root's
    // centre.
    joint.SetAnchor({-1, 0, 0});
    joint.SetAxis({0, 1, 0});
  });
  world().SetGravity({0, 0, 9.81f});
  SceneObject* original = engine.Templates().Get("Pendulum");
  ASSERT_NE(original, nullptr);
  SceneObject& a = engine.Instantiate(*original, glm::vec3(0, 0.5f, 0), glm::quat(1, 0, 0, 0));
  SceneObject& b = engine.Instantiate(*original, glm::vec3(10, 0.5f, 0), glm::quat(1, 0, 0, 0));
  engine.RunFrames(20);

  // Two copies with a root and a bob each make four bodies; a simulated template would make six.
  EXPECT_EQ(world().BodyCount(), 4) << "the template itself stays out of the simulation";
  // The copies stand 10 units apart, so a joint still tied to the wrong root would fail the
  // distance check below.
  for (SceneObject* copy : {&a, &b}) {
    SceneObject& bob = copy->Transform().Find("Bob")->Object();
    auto* body = bob.GetComponent<RigidBody>();
    auto* joint = bob.GetComponent<HingeJoint>();
    EXPECT_EQ(body->Mass(), 2.0f);
    EXPECT_EQ(body->Constraints(), BodyConstraints::FreezePositionY);
    EXPECT_EQ(joint->ConnectedBody(), copy->GetComponent<RigidBody>()) << "remapped into its own copy";
    EXPECT_TRUE(joint->IsBuilt());
    // It swings on its own pivot, one unit from it.
    EXPECT_NEAR(glm::distance(bob.Transform().Position(), copy->Transform().Position()), 1.0f, 0.02f);
    EXPECT_GT(bob.Transform().Position().z - copy->Transform().Position().z, 0.1f) << "swung with gravity";
  }
  // The underlying Bullet bodies must be distinct too, not one shared between the copies.
  EXPECT_NE(a.GetComponent<RigidBody>()->Bullet(), b.GetComponent<RigidBody>()->Bullet());
  engine.DestroyImmediate(a);
  engine.RunFrames(5);
  // Destroying one copy takes out its root and bob and leaves the other copy's two bodies alone.
  EXPECT_EQ(world().BodyCount(), 2);
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsObjectAndPushes) {
  world().SetGravity({0, 0, 0});
  SceneObject& pusher = scene().CreateObject("Pusher");
  pusher.AddComponent<BoxCollider>(glm::vec3(1));
  auto& pusherBody = pusher.AddComponent<RigidBody>();
  pusherBody.SetKinematic(true);
  SceneObject& ball = Ball(scene(), {0, 0, 2}, 0.4f);
  for (int i = 0; i < 60; ++i) {
    // Sixty moves of 0.05 make 3 units, with a step after each so the box sweeps forward instead
    // of jumping past the ball.
    pusher.Transform().Translate({0, 0, 0.05f});
    engine.RunFrames(1);
  }
  EXPECT_NEAR(pusher.Transform().Position().z, 3.0f, 1e-4f) << "kinematic: the object leads";
  // The box's front face is at 3.5 and the ball's radius is 0.4, so touching means a centre at
  // 3.9; one frame's move of 0.05 is allowed as slack.
  EXPECT_GT(ball.Transform().Position().z, 3.0f + 0.5f + 0.4f - 0.05f) << "pushed ahead of the box";
}

TEST_F(PhysicsTest, DisabledColliderLetsBodiesThrough) {
  world().SetGravity({0, 0, 9.81f});
  SceneObject& wall = scene().CreateObject("Wall");
  wall.Transform().SetPosition({0, 0, 2});
  wall.AddComponent<BoxCollider>(glm::vec3(4, 4, 0.5f));
  // Two equal balls fall side by side towards the wall, and the only difference is the collider.
  SceneObject& stopped = Ball(scene(), {-1, 0, 0}, 0.25f);
  SceneObject& ghost = Ball(scene(), {1, 0, 0}, 0.25f);
  ghost.GetComponent<SphereCollider>()->SetEnabled(false);
  engine.RunFrames(60);
  EXPECT_LT(stopped.Transform().Position().z, 2.0f);
  // Free fall covers about 4.9 in one second, well past the wall at z = 2.
  EXPECT_GT(ghost.Transform().Position().z, 3.0f);
  // Back on: it collides again (with the wall, now behind it, not at all).
  ghost.GetComponent<SphereCollider>()->SetEnabled(true);
  // The collider is switched off while the ball is held by the wall, so the ball also has to start
  // moving again from there.
  stopped.GetComponent<SphereCollider>()->SetEnabled(false);
  engine.RunFrames(60);
  EXPECT_GT(stopped.Transform().Position().z, 3.0f);
}

TEST_F(PhysicsTest, ColliderOfADisabledBodyStaysAsScenery) {
  world().SetGravity({0, 0, 9.81f});
  SceneObject& post = Ball(scene(), {0, 0, 2}, 0.5f);
  post.GetComponent<RigidBody>()->SetEnabled(false);  // now a fixed post
  SceneObject& ball = Ball(scene(), {0, 0, 0}, 0.25f);
  engine.RunFrames(90);
  // Compared exactly: with its body disabled, neither gravity nor the impact may move the post.
  EXPECT_EQ(post.Transform().Position(), glm::vec3(0, 0, 2));
  // The ball has to stay in front of the post's near side at z = 1.5.
  EXPECT_LT(ball.Transform().Position().z, 2.0f - 0.5f);
}

// ---- determinism and teardown ----

std::vector<glm::vec3> RunCrowd() {
  Engine engine;
  Scene& scene = engine.ActiveScene();
  scene.Service<PhysicsWorld>().SetGravity({0, 0, 9.81f});
  BuildChain(scene, {-2.25f, 0.5f, 2}, {2.25f, 0.5f, 2}, 11);
  for (float x : {-2.5f, 2.5f}) {  // side walls keep the crowd in front of the chain
    SceneObject& wall = scene.CreateObject("Wall");
    wall.Transform().SetPosition({x, 0.5f, -2});
    wall.AddComponent<BoxCollider>(glm::vec3(0.2f, 2, 8));
  }
  std::vector<SceneObject*> balls;
  for (int i = 0; i < 40; ++i) {
    // Rows of nine, 0.5 apart across and 0.6 apart in depth. Ball 39 is in row 4, column 3, at x =
    // -0.5 and z = -2.4. With a diameter of 0.48 no two balls overlap at the start.
    SceneObject& ball = Ball(scene, {-2.0f + 0.5f * (i % 9), 0.5f, -0.6f * (i / 9)}, 0.24f);
    ball.GetComponent<RigidBody>()->SetConstraints(BodyConstraints::FreezePositionY);
    balls.push_back(&ball);
  }
  engine.RunFrames(240);
  std::vector<glm::vec3> out;
  for (SceneObject* b : balls) out.push_back(b->Transform().Position());
  return out;
}

TEST(PhysicsDeterminism, SameInputsReplayBitForBit) {
  const std::vector<glm::vec3> first = RunCrowd();
  const std::vector<glm::vec3> second = RunCrowd();
  ASSERT_EQ(first.size(), second.size());
  // Exact comparison on purpose: with this many contacts, a tiny difference in order or rounding
  // would soon grow.
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << i;
  // And it is a real crowd: the chain (at z = 2, bowing under the load) held every ball.
  for (const glm::vec3& p : first) EXPECT_LT(p.z, 3.5f);
}

TEST(PhysicsScenes, WorldGoesWithItsSceneAndTheNextOneStartsFresh) {
  Engine engine;
  // Two scenes that differ in body count, so a leftover from the first would show in the second.
  engine.Scenes().Register("A", [](Scene& s) {
    Ball(s, {0, 0, 0});
    BuildChain(s, {-1, 0.5f, 2}, {1, 0.5f, 2}, 5);
  });
  engine.Scenes().Register("B", [](Scene& s) { Ball(s, {0, 0, 0}); });
  ASSERT_TRUE(engine.Scenes().Load("A"));
  engine.RunFrames(10);
  // One ball plus the five nodes of the chain.
  EXPECT_EQ(engine.ActiveScene().Service<PhysicsWorld>().BodyCount(), 6);
  ASSERT_TRUE(engine.Scenes().Load("B"));
  engine.RunFrames(10);
  EXPECT_EQ(engine.ActiveScene().Service<PhysicsWorld>().BodyCount(), 1);
  // No gravity was set in either scene, so the new world has to supply its own, pointing down y.
  EXPECT_LT(engine.ActiveScene().Find("Ball")->Transform().Position().y, 0.0f) << "falls under default gravity";
}

}  // namespace
