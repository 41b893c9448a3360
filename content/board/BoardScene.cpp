/*
 * Assembles a playable board without the rest of the game around it. The build goes from templates
 * to level and palette, then camera, backdrop and pools, and last the board itself, whose OnInit
 * runs only once the pools and the attempt context are filled in. The context shares ownership of
 * the level and palette, and its playing flag turns a lost attempt into a one-time event.
 */
#include "content/board/BoardScene.h"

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
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Shader.h"
#include "sorting/PoolManager.h"

namespace quillmoor {

void BoardSceneContext::GameOver(float endViewDelay) {
  // A second loss is ignored. Nothing in this class sets the flag back to true, so a new attempt
  // needs a new context.
  if (!playing) return;
  playing = false;
  platform::Log::Info("Board scene: the attempt is lost (the end view would follow " +
                      std::to_string(endViewDelay) + " s later)");
}

void BoardSceneContext::ReleaseBalloon(glm::vec3 pos, PuzzleColor color) {
  platform::Log::Info("Board scene: no balloon flight here; a balloon of colour " +
                      std::to_string(static_cast<int>(color)) + " left (" + std::to_string(pos.x) + ", " +
                      std::to_string(pos.z) + ")");
}

namespace {

// Looks down at the board from the near side, tilted so the rows recede, and
// far enough back that the whole width fits the picture with a margin.
void FrameBoard(platform::Camera& camera, int width, int height) {
  constexpr float Pitch = 58.0f;
  // The floor keeps the horizontal tangent, a divisor below, away from zero when the picture is
  // extremely narrow.
  const float aspect = std::max(camera.Aspect(), 0.1f);
  const float halfFov = glm::radians(camera.FieldOfView * 0.5f);
  const float horizontalHalf = std::atan(std::tan(halfFov) * aspect);
  const float halfWidth = static_cast<float>(width) * 0.5f + 0.8f;
  const float halfDepth = static_cast<float>(height) * 0.5f + 0.8f;
  // The near edge is closer than the centre and so looks wider: back off
  // by the near half's share of the depth.
  const float pitch = glm::radians(Pitch);
  // For a 5 by 5 board at a 60 degree field of view and a 9:16 aspect, halfWidth and halfDepth are
  // both 3.3. The width needs about 10.2 + 1.7 = 11.9 and the depth about 9.1, so the distance is
  // 11.9. With 12 rows the depth needs about 18.8 against 13.8 and decides instead.
  const float fitWidth = halfWidth / std::tan(horizontalHalf) + halfDepth * std::cos(pitch);
  const float fitDepth = halfDepth / std::tan(halfFov) * 1.6f;
  const float distance = std::max(fitWidth, fitDepth);
  platform::Transform& t = camera.GetTransform();
  // The offset uses the same angle as the tilt, so the centre of the view stays on the world
  // origin at whatever distance was chosen.
  t.SetPosition({0.0f, distance * std::sin(pitch), -distance * std::cos(pitch)});
  t.SetLocalEulerAngles({Pitch, 0.0f, 0.0f});
}

}  // namespace

void BuildBoardScene(platform::Scene& scene, int levelNumber) {
  platform::Engine& engine = scene.GetEngine();
  // The templates belong to the engine and outlive a scene, so the Cell name stands for the whole
  // set and a later build skips the registration.
  if (!engine.Templates().IsRegistered(std::string(BoardTemplateNames::Cell)))
    RegisterBoardTemplates(engine.Templates());

  std::shared_ptr<const LevelData> level = LevelLoader::LoadLevel(levelNumber);
  std::shared_ptr<const PuzzleColorConfig> palette = LevelLoader::LoadPalette();
  if (!level) platform::Log::Warning("Board scene: level " + std::to_string(levelNumber) + " could not be loaded");

  platform::SceneObject& cameraObject = scene.CreateObject("Main Camera");
  auto& camera = cameraObject.AddComponent<platform::Camera>();
  camera.FieldOfView = 60.0f;
  // Without a level the camera is framed as for a 5 by 5 board.
  FrameBoard(camera, level ? level->GetGridWidth() : 5, level ? level->GetGridHeight() : 5);

  AddLevelBackdrop(scene, level.get());

  platform::SceneObject& poolObject = scene.CreateObject("Pools");
  auto& pools = poolObject.AddComponent<PoolManager>();
  platform::TemplateLibrary& templates = engine.Templates();
  if (platform::SceneObject* t = templates.Get(std::string(BoardTemplateNames::Cell)))
    pools.cellControllerTemplate = t->GetComponent<CellController>();
  if (platform::SceneObject* t = templates.Get(std::string(BoardTemplateNames::Piece)))
    pools.pieceControllerTemplate = t->GetComponent<PieceController>();

  platform::SceneObject& boardObject = scene.CreateObject("Board");
  auto& board = boardObject.AddComponent<GridManager>();
  auto& context = scene.CreateObject("Level Attempt").AddComponent<BoardSceneContext>();
  context.level = level;
  context.palette = palette;
  context.board = &board;
  // This comes last because the pool templates and the context's level, palette and board pointer
  // must be in place before anything asks for them during the set-up.
  board.OnInit(level);
}

void RegisterBoardScene(platform::SceneManager& scenes, int levelNumber) {
  // The level number is captured by value, since the builder runs after this call has returned.
  scenes.Register(BoardSceneName, [levelNumber](platform::Scene& scene) { BuildBoardScene(scene, levelNumber); });
}

}  // namespace quillmoor
