/*
 * Drives the play screen: time and stars, rope load, booster buttons, pop-up panels, tutorial and
 * flying coins. A press on a booster button goes up to the view, which opens a panel according to
 * the count the button last read; the booster itself is spent later, by confirming the slot panel
 * or through CloseMessagePanel. Counts live in PlayerDataHandler and the buttons hold copies, so a
 * change has to be followed by a re-read. The view listens to the wallet from OnShow until OnClose
 * or OnDestroy, and OnShow ends with ApplyUnavailable, whose notice overrides the normal layout.
 */
#include "screens/IngameViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "play/CoinEffectController.h"
#include "play/CoinManager.h"
#include "play/EasyType.h"
#include "play/IngameManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "playerdata/PlayerDataHandler.h"
#include "screens/ServicesManager.h"

namespace quillmoor {
namespace {

void SetShown(const platform::Ref<platform::SceneObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}

void SetShown(platform::Component* component, bool shown) {
  if (component) component->Owner().SetActive(shown);
}

bool IsShown(const platform::Component* component) {
  return component && !component->IsDestroyed() && component->Owner().ActiveInHierarchy();
}

CoinManager* Wallet() {
  ServicesManager* services = ServicesManager::Instance();
  return services ? services->CoinManager() : nullptr;
}

void PlayButtonSound() {
  if (SoundManager* sound = FindSoundManager()) sound->PlaySound(sound->Button());
}

// Steps f from 0 to 1 over the seconds of game time with the ease-out curve
// the panels use, calling apply(f) once per frame (the last call with 1).
template <class Apply>
platform::Task CREaseOut(float seconds, Apply apply) {
  float t = 0.0f;
  while (t < seconds) {
    // Time advances before apply runs: frames of 0.2 s over 0.5 s give 0.4, 0.8 and a capped 1 as
    // input to the curve. A duration of 0 or less makes no call.
    t += platform::Time::Delta();
    apply(std::clamp(EasyType::EaseOutQuart(std::min(1.0f, t / seconds)), 0.0f, 1.0f));
    co_await platform::Wait::Frame();
  }
}

constexpr float PanelAnimationSeconds = 0.5f;

}  // namespace

// Rounds down to whole seconds, treats negative time as 0 and adds hours only from one hour up:
// 3725.9 gives "01:02:05" and 59.9 gives "00:59".
std::string FloatToTime(float totalSeconds) {
  const float s = std::max(0.0f, totalSeconds);
  const int hours = static_cast<int>(std::floor(s / 3600.0f));
  const int minutes = static_cast<int>(std::floor(std::fmod(s, 3600.0f) / 60.0f));
  const int seconds = static_cast<int>(std::floor(std::fmod(s, 60.0f)));
  char text[32];
  if (hours >= 1)
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", hours, minutes, seconds);
  else
    std::snprintf(text, sizeof text, "%02d:%02d", minutes, seconds);
  return text;
}

// ---- star panel ----

void StarPanelController::UpdateTime(float timeLeft) {
  if (timeText) timeText->SetText(FloatToTime(timeLeft));
  const IngameManager* ingame = IngameManager::Instance();
  const int stars = ingame ? ingame->CurrentStar() : 0;
  // A count outside 1 to 3 lights nothing. The stars fill from the left, so a count of 2 lights
  // left and centre with their covers and turns the right pair off.
  const int shown = stars >= 1 && stars <= 3 ? stars : 0;
  SetShown(leftStar, shown >= 1);
  SetShown(leftCover, shown >= 1);
  SetShown(centerStar, shown >= 2);
  SetShown(centerCover, shown >= 2);
  SetShown(rightStar, shown >= 3);
  SetShown(rightCover, shown >= 3);
}

// A clone starts with references copied from its source. Each one mapped here is replaced by its
// counterpart in the clone; a field left out would keep the copied reference.
void StarPanelController::RemapReferences(const platform::CloneMap& map) {
  timeText = map.Map(timeText);
  for (auto* ref : {&leftStar, &leftCover, &centerStar, &centerCover, &rightStar, &rightCover}) *ref = map.Map(*ref);
}

// ---- balloon panel ----

void BalloonPanelController::UpdateBalloonText(int current, int maximum) {
  if (balloonText) balloonText->SetText(std::to_string(current) + "/" + std::to_string(maximum));
  // A rope that holds nothing is full at once.
  const double used = maximum > 0 ? static_cast<double>(current) / static_cast<double>(maximum) : (current > 0 ? 1.0 : 0.0);
  // The limit is strict: 7 of 10 keeps the normal colour and 8 of 10 flashes.
  if (used > 0.7) {
    // A flash in progress is left to finish, so frequent updates above the limit neither restart
    // it nor start a second one on the same image.
    if (!IsTaskRunning(flashRoutine)) flashRoutine = StartTask(CRFlashWarning());
  } else if (panelImage) {
    panelImage->SetColor(normalColor);
  }
}

// Each round waits twice, so the whole flash lasts 2 * flashCount * flashInterval seconds: 3
// rounds at 0.2 s take 1.2 s.
platform::Task BalloonPanelController::CRFlashWarning() {
  for (int i = 0; i < flashCount; ++i) {
    if (panelImage) panelImage->SetColor(warningColor);
    co_await platform::Wait::Seconds(flashInterval);
    if (panelImage) panelImage->SetColor(normalColor);
    co_await platform::Wait::Seconds(flashInterval);
  }
  if (panelImage) panelImage->SetColor(normalColor);
  flashRoutine = {};
}

void BalloonPanelController::RemapReferences(const platform::CloneMap& map) {
  panelImage = map.Map(panelImage);
  balloonText = map.Map(balloonText);
}

// ---- message panel ----

void MessagePanelController::OnCreate() {
  if (platform::Button* close = closeButton.Get()) {
    // The handler keeps a Ref and tests it at each press instead of capturing this, so a press
    // after the panel is gone does nothing.
    close->OnClick.Connect([self = platform::Ref<MessagePanelController>(this)] {
      if (self) self->OnClickCloseButton();
    });
  }
}

// Expects its object to be active already, as ShowMessagePanel arranges. Slot matches none of the
// four pictures, since that booster has a panel of its own.
void MessagePanelController::OnShow(PowerUpType type) {
  powerUpType = type;
  SetShown(wandPanel, type == PowerUpType::Wand);
  SetShown(swapPanel, type == PowerUpType::Swap);
  SetShown(hammerPanel, type == PowerUpType::Hammer);
  SetShown(coolerPanel, type == PowerUpType::Cooler);
  if (canvasGroup) canvasGroup->Alpha = 0.0f;
  if (panelTrans) panelTrans->GetTransform().SetLocalScale({0.0f, 1.0f, 1.0f});
  StartTask(CRShowAnimation());
}

platform::Task MessagePanelController::CRShowAnimation() {
  auto step = [this](float f) {
    if (canvasGroup) canvasGroup->Alpha = f;
    if (panelTrans) panelTrans->GetTransform().SetLocalScale({f, 1.0f, 0.0f});
  };
  co_await CREaseOut(PanelAnimationSeconds, step);
}

void MessagePanelController::OnClickCloseButton() {
  PlayButtonSound();
  Owner().SetActive(false);
}

void MessagePanelController::RemapReferences(const platform::CloneMap& map) {
  canvasGroup = map.Map(canvasGroup);
  panelTrans = map.Map(panelTrans);
  closeButton = map.Map(closeButton);
  for (auto* ref : {&wandPanel, &swapPanel, &hammerPanel, &coolerPanel}) *ref = map.Map(*ref);
}

// ---- booster buttons ----

void BoostButtonController::OnCreate() {
  if (platform::Button* button = GetComponent<platform::Button>()) {
    button->OnClick.Connect([self = platform::Ref<BoostButtonController>(this)] {
      if (self) self->OnClick();
    });
  }
}

// Null data gives a price of 0 and a locked button with an empty label. With an unlock level of 5,
// level 4 shows "Lv.5" on the locked button and level 5 opens it. Without an IngameManager the
// level counts as 0.
void BoostButtonController::OnInit(const PowerUpData* data) {
  hasData = data != nullptr;
  purchasePrice = data ? data->cost : 0;
  UpdateCurrentAmount();
  const IngameManager* ingame = IngameManager::Instance();
  const int32_t level = ingame ? ingame->CurrentLevel() : 0;
  // A level without an entry for this booster keeps it locked.
  const bool locked = !data || level < data->unlockLevel;
  SetShown(bottomPanel, !locked);
  SetShown(blockedPanel, locked);
  if (levelText) levelText->SetText(data && locked ? "Lv." + std::to_string(data->unlockLevel) : "");
}

// Refreshes the cached count that OnClick decides by, so it must run after the stored count is
// changed elsewhere. At 0 the plus button replaces the number.
void BoostButtonController::UpdateCurrentAmount() {
  switch (powerUpType) {
    case PowerUpType::Slot: currentAmount = PlayerDataHandler::GetSlotCount(); break;
    case PowerUpType::Wand: currentAmount = PlayerDataHandler::GetWandCount(); break;
    case PowerUpType::Swap: currentAmount = PlayerDataHandler::GetSwapCount(); break;
    case PowerUpType::Hammer: currentAmount = PlayerDataHandler::GetHammerCount(); break;
    case PowerUpType::Cooler: currentAmount = PlayerDataHandler::GetCoolerCount(); break;
  }
  const bool owned = currentAmount > 0;
  if (owned && amountText) amountText->SetText(std::to_string(currentAmount));
  SetShown(amountTextTrans, owned);
  SetShown(plusButtonTrans, !owned);
}

// The amount is a change, not a new total. The count is then read back rather than computed here,
// so the button shows what was stored.
void BoostButtonController::AddBoostAmount(int32_t amount) {
  switch (powerUpType) {
    case PowerUpType::Slot: PlayerDataHandler::UpdateSlotCount(amount); break;
    case PowerUpType::Wand: PlayerDataHandler::UpdateWandCount(amount); break;
    case PowerUpType::Swap: PlayerDataHandler::UpdateSwapCount(amount); break;
    case PowerUpType::Hammer: PlayerDataHandler::UpdateHammerCount(amount); break;
    case PowerUpType::Cooler: PlayerDataHandler::UpdateCoolerCount(amount); break;
  }
  UpdateCurrentAmount();
}

// Only picks the panel; nothing is spent here. An empty stock leads to the purchase panel, a slot
// booster to its confirmation and the others to the message panel.
void BoostButtonController::OnClick() {
  PlayButtonSound();
  // The locked overlay takes the press.
  if (blockedPanel && blockedPanel->ActiveSelf()) return;
  IngameViewController* view = Owner().GetComponentInParent<IngameViewController>();
  if (!view) return;
  if (currentAmount <= 0)
    view->ShowBoostPanel(this);
  else if (powerUpType == PowerUpType::Slot)
    view->ShowSlotPanel(true);
  else
    view->ShowMessagePanel(this);
}

void BoostButtonController::RemapReferences(const platform::CloneMap& map) {
  for (auto* ref : {&amountTextTrans, &plusButtonTrans, &blockedPanel, &bottomPanel}) *ref = map.Map(*ref);
  amountText = map.Map(amountText);
  levelText = map.Map(levelText);
}

// ---- slot panel ----

void SlotPanelController::OnCreate() {
  const platform::Ref<SlotPanelController> self(this);
  if (platform::Button* confirm = confirmButton.Get())
    confirm->OnClick.Connect([self] {
      if (self) self->OnClickConfirmButton();
    });
  if (platform::Button* close = closeButton.Get())
    close->OnClick.Connect([self] {
      if (self) self->OnClickCloseButton();
    });
}

// ShowSlotPanel activates the object first; the zero scale then makes the panel grow from a point
// each time, even if the last showing left it at full size.
void SlotPanelController::OnShow() {
  if (mainPanelTrans) mainPanelTrans->GetTransform().SetLocalScale(glm::vec3(0.0f));
  StartTask(CRScaleIn());
}

platform::Task SlotPanelController::CRScaleIn() {
  auto step = [this](float f) {
    if (mainPanelTrans) mainPanelTrans->GetTransform().SetLocalScale({f, f, 0.0f});
  };
  co_await CREaseOut(PanelAnimationSeconds, step);
}

// The slot is deducted first because ShowSlotPanel(false) re-reads the count for the button as it
// hides the panel; the other way round the button would show the count from before the deduction.
void SlotPanelController::OnClickConfirmButton() {
  if (SoundManager* sound = FindSoundManager()) sound->PlaySound(sound->Rewarded());
  PlayerDataHandler::UpdateSlotCount(-1);
  if (IngameViewController* view = Owner().GetComponentInParent<IngameViewController>()) view->ShowSlotPanel(false);
  if (IngameManager* ingame = IngameManager::Instance()) ingame->UpdateRopeResilience();
}

void SlotPanelController::OnClickCloseButton() {
  PlayButtonSound();
  if (mainPanelTrans) mainPanelTrans->GetTransform().SetLocalScale(glm::vec3(0.0f));
  Owner().SetActive(false);
}

void SlotPanelController::RemapReferences(const platform::CloneMap& map) {
  mainPanelTrans = map.Map(mainPanelTrans);
  confirmButton = map.Map(confirmButton);
  closeButton = map.Map(closeButton);
}

// ---- tutorial ----

void TutorialPanelController::OnCreate() {
  if (platform::Button* button = GetComponent<platform::Button>()) {
    button->OnClick.Connect([self = platform::Ref<TutorialPanelController>(this)] {
      if (self) self->OnClick();
    });
  }
}

void TutorialPanelController::OnShow() {
  if (handTrans) handTrans->SetAnchoredPosition(glm::vec2(firstPos));
  if (instructionText) instructionText->SetText(firstInstruction);
  StartTask(CRFadeCircle());
}

// Works in two steps: the first press swaps the hand and text to the second instruction, the next
// one ends the tutorial. The watched mark stored then keeps IngameViewController::OnShow from
// opening the panel again.
void TutorialPanelController::OnClick() {
  if (!isShownFirst) {
    isShownFirst = true;
    if (handTrans) handTrans->SetAnchoredPosition(glm::vec2(secondPos));
    if (instructionText) instructionText->SetText(secondInstruction);
    return;
  }
  if (IngameManager* ingame = IngameManager::Instance()) ingame->OnTutorialClosed();
  PlayerDataHandler::UpdateWatchedTutorial();
  Owner().SetActive(false);
}

platform::Task TutorialPanelController::CRFadeCircle() {
  if (!circleImage || !circleTrans) co_return;
  // Read once, before the loop, so every pulse starts from the same opacity instead of the faded
  // one the last step set.
  const glm::vec4 startColor = circleImage->Color();
  const glm::vec4 endColor{startColor.r, startColor.g, startColor.b, 0.0f};
  const glm::vec3 startScale{1.0f}, endScale{5.0f};
  constexpr float pulseSeconds = 0.5f;
  // The task ends with the panel: hiding it deactivates this object.
  for (;;) {
    float elapsed = 0.0f;
    while (elapsed < pulseSeconds) {
      elapsed += platform::Time::Delta();
      // Linear and capped at 1: after 0.25 s of the 0.5 s pulse the factor is 0.5, which gives
      // scale 3 and half the starting opacity.
      const float f = std::clamp(elapsed / pulseSeconds, 0.0f, 1.0f);
      if (circleImage) circleImage->SetColor(startColor + (endColor - startColor) * f);
      if (circleTrans) circleTrans->GetTransform().SetLocalScale(startScale + (endScale - startScale) * f);
      co_await platform::Wait::Frame();
    }
    if (circleImage) circleImage->SetColor(startColor);
    if (circleTrans) circleTrans->GetTransform().SetLocalScale(startScale);
    if (!Owner().ActiveInHierarchy()) co_return;
  }
}

void TutorialPanelController::RemapReferences(const platform::CloneMap& map) {
  handTrans = map.Map(handTrans);
  circleImage = map.Map(circleImage);
  circleTrans = map.Map(circleTrans);
  instructionText = map.Map(instructionText);
}

// ---- the view ----

std::string IngameViewController::LevelUnavailableText(int32_t level) {
  return "Level " + std::to_string(level) + " is not available yet";
}

// Copies the template settings only; the coin pool, wallet link, current button and unavailable
// level belong to one running view. A copied listener id, for example, could let the clone
// disconnect its source from the wallet. A new setting must be added here or clones lose it.
IngameViewController::IngameViewController(const IngameViewController& other)
    : ComponentOf(other),
      CoinEffectScreen(),
      viewTransform(other.viewTransform),
      topPanelTrans(other.topPanelTrans),
      coinTargetTrans(other.coinTargetTrans),
      coinEffectTemplate(other.coinEffectTemplate),
      levelText(other.levelText),
      coinText(other.coinText),
      balloonPanel(other.balloonPanel),
      slotButton(other.slotButton),
      wandButton(other.wandButton),
      swapButton(other.swapButton),
      hammerButton(other.hammerButton),
      coolerButton(other.coolerButton),
      boostPanel(other.boostPanel),
      slotPanel(other.slotPanel),
      messagePanel(other.messagePanel),
      starPanel(other.starPanel),
      tutorialPanel(other.tutorialPanel),
      unavailablePanel(other.unavailablePanel),
      unavailableText(other.unavailableText),
      homeButton(other.homeButton),
      playPanels(other.playPanels) {}

void IngameViewController::OnDestroy() {
  DisconnectWallet();
  Unregister();
}

// May be called when nothing is connected: an id of 0 stands for no listener. If the wallet is
// gone, only the two fields are cleared.
void IngameViewController::DisconnectWallet() {
  if (CoinManager* coins = wallet.Get(); coins && walletListener) coins->TotalCoinChanged.Disconnect(walletListener);
  walletListener = 0;
  wallet = nullptr;
}

void IngameViewController::CoinManager_TotalCoinChanged(int total) {
  if (coinText) coinText->SetText(std::to_string(total));
}

bool IngameViewController::IsScreenActive() const { return Owner().ActiveInHierarchy(); }

// Reuses the first inactive coin of the pool and clones the template only when there is none. The
// coin is returned inactive, and the caller must activate it before asking for the next, or it
// gets the same one again.
CoinEffectController* IngameViewController::GetCoinEffectController() {
  for (const auto& ref : listCoinEffect)
    if (CoinEffectController* effect = ref.Get(); effect && !effect->Owner().ActiveSelf()) return effect;
  if (!coinEffectTemplate) return nullptr;
  platform::SceneObject& object = platform::Instantiate(coinEffectTemplate->Owner(), glm::vec3(0.0f),
                                                        glm::quat(1.0f, 0.0f, 0.0f, 0.0f), &GetTransform());
  object.Transform().SetAsLastSibling();
  object.SetActive(false);
  CoinEffectController* effect = object.GetComponent<CoinEffectController>();
  if (effect) listCoinEffect.emplace_back(effect);
  return effect;
}

void IngameViewController::CreateCoinEffect(glm::vec3 worldPos, int amount) {
  // An amount of 0 has to stop here, since it would make count 0 and the division below would
  // fail.
  if (amount <= 0 || !viewTransform) return;
  const int count = std::min(amount, MaxFlyingCoins);
  const int share = (amount + count - 1) / count;
  glm::vec2 start(0.0f);
  if (const platform::Camera* camera = platform::Camera::Main()) {
    const glm::vec3 screen = camera->WorldToScreenPoint(worldPos);
    viewTransform->ScreenPointToLocalPoint({screen.x, screen.y}, start);
  }
  glm::vec2 final(0.0f);
  if (coinTargetTrans) {
    // The rectangle is read as x, y, width and height and its middle is the target: 100, 40, 60,
    // 20 gives the point 130, 50.
    const glm::vec4 target = coinTargetTrans->ScreenRect();
    viewTransform->ScreenPointToLocalPoint({target.x + target.z * 0.5f, target.y + target.w * 0.5f}, final);
  }
  for (int i = 0; i < count; ++i) {
    CoinEffectController* effect = GetCoinEffectController();
    if (!effect) return;
    effect->Owner().SetActive(true);
    if (platform::RectTransform* rect = effect->RectTransform()) rect->SetAnchoredPosition(start);
    const glm::vec2 first = start + CoinBurstRadius * platform::Random::InsideUnitCircle();
    const int cash = i == count - 1 ? amount - share * (count - 1) : share;
    // The wallet is credited when the effect calls back, not at launch. It is looked up at that
    // moment because it may be gone by then.
    effect->OnInitCoinRewardEffect(i, first, final, [cash] {
      if (SoundManager* sound = FindSoundManager()) sound->PlaySound(sound->CollectCoin());
      if (CoinManager* coins = Wallet()) coins->AddTotalCoins(cash, 0.0f);
    });
  }
}

void IngameViewController::OnCreate() {
  Register();
  if (platform::Button* home = homeButton.Get()) {
    home->OnClick.Connect([self = platform::Ref<IngameViewController>(this)] {
      if (!self) return;
      PlayButtonSound();
      self->LoadScene("Home", 0.25f);
    });
  }
}

bool IngameViewController::BoostPanelActive() const { return boostPanel && boostPanel->ActiveInHierarchy(); }
bool IngameViewController::MessagePanelActive() const { return IsShown(messagePanel); }
bool IngameViewController::TutorialActive() const { return IsShown(tutorialPanel); }

void IngameViewController::OnShow() {
  SetShown(starPanel, true);
  if (topPanelTrans) topPanelTrans->SetAnchoredPosition({topPanelTrans->AnchoredPosition().x, -70.0f});
  SetShown(messagePanel, false);
  SetShown(slotPanel, false);
  const IngameManager* ingame = IngameManager::Instance();
  // Dropping the old connection first keeps a repeated OnShow from leaving two listeners behind.
  DisconnectWallet();
  if (CoinManager* coins = Wallet()) {
    wallet = coins;
    walletListener = coins->TotalCoinChanged.Connect([self = platform::Ref<IngameViewController>(this)](int total) {
      if (self) self->CoinManager_TotalCoinChanged(total);
    });
  }
  if (levelText) levelText->SetText("Level: " + std::to_string(ingame ? ingame->CurrentLevel() : 0));
  // The listener reports later changes only, so the starting total is written here, from the
  // stored count when no wallet exists.
  if (coinText) coinText->SetText(std::to_string(wallet ? wallet->TotalCoins() : PlayerDataHandler::GetTotalCoin()));
  // Coins left from an earlier showing are hidden, which also returns them to the pool.
  for (const auto& effect : listCoinEffect)
    if (effect) effect->Owner().SetActive(false);
  // Until the timer and the rope check first report, show where they start.
  if (const LevelData* level = ingame ? ingame->GetLevelData() : nullptr) {
    if (starPanel) starPanel->UpdateTime(level->totalLevelTime);
    // A load of 0 stays under the flash limit whatever the resilience, so this also sets the
    // normal panel colour.
    if (balloonPanel) balloonPanel->UpdateBalloonText(0, ingame->RopeResilience());
  }
  if (PlayerDataHandler::IsWatchedTutorial() || unavailableLevel) {
    SetShown(tutorialPanel, false);
  } else {
    SetShown(tutorialPanel, true);
    if (tutorialPanel) tutorialPanel->OnShow();
  }
  ApplyUnavailable();
}

void IngameViewController::OnClose() {
  DisconnectWallet();
  if (topPanelTrans) topPanelTrans->SetAnchoredPosition({topPanelTrans->AnchoredPosition().x, 250.0f});
  SetShown(boostPanel, false);
  // With the button forgotten, a later CloseMessagePanel(true) takes no booster.
  currentButton = nullptr;
  Owner().SetActive(false);
}

// Price and unlock level come from the type paired here, while each button reads its count by its
// own powerUpType, so the two must agree. A null entry locks the button.
void IngameViewController::InitBoostButtons(const LevelData& levelData) {
  const std::pair<BoostButtonController*, PowerUpType> buttons[] = {
      {slotButton, PowerUpType::Slot},   {wandButton, PowerUpType::Wand},     {swapButton, PowerUpType::Swap},
      {hammerButton, PowerUpType::Hammer}, {coolerButton, PowerUpType::Cooler}};
  for (const auto& [button, type] : buttons)
    if (button) button->OnInit(levelData.GetPowerUpData(type));
}

void IngameViewController::ShowBoostPanel(BoostButtonController* /*button*/) {
  // The purchase panel itself (price, amount, buying with coins) comes with
  // the shop; here it is only shown, and while it is, the board takes no taps.
  SetShown(boostPanel, true);
}

void IngameViewController::ShowMessagePanel(BoostButtonController* button) {
  if (!button || !messagePanel) return;
  currentButton = button;
  messagePanel->Owner().SetActive(true);
  messagePanel->OnShow(button->GetPowerUpType());
}

// The count is refreshed on opening and closing alike, and even without a panel, so the slot
// button follows the deduction made on confirming.
void IngameViewController::ShowSlotPanel(bool active) {
  if (slotButton) slotButton->UpdateCurrentAmount();
  if (!slotPanel) return;
  slotPanel->Owner().SetActive(active);
  if (active) slotPanel->OnShow();
}

// Pass true once for each booster used: the button stays remembered after the call, so a second
// true would take another one.
void IngameViewController::CloseMessagePanel(bool updateBoost) {
  SetShown(messagePanel, false);
  if (updateBoost && currentButton) currentButton->RemoveOneBoost();
}

void IngameViewController::ShowTutorialPanel() {
  if (!tutorialPanel) return;
  tutorialPanel->Owner().SetActive(true);
  tutorialPanel->OnShow();
}

// Can come before or after OnShow: the level is kept, and OnShow applies it again at its end.
void IngameViewController::ShowLevelUnavailable(int32_t level) {
  unavailableLevel = level;
  ApplyUnavailable();
}

void IngameViewController::ApplyUnavailable() {
  // Tests whether a level was set, not its value, so level 0 would count too. Without one only the
  // notice is hidden and the play panels are left as they are.
  if (!unavailableLevel) {
    SetShown(unavailablePanel, false);
    return;
  }
  for (const auto& panel : playPanels) SetShown(panel, false);
  SetShown(starPanel, false);
  SetShown(tutorialPanel, false);
  SetShown(messagePanel, false);
  SetShown(slotPanel, false);
  SetShown(boostPanel, false);
  if (unavailableText) unavailableText->SetText(LevelUnavailableText(*unavailableLevel));
  SetShown(unavailablePanel, true);
}

// The coin effect template is copied but not mapped, so a clone goes on instantiating from the
// same one as its source.
void IngameViewController::RemapReferences(const platform::CloneMap& map) {
  viewTransform = map.Map(viewTransform);
  coinTargetTrans = map.Map(coinTargetTrans);
  topPanelTrans = map.Map(topPanelTrans);
  levelText = map.Map(levelText);
  coinText = map.Map(coinText);
  balloonPanel = map.Map(balloonPanel);
  for (auto** button : {&slotButton, &wandButton, &swapButton, &hammerButton, &coolerButton}) *button = map.Map(*button);
  boostPanel = map.Map(boostPanel);
  slotPanel = map.Map(slotPanel);
  messagePanel = map.Map(messagePanel);
  starPanel = map.Map(starPanel);
  tutorialPanel = map.Map(tutorialPanel);
  unavailablePanel = map.Map(unavailablePanel);
  unavailableText = map.Map(unavailableText);
  homeButton = map.Map(homeButton);
  map.MapAll(playPanels);
  currentButton = map.Map(currentButton);
}

}  // namespace quillmoor
