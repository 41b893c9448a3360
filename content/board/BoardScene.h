#pragma once
#include <memory>

#include "board/IngameContext.h"
#include "board/LevelData.h"
#include "board/PuzzleColorConfig.h"
#include "platform/core/Component.h"

namespace platform {
class SceneManager;
class Scene;
}  // namespace platform

namespace quillmoor {

/// The board-only scene: one level's board with its first layer, a camera
/// framing it, a light and the level's background. Kept until the play scene
/// arrives; tests use it too.
inline constexpr const char* BoardSceneName = "Board";

/// The level attempt of the board-only scene. There are no holders or
/// balloons here: a released balloon is only logged, and a lost attempt
/// stops the countdowns and is logged.
class BoardSceneContext : public platform::ComponentOf<BoardSceneContext>, public IngameContext {
 public:
  std::shared_ptr<const LevelData> level;
  std::shared_ptr<const PuzzleColorConfig> palette;
  GridManager* board = nullptr;

  GridManager* GetGridManager() override { return board; }
  const LevelData* GetLevelData() const override { return level.get(); }
  const PuzzleColorConfig* GetPalette() const override { return palette.get(); }
  platform::MaterialPropertyBlock& MPB() override { return mpb; }
  bool IsPlaying() const override { return playing; }
  void GameOver(float endViewDelay) override;
  void ReleaseBalloon(glm::vec3 pos, PuzzleColor color) override;

  void OnCreate() override { MakeCurrent(); }
  void OnDestroy() override { ClearCurrent(); }

  BoardSceneContext() = default;
  BoardSceneContext(const BoardSceneContext& other)
      : ComponentOf(other), IngameContext(), level(other.level), palette(other.palette) {}

 private:
  platform::MaterialPropertyBlock mpb;
  bool playing = true;
};

/// Builds the board-only scene for level `levelNumber` into `scene`. A level
/// that cannot be loaded leaves an empty board (the loader logs why).
void BuildBoardScene(platform::Scene& scene, int levelNumber);
/// Registers the "Board" scene, showing level `levelNumber`.
void RegisterBoardScene(platform::SceneManager& scenes, int levelNumber);

}  // namespace quillmoor
