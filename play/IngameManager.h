#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "board/IngameContext.h"
#include "board/LevelData.h"
#include "board/PuzzleColorConfig.h"
#include "play/SoundManager.h"
#include "platform/core/CloneMap.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/Material.h"
#include "screens/BaseViewController.h"
#include "sorting/LevelAttempt.h"

namespace platform {
class ParticleEffect;
}

namespace quillmoor {

class CameraParentController;
class GridManager;
class HolderManager;
class IngameViewController;
class PieceController;
class RopeManager;

/// How a level attempt was lost: the level timer ran out, the rope broke
/// under too many waiting balloons, or a decaying block's countdown ended.
enum class LossReason : int32_t { None = 0, Timer = 1, Rope = 2, Decay = 3 };

/// The sound manager of the running game (it lives on the services object
/// kept across scene loads; a scene of its own may carry one too), or null.
SoundManager* FindSoundManager();

/// Runs one level attempt: loads the level and sets up the board, rope,
/// camera and background; starts play; turns taps into piece releases or
/// booster actions; runs the level timer with its stars and the rope check;
/// ends the attempt as lost (GameOver) or won (CompletedLevel), recording
/// progress on a win and asking for the end view. The play scene's other
/// components reach it through Instance().
class IngameManager : public platform::ComponentOf<IngameManager>, public IngameContext, public LevelAttempt {
 public:
  /// Radius around the tap, world units, within which a piece is picked.
  static constexpr float TouchRadius = 1.2f;
  /// Seconds of game time between set-up and StartGame.
  static constexpr float StartDelay = 0.15f;
  /// Seconds of game time a tap keeps the controls locked.
  static constexpr float TapLockSeconds = 0.5f;
  /// Seconds of game time after which a lock during play lifts by itself
  /// (a booster that never reports back, a tutorial left open).
  static constexpr float LockTimeout = 3.0f;
  /// Seconds of game time between two counts of the waiting balloons.
  static constexpr float RopeCheckInterval = 0.5f;
  /// Rope resilience the slot booster adds.
  static constexpr int SlotResilienceBonus = 10;
  /// Seconds of game time after a win before the end view.
  static constexpr float WinEndViewDelay = 2.0f;
  /// End-view delays of the ways to lose, seconds of game time.
  static constexpr float TimeUpEndViewDelay = 1.0f;
  static constexpr float RopeBreakEndViewDelay = 3.0f;
  static constexpr float DefaultGameOverDelay = 2.0f;
  /// Seconds of game time of the music fades.
  static constexpr float MusicFadeSeconds = 0.5f;

  // ---- scene settings ----
  /// When set, this level is played instead of the player's and nothing is
  /// recorded in the player document. Its level number comes from
  /// testLevelName ("Level_7" is 7). A name without data is a test level
  /// whose asset is missing: the view says it is not available.
  std::shared_ptr<const LevelData> testLevelData;
  std::string testLevelName;
  bool IsTestLevel() const { return testLevelData || !testLevelName.empty(); }
  /// The music pool; one is picked at random for each attempt.
  std::vector<SoundManager::Clip> backgroundMusics;
  /// The background gradient ("_TopColor", "_BottomColor").
  std::shared_ptr<platform::Material> backgroundMaterial;
  GridManager* gridManager = nullptr;
  RopeManager* ropeManager = nullptr;
  HolderManager* holderManager = nullptr;
  CameraParentController* cameraParent = nullptr;
  /// The win confetti; all under one parent object, the confetti group.
  std::vector<platform::ParticleEffect*> confettiEffects;
  /// The scene's own in-game view, shown directly while no view manager is
  /// registered.
  IngameViewController* ingameView = nullptr;

  /// The live controller, or null.
  static IngameManager* Instance() { return instance; }

  // ---- state ----
  int32_t CurrentLevel() const { return currentLevel; }
  /// 0 until the timer first sets it, then 1..3.
  int32_t CurrentStar() const { return currentStar; }
  int32_t RopeResilience() const { return ropeResilience; }
  /// Seconds of game time left on the level timer; the level's full time
  /// until the timer starts.
  float TimeLeft() const { return timeLeft; }
  /// Why the attempt was lost; None while it is played or once it is won.
  LossReason GetLossReason() const { return lossReason; }
  IngameState GetIngameState() const override { return ingameState; }
  bool IsPlaying() const override { return ingameState == IngameState::Ingame_Playing; }
  const LevelData* GetLevelData() const override { return levelData.get(); }
  const std::shared_ptr<const LevelData>& LevelDataPtr() const { return levelData; }
  GridManager* GetGridManager() override { return gridManager; }
  HolderManager* GetHolderManager() const override { return holderManager; }
  CameraParentController* CameraParent() const { return cameraParent; }
  const PuzzleColorConfig* GetPalette() const override { return colorConfig.get(); }
  /// The clip chosen for this attempt (null when the pool is empty).
  const SoundManager::Clip& BackgroundMusic() const { return backgroundMusic; }
  /// The shared scratch block through which blocks, balloons and holders
  /// colour their renderers.
  platform::MaterialPropertyBlock& MPB() override { return propertyBlock; }
  /// The control lock: while on, taps are ignored.
  bool StopControl() const { return stopControl; }
  void SetStopControl(bool value) { stopControl = value; }
  /// The piece picked by the current press, or null.
  PieceController* SelectedPiece() const { return selectedPiece.Get(); }

  /// The palette colour (magenta for a colour the palette lacks).
  glm::vec4 GetColor(PuzzleColor puzzleColor) const override;

  /// Starts play (run StartDelay after set-up).
  void StartGame();
  /// The win: the holder lanes call it when the last holder is gone.
  void CompletedLevel() override;
  /// Loses the attempt with an end-view delay of 2 s.
  void HandleGameOver() { GameOver(DefaultGameOverDelay); }
  /// Loses the attempt; the end view follows endViewDelay seconds of game
  /// time later. Does nothing unless the attempt is being played. The board
  /// ends an attempt this way only when a decaying block's countdown ends.
  void GameOver(float endViewDelay) override { GameOver(endViewDelay, LossReason::Decay); }
  void GameOver(float endViewDelay, LossReason reason);
  /// The tutorial was closed: the timer and the rope check start (once;
  /// later calls only lift the lock).
  void OnTutorialClosed();
  /// The slot booster: the rope holds 10 more waiting balloons.
  void UpdateRopeResilience();
  /// A released balloon leaves its block: taken from the pool, placed,
  /// activated and started with its colour.
  void ReleaseBalloon(glm::vec3 pos, PuzzleColor color) override;

  /// The level number of a test level's asset name: the text between the
  /// first and the second "_" (or the end) as a decimal integer; 0 when it
  /// is not one or the name has no "_".
  static int32_t LevelNumberFromName(std::string_view name);
  /// Which level the player plays: the target level when it is one already
  /// unlocked (1 ≤ target ≤ current), otherwise the current level.
  static int32_t ChooseLevel(int32_t targetLevel, int32_t currentLevel);

  IngameManager() = default;
  IngameManager(const IngameManager& other);

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;
  void RemapReferences(const platform::CloneMap& map) override;

 private:
  void SetUp();
  void HandleInput();
  void OnPowerUpTarget(glm::vec2 pointer);
  void ShowView(ViewType viewType);
  void StartPlayTasks();

  platform::Task CRShowViewWithDelay(ViewType viewType, float delay);
  platform::Task CREnableControl();
  platform::Task CRCountdownTime();
  platform::Task CRCheckActiveBalloons();

  static inline IngameManager* instance = nullptr;

  int32_t currentLevel = 0;
  int32_t currentStar = 0;
  int32_t ropeResilience = 0;
  float timeLeft = 0.0f;
  LossReason lossReason = LossReason::None;
  IngameState ingameState = IngameState::Ingame_GameOver;
  std::shared_ptr<const LevelData> levelData;
  std::shared_ptr<const PuzzleColorConfig> colorConfig;
  SoundManager::Clip backgroundMusic;
  platform::MaterialPropertyBlock propertyBlock;
  platform::Ref<PieceController> selectedPiece;
  float stopCounter = 0.0f;
  bool stopControl = false;
  platform::TaskHandle countdownTask;
  platform::TaskHandle ropeCheckTask;
};

}  // namespace quillmoor
