/*
 * Checks how rectangles on a canvas are placed and measured. Most tests create objects under a
 * canvas, set anchors, pivot, size, scale or rotation, and compare the resulting ScreenRect with
 * pixels worked out by hand. Others cover the canvas scale factor, conversion between screen and
 * local points, the safe area and the horizontal layout. Sizes and positions are in canvas units,
 * which equal pixels only at scale 1; on a 540 × 960 screen two units make one pixel.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "platform/ui/Canvas.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "UiTestSupport.h"

namespace {
using namespace platform;

// Rectangles are (left, bottom, width, height), with y growing upwards. The tolerance absorbs
// float rounding, and the trace names the failing table row.
void ExpectRect(glm::vec4 actual, glm::vec4 expected, const char* what = "") {
  SCOPED_TRACE(what);
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
  EXPECT_NEAR(actual.z, expected.z, 1e-3f);
  EXPECT_NEAR(actual.w, expected.w, 1e-3f);
}

class RectTransformTest : public uitest::UiTest {};

// Inputs for one rectangle directly under the canvas. Its size is the anchor span times the parent
// size plus SizeDelta. Its pivot lies at the point the pivot fraction picks between the anchors,
// moved by Position.
struct AnchorCase {
  const char* Name;
  glm::vec2 AnchorMin, AnchorMax, Pivot, Position, SizeDelta;
  glm::vec4 ScreenRect;  // on a 1080 × 1920 screen at scale 1
};

TEST_F(RectTransformTest, AnchorsPivotAndOffsetsPlaceTheRectangle) {
  // For "stretched horizontally" the width is 1080 - 100 = 980 and the pivot is at x 540, so the
  // left edge is 540 - 490 = 50. For "stretched over a quarter" the pivot is at 810 + 10 = 820 and
  // the width 540, so the left edge is 550.
  const AnchorCase cases[] = {
      {"fixed at the centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {440, 910, 200, 100}},
      {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20, 100, 50}},
      {"top-right, pivot top-right", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 100}, {970, 1810, 100, 100}},
      {"pivot moves the box, not the point", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {0, 0}, {100, 100}, {540, 860, 100, 100}},
      {"stretched horizontally", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-100, 80}, {50, 920, 980, 80}},
      {"stretched both ways", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 1080, 1920}},
      {"stretched over a quarter", {0.5f, 0.5f}, {1, 1}, {0.5f, 0.5f}, {10, 0}, {0, 0}, {550, 960, 540, 960}},
  };
  SceneObject& canvas = MakeCanvas();
  for (const AnchorCase& c : cases) {
    SceneObject& o = Scene().CreateObject(c.Name, &canvas.Transform());
    auto& rect = o.AddComponent<RectTransform>();
    rect.SetAnchors(c.AnchorMin, c.AnchorMax);
    rect.SetPivot(c.Pivot);
    rect.SetAnchoredPosition(c.Position);
    rect.SetSizeDelta(c.SizeDelta);
    ExpectRect(rect.ScreenRect(), c.ScreenRect, c.Name);
  }
}

TEST_F(RectTransformTest, StretchWithInsetsLeavesTheInsetsOnEachSide) {
  SceneObject& canvas = MakeCanvas();
  SceneObject& panel = MakeRect("Panel", canvas, {0, 0}, {400, 300});
  SceneObject& inner = Scene().CreateObject("Inner", &panel.Transform());
  auto& rect = inner.AddComponent<RectTransform>();
  rect.SetPivot({0.2f, 0.9f});  // any pivot: the insets stay where they are
  // Insets run left, bottom, right, top: the left edge is 340 + 10 = 350, the bottom 810 + 20 =
  // 830, and the size 400 - 40 by 300 - 60.
  rect.Stretch({10, 20, 30, 40});
  // Panel: x 340..740, y 810..1110.
  ExpectRect(rect.ScreenRect(), {350, 830, 360, 240});
}

struct ScalerCase {
  glm::ivec2 Screen;
  float Match;
  float Scale;
};

// Match 0 follows the width and 1 the height, against a 1080 × 1920 reference. Between them the
// logarithms are blended: at 2160 × 1920 the ratios are 2 and 1, and halfway gives the square root
// of 2 rather than 1.5.
TEST_F(RectTransformTest, ScalerFollowsHeightWidthOrTheirLogBlend) {
  const ScalerCase cases[] = {
      {{1080, 1920}, 1.0f, 1.0f},   {{540, 960}, 1.0f, 0.5f},    {{1080, 2400}, 1.0f, 1.25f},
      {{1080, 2400}, 0.0f, 1.0f},   {{2160, 1920}, 0.5f, std::sqrt(2.0f)}, {{720, 1280}, 0.0f, 2.0f / 3.0f},
  };
  CanvasScaler scaler;
  for (const ScalerCase& c : cases) {
    scaler.MatchWidthOrHeight = c.Match;
    EXPECT_NEAR(scaler.ScaleFactorFor(glm::vec2(c.Screen)), c.Scale, 1e-5f) << c.Screen.x << "x" << c.Screen.y;
  }
}

TEST_F(RectTransformTest, HalfSizeScreenHalvesEveryPixelRectangle) {
  Screen::SetSize(540, 960);
  SceneObject& canvas = MakeCanvas();
  SceneObject& o = MakeRect("Box", canvas, {100, 0}, {200, 100});
  EXPECT_FLOAT_EQ(canvas.GetComponent<Canvas>()->ScaleFactor(), 0.5f);
  // The canvas keeps its size in units; only the scale factor follows the screen.
  EXPECT_EQ(canvas.GetComponent<Canvas>()->Size(), glm::vec2(1080, 1920));
  // The centre is 270 + 100 × 0.5 = 320, and half of the 100 pixel width to its left gives 270.
  ExpectRect(o.GetComponent<RectTransform>()->ScreenRect(), {270, 455, 100, 50});
}

TEST_F(RectTransformTest, ScaleAndRotationComeFromTheTransform) {
  SceneObject& canvas = MakeCanvas();
  SceneObject& o = MakeRect("Box", canvas, {0, 0}, {200, 100});
  auto& rect = *o.GetComponent<RectTransform>();
  o.Transform().SetLocalScale({2, 3, 0});  // z is ignored on the flat canvas
  ExpectRect(rect.ScreenRect(), {340, 810, 400, 300}, "scaled about the pivot");

  // The scale is reset so that the next rectangle shows the rotation alone.
  o.Transform().SetLocalScale({1, 1, 1});
  o.Transform().SetLocalEulerAngles({0, 0, 90});
  // ScreenRect is the upright box around the turned rectangle, so width and height trade places
  // about the same centre.
  ExpectRect(rect.ScreenRect(), {490, 860, 100, 200}, "turned a quarter");
  // A quarter turn counter-clockwise takes local +x to screen +y.
  const glm::vec2 tip = rect.LocalPointToScreenPoint({100, 0});
  EXPECT_NEAR(tip.x, 540, 1e-3f);
  EXPECT_NEAR(tip.y, 1060, 1e-3f);
}

// Half scale, a nested parent, a rotation and an uneven scale are combined, so a conversion that
// skips or misorders one of them does not bring the probe back. Local points are measured from the
// pivot.
TEST_F(RectTransformTest, ScreenAndLocalPointsConvertBothWays) {
  Screen::SetSize(540, 960);  // scale 0.5
  SceneObject& canvas = MakeCanvas();
  SceneObject& parent = MakeRect("Parent", canvas, {-200, 300}, {600, 400});
  SceneObject& child = MakeRect("Child", parent, {50, -40}, {100, 100});
  child.Transform().SetLocalEulerAngles({0, 0, 30});
  child.Transform().SetLocalScale({1.5f, 0.5f, 1});
  auto& rect = *child.GetComponent<RectTransform>();

  glm::vec2 local;
  ASSERT_TRUE(rect.ScreenPointToLocalPoint(rect.LocalPointToScreenPoint({0, 0}), local));
  EXPECT_NEAR(local.x, 0, 1e-3f);
  EXPECT_NEAR(local.y, 0, 1e-3f);
  // The pivot of the child, in pixels: canvas centre (270, 480) + (−200 + 50, 300 − 40) × 0.5.
  const glm::vec2 pivot = rect.LocalPointToScreenPoint({0, 0});
  EXPECT_NEAR(pivot.x, 195, 1e-3f);
  EXPECT_NEAR(pivot.y, 610, 1e-3f);
  const glm::vec2 probe{23.5f, -17.25f};
  ASSERT_TRUE(rect.ScreenPointToLocalPoint(rect.LocalPointToScreenPoint(probe), local));
  EXPECT_NEAR(local.x, probe.x, 1e-3f);
  EXPECT_NEAR(local.y, probe.y, 1e-3f);
  EXPECT_TRUE(rect.ContainsScreenPoint(pivot));

  // Zero width cannot be inverted, so the conversion reports failure and the containment test has
  // to answer false even at the pivot.
  child.Transform().SetLocalScale({0, 1, 1});
  EXPECT_FALSE(rect.ScreenPointToLocalPoint(pivot, local)) << "a rectangle scaled to nothing has no local points";
  EXPECT_FALSE(rect.ContainsScreenPoint(pivot));
}

TEST_F(RectTransformTest, SafeAreaAnchorsCoverTheSafeArea) {
  Screen::SetSize(540, 960);
  Screen::SetSafeArea({0, 40, 540, 860});  // a notch on top, a bar below
  glm::vec2 lo, hi;
  // The anchors are the safe area as fractions of the screen: the bottom is 40 / 960 and the top
  // 900 / 960. With no size delta the rectangle then covers exactly that area.
  SafeAreaAnchors(lo, hi);
  SceneObject& canvas = MakeCanvas();
  SceneObject& safe = Scene().CreateObject("Safe Area", &canvas.Transform());
  auto& rect = safe.AddComponent<RectTransform>();
  rect.SetPivot({0, 0});
  rect.SetAnchors(lo, hi);
  rect.SetSizeDelta({0, 0});
  ExpectRect(rect.ScreenRect(), {0, 40, 540, 860});
  // In UI units of the 1080 × 1920 canvas the safe area is twice as large.
  EXPECT_NEAR(rect.Size().y, 1720, 1e-3f);

  // An all-zero safe area counts as not set, and the anchors fall back to the whole screen.
  Screen::SetSafeArea(glm::vec4(0.0f));
  SafeAreaAnchors(lo, hi);
  EXPECT_EQ(lo, glm::vec2(0, 0));
  EXPECT_EQ(hi, glm::vec2(1, 1));
}

TEST_F(RectTransformTest, HorizontalLayoutPlacesChildrenWithPaddingAndSpacing) {
  SceneObject& canvas = MakeCanvas();
  SceneObject& row = MakeRect("Row", canvas, {0, 0}, {600, 100});  // x 240..840, y 910..1010
  auto& layout = row.AddComponent<HorizontalLayoutGroup>();
  layout.Padding = {10, 10, 5, 5};
  layout.Spacing = 20;
  SceneObject* items[3];
  // The starting position is far off, so the expected places can only come from the layout.
  for (int i = 0; i < 3; ++i) items[i] = &MakeRect("Item" + std::to_string(i), row, {999, 999}, {100, 50});
  SceneObject& hidden = MakeRect("Hidden", row, {0, 0}, {100, 50});
  // An inactive child takes no space. If it counted, the centred row would be 460 wide and start
  // at 310 instead of 370.
  hidden.SetActive(false);

  struct Case {
    TextAnchor Alignment;
    bool UseChildScale;
    float Scale;
    float FirstLeft, Step, Bottom, Width;
  };
  // Three items and two gaps take 3 × 100 + 2 × 20 = 340. Centred on x 540 they start at 370;
  // right-aligned they end at 840 - 10 = 830 and start at 490. At half scale the step is 50 + 20 =
  // 70.
  const Case cases[] = {
      {TextAnchor::MiddleLeft, false, 1.0f, 250, 120, 935, 100},
      {TextAnchor::MiddleCenter, false, 1.0f, 370, 120, 935, 100},
      {TextAnchor::LowerRight, false, 1.0f, 490, 120, 915, 100},
      {TextAnchor::UpperLeft, false, 1.0f, 250, 120, 955, 100},
      // Scaled children take their scaled width when asked to.
      {TextAnchor::MiddleLeft, true, 0.5f, 250, 70, 947.5f, 50},
  };
  for (const Case& c : cases) {
    layout.ChildAlignment = c.Alignment;
    layout.UseChildScale = c.UseChildScale;
    for (SceneObject* item : items) item->Transform().SetLocalScale(glm::vec3(c.Scale));
    layout.MarkForRebuild();
    ASSERT_TRUE(layout.NeedsRebuild());
    // Rebuild is called directly, so the positions can be checked without running a frame.
    layout.Rebuild();
    EXPECT_FALSE(layout.NeedsRebuild());
    for (int i = 0; i < 3; ++i) {
      const glm::vec4 r = items[i]->GetComponent<RectTransform>()->ScreenRect();
      SCOPED_TRACE(testing::Message() << "alignment " << static_cast<int>(c.Alignment) << " item " << i);
      EXPECT_NEAR(r.x, c.FirstLeft + c.Step * static_cast<float>(i), 1e-3f);
      EXPECT_NEAR(r.y, c.Bottom, 1e-3f);
      EXPECT_NEAR(r.z, c.Width, 1e-3f);
    }
  }
}

}  // namespace
