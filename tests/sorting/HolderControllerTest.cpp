/*
 * Drives a pooled HolderController frame by frame and checks its three slots, its lift-away, its
 * reuse and its trips. A slot is first reserved, then filled through OnBalloonArrived. The third
 * landing pays a coin at once and starts the lift-away, which ends with the holder dead and
 * inactive, so the pool can hand it out again and OnInit makes it whole. Times are counted in
 * frames, 60 to the second.
 */
#include <glm/geometric.hpp>

#include "platform/core/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "tests/sorting/SortingFixture.h"

namespace {
using namespace quillmoor;
using sortingtest::ExpectNear;

constexpr PuzzleColor Red = PuzzleColor::Color_0;

/// Records the coins a completed holder sends to the in-game screen.
class RecordingCoinScreen : public CoinEffectScreen {
 public:
  // Registration lasts as long as the object, so a test that declares one as a local has it in
  // place before the landings and gone at its end.
  RecordingCoinScreen() { Register(); }
  ~RecordingCoinScreen() override { Unregister(); }
  bool active = true;
  std::vector<std::pair<glm::vec3, int>> coins;
  bool IsScreenActive() const override { return active; }
  void CreateCoinEffect(glm::vec3 worldPos, int amount) override { coins.emplace_back(worldPos, amount); }
};

class HolderTest : public sortingtest::SortingTest {
 protected:
  /// A holder from the pool, standing at `at` (no travel), outside the lanes.
  HolderController& Standing(glm::vec3 at = {0.0f, 0.0f, 6.0f}) {
    // The pool hands the holder out inactive and would give the same one again until it is
    // activated below.
    HolderController* h = stage.Pool->GetHolderController();
    h->Owner().Transform().SetPosition(at);
    h->Owner().SetActive(true);
    h->OnInit(Red, 0, at);
    return *h;
  }
  /// Lands a balloon in the slot at once, as a finished flight does.
  BalloonController& Land(HolderController& h, int slot) {
    BalloonController& b = Release(Red, h.BalloonSlots()[static_cast<size_t>(slot)]->Position());
    // The balloon is despawned and then switched back on, so no flight of its own competes with
    // the landing made by hand.
    b.OnDespawn();  // only its landing matters here
    b.Owner().SetActive(true);
    h.OnBalloonArrived(slot, &b);
    return b;
  }
};

TEST_F(HolderTest, ReservesSlotsLowestFirstUntilFull) {
  HolderController& h = Standing();
  EXPECT_TRUE(h.HasAvailableSlot());
  EXPECT_EQ(h.ReserveSlot(), 0);
  EXPECT_EQ(h.ReserveSlot(), 1);
  EXPECT_EQ(h.ReserveSlot(), 2);
  EXPECT_FALSE(h.HasAvailableSlot());  // full of reservations before any landing
  // HasEmptySlot looks at landings, while HasAvailableSlot also counts reservations, so the two
  // differ while balloons are still on their way.
  EXPECT_TRUE(h.HasEmptySlot());
  EXPECT_EQ(h.ReserveSlot(), -1);
  h.FreeSlot(1);
  EXPECT_EQ(h.ReserveSlot(), 1);
}

TEST_F(HolderTest, FreeingASlotGivesBackItsReservationAndItsBalloon) {
  HolderController& h = Standing();
  // Reserves slots 0 and 1. Only slot 1 gets a balloon, which leaves slot 0 reserved but empty for
  // the last case.
  for (int i = 0; i < 2; ++i) h.ReserveSlot();
  BalloonController& landed = Land(h, 1);
  ASSERT_EQ(h.ArrivedBalloonsCount(), 1);
  struct Case {
    int Slot;
    int ArrivedAfter;
    bool Slot0Reserved, Slot1Reserved;
  } cases[] = {
      {-1, 1, true, true},  // out of range: ignored
      {3, 1, true, true},
      {1, 0, true, false},  // occupied: the balloon goes, the count drops
      {1, 0, true, false},  // again: never below zero
      {0, 0, false, false},  // reserved only
  };
  // The cases share one holder and build on each other, so their order matters: the second {1,
  // ...} row frees a slot that the row before it has already emptied.
  for (const Case& c : cases) {
    h.FreeSlot(c.Slot);
    EXPECT_EQ(h.ArrivedBalloonsCount(), c.ArrivedAfter) << c.Slot;
    EXPECT_EQ(h.IsSlotReserved(0), c.Slot0Reserved) << c.Slot;
    EXPECT_EQ(h.IsSlotReserved(1), c.Slot1Reserved) << c.Slot;
  }
  EXPECT_EQ(h.OccupiedBalloon(1), nullptr);
  // Freeing the slot lets go of the balloon without switching it off.
  EXPECT_TRUE(landed.Owner().ActiveSelf());
  h.OnBalloonArrived(5, &landed);  // ignored
  EXPECT_EQ(h.ArrivedBalloonsCount(), 0);
}

TEST_F(HolderTest, ThirdLandingLiftsItAwayInOnePointOneSecondsAndPaysACoin) {
  RecordingCoinScreen screen;
  HolderController& h = Standing();
  const glm::vec3 base = h.GetTransform().Position();
  BalloonController* balloons[3];
  for (int i = 0; i < 3; ++i) balloons[i] = &Land(h, h.ReserveSlot());
  // No frame has run yet: the coin is paid by the third landing itself, not at the end of the
  // lift-away.
  ASSERT_EQ(screen.coins.size(), 1u);
  ExpectNear(screen.coins[0].first, base);
  EXPECT_EQ(screen.coins[0].second, 1);

  Frames(30);  // 0.5 s pause, then the squash
  EXPECT_FALSE(h.capTrans->Object().ActiveSelf());
  Frames(6);  // 0.1 s squash: the cap appears
  EXPECT_TRUE(h.capTrans->Object().ActiveSelf());
  Frames(18);  // 0.3 s rise: two units up, cap down on the tray
  ExpectNear(h.GetTransform().Position(), base + glm::vec3(0.0f, 2.0f, 0.0f));
  ExpectNear(h.capTrans->LocalPosition(), {0.0f, 0.0f, 0.0f});
  // Frames so far: 30 + 6 + 18 + 11 = 65, one short of the 66 that make 1.1 s, so the holder must
  // still be alive and active.
  Frames(11);
  EXPECT_FALSE(h.IsDead());
  EXPECT_TRUE(h.Owner().ActiveSelf());
  Frames(1);  // 1.1 s
  EXPECT_TRUE(h.IsDead());
  EXPECT_FALSE(h.Owner().ActiveSelf());
  ExpectNear(h.GetTransform().LocalScale(), {0.0f, 0.0f, 0.0f});
  // Its balloons went with it: still in its slots, hidden with it.
  for (BalloonController* b : balloons) {
    EXPECT_TRUE(b->GetTransform().IsChildOf(h.GetTransform()));
    EXPECT_FALSE(b->Owner().ActiveInHierarchy());
  }
}

TEST_F(HolderTest, NoCoinWhileTheScreenIsHidden) {
  RecordingCoinScreen screen;
  screen.active = false;
  HolderController& h = Standing();
  for (int i = 0; i < 3; ++i) Land(h, h.ReserveSlot());
  EXPECT_TRUE(screen.coins.empty());
  // The hidden screen costs the coin but does not hold up the lift-away, which still takes 66
  // frames.
  Frames(66);
  EXPECT_TRUE(h.IsDead());
}

TEST_F(HolderTest, AReusedHolderComesBackWholeAndSendsItsOldBalloonsHome) {
  HolderController& h = Standing();
  // Both are read before the lift-away, which leaves the scale at zero and the cap lowered to the
  // tray; a reuse has to undo both.
  const glm::vec3 templateScale = h.GetTransform().LocalScale();
  const glm::vec3 capPose = h.capTrans->LocalPosition();
  BalloonController* old[3];
  for (int i = 0; i < 3; ++i) old[i] = &Land(h, h.ReserveSlot());
  Frames(70);
  ASSERT_TRUE(h.IsDead());

  // This call does not use the holder up: it stays inactive, so the pool call inside Standing gets
  // the same one.
  HolderController* again = stage.Pool->GetHolderController();
  ASSERT_EQ(again, &h);
  HolderController& reused = Standing({1.8f, 0.0f, 6.0f});
  EXPECT_EQ(&reused, &h);
  ExpectNear(h.GetTransform().LocalScale(), templateScale);
  ExpectNear(h.capTrans->LocalPosition(), capPose);
  EXPECT_FALSE(h.capTrans->Object().ActiveSelf());
  EXPECT_FALSE(h.IsDead());
  EXPECT_EQ(h.ArrivedBalloonsCount(), 0);
  EXPECT_TRUE(h.HasAvailableSlot());
  for (BalloonController* b : old) {
    // Off by its own flag, without a parent and no longer marked as landed.
    EXPECT_FALSE(b->Owner().ActiveSelf());
    EXPECT_EQ(b->GetTransform().Parent(), nullptr);
    EXPECT_FALSE(b->IsInHolder());
  }
  for (platform::Transform* slot : h.BalloonSlots()) EXPECT_EQ(slot->ChildCount(), 0);
}

TEST_F(HolderTest, TravelsBobbingAndANewTargetRestartsTheTrip) {
  HolderController& h = Standing({0.0f, 0.0f, 20.0f});
  const float restY = h.meshParent->LocalPosition().y;
  h.MoveTo({0.0f, 0.0f, 6.0f});
  EXPECT_TRUE(h.IsMoving());
  Frames(6);
  EXPECT_NE(h.meshParent->LocalPosition().y, restY);  // bobbing
  EXPECT_NEAR(h.GetTransform().Position().z, 20.0f - 5.0f * 6.0f / 60.0f, 1e-4f);

  // The first trip is cut short at z 19.5, so the new one has to be measured from there and not
  // from the start.
  h.MoveTo({1.8f, 0.0f, 9.0f});
  const float left = glm::distance(h.GetTransform().Position(), glm::vec3(1.8f, 0.0f, 9.0f));
  // The distance is about 10.65 units at 5/60 per frame, or 127.8 steps, rounded up to 128. The
  // holder must still move after 127 frames and have stopped after 129, which leaves one frame for
  // rounding.
  const int framesNeeded = static_cast<int>(std::ceil(left / (5.0f / 60.0f)));
  Frames(framesNeeded - 1);
  EXPECT_TRUE(h.IsMoving());
  Frames(2);
  EXPECT_FALSE(h.IsMoving());
  ExpectNear(h.GetTransform().Position(), {1.8f, 0.0f, 9.0f});
  EXPECT_FLOAT_EQ(h.meshParent->LocalPosition().y, restY);
  Frames(5);
  EXPECT_FLOAT_EQ(h.meshParent->LocalPosition().y, restY);  // the bob ended with the trip
}

TEST_F(HolderTest, OnInitColoursBodyAndCapAndClearsTheMark) {
  HolderController& h = Standing();
  // Set by hand so that OnInit has a mark to clear.
  h.SetMarkAsTarget(true);
  h.OnInit(PuzzleColor::Color_4, 3, h.GetTransform().Position());
  EXPECT_FALSE(h.MarkAsTarget());
  EXPECT_EQ(h.Color(), PuzzleColor::Color_4);
  EXPECT_EQ(h.LaneIndex(), 3);
  for (platform::MeshRenderer* r : {h.meshRenderer, h.capMeshRenderer}) {
    platform::MaterialPropertyBlock block;
    r->GetPropertyBlock(block);
    EXPECT_EQ(block.GetColor("_Color"), attempt.GetColor(PuzzleColor::Color_4));
  }
}

}  // namespace
