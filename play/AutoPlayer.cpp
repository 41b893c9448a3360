#include "play/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "board/BlockController.h"
#include "board/GridManager.h"
#include "board/PieceController.h"
#include "play/IngameManager.h"
#include "play/TapPlanner.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "screens/IngameViewController.h"
#include "sorting/BalloonController.h"
#include "sorting/HolderController.h"
#include "sorting/HolderManager.h"
#include "sorting/PoolManager.h"

namespace quillmoor {
namespace {

// A person holds a tap for a few frames and needs a moment to take in what
// the last one did.
constexpr int MinHoldFrames = 3;
constexpr int MaxHoldFrames = 6;
constexpr int MinReactionFrames = 14;
constexpr int MaxReactionFrames = 32;
// Pixels a tap may land off the point aimed at.
constexpr float TapJitter = 4.0f;
// Frames after tapping a booster's target before it is judged to have done nothing.
constexpr int64_t BoosterPatienceFrames = 240;
// Frames without change on the rope after which waiting is pointless.
constexpr int64_t SettleFrames = 90;
// Frames between looks at the scene while waiting.
constexpr int GlanceFrames = 6;

bool Shown(const platform::Component* component) {
  return component && !component->IsDestroyed() && component->Owner().ActiveInHierarchy();
}

// Balloons still resting on the block.
int RestingBalloons(const BlockController& block) {
  int n = 0;
  for (const platform::MeshRenderer* slot : block.BalloonSlotRenderers()) n += slot && slot->Enabled();
  return n;
}

// Balloons a tap on the piece would let go now: those on its blocks in the normal state.
int ReleasableBalloons(const PieceController& piece) {
  int n = 0;
  for (const auto& ref : piece.BlockViews())
    if (const BlockController* block = ref.Get(); block && block->GetCellState() == CellState::None)
      n += RestingBalloons(*block);
  return n;
}

bool Pickable(const PieceController* piece) {
  return piece && piece->Owner().ActiveInHierarchy() && !piece->IsCompleted() && !piece->IsScaling() &&
         piece->GetBalloonData().has_value();
}

std::optional<glm::vec2> ScreenPoint(glm::vec3 world) {
  const platform::Camera* camera = platform::Camera::Main();
  if (!camera) return std::nullopt;
  const glm::vec3 p = camera->WorldToScreenPoint(world);
  if (p.z <= 0.0f) return std::nullopt;
  return glm::vec2(p.x, p.y);
}

std::optional<glm::vec2> CentreOf(const platform::Component* component) {
  if (!component) return std::nullopt;
  const auto* rect = component->Owner().GetComponent<platform::RectTransform>();
  if (!rect) return std::nullopt;
  const glm::vec4 r = rect->ScreenRect();
  return glm::vec2(r.x + r.z * 0.5f, r.y + r.w * 0.5f);
}

BoostButtonController* ButtonFor(const IngameViewController& view, PowerUpType type) {
  switch (type) {
    case PowerUpType::Slot: return view.slotButton;
    case PowerUpType::Wand: return view.wandButton;
    case PowerUpType::Swap: return view.swapButton;
    case PowerUpType::Hammer: return view.hammerButton;
    case PowerUpType::Cooler: return view.coolerButton;
  }
  return nullptr;
}

std::vector<LaneQueue> ReadLanes(const HolderManager& lanes) {
  std::vector<LaneQueue> queues;
  queues.reserve(static_cast<size_t>(std::max(lanes.LaneCount(), 0)));
  for (int lane = 0; lane < lanes.LaneCount(); ++lane) {
    LaneQueue queue;
    for (const HolderController* holder : lanes.Lane(lane)) {
      if (!holder || holder->IsDead()) continue;
      int free = 0;
      for (int slot = 0; slot < HolderController::SlotCount; ++slot) free += !holder->IsSlotReserved(slot);
      queue.Holders.emplace_back(holder->Color(), free);
    }
    queues.push_back(std::move(queue));
  }
  return queues;
}

}  // namespace

AutoPlayer::AutoPlayer(platform::Engine& e, uint64_t seed) : engine(e), random(seed ^ 0x9e3779b97f4a7c15ull) {
  hook = engine.AddFrameHook(platform::FramePhase::AfterUpdate, [this] { Think(); });
}

AutoPlayer::~AutoPlayer() { engine.RemoveFrameHook(hook); }

uint64_t AutoPlayer::NextRandom() {
  // splitmix64: small, and the same on every machine.
  uint64_t z = (random += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

int AutoPlayer::ReactionFrames() {
  return MinReactionFrames + static_cast<int>(NextRandom() % (MaxReactionFrames - MinReactionFrames + 1));
}

float AutoPlayer::Jitter(float pixels) {
  const double unit = static_cast<double>(NextRandom() >> 11) / static_cast<double>(1ull << 53);
  return static_cast<float>((unit * 2.0 - 1.0) * pixels);
}

void AutoPlayer::Tap(glm::vec2 screen, const char* what) {
  const int64_t press = platform::Time::FrameCount() + 1;
  const int64_t release = press + MinHoldFrames + static_cast<int64_t>(NextRandom() % (MaxHoldFrames - MinHoldFrames + 1));
  script.Press(press, screen).Release(release);
  busyUntil = release + ReactionFrames();
  ++taps;
  lastDecision = what;
}

bool AutoPlayer::TapButtonOf(const platform::Component* component, const char* what) {
  const std::optional<glm::vec2> centre = CentreOf(component);
  if (!centre) return false;
  Tap(*centre, what);
  return true;
}

void AutoPlayer::Think() {
  if (lastDecision != loggedDecision) {
    platform::Log::Info("autoplay, frame " + std::to_string(platform::Time::FrameCount()) + ": " + lastDecision);
    loggedDecision = lastDecision;
  }
  if (platform::Time::FrameCount() < busyUntil) return;
  IngameManager* controller = IngameManager::Instance();
  if (!controller || controller->IsDestroyed()) return;
  if (HandleView(*controller)) return;
  if (!controller->IsPlaying() || controller->StopControl()) return;
  if (controller->GetHolderManager() && controller->GetHolderManager()->IsSpawning()) return;
  const int waiting =
      PoolManager::Instance ? static_cast<int>(PoolManager::Instance->GetActionBalloons().size()) : 0;
  if (TryBooster(*controller, waiting)) return;
  TryPiece(*controller, waiting);
}

bool AutoPlayer::HandleView(IngameManager& controller) {
  IngameViewController* view = controller.ingameView;
  if (!view || view->IsDestroyed()) return false;
  if (view->TutorialActive()) return TapButtonOf(view->tutorialPanel, "closing the tutorial");
  if (Shown(view->slotPanel)) {
    if (view->slotPanel->confirmButton) return TapButtonOf(view->slotPanel->confirmButton.Get(), "confirming the slot");
    return false;
  }
  if (!view->MessagePanelActive()) {
    armed.reset();
    return false;
  }
  // A booster is armed: tap its target once, give it time, and put the
  // panel away if nothing came of it.
  MessagePanelController* panel = view->MessagePanel();
  const int64_t now = platform::Time::FrameCount();
  if (armed && armedAt == 0 && armedTarget && !controller.StopControl()) {
    if (const std::optional<glm::vec2> p = ScreenPoint(armedTarget->GetTransform().Position())) {
      Tap(*p + glm::vec2(Jitter(TapJitter), Jitter(TapJitter)), "tapping the booster's target");
      armedAt = now;
      return true;
    }
  }
  if (armed && armedAt != 0 && now - armedAt < BoosterPatienceFrames) return true;
  if (armed) useless.push_back(*armed);
  armed.reset();
  if (panel && panel->closeButton) return TapButtonOf(panel->closeButton.Get(), "closing the booster panel");
  return true;
}

bool AutoPlayer::Arm(IngameManager& controller, PowerUpType type, BlockController* target, const char* what) {
  IngameViewController* view = controller.ingameView;
  if (!view) return false;
  if (std::find(useless.begin(), useless.end(), type) != useless.end()) return false;
  BoostButtonController* button = ButtonFor(*view, type);
  if (!Shown(button) || button->currentAmount <= 0) return false;
  if (button->blockedPanel && button->blockedPanel->ActiveSelf()) return false;
  if (!TapButtonOf(button, what)) return false;
  ++boostersUsed;
  armed = type == PowerUpType::Slot ? std::nullopt : std::optional<PowerUpType>(type);
  armedTarget = target;
  armedAt = 0;
  return true;
}

bool AutoPlayer::TryBooster(IngameManager& controller, int waiting) {
  GridManager* board = controller.GetGridManager();
  if (!board) return false;

  // The rope is about to break.
  if (waiting > controller.RopeResilience() - SlotWhenWithin &&
      Arm(controller, PowerUpType::Slot, nullptr, "using the slot"))
    return true;

  // A frozen block never lets its balloons go and a decaying one ends the
  // attempt when its countdown runs out, while their holders wait in the
  // lanes: without the hammer or the cooler the level is lost, so it is
  // used on the first such block in sight.
  for (const auto& ref : board->listActivePiece) {
    PieceController* piece = ref.Get();
    if (!piece || !piece->Owner().ActiveInHierarchy() || piece->IsCompleted() || piece->IsScaling()) continue;
    for (const auto& blockRef : piece->BlockViews()) {
      BlockController* block = blockRef.Get();
      if (!block || !block->Owner().ActiveInHierarchy()) continue;
      if (block->GetCellState() == CellState::Decay &&
          Arm(controller, PowerUpType::Cooler, block, "cooling a decaying block"))
        return true;
      if (block->GetCellState() == CellState::Frozen &&
          Arm(controller, PowerUpType::Hammer, block, "breaking a frozen block"))
        return true;
    }
  }
  return false;
}

bool AutoPlayer::TryPiece(IngameManager& controller, int waiting) {
  GridManager* board = controller.GetGridManager();
  HolderManager* lanes = controller.GetHolderManager();
  if (!board || !lanes || !PoolManager::Instance) return false;

  // What is already out: the waiting balloons and those still leaving the
  // blocks of pieces already tapped, by colour. All of them count against
  // the rope until they fly to a holder.
  ColourCounts pool;
  for (const BalloonController* balloon : PoolManager::Instance->GetActionBalloons())
    pool.Add(balloon->BalloonColor(), 1);
  int coming = 0;
  for (const auto& ref : board->listActivePiece)
    if (PieceController* piece = ref.Get(); piece && piece->Owner().ActiveInHierarchy() && piece->IsCompleted())
      for (const auto& block : piece->BlockViews())
        if (block) {
          const int n = RestingBalloons(*block);
          pool.Add(block->BlockColor(), n);
          coming += n;
        }
  const int64_t now = platform::Time::FrameCount();
  if (waiting != lastWaiting || coming > 0) {
    lastWaiting = waiting;
    waitingSince = now;
  }
  // Nothing has left the rope for a while: waiting longer changes nothing.
  const bool settled = now - waitingSince >= SettleFrames;

  std::vector<PieceController*> pieces;
  std::vector<TapOption> options;
  for (const auto& ref : board->listActivePiece) {
    PieceController* piece = ref.Get();
    if (!Pickable(piece)) continue;
    const int releasable = ReleasableBalloons(*piece);
    if (releasable == 0) continue;
    pieces.push_back(piece);
    options.push_back({.Colour = piece->GetBalloonData()->color, .Balloons = releasable});
  }
  const int onRope = waiting + coming;
  const int room = controller.RopeResilience() - TapPlanner::RopeMargin;
  const TapAdvice advice = TapPlanner::Advise(ReadLanes(*lanes), pool, onRope, options, room);
  const std::string counts = " (" + std::to_string(waiting) + " waiting, " + std::to_string(coming) + " coming)";
  if (!advice.Tap) {
    lastDecision = (options.empty() ? "waiting for a piece" : "waiting for the holders to take what is out") + counts;
    busyUntil = now + GlanceFrames;
    return false;
  }
  PieceController* best = pieces[*advice.Tap];
  if (!advice.Fits) {
    // No order of taps keeps within the rope. A stronger rope makes room;
    // without one, once the rope has stopped changing, a tap it can still
    // hold is better than running out of time.
    if (Arm(controller, PowerUpType::Slot, nullptr, "using the slot: no order of taps fits the rope")) return true;
    if (!settled || onRope + options[*advice.Tap].Balloons > controller.RopeResilience()) {
      lastDecision = "waiting: no order of taps fits the rope" + counts;
      busyUntil = now + GlanceFrames;
      return false;
    }
  }

  // Aim at the piece's centre on the board, a little off as a finger is;
  // failing that, at each of its cells.
  const BalloonData& data = *best->GetBalloonData();
  glm::vec3 centre(0.0f);
  for (GridPosition cell : data.positions) centre += board->GridToWorldPosition(cell);
  centre /= static_cast<float>(std::max<size_t>(data.positions.size(), 1));
  std::vector<glm::vec3> aims{centre, centre};
  for (GridPosition cell : data.positions) aims.push_back(board->GridToWorldPosition(cell));
  for (size_t i = 0; i < aims.size(); ++i) {
    std::optional<glm::vec2> p = ScreenPoint(aims[i]);
    if (!p) continue;
    if (i == 0) *p += glm::vec2(Jitter(TapJitter), Jitter(TapJitter));
    if (board->GetTouchedPiece(*p, IngameManager::TouchRadius) != best) continue;
    Tap(*p, advice.Fits ? "tapping the piece the plan puts next" : "tapping a piece the rope can still hold");
    return true;
  }
  lastDecision = "cannot reach the piece";
  return false;
}

}  // namespace quillmoor
