/*
 * Puts together a playable sorting scene from a level: stage, camera, backdrop, board and an
 * attempt object that stands in for the full game flow. BuildSortingScene sizes the stage from the
 * grid, fills the pool's templates, wires the attempt and then initialises board, rope and holders
 * in that order. During play the attempt records a win or a loss in its state and the log, and
 * turns release requests into pooled balloons. An optional helper component releases one piece at
 * a set frame without a tap.
 */
#include "content/sorting/SortingScene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/trigonometric.hpp>

#include "board/CellController.h"
#include "board/GridManager.h"
#include "board/LevelLoader.h"
#include "board/PieceController.h"
#include "content/board/BoardTemplates.h"
#include "content/board/LevelBackdrop.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Shader.h"
#include "sorting/BalloonController.h"
#include "sorting/HolderManager.h"
#include "sorting/PoolManager.h"
#include "sorting/RopeManager.h"

namespace quillmoor {

// Makes this attempt the current one and registers it; OnDestroy undoes both, so a later scene can
// install its own.
void SortingSceneAttempt::OnCreate() {
  MakeCurrent();
  Register();
}

void SortingSceneAttempt::OnDestroy() {
  ClearCurrent();
  Unregister();
}

void SortingSceneAttempt::GameOver(float endViewDelay) {
  // A loss counts just while playing, so repeated calls and a loss reported after a win change
  // nothing.
  if (state != IngameState::Ingame_Playing) return;
  state = IngameState::Ingame_GameOver;
  platform::Log::Info("Sorting scene: the attempt is lost (the end view would follow " + std::to_string(endViewDelay) +
                      " s later)");
}

void SortingSceneAttempt::CompletedLevel() {
  state = IngameState::Ingame_CompleteLevel;
  platform::Log::Info("Sorting scene: the last holder is gone, the level is won");
}

// With no pool, or no balloon from it, the request is dropped. Otherwise the balloon is placed
// before it is activated, so it does not appear for a moment at its old position, and OnInit runs
// on an active object.
void SortingSceneAttempt::ReleaseBalloon(glm::vec3 pos, PuzzleColor color) {
  PoolManager* pools = PoolManager::Instance;
  BalloonController* balloon = pools ? pools->GetBalloonController() : nullptr;
  if (!balloon) return;
  // glm's quaternion constructor takes w first, so this is the identity rotation.
  balloon->Owner().Transform().SetPositionAndRotation(pos, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  balloon->Owner().SetActive(true);
  balloon->OnInit(color);
}

namespace {

// Looks down from the near side over the board, the rope and the first rows
// of holders, far enough back that the width fits with a margin.
void FrameScene(platform::Camera& camera, float halfWidth, float nearZ, float farZ) {
  constexpr float Pitch = 55.0f;
  // The floor keeps the horizontal angle above zero; an aspect of 0 would lead to a division by
  // zero below.
  const float aspect = std::max(camera.Aspect(), 0.1f);
  const float halfFov = glm::radians(camera.FieldOfView * 0.5f);
  // FieldOfView is vertical, so the horizontal half angle is derived from it and the aspect.
  const float horizontalHalf = std::atan(std::tan(halfFov) * aspect);
  const float halfDepth = (farZ - nearZ) * 0.5f;
  // The larger distance wins, so both directions fit. For a 5 by 5 level at aspect 0.5625, the
  // width needs about 15.7 and the depth about 17.5, so the camera stands 17.5 away.
  const float distance = std::max(halfWidth / std::tan(horizontalHalf), halfDepth / std::tan(halfFov) * 1.5f);
  const float pitch = glm::radians(Pitch);
  const float midZ = (farZ + nearZ) * 0.5f;
  platform::Transform& t = camera.GetTransform();
  // Steps back along the view direction from (0, 0, midZ), which keeps that point in the middle of
  // the picture.
  t.SetPosition({0.0f, distance * std::sin(pitch), midZ - distance * std::cos(pitch)});
  t.SetLocalEulerAngles({Pitch, 0.0f, 0.0f});
}

// Lets the first piece of the layer go at a given frame, as a tap would.
class FirstPieceRelease : public platform::ComponentOf<FirstPieceRelease> {
 public:
  GridManager* board = nullptr;
  void OnStart() override { StartTask(CRRelease()); }

 private:
  platform::Task CRRelease() {
    while (platform::Time::FrameCount() < SortingSceneReleaseFrame) co_await platform::Wait::Frame();
    // The board is assigned after the component is added, so it is checked when the wait is over
    // rather than at the start.
    if (!board) co_return;
    // Entries whose piece is gone are skipped. The task ends right after the release, so the loop
    // does not go on over a list that the release may have changed.
    for (const auto& piece : board->listActivePiece) {
      if (PieceController* p = piece.Get()) {
        p->ReleaseBalloons();
        co_return;
      }
    }
  }
};

}  // namespace

// A null level does not stop the build: the layout falls back to a 5 by 5 grid, and the null is
// passed on to the backdrop, the attempt and the board.
SortingScene BuildSortingScene(platform::Scene& scene, std::shared_ptr<const LevelData> level, bool releaseFirstPiece) {
  platform::Engine& engine = scene.GetEngine();
  platform::TemplateLibrary& templates = engine.Templates();
  // The cell template stands for the whole board set, so the set is registered once per library.
  if (!templates.IsRegistered(std::string(BoardTemplateNames::Cell))) RegisterBoardTemplates(templates);
  SortingScene built;

  const int width = level ? level->GetGridWidth() : 5;
  const int height = level ? level->GetGridHeight() : 5;
  // The board puts the rope three rows beyond its middle and the front row two beyond that.
  SortingStageSettings settings;
  // The halving is in whole numbers: heights 4 and 5 both give 2 and put the rope at z = 5.
  settings.RopeZ = static_cast<float>(height / 2) + 3.0f;
  settings.FrontRowZ = settings.RopeZ + 2.0f;
  // Narrow boards keep the 4.6 minimum. A width of 9 gives 5.1, so the rope reaches past the
  // board's edges.
  settings.RopeHalfWidth = std::max(4.6f, static_cast<float>(width) * 0.5f + 0.6f);
  settings.BoardNearZ = -static_cast<float>(height) * 0.5f - 1.0f;
  built.Stage = AddSortingStage(scene, settings);

  platform::SceneObject& cameraObject = scene.CreateObject("Main Camera");
  auto& camera = cameraObject.AddComponent<platform::Camera>();
  camera.FieldOfView = 60.0f;
  FrameScene(camera, settings.RopeHalfWidth + 0.5f, settings.BoardNearZ, settings.FrontRowZ + 3.0f);

  AddLevelBackdrop(scene, level.get());

  // The pool receives its cell and piece templates before the board is initialised below.
  PoolManager& pools = *built.Stage.Pool;
  if (platform::SceneObject* t = templates.Get(std::string(BoardTemplateNames::Cell)))
    pools.cellControllerTemplate = t->GetComponent<CellController>();
  if (platform::SceneObject* t = templates.Get(std::string(BoardTemplateNames::Piece)))
    pools.pieceControllerTemplate = t->GetComponent<PieceController>();

  auto& attempt = scene.CreateObject("Level Attempt").AddComponent<SortingSceneAttempt>();
  attempt.level = level;
  attempt.palette = LevelLoader::LoadPalette();
  attempt.holders = built.Stage.Holders;
  built.Attempt = &attempt;

  platform::SceneObject& boardObject = scene.CreateObject("Board");
  auto& board = boardObject.AddComponent<GridManager>();
  // The rope's transform and the attempt's board pointer are set first, so both are in place when
  // OnInit runs.
  board.rope = &built.Stage.Rope->GetTransform();
  attempt.board = &board;
  built.Board = &board;
  board.OnInit(level);

  // Once initialised, the board's own FrontRowZ replaces the estimate made above. The holders need
  // it before their OnInit, so that their rows start from the final value.
  built.Stage.Holders->SetFrontRowZ(board.FrontRowZ);
  built.Stage.Rope->OnInit();
  built.Stage.Holders->OnInit();

  if (releaseFirstPiece) scene.CreateObject("First Release").AddComponent<FirstPieceRelease>().board = &board;
  return built;
}

// The lambda keeps the level number, not the level, so the data is loaded again each time the
// scene is built. A failed load is logged and the scene is still built.
void RegisterSortingScene(platform::SceneManager& scenes, int levelNumber) {
  scenes.Register(SortingSceneName, [levelNumber](platform::Scene& scene) {
    std::shared_ptr<const LevelData> level = LevelLoader::LoadLevel(levelNumber);
    if (!level) platform::Log::Warning("Sorting scene: level " + std::to_string(levelNumber) + " could not be loaded");
    BuildSortingScene(scene, std::move(level));
  });
}

}  // namespace quillmoor
