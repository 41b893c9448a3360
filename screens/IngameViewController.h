#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "board/LevelData.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "screens/BaseViewController.h"
#include "sorting/LevelAttempt.h"

namespace platform {
class Button;
class CanvasGroup;
class Image;
class RectTransform;
class Text;
}  // namespace platform

namespace quillmoor {

class CoinEffectController;
class CoinManager;
class IngameViewController;

/// "MM:SS" of a number of seconds, "HH:MM:SS" from one hour on; every field
/// at least two digits. Negative times read as 00:00.
std::string FloatToTime(float totalSeconds);

/// The level timer and the stars still reachable.
class StarPanelController : public platform::ComponentOf<StarPanelController> {
 public:
  platform::Ref<platform::Text> timeText;
  platform::Ref<platform::SceneObject> leftStar, leftCover, centerStar, centerCover, rightStar, rightCover;

  /// Shows the seconds left and the stars of the level attempt's CurrentStar
  /// (three, two, one, or none for any other value). Called every frame by
  /// the level timer.
  void UpdateTime(float timeLeft);

  void RemapReferences(const platform::CloneMap& map) override;
};

/// The count of waiting balloons against what the rope holds; flashes its
/// panel while more than 70 % of that is used.
class BalloonPanelController : public platform::ComponentOf<BalloonPanelController> {
 public:
  platform::Ref<platform::Image> panelImage;
  platform::Ref<platform::Text> balloonText;
  glm::vec4 normalColor{1.0f, 1.0f, 1.0f, 1.0f};
  glm::vec4 warningColor{1.0f, 0.0f, 0.0f, 1.0f};
  int flashCount = 3;
  /// Seconds of game time of each half of a flash.
  float flashInterval = 0.08f;

  /// Shows "current/maximum"; above 70 % starts a flash unless one runs,
  /// otherwise puts the normal colour back (a running flash goes on).
  void UpdateBalloonText(int current, int maximum);
  bool IsFlashing() const { return IsTaskRunning(flashRoutine); }

  void RemapReferences(const platform::CloneMap& map) override;

 private:
  platform::Task CRFlashWarning();
  platform::TaskHandle flashRoutine;
};

/// The instruction panel of an armed booster: while it is shown, the next
/// tap on the board is that booster's target.
class MessagePanelController : public platform::ComponentOf<MessagePanelController> {
 public:
  platform::Ref<platform::CanvasGroup> canvasGroup;
  platform::Ref<platform::RectTransform> panelTrans;
  platform::Ref<platform::SceneObject> wandPanel, swapPanel, hammerPanel, coolerPanel;
  platform::Ref<platform::Button> closeButton;

  /// The armed booster.
  PowerUpType GetPowerUpType() const { return powerUpType; }

  /// Arms the booster: shows its instruction (none for the slot), fading
  /// and widening the panel in over 0.5 s.
  void OnShow(PowerUpType type);
  /// Disarms without spending anything.
  void OnClickCloseButton();

  void OnCreate() override;
  void RemapReferences(const platform::CloneMap& map) override;

 private:
  platform::Task CRShowAnimation();
  PowerUpType powerUpType = PowerUpType::Slot;
};

/// One of the five booster buttons: the owned count or the buy badge, and
/// the locked overlay below the booster's unlock level.
class BoostButtonController : public platform::ComponentOf<BoostButtonController> {
 public:
  PowerUpType powerUpType = PowerUpType::Slot;
  platform::Ref<platform::SceneObject> amountTextTrans;
  platform::Ref<platform::SceneObject> plusButtonTrans;
  platform::Ref<platform::SceneObject> blockedPanel;
  platform::Ref<platform::SceneObject> bottomPanel;
  platform::Ref<platform::Text> amountText;
  platform::Ref<platform::Text> levelText;
  /// The owned count, as last read from the player document.
  int32_t currentAmount = 0;
  /// Coins per unit, from the level.
  int32_t purchasePrice = 0;

  PowerUpType GetPowerUpType() const { return powerUpType; }
  int32_t PurchasePrice() const { return purchasePrice; }
  /// True once OnInit was given the level's entry for this booster.
  bool HasData() const { return hasData; }

  /// Takes the price and unlock level from the level's entry; a level
  /// without one leaves the button locked with no label.
  void OnInit(const PowerUpData* data);
  /// Re-reads the owned count and shows the count or the buy badge.
  void UpdateCurrentAmount();
  /// Adds to the owned count in the player document (saved) and shows it.
  void AddBoostAmount(int32_t amount);
  void RemoveOneBoost() { AddBoostAmount(-1); }
  /// The button's press: buy when none is owned, else the slot's
  /// confirmation or arming the booster.
  void OnClick();

  void OnCreate() override;
  void RemapReferences(const platform::CloneMap& map) override;

 private:
  bool hasData = false;
};

/// Asks to confirm the slot booster, which strengthens the rope at once.
class SlotPanelController : public platform::ComponentOf<SlotPanelController> {
 public:
  platform::Ref<platform::RectTransform> mainPanelTrans;
  platform::Ref<platform::Button> confirmButton;
  platform::Ref<platform::Button> closeButton;

  void OnShow();
  /// Spends one slot booster and raises the rope's resilience.
  void OnClickConfirmButton();
  void OnClickCloseButton();

  void OnCreate() override;
  void RemapReferences(const platform::CloneMap& map) override;

 private:
  platform::Task CRScaleIn();
};

/// The first-play tutorial: two steps, a pointing hand and a pulsing circle;
/// closing it starts the level timer.
class TutorialPanelController : public platform::ComponentOf<TutorialPanelController> {
 public:
  platform::Ref<platform::RectTransform> handTrans;
  platform::Ref<platform::Image> circleImage;
  platform::Ref<platform::RectTransform> circleTrans;
  platform::Ref<platform::Text> instructionText;
  std::string firstInstruction;
  std::string secondInstruction;
  glm::ivec2 firstPos{0, 0};
  glm::ivec2 secondPos{0, 0};
  /// False until the first step has been passed.
  bool isShownFirst = false;

  void OnShow();
  /// A press anywhere on the panel: the second step, then closing.
  void OnClick();

  void OnCreate() override;
  void RemapReferences(const platform::CloneMap& map) override;

 private:
  platform::Task CRFadeCircle();
};

/// The view shown while a level is played: level number, coins, the timer
/// with its stars, the waiting-balloon count and the five booster buttons.
/// Arming a booster opens the message panel; the in-game controller turns
/// the next tap on the board into the booster's action and reports back
/// through CloseMessagePanel. Coins of completed holders fly from the holder
/// to the coin counter and are added when they arrive. When the level cannot
/// be loaded the view says so instead and offers the way home.
class IngameViewController : public platform::ComponentOf<IngameViewController, BaseViewController>,
                             public CoinEffectScreen {
 public:
  /// Text shown when the level asset is missing ("Level 6 is not available yet").
  static std::string LevelUnavailableText(int32_t level);

  /// Most coin icons one completion sends flying; larger amounts share them.
  static constexpr int MaxFlyingCoins = 30;
  /// UI units the icons burst out around the holder before they fly.
  static constexpr float CoinBurstRadius = 100.0f;

  IngameViewController() { viewType = ViewType::INGAME_VIEW; }
  /// Clones keep the template references; listeners and the pool start empty.
  IngameViewController(const IngameViewController& other);

  // ---- template references ----
  /// The view's rectangle: the space of the coin flights.
  platform::Ref<platform::RectTransform> viewTransform;
  platform::Ref<platform::RectTransform> topPanelTrans;
  /// Where flying coins land (the coin counter).
  platform::Ref<platform::RectTransform> coinTargetTrans;
  /// The flying coin's template (on the template shelf).
  CoinEffectController* coinEffectTemplate = nullptr;
  /// The view's coin effects, children of the view, reused once inactive.
  std::vector<platform::Ref<CoinEffectController>> listCoinEffect;
  platform::Ref<platform::Text> levelText;
  platform::Ref<platform::Text> coinText;
  BalloonPanelController* balloonPanel = nullptr;
  BoostButtonController* slotButton = nullptr;
  BoostButtonController* wandButton = nullptr;
  BoostButtonController* swapButton = nullptr;
  BoostButtonController* hammerButton = nullptr;
  BoostButtonController* coolerButton = nullptr;
  /// The purchase panel's object; its panel comes with the shop. Without
  /// one a booster that is not owned cannot be bought here.
  platform::Ref<platform::SceneObject> boostPanel;
  SlotPanelController* slotPanel = nullptr;
  MessagePanelController* messagePanel = nullptr;
  StarPanelController* starPanel = nullptr;
  TutorialPanelController* tutorialPanel = nullptr;
  /// The panel shown instead of play when the level is missing.
  platform::Ref<platform::SceneObject> unavailablePanel;
  platform::Ref<platform::Text> unavailableText;
  platform::Ref<platform::Button> homeButton;
  /// The parts hidden while the level is unavailable (top bar, star panel...).
  std::vector<platform::Ref<platform::SceneObject>> playPanels;

  /// The button whose booster is armed, or null.
  BoostButtonController* currentButton = nullptr;

  BalloonPanelController* BalloonPanel() const { return balloonPanel; }
  MessagePanelController* MessagePanel() const { return messagePanel; }
  StarPanelController* StarPanel() const { return starPanel; }
  /// The purchase panel is shown.
  bool BoostPanelActive() const;
  /// The message panel is shown: a booster is armed.
  bool MessagePanelActive() const;
  /// The tutorial is shown.
  bool TutorialActive() const;

  void OnShow() override;
  void OnClose() override;

  // ---- the coin flights of completed holders ----
  bool IsScreenActive() const override;
  /// Sends amount coins (at most MaxFlyingCoins icons) from a world
  /// position to the counter; each adds its share to the balance on arrival.
  void CreateCoinEffect(glm::vec3 worldPos, int amount) override;
  /// An inactive coin effect of the pool, or a new one; the caller activates it.
  CoinEffectController* GetCoinEffectController();
  /// The balance listener.
  void CoinManager_TotalCoinChanged(int total);

  /// Gives each booster button the level's entry for its booster.
  void InitBoostButtons(const LevelData& levelData);
  void ShowBoostPanel(BoostButtonController* button);
  /// Arms the button's booster.
  void ShowMessagePanel(BoostButtonController* button);
  void ShowSlotPanel(bool active);
  /// Disarms the booster; with updateBoost one unit of it is spent.
  void CloseMessagePanel(bool updateBoost);
  void ShowTutorialPanel();
  /// The level could not be loaded: the view shows why and the home button
  /// (now, when shown, or at its next OnShow).
  void ShowLevelUnavailable(int32_t level);
  bool IsLevelUnavailable() const { return unavailableLevel.has_value(); }

  void OnCreate() override;
  void OnDestroy() override;
  void RemapReferences(const platform::CloneMap& map) override;

 private:
  void ApplyUnavailable();
  void DisconnectWallet();
  std::optional<int32_t> unavailableLevel;
  // The wallet outlives the play scene, so the listener is always taken off
  // again (on close, and when the view goes with its scene).
  platform::Ref<CoinManager> wallet;
  int walletListener = 0;
};

}  // namespace quillmoor
