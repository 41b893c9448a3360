/*
 * Checks the camera's conversions between world and screen, and the rule that picks the main
 * camera. Screen points are in pixels from the bottom-left corner, with z as the depth in front of
 * the camera, so a point can be converted there and back. The main-camera tests change depth,
 * enabled state, scene order and engine, and ask for the main camera after each change, so a stale
 * choice would show.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "tests/support/EngineFixture.h"

namespace {

class CameraTest : public testsupport::EngineTest {
 protected:
  // The screen size is shared by all tests, so a portrait size is set for each test and 540 × 960
  // is put back afterwards.
  void SetUp() override { platform::Screen::SetSize(1080, 1920); }
  void TearDown() override { platform::Screen::SetSize(540, 960); }

  // A camera above and behind the origin, looking down a little and turned
  // a little, so no axis lines up by accident.
  platform::Camera& MakeCamera() {
    platform::SceneObject& o = Create("Camera");
    o.Transform().SetPosition({1.0f, 4.0f, -8.0f});
    o.Transform().SetLocalEulerAngles({25.0f, 10.0f, 0.0f});
    return o.AddComponent<platform::Camera>();
  }
};

TEST_F(CameraTest, PointsToTheCameraRightAndAboveLandRightOfAndAboveCentre) {
  platform::SceneObject& o = Create("Camera");
  platform::Camera& camera = o.AddComponent<platform::Camera>();
  // An unmoved camera sits at the origin and looks along +z, so a point straight ahead lands at
  // the middle of 1080 × 1920 with its distance as z.
  const glm::vec3 ahead = camera.WorldToScreenPoint({0, 0, 5});
  EXPECT_NEAR(ahead.x, 540.0f, 1e-3f);
  EXPECT_NEAR(ahead.y, 960.0f, 1e-3f);
  EXPECT_NEAR(ahead.z, 5.0f, 1e-4f);

  const glm::vec3 right = camera.WorldToScreenPoint({1, 0, 5});
  EXPECT_GT(right.x, 540.0f + 10.0f) << "a point on the camera's +x side must be drawn right of centre";
  const glm::vec3 up = camera.WorldToScreenPoint({0, 1, 5});
  EXPECT_GT(up.y, 960.0f + 10.0f) << "screen y grows upwards";

  // Turned 90 degrees about y the camera looks along world +x; world -z is now to its right.
  o.Transform().SetLocalEulerAngles({0, 90, 0});
  // Guards against a mirrored image that would only show up once the camera is turned.
  EXPECT_GT(camera.WorldToScreenPoint({5, 0, -1}).x, 540.0f + 10.0f);
}

TEST_F(CameraTest, ScreenAndWorldPointsRoundTrip) {
  platform::Camera& camera = MakeCamera();
  const glm::vec3 worldPoints[] = {{0, 0, 0}, {2.5f, -1.0f, 3.0f}, {-3.0f, 2.0f, 10.0f}, {0.5f, 0.5f, -2.0f}};
  for (const glm::vec3& world : worldPoints) {
    const glm::vec3 screen = camera.WorldToScreenPoint(world);
    // The depth in screen.z is what makes the way back unique; a pixel alone would fit a whole
    // line of points.
    const glm::vec3 back = camera.ScreenToWorldPoint(screen);
    EXPECT_NEAR(glm::distance(world, back), 0.0f, 1e-3f) << world.x << "," << world.y << "," << world.z;
  }
  // Two opposite corners and an inner pixel at different depths. The tolerance below is looser
  // because it is in pixels.
  const glm::vec3 screenPoints[] = {{0, 0, 1}, {1080, 1920, 7}, {300, 1500, 0.5f}};
  for (const glm::vec3& screen : screenPoints) {
    const glm::vec3 again = camera.WorldToScreenPoint(camera.ScreenToWorldPoint(screen));
    EXPECT_NEAR(glm::distance(screen, again), 0.0f, 1e-2f);
  }
}

TEST_F(CameraTest, ScreenPointRayStartsOnTheNearPlaneAndPassesUnderThePixel) {
  platform::Camera& camera = MakeCamera();
  const glm::vec2 pixel{200.0f, 1300.0f};
  const platform::Ray ray = camera.ScreenPointToRay(pixel);
  EXPECT_NEAR(glm::length(ray.Direction), 1.0f, 1e-5f);
  // Screen z is depth, so an origin on the near plane must read back as the near clip distance.
  EXPECT_NEAR(camera.WorldToScreenPoint(ray.Origin).z, camera.NearClipPlane, 1e-4f);
  // Every point along the ray has to project to the same pixel, near or far; a wrong direction
  // would drift with distance.
  for (float distance : {1.0f, 10.0f, 100.0f}) {
    const glm::vec3 onScreen = camera.WorldToScreenPoint(ray.GetPoint(distance));
    EXPECT_NEAR(onScreen.x, pixel.x, 0.05f);
    EXPECT_NEAR(onScreen.y, pixel.y, 0.05f);
  }
  const platform::Ray centre = camera.ScreenPointToRay(glm::vec2(540, 960));
  // Two unit vectors with a dot product of 1 are parallel, so the centre ray runs along the
  // camera's forward axis.
  EXPECT_NEAR(glm::dot(centre.Direction, camera.GetTransform().Forward()), 1.0f, 1e-5f);
}

TEST_F(CameraTest, AspectFollowsTheScreenAndWidensTheView) {
  platform::Camera& camera = MakeCamera();
  EXPECT_FLOAT_EQ(camera.Aspect(), 1080.0f / 1920.0f);
  const glm::vec3 point{3.0f, 0.0f, 2.0f};
  // Offset from the centre as a fraction of the width, so that the two screen sizes can be
  // compared.
  const float portraitOffset = camera.WorldToScreenPoint(point).x / 1080.0f - 0.5f;
  platform::Screen::SetSize(1920, 1080);
  // The aspect is read again after the resize on the same camera, so it must not be fixed at
  // creation.
  EXPECT_FLOAT_EQ(camera.Aspect(), 1920.0f / 1080.0f);
  // With the vertical angle kept, the fraction shrinks by the ratio of the aspects, 0.5625 / 1.778
  // ≈ 0.32.
  const float landscapeOffset = camera.WorldToScreenPoint(point).x / 1920.0f - 0.5f;
  // Same vertical angle, wider screen: the point sits nearer the centre in screen fractions.
  EXPECT_LT(std::abs(landscapeOffset), std::abs(portraitOffset));
}

TEST_F(CameraTest, MainCameraIsTheEnabledOneWithTheLowestDepth) {
  // With no camera in the scene the answer is null, so callers have to allow for it.
  EXPECT_EQ(platform::Camera::Main(), nullptr);
  platform::Camera& back = Create("Back").AddComponent<platform::Camera>();
  platform::Camera& front = Create("Front").AddComponent<platform::Camera>();
  back.Depth = 1.0f;
  front.Depth = -1.0f;
  EXPECT_EQ(platform::Camera::Main(), &front);
  front.SetEnabled(false);
  EXPECT_EQ(platform::Camera::Main(), &back);
  // Deactivating the owner takes the camera out just as disabling the component does.
  back.Owner().SetActive(false);
  EXPECT_EQ(platform::Camera::Main(), nullptr);
}

TEST_F(CameraTest, OfEquallyDeepCamerasTheFirstInSceneOrderIsMainWhateverOrderTheyWereEnabledIn) {
  platform::Camera& first = Create("First").AddComponent<platform::Camera>();
  platform::Camera& second = Create("Second").AddComponent<platform::Camera>();
  first.SetEnabled(false);
  first.SetEnabled(true);  // now enabled after the second
  // Depths are equal here, so scene order decides and the later enabling must not count.
  EXPECT_EQ(platform::Camera::Main(), &first);
  second.Depth = -2.0f;
  EXPECT_EQ(platform::Camera::Main(), &second);
  // Back to a tie, now at another depth and set in the reverse order; scene order decides again.
  first.Depth = -2.0f;
  EXPECT_EQ(platform::Camera::Main(), &first);
}

TEST_F(CameraTest, MainCameraFollowsDestroyedAndNewlyActivatedCameras) {
  platform::Camera& kept = Create("Kept").AddComponent<platform::Camera>();
  // Puts this camera behind the other one, which keeps its default depth and so wins once it is
  // active.
  kept.Depth = 1.0f;
  platform::SceneObject& holder = Create("Holder");
  holder.SetActive(false);
  platform::Camera& hidden = Create("Hidden", &holder).AddComponent<platform::Camera>();
  EXPECT_EQ(platform::Camera::Main(), &kept) << "a camera under an inactive parent is not enabled";
  holder.SetActive(true);
  EXPECT_EQ(platform::Camera::Main(), &hidden);
  // Destroying the parent takes the camera beneath it along, and the choice falls back to the one
  // left.
  engine.DestroyImmediate(holder);
  EXPECT_EQ(platform::Camera::Main(), &kept);
  engine.DestroyImmediate(kept);
  EXPECT_EQ(platform::Camera::Main(), nullptr);
}

TEST_F(CameraTest, AnotherEnginesCameraIsNeverMain) {
  platform::Camera& outer = Create("Outer").AddComponent<platform::Camera>();
  {
    // While it lives, this second engine is the one the lookup works on.
    platform::Engine inner;
    EXPECT_EQ(platform::Camera::Main(), nullptr) << "the outer engine's camera belongs to no scene of this one";
    platform::Camera& own = inner.ActiveScene().CreateObject("Own").AddComponent<platform::Camera>();
    // A greater depth than the outer camera's, so it would lose if both were considered.
    own.Depth = 5.0f;
    EXPECT_EQ(platform::Camera::Main(), &own);
  }
  // Once the inner engine is destroyed, the lookup returns to the outer one and its camera.
  EXPECT_EQ(platform::Camera::Main(), &outer);
}

}  // namespace
