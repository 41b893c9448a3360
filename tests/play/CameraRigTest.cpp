/*
 * Drives a camera rig frame by frame and checks how it fits its field of view to the screen, picks
 * a camera position for a level width, shakes, and glides to a target; a last test measures a
 * separate turntable. MakeRig builds the rig inactive, fills in its camera and table, then
 * activates it so that it starts up fully wired. Timings assume frames of 1/60 s.
 */
#include <gtest/gtest.h>

#include "platform/core/Screen.h"
#include "play/CameraParentController.h"
#include "play/CameraRotator.h"
#include "tests/support/EngineFixture.h"

namespace quillmoor {
namespace {

class CameraRigTest : public testsupport::EngineTest {
 protected:
  void SetUp() override { platform::Screen::SetSize(1080, 1920); }
  // The screen size is shared state outside the fixture, so it is put back for whichever test runs
  // next.
  void TearDown() override { platform::Screen::SetSize(540, 960); }

  // A rig with its camera, the camera authored at 60° and placed at (1, 5, -3).
  CameraParentController& MakeRig() {
    auto& rig = Create("Rig");
    rig.SetActive(false);  // wire it up before it is created
    auto& camObject = Create("Camera", &rig);
    auto& cam = camObject.AddComponent<platform::Camera>();
    cam.FieldOfView = 60.0f;
    camObject.Transform().SetPosition({1, 5, -3});
    auto& controller = rig.AddComponent<CameraParentController>();
    controller.cam = &cam;
    // A row is the lowest width, the highest width, then the camera's y and z. The ranges overlap
    // on purpose: 9 and 10 match the first two rows and 11 to 13 the last two, so row order
    // decides.
    controller.cameraConfigs = {{8, 10, 12.0f, -9.0f}, {9, 13, 20.0f, -15.0f}, {11, 13, 30.0f, -20.0f}};
    rig.SetActive(true);
    return controller;
  }
};

TEST_F(CameraRigTest, NarrowScreensWidenTheVerticalFieldOfView) {
  struct Case {
    int width, height;
    float fov;
  };
  // Below 9:16 the horizontal view is held and the vertical one grows. For 1080 × 2340 the factor
  // is 0.5625 / 0.4615 = 1.21875, and 2 × atan(tan 30° × 1.21875) = 70.26°. The other two screens
  // are 9:16 or wider and keep the authored 60°.
  for (const Case c : {Case{1080, 2340, 70.26f}, Case{1080, 1920, 60.0f}, Case{1536, 2048, 60.0f}}) {
    // Set before the rig is made, because no frame runs here: the fit has to happen on activation.
    platform::Screen::SetSize(c.width, c.height);
    auto& rig = MakeRig();
    EXPECT_NEAR(rig.MainCamera()->FieldOfView, c.fov, 0.01f) << c.width << "x" << c.height;
    EXPECT_FLOAT_EQ(rig.ReferenceVerticalFov(), 60.0f);
  }
}

TEST_F(CameraRigTest, AResizeReFitsOnTheNextFrame) {
  auto& rig = MakeRig();
  Frames(1);
  EXPECT_NEAR(rig.MainCamera()->FieldOfView, 60.0f, 1e-4f);
  platform::Screen::SetSize(1080, 2340);
  Frames(1);
  EXPECT_NEAR(rig.MainCamera()->FieldOfView, 70.26f, 0.01f);
  platform::Screen::SetSize(1920, 1080);  // landscape: wider than 9:16
  Frames(1);
  // Back to exactly the authored angle, which shows that the fit starts from the stored reference
  // and not from the 70.26° of the frame before.
  EXPECT_NEAR(rig.MainCamera()->FieldOfView, 60.0f, 1e-4f);
}

TEST_F(CameraRigTest, TheFirstMatchingRowPlacesTheCamera) {
  auto& rig = MakeRig();
  struct Case {
    int width;
    glm::vec3 expected;
  };
  // 9 fits the first two rows and takes the first; 14 fits none: unmoved.
  for (const Case c : {Case{9, {1, 12, -9}}, Case{12, {1, 20, -15}}, Case{14, {1, 20, -15}}}) {
    rig.SetCameraWithLevel(c.width);
    EXPECT_EQ(rig.CameraTrans()->Position(), c.expected) << c.width;
  }
}

TEST_F(CameraRigTest, AShakeLastsAThirdOfASecondStaysInItsPlaneAndComesBack) {
  auto& rig = MakeRig();
  rig.GetTransform().SetPosition({2, 3, 4});
  rig.Shake(0.2f);
  Frames(11);  // still waiting out the 0.2 s delay (it ends on frame 12)
  EXPECT_EQ(rig.GetTransform().Position(), glm::vec3(2, 3, 4));
  bool moved = false;
  int shakingFrames = 0;
  // Runs until the shake's task ends; the cap of 100 keeps a shake that never finishes from
  // hanging the test.
  while (rig.RunningTaskCount() > 0 && shakingFrames < 100) {
    Frames(1);
    ++shakingFrames;
    const glm::vec3 p = rig.GetTransform().Position();
    EXPECT_FLOAT_EQ(p.z, 4.0f);
    // Offsets stay within a radius of 0.25 around the resting place, with a little room for float
    // error.
    EXPECT_LE(glm::length(p - glm::vec3(2, 3, 4)), 0.25f + 1e-5f);
    moved |= p != glm::vec3(2, 3, 4);
  }
  EXPECT_TRUE(moved);
  // 0.5 of budget at 1.5 per second: 20 frames of 1/60 s, then one to settle.
  EXPECT_NEAR(shakingFrames, 21, 1);
  // Compared exactly: the rig must return to its starting position, not to somewhere near it.
  EXPECT_EQ(rig.GetTransform().Position(), glm::vec3(2, 3, 4));
}

TEST_F(CameraRigTest, MovingGlidesToTheTargetAndCallsBackOnce) {
  auto& rig = MakeRig();
  int calls = 0;
  rig.MoveToPosition(0.0f, {0, 0, 10}, [&] { ++calls; });
  Frames(23);  // halfway through 0.75 s the smoothstep is at one half
  // After 23 of 45 frames t is about 0.511 and 3t² - 2t³ gives about 0.517, so z is near 5.2. The
  // tolerance also covers one step more or less.
  EXPECT_NEAR(rig.GetTransform().Position().z, 5.0f, 0.5f);
  // 53 frames in total, well past the 45 the move needs, so a callback repeated after arrival
  // would show in the count.
  Frames(30);
  EXPECT_EQ(rig.GetTransform().Position(), glm::vec3(0, 0, 10));
  EXPECT_EQ(calls, 1);
}

TEST_F(CameraRigTest, TheRotatorTurnsTenDegreesASecondTheNegativeWay) {
  auto& o = Create("Turntable");
  o.AddComponent<CameraRotator>();
  Frames(1);
  const glm::vec3 before = o.Transform().Forward();
  Frames(60);
  const glm::vec3 after = o.Transform().Forward();
  // The y part of the cross product keeps the sign of the turn, which the angle from the dot
  // product alone would lose.
  const float turned = glm::degrees(std::atan2(glm::cross(before, after).y, glm::dot(before, after)));
  EXPECT_NEAR(turned, -10.0f, 0.01f);
}

}  // namespace
}  // namespace quillmoor
