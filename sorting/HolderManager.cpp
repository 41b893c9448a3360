/*
 * Plans, deals and looks after the lanes of holders. OnInit turns the level into a colour list and
 * starts CRSpawnHolders, which appends pooled holders to the lanes in turn. From then on a
 * holder's index in its lane's list is its row, and SlotPosition turns lane and row into a world
 * position; searches, closing up and the swap rely on that order. A holder's own LaneIndex has to
 * agree with the list that contains it, since RowOf and the lift-away report look there. Removing
 * a holder is also the moment at which the win is checked.
 */
#include "sorting/HolderManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "sorting/HolderController.h"
#include "sorting/LevelAttempt.h"
#include "sorting/PoolManager.h"

namespace quillmoor {
namespace {

using platform::Task;

// A holder the searches may offer: live, standing still, not claimed by a
// power-up, with a free slot of the wanted colour.
bool IsOfferable(const HolderController* holder, PuzzleColor color) {
  // The null test comes first because a lane entry may outlive its holder. During the lift-away
  // IsDead is still false; what keeps such a holder out is that all three of its slots remain
  // reserved.
  return holder && holder->Owner().ActiveInHierarchy() && !holder->IsDead() && !holder->MarkAsTarget() &&
         !holder->IsMoving() && holder->HasAvailableSlot() && holder->Color() == color;
}

}  // namespace

// lanes and spawnTask are left at their defaults, so the copy needs its own OnInit before it has
// any lanes.
HolderManager::HolderManager(const HolderManager& other)
    : ComponentOf(other),
      numLanes(other.numLanes),
      laneSpacing(other.laneSpacing),
      holderSpacing(other.holderSpacing),
      spawnZ(other.spawnZ),
      holderY(other.holderY),
      frontRowZ(other.frontRowZ) {}

glm::vec3 HolderManager::SlotPosition(int laneIndex, int row) const {
  // Centres the lanes on x = 0. With 5 lanes 1.8 apart, startX is 1.8 × 4 × −0.5 = −3.6 and the
  // lanes stand at −3.6, −1.8, 0, 1.8 and 3.6. Row 2 at the default settings lies at z = 6 + 1.5 ×
  // 2 = 9.
  const float startX = laneSpacing * static_cast<float>(numLanes - 1) * -0.5f;
  return {startX + laneSpacing * static_cast<float>(laneIndex), holderY, frontRowZ + holderSpacing * static_cast<float>(row)};
}

std::vector<HolderController*> HolderManager::Lane(int laneIndex) const {
  std::vector<HolderController*> list;
  if (laneIndex < 0 || laneIndex >= LaneCount()) return list;
  // Null entries are kept, so an index into the result is still the row.
  for (const auto& h : lanes[static_cast<size_t>(laneIndex)]) list.push_back(h.Get());
  return list;
}

void HolderManager::OnInit() {
  // A deal or swap still running would go on working with the old lanes, so the tasks stop before
  // the lists are emptied. The holders are deactivated directly, without OnHolderDestroyed, so
  // clearing the lanes cannot count as a win.
  StopAllTasks();
  for (auto& lane : lanes) {
    for (auto& holder : lane)
      if (HolderController* h = holder.Get()) h->Owner().SetActive(false);
    lane.clear();
  }
  std::vector<PuzzleColor> colours = BuildHolderColors();
  lanes.assign(static_cast<size_t>(std::max(0, numLanes)), {});
  spawnTask = StartTask(CRSpawnHolders(std::move(colours)));
}

std::vector<PuzzleColor> HolderManager::BuildHolderColors() const {
  const LevelAttempt* attempt = LevelAttempt::Current();
  return BuildHolderColors(attempt ? attempt->GetLevelData() : nullptr);
}

std::vector<PuzzleColor> HolderManager::BuildHolderColors(const LevelData* level) {
  std::vector<PuzzleColor> result;
  if (!level) return result;
  for (const BalloonLayerData& layer : level->balloonLayers) {
    if (layer.balloons.empty()) continue;
    // Balloons per colour, colours in order of first appearance.
    std::vector<std::pair<PuzzleColor, int>> counts;
    for (const BalloonData& piece : layer.balloons) {
      // A piece without positions must not enter counts, where it would add a colour that needs no
      // holders.
      if (piece.positions.empty()) continue;
      auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == piece.color; });
      if (it == counts.end()) it = counts.insert(counts.end(), {piece.color, 0});
      it->second += 9 * static_cast<int>(piece.positions.size());
    }
    std::vector<PuzzleColor> layerColours;
    for (const auto& [colour, balloons] : counts) {
      // A piece with 2 positions counts 18 balloons and so yields 6 holders.
      const int holders = static_cast<int>(std::ceil(static_cast<double>(balloons) / 3.0));
      layerColours.insert(layerColours.end(), static_cast<size_t>(holders), colour);
    }
    // Fisher–Yates within the layer: a layer's holders never mix with another's.
    for (int n = static_cast<int>(layerColours.size()); n > 1;) {
      // k comes from the n places not yet settled, and the swap then settles the last of them.
      // Drawing before --n lets an entry stay where it is.
      const int k = platform::Random::Range(0, n);
      --n;
      std::swap(layerColours[static_cast<size_t>(k)], layerColours[static_cast<size_t>(n)]);
    }
    result.insert(result.end(), layerColours.begin(), layerColours.end());
  }
  return result;
}

// Takes the list by value because the task outlives the OnInit call that built it. numLanes must
// keep the value OnInit sized lanes with until dealing ends.
Task HolderManager::CRSpawnHolders(std::vector<PuzzleColor> holderColors) {
  if (numLanes <= 0) co_return;
  for (size_t i = 0; i < holderColors.size(); ++i) {
    // Deals like cards: with 5 lanes, entry 7 goes to lane 2.
    const int lane = static_cast<int>(i % static_cast<size_t>(numLanes));
    HolderController* holder = PoolManager::Instance ? PoolManager::Instance->GetHolderController() : nullptr;
    if (holder) {
      auto& list = lanes[static_cast<size_t>(lane)];
      glm::vec3 spawn = SlotPosition(lane, 0);
      spawn.z = spawnZ;
      holder->Owner().Transform().SetPositionAndRotation(spawn, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
      holder->Owner().SetActive(true);
      // The row is the list's size before this holder is appended, so it heads for the next place
      // at the back even when holders in front have already left. OnInit needs the holder placed
      // and active, hence the two calls before it.
      holder->OnInit(holderColors[i], lane, SlotPosition(lane, static_cast<int>(list.size())));
      list.emplace_back(holder);
    }
    co_await platform::Wait::Seconds(SpawnDelay);
  }
}

HolderController* HolderManager::GetFrontHolderByColor(PuzzleColor color) const {
  HolderController* best = nullptr;
  float bestZ = std::numeric_limits<float>::max();
  for (const auto& lane : lanes) {
    if (lane.empty()) continue;
    // Only the first entry of a lane is asked: a front holder that cannot be offered hides the
    // ones behind it. Fronts are compared by their actual z, not by row.
    HolderController* front = lane.front().Get();
    if (!IsOfferable(front, color)) continue;
    const float z = front->Owner().Transform().Position().z;
    if (z < bestZ) {  // strictly nearer: on a tie the lower lane stays
      best = front;
      bestZ = z;
    }
  }
  return best;
}

// On success the slot is already reserved, so the caller must either land a balloon in it or give
// it back with FreeSlot. On failure the outputs are null and −1.
bool HolderManager::TryReserveHolderSlotByRow(PuzzleColor color, HolderController*& targetHolder, int& slotIndex) {
  targetHolder = nullptr;
  slotIndex = -1;
  if (lanes.empty() || numLanes <= 0) return false;
  size_t maxRows = 0;
  for (const auto& lane : lanes) maxRows = std::max(maxRows, lane.size());
  // Rows form the outer loop, so a match in row 0 of the last lane beats one in row 1 of the
  // first.
  for (size_t row = 0; row < maxRows; ++row) {
    for (const auto& lane : lanes) {
      if (row >= lane.size()) continue;
      HolderController* holder = lane[row].Get();
      if (!IsOfferable(holder, color)) continue;
      if (const int slot = holder->ReserveSlot(); slot != -1) {
        targetHolder = holder;
        slotIndex = slot;
        return true;
      }
    }
  }
  return false;
}

void HolderManager::OnHolderDestroyed(HolderController* holder, int laneIndex) {
  if (laneIndex < 0 || laneIndex >= LaneCount()) return;
  auto& lane = lanes[static_cast<size_t>(laneIndex)];
  auto it = std::find_if(lane.begin(), lane.end(), [&](const auto& h) { return h.Get() == holder; });
  // A holder no longer in the list ends the call here, so a repeated report neither moves the lane
  // nor checks for the win again.
  if (!holder || it == lane.end()) return;
  const auto idx = static_cast<size_t>(it - lane.begin());
  lane.erase(it);
  // After the erase, index j is already the new row. If row 1 of four leaves, the former rows 2
  // and 3 are now at 1 and 2 and walk there.
  for (size_t j = idx; j < lane.size(); ++j)
    if (HolderController* behind = lane[j].Get()) behind->MoveTo(SlotPosition(laneIndex, static_cast<int>(j)));
  // Holders still to be dealt count as alive: the lanes are not done before
  // the whole plan has been dealt.
  if (!IsSpawning() && IsAllHoldersDead())
    if (LevelAttempt* attempt = LevelAttempt::Current()) attempt->CompletedLevel();
}

void HolderManager::ShuffleFirstThreeRows(std::function<void()> callback) {
  if (!Owner().ActiveInHierarchy() || lanes.empty() || numLanes <= 0) return;
  struct Place {
    int Lane;
    int Row;
  };
  // Three parallel lists filled in scan order. Only holders gets shuffled later, so holders[k]
  // then takes over positions[k] and places[k].
  std::vector<HolderController*> holders;
  std::vector<glm::vec3> positions;
  std::vector<Place> places;
  for (int row = 0; row < 3; ++row) {
    for (int lane = 0; lane < LaneCount(); ++lane) {
      const auto& list = lanes[static_cast<size_t>(lane)];
      if (static_cast<size_t>(row) >= list.size()) continue;
      HolderController* holder = list[static_cast<size_t>(row)].Get();
      if (!holder || !holder->Owner().ActiveInHierarchy() || holder->IsDead() || holder->IsMoving() ||
          holder->MarkAsTarget())
        continue;
      // A holder whose third balloon has landed is lifting away on its own:
      // moving it as well would fight its rise.
      if (!holder->HasEmptySlot()) continue;
      holders.push_back(holder);
      positions.push_back(holder->Owner().Transform().Position());
      places.push_back({lane, row});
    }
  }
  if (holders.size() < 2) return;

  for (int n = static_cast<int>(holders.size()); n > 1;) {
    const int k = platform::Random::Range(0, n);
    --n;
    std::swap(holders[static_cast<size_t>(k)], holders[static_cast<size_t>(n)]);
  }
  // All chosen holders come out before any goes back in, so the lists briefly hold only those that
  // stay put.
  for (auto& list : lanes)
    std::erase_if(list, [&](const platform::Ref<HolderController>& h) {
      return std::find(holders.begin(), holders.end(), h.Get()) != holders.end();
    });
  // Places in scan order: every row above a place is settled when it is filled.
  for (size_t k = 0; k < holders.size(); ++k) {
    auto& list = lanes[static_cast<size_t>(places[k].Lane)];
    holders[k]->SetLaneIndex(places[k].Lane);
    const auto row = static_cast<size_t>(places[k].Row);
    // With rows A, X, B where X stays, the list is just X after the erase. Filling row 0 gives two
    // entries, with X back at row 1, and row 2 then equals the size and is appended.
    if (row < list.size())
      list.insert(list.begin() + static_cast<std::ptrdiff_t>(row), platform::Ref<HolderController>(holders[k]));
    else
      list.emplace_back(holders[k]);
  }

  // The counter and the callback live on the heap because the flights finish long after this
  // function has returned. Whichever flight brings the counter to count makes the single call.
  auto finished = std::make_shared<size_t>(0);
  const size_t count = holders.size();
  auto shared = std::make_shared<std::function<void()>>(std::move(callback));
  for (size_t k = 0; k < count; ++k) {
    auto done = [finished, count, shared] {
      if (++*finished == count && *shared) (*shared)();
    };
    StartTask(MoveHolderToNewSlot(platform::Ref<HolderController>(holders[k]), positions[k], std::move(done)));
  }
}

int HolderManager::RowOf(const HolderController* holder) const {
  if (!holder) return -1;
  const int lane = holder->LaneIndex();
  if (lane < 0 || lane >= LaneCount()) return -1;
  const auto& list = lanes[static_cast<size_t>(lane)];
  for (size_t row = 0; row < list.size(); ++row)
    if (list[row].Get() == holder) return static_cast<int>(row);
  return -1;
}

Task HolderManager::MoveHolderToNewSlot(platform::Ref<HolderController> holder, glm::vec3 targetPos,
                                        std::function<void()> callback) {
  if (HolderController* h = holder.Get()) {
    h->SetIsMoving(true);
    platform::Transform& t = h->Owner().Transform();
    const glm::vec3 start = t.Position();
    const int lane = h->LaneIndex();
    // The swap has already rewritten the lanes, so this is the row the holder is flying to, not
    // the one it left.
    const int startRow = RowOf(h);
    float elapsed = 0.0f;
    do {
      elapsed += platform::Time::Delta();
      const float s = std::clamp(elapsed / SwapMoveDuration, 0.0f, 1.0f);
      // Follows the row should the holders ahead close up meanwhile.
      glm::vec3 end = targetPos;
      // If the row drops from 2 to 1 in flight, the end point shifts by −1.5 in z at the default
      // spacing. While the row is unchanged the two terms cancel.
      if (const int row = RowOf(h); row >= 0 && startRow >= 0) end += SlotPosition(lane, row) - SlotPosition(lane, startRow);
      const glm::vec3 middle = (start + end) * 0.5f + glm::vec3(0.0f, SwapArcHeight, 0.0f);
      // A quadratic curve with middle as its control point. At s = 0.5 the weights are 0.25, 0.5
      // and 0.25, so the holder is 0.5 × 2 = 1 unit above the straight line.
      t.SetPosition((1.0f - s) * (1.0f - s) * start + 2.0f * (1.0f - s) * s * middle + s * s * end);
      co_await platform::Wait::Frame();
      // Fetched again after each wait, since the holder may have been destroyed meanwhile; t is
      // used only once this check has passed.
      h = holder.Get();
      if (!h || !h->Owner().ActiveInHierarchy()) break;
    } while (elapsed + static_cast<float>(platform::Time::Epsilon) < SwapMoveDuration);
    if (h && h->Owner().ActiveInHierarchy()) {
      glm::vec3 end = targetPos;
      if (const int row = RowOf(h); row >= 0 && startRow >= 0) end += SlotPosition(lane, row) - SlotPosition(lane, startRow);
      t.SetPosition(end);
      h->SetIsMoving(false);
    }
  }
  // A holder that vanished on the way counts as arrived, so the swap still reports back.
  if (callback) callback();
}

bool HolderManager::IsAllHoldersDead() const {
  // Null entries count as dead and empty lanes give true, which is also the state before the first
  // holder is dealt. That is why OnHolderDestroyed asks IsSpawning as well.
  for (const auto& lane : lanes)
    for (const auto& h : lane)
      if (const HolderController* holder = h.Get(); holder && !holder->IsDead()) return false;
  return true;
}

}  // namespace quillmoor
