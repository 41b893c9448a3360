/*
 * Runs one level attempt from set-up to win or loss. SetUp loads the level and builds board and
 * rope, StartGame follows after a delay, and StartPlayTasks starts two coroutines, one for the
 * clock and one for the rope's load, either of which can end the attempt through GameOver.
 * HandleInput turns taps into piece releases or booster targets each frame. Two shared values tie
 * this together: ingameState, which stops the coroutines once it leaves Ingame_Playing, and
 * stopControl, which locks input and also holds back the rope check.
 */
#include "play/IngameManager.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "board/GridManager.h"
#include "board/LevelLoader.h"
#include "board/PieceController.h"
#include "play/CameraParentController.h"
#include "play/InputManager.h"
#include "play/PowerUpActions.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/effects/ParticleEffect.h"
#include "playerdata/PlayerDataHandler.h"
#include "screens/IngameViewController.h"
#include "screens/ServicesManager.h"
#include "sorting/BalloonController.h"
#include "sorting/HolderManager.h"
#include "sorting/PoolManager.h"
#include "sorting/RopeManager.h"

namespace quillmoor {
namespace {

using BoosterCallback = std::function<void(bool)>;

// The board's booster actions; false for a type the board does not act on.
bool StartBoardBooster(GridManager& grid, PowerUpType type, glm::vec2 pointer, BoosterCallback callback) {
  // True means only that the type was handed to a board action. Whether the booster achieved
  // anything arrives through the callback's bool. With false the callback is never called.
  switch (type) {
    case PowerUpType::Wand: BoardPowerUps::HandleWand(grid, pointer, std::move(callback)); return true;
    case PowerUpType::Hammer: BoardPowerUps::HandleHammer(grid, pointer, std::move(callback)); return true;
    case PowerUpType::Cooler: BoardPowerUps::HandleCooler(grid, pointer, std::move(callback)); return true;
    default: return false;
  }
}

const char* BoosterName(PowerUpType type) {
  switch (type) {
    case PowerUpType::Slot: return "slot";
    case PowerUpType::Wand: return "wand";
    case PowerUpType::Swap: return "swap";
    case PowerUpType::Hammer: return "hammer";
    case PowerUpType::Cooler: return "cooler";
  }
  return "unknown";
}

// The parent all confetti effects share, or the first effect's own object.
platform::SceneObject* ConfettiGroup(const std::vector<platform::ParticleEffect*>& effects) {
  // SetUp hides the group found here and CompletedLevel shows it, so both have to arrive at the
  // same object.
  for (platform::ParticleEffect* effect : effects) {
    if (!effect) continue;
    platform::Transform* parent = effect->GetTransform().Parent();
    return parent ? &parent->Object() : &effect->Owner();
  }
  return nullptr;
}

}  // namespace

// Searches the services first, then the persistent scene, then the active one. The result can be
// null, for instance when no engine is running, so callers test it.
SoundManager* FindSoundManager() {
  if (!platform::Engine::HasCurrent()) return nullptr;
  if (ServicesManager* services = ServicesManager::Instance())
    if (SoundManager* sound = services->SoundManager()) return sound;
  platform::Engine& engine = platform::Engine::Current();
  if (SoundManager* sound = engine.Scenes().Persistent().FindFirst<SoundManager>()) return sound;
  return engine.ActiveScene().FindFirst<SoundManager>();
}

// A clone takes over the settings but not the attempt: both bases are built fresh, and members
// left out of this list start from their defaults.
IngameManager::IngameManager(const IngameManager& other)
    : ComponentOf(other),
      IngameContext(),
      LevelAttempt(),
      testLevelData(other.testLevelData),
      testLevelName(other.testLevelName),
      backgroundMusics(other.backgroundMusics),
      backgroundMaterial(other.backgroundMaterial),
      gridManager(other.gridManager),
      ropeManager(other.ropeManager),
      holderManager(other.holderManager),
      cameraParent(other.cameraParent),
      confettiEffects(other.confettiEffects),
      ingameView(other.ingameView) {}

// The copy constructor copied these pointers as they were, so they still name the original's
// objects until they are mapped.
void IngameManager::RemapReferences(const platform::CloneMap& map) {
  gridManager = map.Map(gridManager);
  ropeManager = map.Map(ropeManager);
  holderManager = map.Map(holderManager);
  cameraParent = map.Map(cameraParent);
  ingameView = map.Map(ingameView);
  map.MapAll(confettiEffects);
}

void IngameManager::OnCreate() {
  // One controller per play scene: a newer one replaces an older one.
  if (instance && instance != this && !instance->IsDestroyed()) {
    IngameManager* old = instance;
    // Cleared first, so that the old manager's OnDestroy finds no match. It also has to finish its
    // ClearCurrent and Unregister before this manager calls MakeCurrent and Register below.
    instance = nullptr;
    platform::Engine::Current().DestroyImmediate(old->Owner());
  }
  instance = this;
  MakeCurrent();
  Register();
}

void IngameManager::OnDestroy() {
  if (instance == this) instance = nullptr;
  ClearCurrent();
  Unregister();
}

void IngameManager::OnStart() { SetUp(); }

// Reads the number between the first underscore and the next one or the end: "Level_12_Test" gives
// 12 and "Level_7" gives 7. A name without an underscore, with an empty part or with a number too
// large for int32_t gives 0.
int32_t IngameManager::LevelNumberFromName(std::string_view name) {
  const size_t first = name.find('_');
  if (first == std::string_view::npos) return 0;
  std::string_view digits = name.substr(first + 1);
  if (const size_t second = digits.find('_'); second != std::string_view::npos) digits = digits.substr(0, second);
  int32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // from_chars stops at the first character that is no digit without reporting an error, so the
  // end is compared too: "Level_7a" gives 0, not 7.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return 0;
  return value;
}

// A target counts only among the levels reached so far. With current level 8, target 3 gives 3,
// while 0 and 9 both give 8.
int32_t IngameManager::ChooseLevel(int32_t targetLevel, int32_t currentLevelNumber) {
  return targetLevel >= 1 && targetLevel <= currentLevelNumber ? targetLevel : currentLevelNumber;
}

void IngameManager::SetUp() {
  InputManager::Initialize();
  platform::Time::SetTargetFrameRate(60);
  if (ServicesManager* services = ServicesManager::Instance())
    if (CoinManager* coins = services->CoinManager()) coins->SetCollectedCoins(0);
  // The in-game view appears on the next frame.
  StartTask(CRShowViewWithDelay(ViewType::INGAME_VIEW, 0.0f));
  // Taps stay locked during set-up. The timeout in HandleInput counts only while the state is
  // Ingame_Playing.
  stopControl = true;
  if (!backgroundMusics.empty())
    backgroundMusic = backgroundMusics[static_cast<size_t>(platform::Random::Range(0, static_cast<int>(backgroundMusics.size())))];
  if (platform::SceneObject* confetti = ConfettiGroup(confettiEffects)) confetti->SetActive(false);
  colorConfig = LevelLoader::LoadPalette();

  // A test level takes its number from its name, for display and logging. CompletedLevel stores no
  // progress for it.
  if (IsTestLevel()) {
    levelData = testLevelData;
    currentLevel = LevelNumberFromName(testLevelName);
  } else {
    currentLevel = ChooseLevel(PlayerDataHandler::GetTargetLevel(), PlayerDataHandler::GetCurrentLevel());
    levelData = LevelLoader::LoadLevel(currentLevel);
  }
  if (!levelData) {
    // Nothing to play (past the last level, or a broken file): the view
    // says so and offers the way home; the attempt never starts.
    platform::Log::Warning("Level " + std::to_string(currentLevel) + " is not available");
    if (ingameView) ingameView->ShowLevelUnavailable(currentLevel);
    return;
  }

  if (backgroundMaterial) {
    backgroundMaterial->SetColor("_TopColor", levelData->backgroundTopColor);
    backgroundMaterial->SetColor("_BottomColor", levelData->backgroundBottomColor);
  }
  // The attempt works on its own copy, since UpdateRopeResilience raises the limit during play and
  // the level data should keep its value.
  ropeResilience = levelData->ropeResilience;
  timeLeft = levelData->totalLevelTime;
  // The board places the rope beyond its last row, so the rope is built
  // after the board has moved it.
  if (gridManager) gridManager->OnInit(levelData);
  if (ropeManager) ropeManager->OnInit();
  if (cameraParent) cameraParent->SetCameraWithLevel(levelData->GetGridWidth());
  Invoke([this] { StartGame(); }, StartDelay);
}

void IngameManager::StartGame() {
  ingameState = IngameState::Ingame_Playing;
  if (SoundManager* sound = FindSoundManager()) sound->PlayMusic(backgroundMusic, MusicFadeSeconds);
  if (ingameView && levelData) ingameView->InitBoostButtons(*levelData);
  if (holderManager) {
    // Handed over before OnInit, so the holders know where the board's front row lies when they
    // set themselves up.
    if (gridManager) holderManager->SetFrontRowZ(gridManager->FrontRowZ);
    holderManager->OnInit();
  }
  // Otherwise the in-game view shows the tutorial, and closing it starts play.
  if (PlayerDataHandler::IsWatchedTutorial()) StartPlayTasks();
}

void IngameManager::OnTutorialClosed() { StartPlayTasks(); }

void IngameManager::StartPlayTasks() {
  // Once per attempt, however often the tutorial reports closing.
  if (!IsTaskRunning(countdownTask)) countdownTask = StartTask(CRCountdownTime());
  if (!IsTaskRunning(ropeCheckTask)) ropeCheckTask = StartTask(CRCheckActiveBalloons());
  stopControl = false;
}

void IngameManager::OnUpdate() { HandleInput(); }

void IngameManager::HandleInput() {
  if (stopControl) {
    if (ingameState != IngameState::Ingame_Playing) return;
    // A fallback for a lock that nobody lifts, such as a booster that never reports back. The
    // frame that unlocks still returns, so input is read again from the next frame on.
    stopCounter += platform::Time::Delta();
    // A small tolerance, so that 180 frames of 1/60 s count as 3 s.
    if (stopCounter + 1e-4f >= LockTimeout) {
      stopCounter = 0.0f;
      stopControl = false;
    }
    return;
  }

  InputManager::Update();
  const bool messageOpen = ingameView && ingameView->MessagePanelActive();
  // A tap has two halves: the press picks the piece and the release acts on it. With the message
  // panel open the press does nothing, and the release further down chooses the booster's target.
  if (InputManager::GetMouseButtonDown(true)) {
    if (messageOpen || (ingameView && ingameView->BoostPanelActive())) return;
    selectedPiece = gridManager ? gridManager->GetTouchedPiece(InputManager::GetMousePosition(), TouchRadius) : nullptr;
    stopCounter = 0.0f;
    return;
  }
  if (!InputManager::GetMouseButtonUp(false)) return;

  const bool overUI = InputManager::IsPointerOverUI();
  // The reference reads as null if the piece was destroyed between press and release, and the tap
  // is then treated as one without a piece.
  if (PieceController* piece = selectedPiece.Get()) {
    // The piece was chosen at the press; the release only has to miss the controls.
    selectedPiece = nullptr;
    stopCounter = 0.0f;
    // Sliding onto a control before letting go cancels the tap, and the piece keeps its balloons.
    if (overUI) return;
    // Locked before the release, so no second piece can be tapped until CREnableControl lifts the
    // lock after TapLockSeconds.
    stopControl = true;
    piece->ReleaseBalloons();
    StartTask(CREnableControl());
    return;
  }
  selectedPiece = nullptr;
  if (overUI || !messageOpen) return;
  OnPowerUpTarget(InputManager::GetMousePosition());
}

// Needs a non-null ingameView. HandleInput guarantees it, because messageOpen can be true only
// when the view exists.
void IngameManager::OnPowerUpTarget(glm::vec2 pointer) {
  stopCounter = 0.0f;
  stopControl = true;
  const PowerUpType type = ingameView->MessagePanel()->GetPowerUpType();
  // The view and this controller live in the same scene; a report after
  // either is gone is dropped.
  platform::Ref<IngameViewController> view(ingameView);
  platform::Ref<IngameManager> self(this);
  auto report = [view, self](bool completed) {
    if (view) view->CloseMessagePanel(completed);
    if (self) self->stopControl = false;
  };
  bool started = false;
  if (type == PowerUpType::Swap) {
    if (holderManager) {
      // The shuffle's callback carries no result, so a finished shuffle is reported as completed.
      holderManager->ShuffleFirstThreeRows([report] { report(true); });
      started = true;
    }
  } else if (type != PowerUpType::Slot) {
    if (gridManager) started = StartBoardBooster(*gridManager, type, pointer, report);
  }
  // Nothing will call report in this case, so the panel is not closed from here and the input lock
  // runs out through the timeout in HandleInput.
  if (!started && type != PowerUpType::Slot)
    platform::Log::Warning(std::string("The ") + BoosterName(type) + " booster has no action on this board");
}

void IngameManager::ShowView(ViewType viewType) {
  if (ViewPresenter* views = ViewPresenter::Current()) {
    views->OnShowView(viewType);
    return;
  }
  // No view manager: the play scene's own in-game view stands in; there is
  // no end view to show.
  if (viewType == ViewType::INGAME_VIEW && ingameView) {
    ingameView->Owner().SetActive(true);
    ingameView->OnShow();
  } else if (viewType == ViewType::ENDGAME_VIEW) {
    platform::Log::Info(std::string("Level ") + std::to_string(currentLevel) +
                        (ingameState == IngameState::Ingame_CompleteLevel ? " won" : " lost") + ", stars " +
                        std::to_string(currentStar));
  }
}

platform::Task IngameManager::CRShowViewWithDelay(ViewType viewType, float delay) {
  co_await platform::Wait::Seconds(delay);
  ShowView(viewType);
}

platform::Task IngameManager::CREnableControl() {
  co_await platform::Wait::Seconds(TapLockSeconds);
  stopControl = false;
}

platform::Task IngameManager::CRCountdownTime() {
  if (!levelData) co_return;
  // Thresholds are in seconds left, not seconds used. A level of 120 s with threeStarPercent 75
  // gives three stars while at least 90 s remain.
  const float three = levelData->totalLevelTime * levelData->threeStarPercent / 100.0f;
  const float two = levelData->GetStarTimeThreshold(2);
  const float one = levelData->GetStarTimeThreshold(1);
  float t = levelData->totalLevelTime;
  // The clock keeps running while stopControl is set, unlike the rope check. t may drop below zero
  // on the last frame, which is why timeLeft is clamped.
  while (t > 0.0f) {
    if (ingameView && ingameView->StarPanel()) ingameView->StarPanel()->UpdateTime(t);
    t -= platform::Time::Delta();
    timeLeft = std::max(t, 0.0f);
    co_await platform::Wait::Frame();
    // Tested right after the wait and before the stars are rated, so a win or a loss in the
    // meantime freezes currentStar.
    if (ingameState != IngameState::Ingame_Playing) co_return;
    // Below the one-star threshold no branch matches and currentStar keeps its last value.
    if (t >= three)
      currentStar = 3;
    else if (t >= two)
      currentStar = 2;
    else if (t >= one)
      currentStar = 1;
  }
  if (cameraParent) cameraParent->Shake(0.2f);
  GameOver(TimeUpEndViewDelay, LossReason::Timer);
}

platform::Task IngameManager::CRCheckActiveBalloons() {
  for (;;) {
    if (ingameState != IngameState::Ingame_Playing) co_return;
    // While input is locked the balloons are not counted, so a tap or booster in progress cannot
    // start a new check.
    if (stopControl) {
      co_await platform::Wait::Frame();
      continue;
    }
    // The count shown is the one judged after the wait, even if balloons
    // leave the waiting set meanwhile.
    const int waiting = PoolManager::Instance ? static_cast<int>(PoolManager::Instance->GetActionBalloons().size()) : 0;
    if (ingameView && ingameView->BalloonPanel()) ingameView->BalloonPanel()->UpdateBalloonText(waiting, ropeResilience);
    co_await platform::Wait::Seconds(RopeCheckInterval);
    // The count is from before the wait but the limit is read now, so a bonus gained in between
    // can still save the rope. The limit itself holds: with resilience 5, five waiting balloons
    // are fine and six break it. The state is tested again because the attempt may have ended
    // during the wait.
    if (ingameState == IngameState::Ingame_Playing && waiting > ropeResilience) {
      if (SoundManager* sound = FindSoundManager()) sound->PlaySound(sound->RopeBreak());
      if (ropeManager) ropeManager->OnBreak();
      GameOver(RopeBreakEndViewDelay, LossReason::Rope);
      co_return;
    }
  }
}

void IngameManager::GameOver(float endViewDelay, LossReason reason) {
  // Clock and rope can both fail, and either may come after a win. Only the first ending gets
  // through, so the reason, the end view and the sound are set once.
  if (ingameState != IngameState::Ingame_Playing) return;
  lossReason = reason;
  stopControl = true;
  ingameState = IngameState::Ingame_GameOver;
  StartTask(CRShowViewWithDelay(ViewType::ENDGAME_VIEW, endViewDelay));
  if (SoundManager* sound = FindSoundManager()) {
    sound->StopMusic(MusicFadeSeconds);
    sound->PlaySound(sound->LevelFailed());
  }
}

void IngameManager::CompletedLevel() {
  // Unlike a loss, a win counts whatever the state, and leaves the lock alone.
  ingameState = IngameState::Ingame_CompleteLevel;
  StartTask(CRShowViewWithDelay(ViewType::ENDGAME_VIEW, WinEndViewDelay));
  if (SoundManager* sound = FindSoundManager()) {
    sound->StopMusic(MusicFadeSeconds);
    sound->PlaySound(sound->LevelCompleted());
  }
  if (platform::SceneObject* confetti = ConfettiGroup(confettiEffects)) {
    // Confetti bursts at the rope's x and z on ground height 0, or at the origin when there is no
    // rope.
    const glm::vec3 rope = ropeManager ? ropeManager->GetTransform().Position() : glm::vec3(0.0f);
    confetti->Transform().SetPosition({rope.x, 0.0f, rope.z});
    // The group was hidden in SetUp, so it is activated before its effects are played.
    confetti->SetActive(true);
    for (platform::ParticleEffect* effect : confettiEffects)
      if (effect) effect->Play();
  }
  if (!IsTestLevel()) {
    // Winning level 3 with current level 8 rates level 3 and sets the target to 4, while the
    // current level stays 8. Winning level 8 moves both to 9.
    PlayerDataHandler::UpdateStar(currentLevel, currentStar);
    PlayerDataHandler::UpdateTargetLevel(currentLevel + 1);
    // Replaying an earlier level records its stars but does not move the
    // player on.
    if (currentLevel >= PlayerDataHandler::GetCurrentLevel()) PlayerDataHandler::UpdateCurrentLevel(currentLevel + 1);
  }
}

// The higher limit counts at once, even for a rope check already waiting. The balloon panel shows
// it when the next check begins.
void IngameManager::UpdateRopeResilience() {
  ropeResilience += SlotResilienceBonus;
  if (ropeManager) ropeManager->PlayEffects();
}

// Without a loaded palette every colour comes out as MissingColor, so callers need no null test.
glm::vec4 IngameManager::GetColor(PuzzleColor puzzleColor) const {
  return colorConfig ? colorConfig->GetColor(puzzleColor) : PuzzleColorConfig::MissingColor;
}

// Does nothing when there is no pool or it yields no balloon. Position and rotation are both set
// because a reused balloon may still have its former pose, and it is active before OnInit gives it
// the colour.
void IngameManager::ReleaseBalloon(glm::vec3 pos, PuzzleColor color) {
  if (!PoolManager::Instance) return;
  BalloonController* balloon = PoolManager::Instance->GetBalloonController();
  if (!balloon) return;
  balloon->GetTransform().SetPosition(pos);
  balloon->GetTransform().SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  balloon->Owner().SetActive(true);
  balloon->OnInit(color);
}

}  // namespace quillmoor
