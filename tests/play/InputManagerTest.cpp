/*
 * Feeds InputManager hand-made pointer readings and checks the press edges, UI filtering and
 * fallback values it reports. The fixture builds a canvas with one panel and installs a pointer
 * source that reads the fixture's own fields; Sample writes those fields and runs one Update, and
 * the queries that follow describe that frame. The manager is used through static calls, so its
 * state is reset on both sides of each fixture test. The plane test at the end needs none of this
 * and calls Raycast directly.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "play/InputManager.h"

namespace quillmoor {
namespace {

// A 1080 × 1920 screen with one UI panel over its lower half, and a pointer
// the test moves by hand.
class InputManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InputManager::ResetForTests();
    platform::Screen::SetSize(1080, 1920);
    InputManager::SetPointerSource([this]() -> std::optional<InputManager::PointerReading> {
      // An empty optional stands for a missing device, whatever position and press the test has
      // stored in pointer.
      if (!hasPointer) return std::nullopt;
      return pointer;
    });
    auto& canvas = engine.ActiveScene().CreateObject("Canvas");
    canvas.AddComponent<platform::RectTransform>();
    canvas.AddComponent<platform::Canvas>();
    canvas.AddComponent<platform::CanvasScaler>();
    auto& panel = engine.ActiveScene().CreateObject("Panel", &canvas.Transform());
    // The panel's centre lies 480 below mid-screen, at y = 960 - 480 = 480, and its height of 960
    // spans y 0 to 960. So OverUi at y 400 is inside it and OverBoard at y 1500 is outside.
    panel.AddComponent<platform::RectTransform>().Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, -480}, {1080, 960});
    panel.AddComponent<platform::Image>();
    panelObject = &panel;
    // The event system gets a constant default state, so moving the test's pointer reaches
    // InputManager alone.
    engine.ActiveScene().CreateObject("EventSystem").AddComponent<platform::EventSystem>().PointerSource = [] {
      return platform::PointerState{};
    };
    InputManager::Initialize();
  }
  void TearDown() override {
    // The installed source captures this fixture, so it must not be called once the fixture is
    // gone.
    InputManager::ResetForTests();
    platform::Screen::SetSize(540, 960);
  }
  // One sampled frame with the pointer at p, pressed or not.
  void Sample(glm::vec2 p, bool pressed) {
    pointer.Position = p;
    pointer.Pressed = pressed;
    // Update pulls the two fields through the source, so they have to be set before it runs.
    InputManager::Update();
  }

  static constexpr glm::vec2 OverUi{540, 400};
  static constexpr glm::vec2 OverBoard{540, 1500};
  platform::Engine engine;
  InputManager::PointerReading pointer;
  bool hasPointer = true;
  platform::SceneObject* panelObject = nullptr;
};

TEST_F(InputManagerTest, APressHeldForSeveralFramesGivesOneDownAndOneUp) {
  int downs = 0, ups = 0, held = 0;
  // Pressed in the second to fifth frames: held counts 4, the down falls in the second and the up
  // in the sixth. The last frame shows that the up is not repeated.
  const bool frames[] = {false, true, true, true, true, false, false};
  for (bool pressed : frames) {
    Sample(OverBoard, pressed);
    downs += InputManager::GetMouseButtonDown(true);
    ups += InputManager::GetMouseButtonUp(true);
    held += InputManager::GetMouseButton(true);
  }
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(held, 4);
}

TEST_F(InputManagerTest, APressBegunOverTheUiAndEndedOnTheBoard) {
  Sample(OverUi, false);
  Sample(OverUi, true);
  EXPECT_TRUE(InputManager::IsPointerOverUI());
  // With true, a press over the UI is left out; with false, the same press counts.
  EXPECT_FALSE(InputManager::GetMouseButtonDown(true));
  EXPECT_TRUE(InputManager::GetMouseButtonDown(false));
  Sample(OverBoard, true);
  EXPECT_TRUE(InputManager::GetMouseButton(true));  // held, and not over the UI now
  Sample(OverBoard, false);
  // The release looks at where the press began.
  EXPECT_FALSE(InputManager::GetMouseButtonUp(true));
  EXPECT_TRUE(InputManager::GetMouseButtonUp(false));
}

TEST_F(InputManagerTest, UiQueriesFindThePanelUnderThePointer) {
  Sample(OverUi, false);
  EXPECT_EQ(InputManager::GetCurrentUIObject(), panelObject);
  EXPECT_TRUE(InputManager::IsTouchingUIObject(panelObject));
  EXPECT_FALSE(InputManager::IsTouchingUIObject(nullptr));
  Sample(OverBoard, false);
  EXPECT_EQ(InputManager::GetCurrentUIObject(), nullptr);
  // The same point that hit the panel above must stop counting as UI once the panel is inactive.
  panelObject->SetActive(false);
  Sample(OverUi, false);
  EXPECT_FALSE(InputManager::IsPointerOverUI());
}

TEST_F(InputManagerTest, WithoutAPointerDeviceNothingIsPressed) {
  hasPointer = false;
  for (int i = 0; i < 3; ++i) {
    // The source returns nothing here, so neither this position nor the press reaches the manager,
    // and both vectors below stay zero.
    Sample(OverBoard, true);
    EXPECT_FALSE(InputManager::GetMouseButtonDown(false));
    EXPECT_FALSE(InputManager::GetMouseButton(false));
  }
  EXPECT_EQ(InputManager::GetMousePosition(), glm::vec2(0.0f));
  EXPECT_EQ(InputManager::GetPointerDelta(), glm::vec2(0.0f));
}

TEST_F(InputManagerTest, UpdateBeforeInitializeWarnsOnceThenWorks) {
  // Undoes the Initialize from SetUp, after which the source is installed again.
  InputManager::ResetForTests();
  InputManager::SetPointerSource([this]() -> std::optional<InputManager::PointerReading> { return pointer; });
  platform::LogCapture log;
  Sample(OverBoard, false);
  Sample(OverBoard, true);
  EXPECT_TRUE(InputManager::GetMouseButtonDown(false));
  // Two updates ran, yet the warning is logged once, and the press in the second was still seen.
  EXPECT_EQ(log.Count("[InputManager] Update() called before Initialize(). Call InputManager.Initialize() in "), 1);
}

TEST_F(InputManagerTest, WorldPositionWithoutACameraIsTheOrigin) {
  // The fixture creates no camera and supplies no touches, so each query below has to return its
  // fallback, even for a negative index.
  Sample(OverBoard, false);
  EXPECT_EQ(InputManager::GetWorldPosition(0.0f), glm::vec3(0.0f));
  EXPECT_EQ(InputManager::GetTouchPosition(3), glm::vec2(0.0f));
  EXPECT_EQ(InputManager::GetTouchPhase(-1), platform::TouchPhase::Canceled);
  EXPECT_FALSE(InputManager::IsTouchOverUI(0));
}

TEST(PlaneTest, RaysMeetPlanesAheadOnly) {
  const platform::Plane ground = platform::Plane::FromNormalAndPoint({0, 1, 0}, {0, 2, 0});
  struct Case {
    glm::vec3 origin, direction;
    bool hits;
    float distance;
  };
  // The plane is y = 2. From y 10 straight down the distance is 8; upwards it lies behind the ray,
  // and sideways the ray is parallel. From y -1 upwards it is 3, so a hit from below counts too.
  for (const Case c : {Case{{0, 10, 0}, {0, -1, 0}, true, 8}, Case{{0, 10, 0}, {0, 1, 0}, false, 0},
                       Case{{0, 10, 0}, {1, 0, 0}, false, 0}, Case{{0, -1, 0}, {0, 1, 0}, true, 3}}) {
    float enter = 0;
    EXPECT_EQ(ground.Raycast({c.origin, c.direction}, enter), c.hits);
    if (c.hits) {
      EXPECT_FLOAT_EQ(enter, c.distance);
    }
  }
}

}  // namespace
}  // namespace quillmoor
