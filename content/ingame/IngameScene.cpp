#include "content/powerups/PowerUpTemplates.h"
#include "content/ingame/IngameScene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/trigonometric.hpp>

#include "board/CellController.h"
#include "board/GridManager.h"
#include "board/LevelLoader.h"
#include "board/PieceController.h"
#include "content/board/BoardTemplates.h"
#include "content/services/ServicesContent.h"
#include "content/sorting/SortingContent.h"
#include "play/CameraParentController.h"
#include "play/IngameManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Shader.h"
#include "platform/render/effects/ParticleEffect.h"
#include "playerdata/PlayerDataHandler.h"
#include "screens/IngameViewController.h"
#include "sorting/HolderManager.h"
#include "sorting/PoolManager.h"
#include "sorting/RopeManager.h"

namespace quillmoor {
namespace {

// The camera looks down the board towards the rope and the lanes.
constexpr float CameraPitch = 55.0f;
constexpr float CameraFov = 60.0f;
// The point the camera aims at: the rope, roughly, so that the board fills
// the lower half of the picture and the front holders stay clear of the top bar.
constexpr float AimZ = 4.5f;
// Waiting balloons and the rope need this much room either side at least.
constexpr float MinStageHalfWidth = 4.6f;
constexpr int ConfettiBursts = 3;

// Camera rows for every board width from 3 to 50: far enough back that the
// widest board of the row, or the rope's span, fits a 9:16 picture with a
// margin (narrower screens widen the view themselves).
std::vector<CameraConfig> CameraRows() {
  const float halfHorizontal = std::atan(std::tan(glm::radians(CameraFov) * 0.5f) * 0.5625f);
  const float pitch = glm::radians(CameraPitch);
  std::vector<CameraConfig> rows;
  for (int from = GridData::MIN_SIZE; from <= GridData::MAX_SIZE; from += 2) {
    const int to = std::min(from + 1, GridData::MAX_SIZE);
    const float halfWidth = std::max(static_cast<float>(to) * 0.5f, MinStageHalfWidth) + 1.0f;
    const float distance = halfWidth / std::tan(halfHorizontal);
    CameraConfig row;
    row.minGridWidth = from;
    row.maxGridWidth = to;
    row.camYPos = distance * std::sin(pitch);
    row.camZPos = AimZ - distance * std::cos(pitch);
    rows.push_back(row);
  }
  return rows;
}

// The level the controller will play, so the stage can be sized for it.
std::shared_ptr<const LevelData> PeekLevel(const IngameSceneOptions& options) {
  if (options.TestLevel > 0) return LevelLoader::LoadLevel(options.TestLevel);
  return LevelLoader::LoadLevel(
      IngameManager::ChooseLevel(PlayerDataHandler::GetTargetLevel(), PlayerDataHandler::GetCurrentLevel()));
}

}  // namespace

IngameScene BuildIngameScene(platform::Scene& scene, const IngameSceneOptions& options) {
  platform::Engine& engine = scene.GetEngine();
  platform::TemplateLibrary& templates = engine.Templates();
  if (!templates.IsRegistered(std::string(BoardTemplateNames::Cell))) RegisterBoardTemplates(templates);
  EnsureServices(engine);
  CreateEffectManager(engine);

  const std::shared_ptr<const LevelData> level = PeekLevel(options);
  const int width = level ? level->GetGridWidth() : GridData::MIN_SIZE;
  const int height = level ? level->GetGridHeight() : GridData::MIN_SIZE;

  // Camera rig.
  platform::SceneObject& rigObject = scene.CreateObject("CameraParent");
  platform::SceneObject& cameraObject = scene.CreateObject("Main Camera", &rigObject.Transform());
  cameraObject.Transform().SetLocalEulerAngles({CameraPitch, 0.0f, 0.0f});
  auto& camera = cameraObject.AddComponent<platform::Camera>();
  camera.FieldOfView = CameraFov;
  auto& rig = rigObject.AddComponent<CameraParentController>();
  rig.cam = &camera;
  rig.cameraConfigs = CameraRows();

  platform::SceneObject& sun = scene.CreateObject("Sun");
  sun.Transform().SetLocalEulerAngles({55.0f, -25.0f, 0.0f});
  sun.AddComponent<platform::DirectionalLight>().Intensity = 0.85f;

  auto background = std::make_shared<platform::Material>(platform::Shaders::Background());
  background->SetName("Background");
  scene.Service<platform::RenderSettings>().Background = background;

  // Rope, lanes and pools, placed where the board will put them.
  SortingStageSettings stageSettings;
  stageSettings.RopeZ = static_cast<float>(height / 2) + 3.0f;
  stageSettings.FrontRowZ = stageSettings.RopeZ + 2.0f;
  stageSettings.RopeHalfWidth = std::max(MinStageHalfWidth, static_cast<float>(width) * 0.5f + 0.6f);
  stageSettings.BoardNearZ = -static_cast<float>(height) * 0.5f - 1.0f;
  const SortingStage stage = AddSortingStage(scene, stageSettings);
  if (stage.Pool) {
    if (platform::SceneObject* t = templates.Get(std::string(BoardTemplateNames::Cell)))
      stage.Pool->cellControllerTemplate = t->GetComponent<CellController>();
    if (platform::SceneObject* t = templates.Get(std::string(BoardTemplateNames::Piece)))
      stage.Pool->pieceControllerTemplate = t->GetComponent<PieceController>();
    AssignPowerUpTemplates(*stage.Pool, templates);
  }

  platform::SceneObject& boardObject = scene.CreateObject("Board");
  auto& board = boardObject.AddComponent<GridManager>();
  if (stage.Rope) board.rope = &stage.Rope->GetTransform();

  // Win confetti: a few bursts under one group, which the controller moves
  // to the rope.
  platform::SceneObject& confetti = scene.CreateObject("Confetti");
  std::vector<platform::ParticleEffect*> confettiEffects;
  for (int i = 0; i < ConfettiBursts; ++i) {
    platform::SceneObject& burst = scene.CreateObject("Burst" + std::to_string(i), &confetti.Transform());
    burst.Transform().SetLocalPosition({(static_cast<float>(i) - 1.0f) * stageSettings.RopeHalfWidth * 0.6f, 0.5f, 0.0f});
    confettiEffects.push_back(
        &burst.AddComponent<platform::ParticleEffect>(platform::ParticleSettings::Preset(platform::ParticleStyle::Confetti)));
  }

  IngameViewController& view = AddIngameView(scene);

  platform::SceneObject& controllerObject = scene.CreateObject("IngameManager");
  controllerObject.SetActive(false);  // wired before it wakes
  auto& controller = controllerObject.AddComponent<IngameManager>();
  if (options.TestLevel > 0) {
    controller.testLevelData = level;
    controller.testLevelName = "Level_" + std::to_string(options.TestLevel);
  }
  if (auto music = platform::AudioClip::Load("music")) controller.backgroundMusics.push_back(music);
  controller.backgroundMaterial = background;
  controller.gridManager = &board;
  controller.ropeManager = stage.Rope;
  controller.holderManager = stage.Holders;
  controller.cameraParent = &rig;
  controller.confettiEffects = confettiEffects;
  controller.ingameView = &view;
  controllerObject.SetActive(true);

  return {&controller, &view};
}

void RegisterIngameScene(platform::SceneManager& scenes, const IngameSceneOptions& options) {
  scenes.Register(IngameSceneName, [options](platform::Scene& scene) { BuildIngameScene(scene, options); });
}

}  // namespace quillmoor
