#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "platform/core/Engine.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/RigidBody.h"
#include "tests/sorting/SortingFixture.h"

namespace {
using namespace quillmoor;
using sortingtest::ExpectNear;

class RopeTest : public sortingtest::SortingTest {
 protected:
  RopeManager& Rope() { return *stage.Rope; }
  // Anchors in world space, relative to the rope object at (0, 0, 4).
  void Anchors(glm::vec3 left, glm::vec3 right) {
    Rope().leftAnchor->SetPosition(left);
    Rope().rightAnchor->SetPosition(right);
  }
  int JointCount() {
    int joints = 0;
    for (platform::SceneObject* node : Rope().Nodes()) joints += node->GetComponent<platform::HingeJoint>() != nullptr;
    return joints;
  }
};

struct NodeCase {
  float Distance;
  int Nodes;
  float Spacing;
};

class RopeNodeCount : public RopeTest, public ::testing::WithParamInterface<NodeCase> {};

TEST_P(RopeNodeCount, SegmentsAreNamedSpacedHingedAndFixedAtTheEnds) {
  const NodeCase c = GetParam();
  const glm::vec3 left{-1.0f, 0.5f, 4.0f};
  Anchors(left, left + glm::vec3(c.Distance, 0.0f, 0.0f));
  Rope().OnInit();

  const auto nodes = Rope().Nodes();
  ASSERT_EQ(static_cast<int>(nodes.size()), c.Nodes);
  for (int i = 0; i < c.Nodes; ++i) {
    platform::SceneObject& node = *nodes[static_cast<size_t>(i)];
    char expectedName[24];  // room for any int, so the compiler sees no truncation
    std::snprintf(expectedName, sizeof expectedName, "RopeSeg_%02d", i);
    EXPECT_EQ(node.Name(), expectedName);
    EXPECT_EQ(node.Transform().Parent(), &Rope().GetTransform());
    ExpectNear(node.Transform().Position(), left + glm::vec3(c.Spacing * static_cast<float>(i), 0.0f, 0.0f));

    auto* body = node.GetComponent<platform::RigidBody>();
    ASSERT_NE(body, nullptr);
    const bool end = i == 0 || i == c.Nodes - 1;
    EXPECT_EQ(body->IsKinematic(), end) << i;
    if (!end) {
      EXPECT_EQ(body->CollisionDetectionMode(), platform::CollisionDetection::ContinuousDynamic);
      EXPECT_EQ(body->Constraints(), platform::BodyConstraints::FreezePositionY);
      EXPECT_FLOAT_EQ(body->MaxAngularVelocity(), 50.0f);
    }

    auto* joint = node.GetComponent<platform::HingeJoint>();
    if (i == 0) {
      EXPECT_EQ(joint, nullptr);
      continue;
    }
    ASSERT_NE(joint, nullptr) << i;
    EXPECT_EQ(joint->ConnectedBody(), nodes[static_cast<size_t>(i - 1)]->GetComponent<platform::RigidBody>());
    EXPECT_FALSE(joint->EnableCollision());
    ExpectNear(joint->Anchor(), {-0.45f * 0.5f, 0.0f, 0.0f});
    EXPECT_TRUE(joint->UseLimits());
    EXPECT_FLOAT_EQ(joint->Limits().Min, -25.0f);
    EXPECT_FLOAT_EQ(joint->Limits().Max, 25.0f);
    EXPECT_FLOAT_EQ(joint->Limits().Bounciness, 0.0f);
  }
  EXPECT_EQ(JointCount(), c.Nodes - 1);
  EXPECT_FALSE(Rope().IsBroken());
}

// 4.5 ÷ 0.45 = 10 gaps; 0.2 rounds to none but a rope has two ends; 2.5
// lengths round half to even, to 2 gaps.
INSTANTIATE_TEST_SUITE_P(Rope, RopeNodeCount,
                         ::testing::Values(NodeCase{4.5f, 11, 0.45f}, NodeCase{0.2f, 2, 0.2f},
                                           NodeCase{1.125f, 3, 0.5625f}));

TEST_F(RopeTest, BreakPartsTheMiddleJointOnceAndARebuildIsWhole) {
  Anchors({-2.25f, 0.5f, 4.0f}, {2.25f, 0.5f, 4.0f});
  Rope().OnInit();
  ASSERT_EQ(Rope().NodeCount(), 11);

  Rope().OnBreak();
  EXPECT_TRUE(Rope().IsBroken());
  platform::SceneObject* middle = Scene().Find("Rope/RopeSeg_05");
  ASSERT_NE(middle, nullptr);
  EXPECT_EQ(middle->GetComponent<platform::HingeJoint>(), nullptr);
  EXPECT_NE(Scene().Find("Rope/RopeSeg_04")->GetComponent<platform::HingeJoint>(), nullptr);
  EXPECT_NE(Scene().Find("Rope/RopeSeg_06")->GetComponent<platform::HingeJoint>(), nullptr);
  EXPECT_EQ(JointCount(), 9);

  Rope().OnBreak();  // nothing more to break
  EXPECT_EQ(JointCount(), 9);

  Rope().OnInit();
  EXPECT_FALSE(Rope().IsBroken());
  EXPECT_EQ(Rope().NodeCount(), 11);
  EXPECT_EQ(JointCount(), 10);
  int segments = 0;  // the old segments are gone, not left beside the new ones
  for (platform::Transform* child : Rope().GetTransform().Children())
    segments += child->Object().Name().rfind("RopeSeg_", 0) == 0;
  EXPECT_EQ(segments, 11);
}

struct AxisCase {
  glm::vec3 Direction;
  glm::vec3 Axis;
};

class RopeHingeAxis : public RopeTest, public ::testing::WithParamInterface<AxisCase> {};

TEST_P(RopeHingeAxis, FollowsTheRopeDirection) {
  const glm::vec3 left{0.0f, 0.5f, 4.0f};
  Anchors(left, left + 2.0f * GetParam().Direction);
  Rope().OnInit();
  ASSERT_GE(Rope().NodeCount(), 2);
  for (platform::SceneObject* node : Rope().Nodes()) {
    auto* joint = node->GetComponent<platform::HingeJoint>();
    if (!joint) continue;
    ExpectNear(glm::normalize(node->Transform().TransformDirection(joint->Axis())), GetParam().Axis);
    // Each segment lies along the rope.
    ExpectNear(node->Transform().Right(), GetParam().Direction);
  }
}

// dir × z for a rope across the scene; a rope along z falls back to dir × y.
INSTANTIATE_TEST_SUITE_P(Rope, RopeHingeAxis,
                         ::testing::Values(AxisCase{{1, 0, 0}, {0, -1, 0}}, AxisCase{{-1, 0, 0}, {0, 1, 0}},
                                           AxisCase{{0, 0, 1}, {-1, 0, 0}}));

TEST_F(RopeTest, MissingPartsOrCloseAnchorsBuildNothing) {
  Anchors({0.0f, 0.5f, 4.0f}, {0.005f, 0.5f, 4.0f});
  Rope().OnInit();
  EXPECT_EQ(Rope().NodeCount(), 0);
  Rope().OnBreak();
  EXPECT_FALSE(Rope().IsBroken());
  Rope().PlayEffects();

  Anchors({-2.0f, 0.5f, 4.0f}, {2.0f, 0.5f, 4.0f});
  platform::SceneObject* segment = Rope().segmentTemplate;
  Rope().segmentTemplate = nullptr;
  Rope().OnInit();
  EXPECT_EQ(Rope().NodeCount(), 0);
  Rope().segmentTemplate = segment;
  Rope().OnInit();
  EXPECT_EQ(Rope().NodeCount(), 10);
}

TEST_F(RopeTest, DestroyingTheRopeTakesItsSegments) {
  Rope().OnInit();
  ASSERT_GT(Rope().NodeCount(), 2);
  auto nodes = Rope().Nodes();
  platform::Ref<platform::SceneObject> first(nodes.front());
  engine.DestroyImmediate(Rope());
  EXPECT_EQ(first.Get(), nullptr);
}

// The play scene's physics: balloons drift from the board to the rope and
// crowd against it without stretching it; once it breaks they go through
// and are stopped by the far wall.
TEST_F(RopeTest, HoldsACrowdOfWaitingBalloonsUntilItBreaks) {
  Rope().OnInit();
  const float ropeZ = Rope().GetTransform().Position().z;

  std::vector<BalloonController*> balloons;
  for (int i = 0; i < 60; ++i)
    balloons.push_back(&Release(PuzzleColor::Color_1, {-3.0f + 0.6f * static_cast<float>(i % 10), 0.1f,
                                                       -2.0f - 0.6f * static_cast<float>(i / 10)}));
  Frames(12 * 60);
  // The rope bows under the crowd; every balloon stays on the board's side of it.
  float ropeFrontZ = ropeZ;
  for (platform::SceneObject* node : Rope().Nodes()) ropeFrontZ = std::max(ropeFrontZ, node->Transform().Position().z);
  EXPECT_LT(ropeFrontZ, ropeZ + 1.5f);
  for (BalloonController* b : balloons) {
    const glm::vec3 p = b->GetTransform().Position();
    EXPECT_NEAR(p.y, 0.5f, 1e-4f);
    EXPECT_LT(p.z, ropeFrontZ) << "a balloon got past the intact rope";
  }
  // The rope bends under the crowd but its links stay together: each
  // joint's pivot, seen from either of its bodies, is (nearly) one point.
  const auto nodes = Rope().Nodes();
  for (size_t i = 1; i < nodes.size(); ++i) {
    auto* joint = nodes[i]->GetComponent<platform::HingeJoint>();
    const glm::vec3 a = nodes[i]->Transform().TransformPoint(joint->Anchor());
    const glm::vec3 b = nodes[i - 1]->Transform().TransformPoint(joint->ConnectedAnchor());
    EXPECT_LT(glm::distance(a, b), 0.05f) << "rope stretched at joint " << i;
  }
  // Calm: over the next second no balloon drifts more than a little.
  std::vector<glm::vec3> before;
  for (BalloonController* b : balloons) before.push_back(b->GetTransform().Position());
  Frames(60);
  float maxDrift = 0.0f, totalDrift = 0.0f;
  for (size_t i = 0; i < balloons.size(); ++i) {
    const float drift = glm::distance(before[i], balloons[i]->GetTransform().Position());
    maxDrift = std::max(maxDrift, drift);
    totalDrift += drift;
  }
  EXPECT_LT(maxDrift, 0.5f) << "the crowd should have settled";
  EXPECT_LT(totalDrift / static_cast<float>(balloons.size()), 0.1f);

  Rope().OnBreak();
  Frames(8 * 60);
  int through = 0;
  for (BalloonController* b : balloons) {
    const glm::vec3 p = b->GetTransform().Position();
    through += p.z > ropeFrontZ + 0.5f;
    EXPECT_LT(p.z, 12.5f) << "the far wall keeps balloons on the scene";
    EXPECT_LT(std::abs(p.x), 5.0f);
  }
  EXPECT_GT(through, 30);
}

}  // namespace
