// The whole play scene as the game builds it: the shipped level 1 played to
// the end through the pointer, and a level that does not exist.

#include <optional>

#include <gtest/gtest.h>

#include "board/GridManager.h"
#include "board/PieceController.h"
#include "content/ingame/IngameScene.h"
#include "play/IngameManager.h"
#include "play/InputManager.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "platform/store/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "playerdata/PlayerDataHandler.h"
#include "screens/IngameViewController.h"
#include "sorting/HolderManager.h"
#include "sorting/BalloonController.h"
#include "sorting/PoolManager.h"
#include "tests/support/EngineFixture.h"

namespace {

using quillmoor::IngameManager;
using quillmoor::IngameState;
using quillmoor::PlayerDataHandler;

// Plays the scene made by BuildIngameScene with an in-memory player document. A test moves the
// pointer by setting the two fields and running a frame; the source installed in SetUp reads them
// each time it is called.
class IngameSceneTest : public testsupport::EngineTest {
 protected:
  platform::ScopedPrefs<platform::MemoryPreferenceStore> prefs;
  bool pressed = false;
  glm::vec2 pointer{0.0f};

  void SetUp() override {
    platform::Screen::SetSize(540, 960);
    // Marked before the scene is built, because an open tutorial would hold back the timer and the
    // rope check.
    PlayerDataHandler::UpdateWatchedTutorial();
    quillmoor::InputManager::ResetForTests();
    quillmoor::InputManager::SetPointerSource([this] {
      return std::optional<quillmoor::InputManager::PointerReading>(
          quillmoor::InputManager::PointerReading{pressed, pointer, glm::vec2(0.0f)});
    });
  }
  void TearDown() override {
    // The installed source captures this fixture and is held statically, so it has to be taken out
    // before the fixture is gone.
    quillmoor::InputManager::SetPointerSource({});
    quillmoor::InputManager::ResetForTests();
  }

  /// The piece a careful player taps next: one whose colour has a front
  /// holder with room; failing that, while no balloon waits, any piece a tap
  /// can pick. Null when it is better to wait.
  quillmoor::PieceController* NextPiece(IngameManager& controller) const {
    const size_t waiting = quillmoor::PoolManager::Instance->GetActionBalloons().size();
    quillmoor::PieceController* any = nullptr;
    for (const auto& ref : controller.GetGridManager()->listActivePiece) {
      auto* piece = ref.Get();
      if (!piece || piece->IsCompleted() || piece->IsScaling() || !piece->GetBalloonData()) continue;
      // Counts nine balloons for each cell of the piece. With a resilience of 50 and 10 balloons
      // waiting, a four-cell piece makes 46 and may go, while a five-cell piece makes 55 and is
      // passed over.
      const size_t released = 9 * piece->GetBalloonData()->positions.size();
      if (waiting + released > static_cast<size_t>(controller.RopeResilience())) continue;
      if (controller.GetHolderManager()->GetFrontHolderByColor(piece->GetBalloonData()->color)) return piece;
      // Remembers the first piece that fits the rope but has no matching front holder. It is used
      // only when nothing waits, so unmatched balloons do not pile up on one another.
      if (!any) any = piece;
    }
    return waiting == 0 ? any : nullptr;
  }
};

TEST_F(IngameSceneTest, LevelOneIsPlayedToTheWinThroughThePointer) {
  const quillmoor::IngameScene scene = quillmoor::BuildIngameScene(Scene(), {});
  ASSERT_NE(scene.Controller, nullptr);
  // Enough frames for the controller to set up and pass its start delay, as the state check below
  // requires.
  engine.RunFrames(15);
  IngameManager& controller = *scene.Controller;
  ASSERT_EQ(controller.GetIngameState(), IngameState::Ingame_Playing);
  ASSERT_EQ(controller.CurrentLevel(), 1);
  EXPECT_TRUE(scene.View->Owner().ActiveInHierarchy()) << "the scene's own view stands in for the view manager";
  EXPECT_EQ(scene.View->levelText->GetText(), "Level: 1");
  ASSERT_NE(controller.GetHolderManager(), nullptr);
  const int coinsBefore = PlayerDataHandler::GetTotalCoin();
  // The number of holders is what the coin total is compared with at the end.
  const size_t holders = quillmoor::HolderManager::BuildHolderColors(controller.GetLevelData()).size();
  ASSERT_GT(holders, 0u);

  // Every half second, tap what a careful player would.
  int taps = 0;
  // At most 600 steps of up to 30 frames, or 18000 frames and five minutes of game time. A level
  // that is never won thus leaves the loop and fails the state check below.
  for (int step = 0; step < 600 && controller.GetIngameState() == IngameState::Ingame_Playing; ++step) {
    if (quillmoor::PieceController* piece = NextPiece(controller)) {
      const glm::vec3 screen = platform::Camera::Main()->WorldToScreenPoint(piece->GetTransform().Position());
      pointer = {screen.x, screen.y};
      pressed = true;
      engine.RunFrames(1);
      pressed = false;
      engine.RunFrames(1);
      // Adds 1 only when the tap released the piece. A tap without effect is not an error, as a
      // later step chooses again.
      taps += piece->IsCompleted();
    }
    engine.RunFrames(28);
  }
  EXPECT_GT(taps, 0);
  ASSERT_EQ(controller.GetIngameState(), IngameState::Ingame_CompleteLevel);
  EXPECT_GE(controller.CurrentStar(), 1);
  EXPECT_EQ(PlayerDataHandler::GetCurrentLevel(), 2);
  EXPECT_EQ(PlayerDataHandler::GetStar(1), controller.CurrentStar());
  // Each completed holder's coin flies to the counter and is paid on arrival.
  engine.RunFrames(60);
  // Each holder is worth one coin, so a level with 12 holders would raise the total by 12.
  EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), coinsBefore + static_cast<int>(holders));
}

TEST_F(IngameSceneTest, MissingTestLevelSaysSoAndOffersTheWayHome) {
  const quillmoor::IngameScene scene = quillmoor::BuildIngameScene(Scene(), {.TestLevel = 9999});
  engine.RunFrames(30);
  // A level that cannot be loaded ends in the game-over state without being played. The view then
  // swaps the star panel for the notice and keeps the home button as the way out.
  EXPECT_EQ(scene.Controller->GetIngameState(), IngameState::Ingame_GameOver);
  EXPECT_EQ(scene.Controller->CurrentLevel(), 9999);
  EXPECT_TRUE(scene.View->unavailablePanel->ActiveInHierarchy());
  EXPECT_EQ(scene.View->unavailableText->GetText(), "Level 9999 is not available yet");
  EXPECT_TRUE(scene.View->homeButton->Owner().ActiveInHierarchy());
  EXPECT_FALSE(scene.View->starPanel->Owner().ActiveInHierarchy());
}

}  // namespace
