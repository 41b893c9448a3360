/*
 * Builds a small board scene in code and stands in for the level attempt around it, so that tests
 * can drive the board frame by frame. SetUp registers the templates, hands them to the pools, then
 * creates rope, board, lanes and camera and links them to the recording context. A test then
 * shapes the level with MakeGrid and AddPiece, calls Init to build the board from it, and advances
 * time with Frames or Seconds. The board and the test share one level object, so edits must come
 * before the Init that should see them.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/vec3.hpp>

#include "board/BlockController.h"
#include "board/CellController.h"
#include "board/DecayStateController.h"
#include "board/FrozenStateController.h"
#include "board/GridManager.h"
#include "board/IngameContext.h"
#include "board/PieceController.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/effects/Sprite.h"
#include "sorting/HolderManager.h"
#include "sorting/LevelAttempt.h"
#include "sorting/PoolManager.h"
#include "tests/support/EngineFixture.h"

namespace boardtest {

using quillmoor::CellState;
using quillmoor::GridPosition;
using quillmoor::PuzzleColor;

/// A level attempt driven by the test: it records what the board asks of it.
/// It is also the attempt the holder lanes see, so the board can reach them.
class RecordingContext : public quillmoor::IngameContext, public quillmoor::LevelAttempt {
 public:
  RecordingContext() { Register(); }
  ~RecordingContext() override { Unregister(); }
  quillmoor::HolderManager* lanes = nullptr;
  // Derived from the same flag as IsPlaying, so the two interfaces cannot disagree about whether
  // play goes on.
  quillmoor::IngameState GetIngameState() const override {
    return playing ? quillmoor::IngameState::Ingame_Playing : quillmoor::IngameState::Ingame_GameOver;
  }
  glm::vec4 GetColor(PuzzleColor color) const override { return palette.GetColor(color); }
  quillmoor::HolderManager* GetHolderManager() const override { return lanes; }
  void CompletedLevel() override {}

  // Filled in by the fixture's SetUp; both this and the lanes pointer are null until then and are
  // not owned here.
  quillmoor::GridManager* board = nullptr;
  std::shared_ptr<quillmoor::LevelData> level = std::make_shared<quillmoor::LevelData>();
  quillmoor::PuzzleColorConfig palette;
  platform::MaterialPropertyBlock block;
  bool playing = true;
  std::vector<float> gameOvers;
  struct Release {
    glm::vec3 Pos;
    PuzzleColor Color;
  };
  std::vector<Release> released;

  quillmoor::GridManager* GetGridManager() override { return board; }
  const quillmoor::LevelData* GetLevelData() const override { return level.get(); }
  const quillmoor::PuzzleColorConfig* GetPalette() const override { return &palette; }
  platform::MaterialPropertyBlock& MPB() override { return block; }
  bool IsPlaying() const override { return playing; }
  // Only the first call during play is recorded. It clears the flag, so repeated calls add nothing
  // unless a test sets playing back to true.
  void GameOver(float endViewDelay) override {
    if (!playing) return;
    playing = false;
    gameOvers.push_back(endViewDelay);
  }
  void ReleaseBalloon(glm::vec3 pos, PuzzleColor color) override { released.push_back({pos, color}); }
};

/// Adds a piece to a layer of the level (layers are created as needed).
inline quillmoor::BalloonData& AddPiece(quillmoor::LevelData& level, int layer, PuzzleColor color,
                                        std::vector<GridPosition> cells) {
  // Each new layer takes the current list size as its index, which keeps index and list position
  // equal. Asking for layer 1 of an empty level creates layers 0 and 1, and layer 0 stays empty.
  while (static_cast<int>(level.balloonLayers.size()) <= layer)
    level.balloonLayers.emplace_back(static_cast<int32_t>(level.balloonLayers.size()));
  auto& pieces = level.balloonLayers[static_cast<size_t>(layer)].balloons;
  // The id comes from the level, one above the highest in use, so pieces added this way never
  // share an id within it.
  quillmoor::BalloonData piece(level.GetNextBalloonID(), color);
  piece.positions = std::move(cells);
  pieces.push_back(std::move(piece));
  return pieces.back();
}

/// A small play scene of the board: bare templates (a cell with its eight
/// decorations, four block shapes of nine slots with both overlays, a
/// piece), the pools, the board at the origin, a camera looking straight
/// down from 10 units up, and a recording level attempt. Frames are 1/60 s.
class BoardTest : public testsupport::EngineTest {
 protected:
  RecordingContext context;
  quillmoor::PoolManager* pools = nullptr;
  quillmoor::GridManager* board = nullptr;
  platform::Camera* camera = nullptr;
  platform::SceneObject* ropeObject = nullptr;

  void SetUp() override {
    platform::Screen::SetSize(1000, 1000);
    // Done before anything is created, so the components made below find this context as the
    // current one.
    context.MakeCurrent();
    context.palette.entries.resize(4);

    auto& templates = engine.Templates();
    templates.Register("Cell", [](platform::SceneObject& root) {
      auto& cell = root.AddComponent<quillmoor::CellController>();
      auto part = [&](const char* name) { return &root.GetScene().CreateObject(name, &root.Transform()); };
      cell.cellRoot = part("Body");
      cell.topBorder = part("Top");
      cell.rightBorder = part("Right");
      cell.bottomBorder = part("Bottom");
      cell.leftBorder = part("Left");
      cell.topLeftCorner = part("TopLeft");
      cell.topRightCorner = part("TopRight");
      cell.bottomLeftCorner = part("BottomLeft");
      cell.bottomRightCorner = part("BottomRight");
    });
    for (const char* shape : {"Single", "Cap", "Corner", "Cross"}) {
      // All four shapes share one build; only the registered name differs, and the piece template
      // below looks them up by these names.
      templates.Register(shape, [](platform::SceneObject& root) {
        auto& block = root.AddComponent<quillmoor::BlockController>();
        auto& scene = root.GetScene();
        block.meshRenderer = &scene.CreateObject("Body", &root.Transform()).AddComponent<platform::MeshRenderer>();
        for (int i = 0; i < 9; ++i) {
          auto& slot = scene.CreateObject("Slot", &root.Transform());
          // Lays the nine slots out as a 3 by 3 grid, x running fastest, centred on the block and
          // raised by 0.1. Slot 0 lands at (-0.25, 0.1, -0.25), slot 4 in the middle, and slot 5
          // at x = 0.25, z = 0, because 5 % 3 - 1 = 1 and 5 / 3 - 1 = 0.
          slot.Transform().SetLocalPosition({0.25f * static_cast<float>(i % 3 - 1), 0.1f, 0.25f * static_cast<float>(i / 3 - 1)});
          block.balloonSlotRenderers.push_back(&slot.AddComponent<platform::MeshRenderer>());
        }
        auto& frozen = scene.CreateObject("Frozen", &root.Transform());
        auto& ice = frozen.AddComponent<quillmoor::FrozenStateController>();
        ice.frozenSprite = &scene.CreateObject("Ice", &frozen.Transform()).AddComponent<platform::SpriteRenderer>();
        // Both overlays start hidden, so a block with no cell state shows neither.
        frozen.SetActive(false);
        block.frozenState = &ice;
        auto& decay = scene.CreateObject("Decay", &root.Transform());
        auto& flames = decay.AddComponent<quillmoor::DecayStateController>();
        flames.stateModel = &scene.CreateObject("Model", &decay.Transform());
        flames.flamesRenderer = &flames.stateModel->AddComponent<platform::SpriteRenderer>();
        decay.SetActive(false);
        block.decayState = &flames;
      });
    }
    // The builder reads the block templates from the same registry, so the four shapes have to be
    // registered before it runs.
    templates.Register("Piece", [&templates](platform::SceneObject& root) {
      auto& piece = root.AddComponent<quillmoor::PieceController>();
      piece.singleBlockTemplate = templates.Get("Single")->GetComponent<quillmoor::BlockController>();
      piece.capBlockTemplate = templates.Get("Cap")->GetComponent<quillmoor::BlockController>();
      piece.cornerBlockTemplate = templates.Get("Corner")->GetComponent<quillmoor::BlockController>();
      piece.crossBlockTemplate = templates.Get("Cross")->GetComponent<quillmoor::BlockController>();
    });

    pools = &Create("Pools").AddComponent<quillmoor::PoolManager>();
    pools->cellControllerTemplate = templates.Get("Cell")->GetComponent<quillmoor::CellController>();
    pools->pieceControllerTemplate = templates.Get("Piece")->GetComponent<quillmoor::PieceController>();

    ropeObject = &Create("Rope");
    // The x and y are unusual on purpose of comparison: the rope test checks that they survive,
    // while z starts at 0 and is the part the board moves.
    ropeObject->Transform().SetPosition({0.5f, 1.5f, 0.0f});
    board = &Create("Board").AddComponent<quillmoor::GridManager>();
    board->rope = &ropeObject->Transform();
    // The context needs both pointers before the first Init, since the board reaches the lanes
    // through it to place their front row.
    context.board = board;
    context.lanes = &Create("Lanes").AddComponent<quillmoor::HolderManager>();

    auto& cameraObject = Create("Camera");
    cameraObject.Transform().SetPosition({0.0f, 10.0f, 0.0f});
    // A pitch of 90 degrees turns the view straight down, so the board's x-z plane faces the
    // camera and screen points map onto cells.
    cameraObject.Transform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    camera = &cameraObject.AddComponent<platform::Camera>();
  }

  // Undoes the MakeCurrent of SetUp, so the next test does not start with a context that is about
  // to be destroyed.
  void TearDown() override { context.ClearCurrent(); }

  /// A fully enabled grid of that size.
  void MakeGrid(int width, int height) {
    // Sides outside 3 to 50 are clamped here, so the grid may differ from the numbers asked for.
    // Tiles start disabled, hence the fill.
    context.level->InitializeGrid(width, height);
    context.level->GetGridData()->FillAll();
  }
  // May be called again after the level changes; the board is then rebuilt with pooled cells.
  void Init() { board->OnInit(context.level); }

  // The index counts within the layer now on the board, so the same index names another piece once
  // the next layer arrives. Past the end the answer is null.
  quillmoor::PieceController* Piece(size_t i) const {
    return i < board->listActivePiece.size() ? board->listActivePiece[i].Get() : nullptr;
  }
  /// The screen point over a world point of the board.
  glm::vec2 ScreenOf(glm::vec3 world) const { return glm::vec2(camera->WorldToScreenPoint(world)); }
  /// Runs frames for that many seconds of game time.
  void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }
};

}  // namespace boardtest
