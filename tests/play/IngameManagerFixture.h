#pragma once
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/vec2.hpp>

#include "board/CellController.h"
#include "board/GridManager.h"
#include "board/LevelLoader.h"
#include "board/PieceController.h"
#include "play/IngameManager.h"
#include "play/InputManager.h"
#include "platform/core/Resources.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "platform/store/PreferenceStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "playerdata/PlayerDataHandler.h"
#include "screens/IngameViewController.h"
#include "sorting/BalloonController.h"
#include "sorting/PoolManager.h"
#include "tests/support/EngineFixture.h"

namespace ingametest {

using quillmoor::IngameManager;
using quillmoor::IngameState;
using quillmoor::ViewType;

/// Stands in for the view manager: notes which view was asked for and when.
class RecordingViews : public quillmoor::ViewPresenter {
 public:
  struct Shown {
    ViewType Type;
    double At;  ///< game seconds since the engine started
  };
  RecordingViews() { Register(); }
  void OnShowView(ViewType viewType) override {
    shown.push_back({viewType, platform::Time::SinceStart()});
    if (viewType == ViewType::INGAME_VIEW && ingame) {
      ingame->Owner().SetActive(true);
      ingame->OnShow();
    }
  }
  std::vector<Shown> shown;
  /// Shown, as the view manager would, when the in-game view is asked for.
  quillmoor::BaseViewController* ingame = nullptr;

  int Count(ViewType type) const {
    int n = 0;
    for (const Shown& s : shown) n += s.Type == type;
    return n;
  }
  std::optional<double> FirstAt(ViewType type) const {
    for (const Shown& s : shown)
      if (s.Type == type) return s.At;
    return std::nullopt;
  }
};

/// A level of single-cell pieces at the given cells, colour 0, on a 5 × 5 board.
inline quillmoor::LevelData SmallLevel(std::vector<quillmoor::GridPosition> pieces, float seconds = 180.0f,
                                       int ropeResilience = 50) {
  quillmoor::LevelData level;
  level.InitializeGrid(5, 5);
  level.gridData->FillAll();
  level.InitializeDefaultPowerUps();
  level.totalLevelTime = seconds;
  level.threeStarPercent = 90.0f;
  level.twoStarPercent = 60.0f;
  level.oneStarPercent = 30.0f;
  level.ropeResilience = ropeResilience;
  quillmoor::BalloonLayerData layer(0);
  for (quillmoor::GridPosition p : pieces) {
    quillmoor::BalloonData piece(level.GetNextBalloonID() + static_cast<int32_t>(layer.balloons.size()),
                                 quillmoor::PuzzleColor::Color_0);
    piece.positions = {p};
    layer.balloons.push_back(piece);
  }
  level.balloonLayers.push_back(layer);
  return level;
}

/// A play scene small enough to read: an in-memory player document, level
/// files in a scratch asset folder, bare board templates, the pools, the
/// board under a camera looking straight down, a strip of UI along the
/// bottom of the screen, the parts of the in-game view the controller talks
/// to, and a scripted pointer. Frames are 1/60 s.
class IngameTest : public testsupport::EngineTest {
 protected:
  platform::ScopedPrefs<platform::MemoryPreferenceStore> prefs;
  std::filesystem::path assetRoot;
  std::vector<std::string> savedRoots;
  RecordingViews views;

  platform::Camera* camera = nullptr;
  quillmoor::PoolManager* pools = nullptr;
  quillmoor::GridManager* board = nullptr;
  quillmoor::IngameViewController* view = nullptr;
  platform::Text* timeText = nullptr;
  platform::Text* balloonText = nullptr;
  IngameManager* controller = nullptr;

  // The scripted pointer.
  bool pressed = false;
  glm::vec2 pointer{500.0f, 500.0f};

  void SetUp() override {
    platform::Screen::SetSize(1000, 1000);
    assetRoot = std::filesystem::temp_directory_path() /
                ("quillmoor-ingame-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(assetRoot / "Levels");
    savedRoots = platform::Resources::Roots();
    platform::Resources::SetRoots({assetRoot.string()});
    platform::Resources::ClearCache();
    quillmoor::InputManager::ResetForTests();
    quillmoor::InputManager::SetPointerSource([this] {
      return std::optional<quillmoor::InputManager::PointerReading>(
          quillmoor::InputManager::PointerReading{pressed, pointer, glm::vec2(0.0f)});
    });
  }

  void TearDown() override {
    quillmoor::InputManager::SetPointerSource({});
    quillmoor::InputManager::ResetForTests();
    platform::Resources::SetRoots(savedRoots);
    platform::Resources::ClearCache();
    std::error_code ignored;
    std::filesystem::remove_all(assetRoot, ignored);
  }

  void WriteLevel(int number, const quillmoor::LevelData& level) {
    quillmoor::LevelData copy = level;
    copy.levelNumber = number;
    std::ofstream(assetRoot / "Levels" / ("Level_" + std::to_string(number) + ".json")) << quillmoor::LevelLoader::WriteLevel(copy);
    platform::Resources::ClearCache();
  }

  /// Builds the scene; the controller sets up on the first frame. With a
  /// test level it plays that, otherwise the player's level from the files.
  void Build(std::shared_ptr<const quillmoor::LevelData> testLevel = nullptr, std::string testName = "Level_1") {
    platform::SceneObject& cameraObject = Create("Main Camera");
    cameraObject.Transform().SetPosition({0.0f, 10.0f, 0.0f});
    cameraObject.Transform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    camera = &cameraObject.AddComponent<platform::Camera>();

    auto& templates = engine.Templates();
    if (!templates.IsRegistered("Cell")) {
      templates.Register("Cell", [](platform::SceneObject& root) { root.AddComponent<quillmoor::CellController>(); });
      templates.Register("Piece", [](platform::SceneObject& root) { root.AddComponent<quillmoor::PieceController>(); });
      templates.Register("Balloon", [](platform::SceneObject& root) { root.AddComponent<quillmoor::BalloonController>(); });
    }
    pools = &Create("Pools").AddComponent<quillmoor::PoolManager>();
    pools->cellControllerTemplate = templates.Get("Cell")->GetComponent<quillmoor::CellController>();
    pools->pieceControllerTemplate = templates.Get("Piece")->GetComponent<quillmoor::PieceController>();
    pools->balloonControllerTemplate = templates.Get("Balloon")->GetComponent<quillmoor::BalloonController>();
    board = &Create("Board").AddComponent<quillmoor::GridManager>();

    auto& eventSystem = Create("EventSystem").AddComponent<platform::EventSystem>();
    eventSystem.PointerSource = [] { return platform::PointerState{}; };
    platform::SceneObject& canvas = Create("Canvas");
    canvas.AddComponent<platform::RectTransform>();
    canvas.AddComponent<platform::Canvas>();
    // A button-like strip along the bottom 100 pixels.
    platform::SceneObject& strip = Create("Strip", &canvas);
    strip.AddComponent<platform::RectTransform>().Place({0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 0.0f}, {1000.0f, 100.0f});
    strip.AddComponent<platform::Image>();

    platform::SceneObject& viewObject = Create("IngameView", &canvas);
    viewObject.AddComponent<platform::RectTransform>().Stretch();
    view = &viewObject.AddComponent<quillmoor::IngameViewController>();
    platform::SceneObject& stars = Create("StarPanel", &viewObject);
    view->starPanel = &stars.AddComponent<quillmoor::StarPanelController>();
    timeText = &Create("Time", &stars).AddComponent<platform::Text>();
    timeText->RaycastTarget = false;
    view->starPanel->timeText = timeText;
    platform::SceneObject& balloons = Create("BalloonPanel", &viewObject);
    view->balloonPanel = &balloons.AddComponent<quillmoor::BalloonPanelController>();
    balloonText = &Create("Text", &balloons).AddComponent<platform::Text>();
    balloonText->RaycastTarget = false;
    view->balloonPanel->balloonText = balloonText;
    platform::SceneObject& message = Create("MessagePanel", &viewObject);
    view->messagePanel = &message.AddComponent<quillmoor::MessagePanelController>();
    message.SetActive(false);
    platform::SceneObject& tutorial = Create("TutorialPanel", &viewObject);
    view->tutorialPanel = &tutorial.AddComponent<quillmoor::TutorialPanelController>();
    tutorial.SetActive(false);

    platform::SceneObject& controllerObject = Create("IngameManager");
    controllerObject.SetActive(false);
    controller = &controllerObject.AddComponent<IngameManager>();
    controller->testLevelData = std::move(testLevel);
    if (controller->testLevelData) controller->testLevelName = std::move(testName);
    controller->gridManager = board;
    controller->ingameView = view;
    views.ingame = view;
    controllerObject.SetActive(true);
  }

  /// Runs frames until this many seconds of game time have passed since the engine started.
  void RunUntil(double seconds) {
    while (platform::Time::SinceStart() + 1e-9 < seconds) engine.RunFrames(1);
  }
  void RunFor(double seconds) { RunUntil(platform::Time::SinceStart() + seconds); }

  /// Where a board cell appears on screen.
  glm::vec2 ScreenOf(quillmoor::GridPosition cell) const {
    const glm::vec3 p = camera->WorldToScreenPoint(board->GridToWorldPosition(cell));
    return {p.x, p.y};
  }
  /// A press at one point and a release at another, a frame each.
  void Tap(glm::vec2 down, std::optional<glm::vec2> up = std::nullopt) {
    pointer = down;
    pressed = true;
    engine.RunFrames(1);
    pointer = up.value_or(down);
    pressed = false;
    engine.RunFrames(1);
  }
  /// The first active piece at the cell, or null.
  quillmoor::PieceController* PieceAt(quillmoor::GridPosition cell) const {
    for (const auto& ref : board->listActivePiece)
      if (auto* piece = ref.Get(); piece && piece->GetBalloonData() && piece->GetBalloonData()->ContainsPosition(cell))
        return piece;
    return nullptr;
  }
  /// Puts one more waiting balloon in the pool.
  void AddWaitingBalloon() {
    if (auto* balloon = pools->GetBalloonController()) balloon->Owner().SetActive(true);
  }
};

}  // namespace ingametest
