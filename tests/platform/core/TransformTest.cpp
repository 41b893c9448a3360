/*
 * Checks the pose math and the hierarchy rules of transforms: rotation direction, Euler
 * conversion, inherited scale, reparenting and sibling order. Angles are in degrees, and forward
 * is the local +z axis.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "tests/support/EngineFixture.h"

namespace platform {
namespace {

using testsupport::EngineTest;

// Compares each component within 1e-4, because rotations leave rounding errors, and prints both
// vectors on failure.
void ExpectNear(glm::vec3 a, glm::vec3 b) {
  EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, 1e-4f))) << a.x << "," << a.y << "," << a.z << " vs " << b.x << ","
                                                        << b.y << "," << b.z;
}

class TransformTest : public EngineTest {};

TEST_F(TransformTest, APositiveYawTurnsForwardTowardsRight) {
  auto& o = Create("O");
  o.Transform().SetLocalEulerAngles({0, 90, 0});
  ExpectNear(o.Transform().Forward(), {1, 0, 0});
  ExpectNear(o.Transform().LocalEulerAngles(), {0, 90, 0});
}

TEST_F(TransformTest, EulerAnglesRoundTrip) {
  // Angles such as 350 and 270 must come back in the same range, not as -10 or -90.
  for (glm::vec3 e : {glm::vec3(10, 20, 30), glm::vec3(0, 270, 0), glm::vec3(45, 0, 15), glm::vec3(350, 5, 0)})
    ExpectNear(Transform::ToEuler(Transform::FromEuler(e)), e);
}

TEST_F(TransformTest, ChildFollowsParentAndReparentingKeepsWorldPoseWhenAsked) {
  auto& parent = Create("P");
  auto& child = Create("C", &parent);
  child.Transform().SetLocalPosition({0, 0, 1});
  parent.Transform().SetPosition({5, 0, 0});
  parent.Transform().SetLocalEulerAngles({0, 90, 0});
  parent.Transform().SetLocalScale({2, 2, 2});
  // (0, 0, 1) doubled by the scale, turned to (2, 0, 0) by the yaw, then moved by 5 gives (7, 0,
  // 0).
  ExpectNear(child.Transform().Position(), {7, 0, 0});
  ExpectNear(child.Transform().LossyScale(), {2, 2, 2});

  child.Transform().SetParent(nullptr, true);
  ExpectNear(child.Transform().Position(), {7, 0, 0});
  ExpectNear(child.Transform().LocalScale(), {2, 2, 2});

  child.Transform().SetParent(&parent.Transform(), false);
  ExpectNear(child.Transform().LocalPosition(), {7, 0, 0});  // local kept, world moved
  ExpectNear(parent.Transform().InverseTransformPoint(child.Transform().Position()), {7, 0, 0});
}

TEST_F(TransformTest, SiblingOrder) {
  auto& root = Create("Root");
  auto& a = Create("A", &root);
  auto& b = Create("B", &root);
  auto& c = Create("C", &root);
  // The order becomes B, C, A, and then C, B, A after the next move.
  a.Transform().SetAsLastSibling();
  EXPECT_EQ(root.Transform().Child(0), &b.Transform());
  EXPECT_EQ(a.Transform().SiblingIndex(), 2);
  c.Transform().SetAsFirstSibling();
  EXPECT_EQ(c.Transform().SiblingIndex(), 0);
  EXPECT_EQ(root.Transform().Child(5), nullptr);
}

TEST_F(TransformTest, ParentingIntoOwnSubtreeIsRefused) {
  auto& a = Create("A");
  auto& b = Create("B", &a);
  // Accepting this would make a cycle without a root, so the call leaves both parents as they
  // were.
  a.Transform().SetParent(&b.Transform());
  EXPECT_EQ(a.Transform().Parent(), nullptr);
  EXPECT_EQ(b.Transform().Parent(), &a.Transform());
}

}  // namespace
}  // namespace platform
