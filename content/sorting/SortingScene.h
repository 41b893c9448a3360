#pragma once
#include <memory>

#include "board/IngameContext.h"
#include "board/LevelData.h"
#include "board/PuzzleColorConfig.h"
#include "content/sorting/SortingContent.h"
#include "platform/core/Component.h"
#include "sorting/LevelAttempt.h"

namespace platform {
class Scene;
class SceneManager;
}  // namespace platform

namespace quillmoor {

class GridManager;

/// The sorting scene: one level's board with the rope and the holder lanes,
/// where the first piece lets its balloons go on its own (taps come with the
/// play scene). Kept for tests until the play scene replaces it.
inline constexpr const char* SortingSceneName = "Sorting";
/// Frame at which the sorting scene releases the first piece's balloons.
inline constexpr int SortingSceneReleaseFrame = 30;

/// The level attempt of the sorting scene: always in play until won or lost,
/// balloons handed from the board to the pool, the win and the loss logged.
class SortingSceneAttempt : public platform::ComponentOf<SortingSceneAttempt>,
                            public IngameContext,
                            public LevelAttempt {
 public:
  SortingSceneAttempt() = default;
  SortingSceneAttempt(const SortingSceneAttempt& other)
      : ComponentOf(other), IngameContext(), LevelAttempt(), level(other.level), palette(other.palette) {}

  std::shared_ptr<const LevelData> level;
  std::shared_ptr<const PuzzleColorConfig> palette;
  GridManager* board = nullptr;
  HolderManager* holders = nullptr;

  // Board side.
  GridManager* GetGridManager() override { return board; }
  const LevelData* GetLevelData() const override { return level.get(); }
  const PuzzleColorConfig* GetPalette() const override { return palette.get(); }
  platform::MaterialPropertyBlock& MPB() override { return mpb; }
  bool IsPlaying() const override { return state == IngameState::Ingame_Playing; }
  void GameOver(float endViewDelay) override;
  void ReleaseBalloon(glm::vec3 pos, PuzzleColor color) override;
  // Sorting side.
  IngameState GetIngameState() const override { return state; }
  glm::vec4 GetColor(PuzzleColor color) const override { return ColorOf(color); }
  HolderManager* GetHolderManager() const override { return holders; }
  void CompletedLevel() override;

  void OnCreate() override;
  void OnDestroy() override;

 private:
  platform::MaterialPropertyBlock mpb;
  IngameState state = IngameState::Ingame_Playing;
};

/// What BuildSortingScene made, for tests and benchmarks.
struct SortingScene {
  SortingSceneAttempt* Attempt = nullptr;
  GridManager* Board = nullptr;
  SortingStage Stage;
};

/// Builds the sorting scene for a level into `scene`: camera, light,
/// background, board, rope, lanes and pools; the rope is built and the
/// holders start being dealt. With releaseFirstPiece, the first piece of the
/// layer releases its balloons at SortingSceneReleaseFrame.
SortingScene BuildSortingScene(platform::Scene& scene, std::shared_ptr<const LevelData> level,
                               bool releaseFirstPiece = true);
/// Registers the "Sorting" scene, showing level `levelNumber`.
void RegisterSortingScene(platform::SceneManager& scenes, int levelNumber);

}  // namespace quillmoor
