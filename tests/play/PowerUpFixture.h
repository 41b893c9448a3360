#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "board/BlockController.h"
#include "board/CellController.h"
#include "board/GridManager.h"
#include "board/IngameContext.h"
#include "board/PieceController.h"
#include "content/board/BoardTemplates.h"
#include "content/sorting/SortingContent.h"
#include "play/CoolerController.h"
#include "play/HammerController.h"
#include "play/KeyController.h"
#include "play/PowerUpActions.h"
#include "play/WandController.h"
#include "platform/core/Random.h"
#include "platform/core/Screen.h"
#include "platform/core/TemplateLibrary.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/effects/ParticleEffect.h"
#include "sorting/BalloonController.h"
#include "sorting/HolderController.h"
#include "sorting/HolderManager.h"
#include "sorting/LevelAttempt.h"
#include "sorting/PoolManager.h"
#include "sorting/RopeManager.h"
#include "tests/support/EngineFixture.h"

namespace poweruptest {

using quillmoor::CellState;
using quillmoor::GridPosition;
using quillmoor::PuzzleColor;

/// The level attempt as the board and the lanes see it, driven by the test.
class TestAttempt : public quillmoor::IngameContext, public quillmoor::LevelAttempt {
 public:
  TestAttempt() { Register(); }
  ~TestAttempt() override { Unregister(); }

  std::shared_ptr<quillmoor::LevelData> level = std::make_shared<quillmoor::LevelData>();
  quillmoor::GridManager* board = nullptr;
  quillmoor::HolderManager* lanes = nullptr;
  quillmoor::PuzzleColorConfig palette;
  platform::MaterialPropertyBlock block;
  bool playing = true;

  quillmoor::IngameState GetIngameState() const override {
    return playing ? quillmoor::IngameState::Ingame_Playing : quillmoor::IngameState::Ingame_GameOver;
  }
  glm::vec4 GetColor(PuzzleColor color) const override { return palette.GetColor(color); }
  quillmoor::HolderManager* GetHolderManager() const override { return lanes; }
  void CompletedLevel() override {}
  quillmoor::GridManager* GetGridManager() override { return board; }
  const quillmoor::LevelData* GetLevelData() const override { return level.get(); }
  const quillmoor::PuzzleColorConfig* GetPalette() const override { return &palette; }
  platform::MaterialPropertyBlock& MPB() override { return block; }
  bool IsPlaying() const override { return playing; }
  void GameOver(float) override { playing = false; }
  void ReleaseBalloon(glm::vec3, PuzzleColor) override {}
};

/// What a power-up reported, and when (game seconds since the engine started).
struct Report {
  int Calls = 0;
  std::optional<bool> Completed;
  double At = -1.0;
  quillmoor::PowerUpCallback Callback() {
    return [this](bool completed) {
      ++Calls;
      Completed = completed;
      At = platform::Time::SinceStart();
    };
  }
};

/// A play scene in small: the sorting stage (rope, lanes, pools with balloon
/// and holder templates), the board's templates, a board at the origin with
/// cell spacing 1, the four tools as bare templates (a moving part and a
/// particle effect each), and a camera 10 units above the origin looking
/// straight down. Frames are 1/60 s.
class PowerUpTest : public testsupport::EngineTest {
 protected:
  TestAttempt attempt;
  quillmoor::SortingStage stage;
  quillmoor::GridManager* board = nullptr;
  platform::Camera* camera = nullptr;

  void SetUp() override {
    platform::Random::Seed(77);
    platform::Screen::SetSize(1000, 1000);
    attempt.MakeCurrent();
    attempt.palette.entries.resize(4);
    auto& templates = engine.Templates();
    quillmoor::RegisterBoardTemplates(templates);
    RegisterTools(templates);
    stage = quillmoor::AddSortingStage(Scene());
    attempt.lanes = stage.Holders;
    quillmoor::PoolManager& pools = *stage.Pool;
    pools.cellControllerTemplate =
        templates.Get(std::string(quillmoor::BoardTemplateNames::Cell))->GetComponent<quillmoor::CellController>();
    pools.pieceControllerTemplate =
        templates.Get(std::string(quillmoor::BoardTemplateNames::Piece))->GetComponent<quillmoor::PieceController>();
    pools.wandControllerTemplate = templates.Get("Test/Wand")->GetComponent<quillmoor::WandController>();
    pools.hammerControllerTemplate = templates.Get("Test/Hammer")->GetComponent<quillmoor::HammerController>();
    pools.coolerControllerTemplate = templates.Get("Test/Cooler")->GetComponent<quillmoor::CoolerController>();
    pools.keyControllerTemplate = templates.Get("Test/Key")->GetComponent<quillmoor::KeyController>();

    board = &Create("Board").AddComponent<quillmoor::GridManager>();
    board->rope = &stage.Rope->GetTransform();
    attempt.board = board;

    auto& cameraObject = Create("Camera");
    cameraObject.Transform().SetPosition({0.0f, 10.0f, 0.0f});
    cameraObject.Transform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    camera = &cameraObject.AddComponent<platform::Camera>();
  }

  void TearDown() override { attempt.ClearCurrent(); }

  static void RegisterTools(platform::TemplateLibrary& templates) {
    auto part = [](platform::SceneObject& root, const char* name) -> platform::SceneObject& {
      return root.GetScene().CreateObject(name, &root.Transform());
    };
    templates.Register("Test/Wand", [part](platform::SceneObject& root) {
      auto& wand = root.AddComponent<quillmoor::WandController>();
      platform::SceneObject& spinner = part(root, "Spinner");
      wand.parentTrans = &spinner.Transform();
      wand.trailEffect = &spinner.AddComponent<platform::ParticleEffect>(
          platform::ParticleSettings::Preset(platform::ParticleStyle::Trail));
    });
    templates.Register("Test/Hammer", [part](platform::SceneObject& root) {
      auto& hammer = root.AddComponent<quillmoor::HammerController>();
      platform::SceneObject& head = part(root, "Head");
      head.Transform().SetLocalPosition({0.4f, 0.15f, -0.6f});
      hammer.hammerTrans = &head.Transform();
      hammer.animationCurve = quillmoor::LerpType::Liner;
    });
    templates.Register("Test/Cooler", [part](platform::SceneObject& root) {
      auto& cooler = root.AddComponent<quillmoor::CoolerController>();
      platform::SceneObject& can = part(root, "Can");
      can.Transform().SetLocalPosition({0.6f, 0.0f, 0.0f});
      cooler.coolerTrans = &can.Transform();
      cooler.particle = &can.AddComponent<platform::ParticleEffect>(
          platform::ParticleSettings::Preset(platform::ParticleStyle::Spray));
      cooler.animationCurve = quillmoor::LerpType::Liner;
    });
    templates.Register("Test/Key", [part](platform::SceneObject& root) {
      auto& key = root.AddComponent<quillmoor::KeyController>();
      platform::SceneObject& bit = part(root, "Key");
      key.keyTrans = &bit.Transform();
      key.sparksParticle = &bit.AddComponent<platform::ParticleEffect>();
      key.animationCurve = quillmoor::LerpType::Liner;
    });
  }

  /// A fully enabled board of that size, built with its pieces.
  void MakeBoard(int width, int height) {
    attempt.level->InitializeGrid(width, height);
    attempt.level->GetGridData()->FillAll();
  }
  /// A one-cell piece in layer 0; state None, Frozen or Decay.
  void AddBlock(GridPosition cell, PuzzleColor color, CellState state = CellState::None) {
    while (attempt.level->balloonLayers.empty()) attempt.level->balloonLayers.emplace_back(0);
    quillmoor::BalloonData piece(attempt.level->GetNextBalloonID(), color);
    piece.positions = {cell};
    if (state != CellState::None) piece.SetCellState(cell, state);
    attempt.level->balloonLayers[0].balloons.push_back(std::move(piece));
  }
  void BuildBoard() {
    board->OnInit(attempt.level);
    Frames(30);  // past the grow-in
  }
  quillmoor::BlockController* BlockAt(size_t piece) const {
    const auto& blocks = board->listActivePiece.at(piece)->BlockViews();
    return blocks.empty() ? nullptr : blocks.front().Get();
  }

  /// A waiting balloon standing still at a world point (as if it had risen
  /// and come to rest): active, neither flying nor in a holder.
  quillmoor::BalloonController& WaitingBalloon(PuzzleColor color, glm::vec3 at) {
    quillmoor::BalloonController* balloon = stage.Pool->GetBalloonController();
    balloon->Owner().Transform().SetPositionAndRotation(at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    balloon->Owner().SetActive(true);
    balloon->OnInit(color);
    Frames(1);
    // Held where it was put: no rise, no physics, no search of its own.
    balloon->StopAllTasks();
    balloon->Owner().Transform().SetPosition(at);
    return *balloon;
  }

  /// Deals the level's holder plan with holders appearing right in their
  /// rows, and waits until every one stands still.
  void DealPlan() {
    quillmoor::HolderManager& lanes = *stage.Holders;
    lanes.spawnZ = lanes.FrontRowZ();
    lanes.OnInit();
    engine.RunUntil([&] { return !lanes.IsSpawning(); }, 10000);
    Frames(240);
  }
  /// Every holder of the lanes, lane by lane, front first.
  std::vector<quillmoor::HolderController*> AllHolders() const {
    std::vector<quillmoor::HolderController*> all;
    for (int lane = 0; lane < stage.Holders->LaneCount(); ++lane)
      for (quillmoor::HolderController* h : stage.Holders->Lane(lane)) all.push_back(h);
    return all;
  }

  glm::vec2 ScreenOf(glm::vec3 world) const { return glm::vec2(camera->WorldToScreenPoint(world)); }
  void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }
};

}  // namespace poweruptest
