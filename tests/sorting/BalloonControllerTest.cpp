/*
 * Follows single balloons from release through rise, wait, search, flight and landing, counting
 * frames against fixed durations. A balloon rises for 0.2 s, gets its collider 0.5 s later and
 * first looks for a holder of its colour 2 s after release. The search reserves a slot, a curved
 * flight of 0.75 s leads to it, and landing starts a squash and a shine. Other tests break into
 * this path with a forced flight, a vanished holder, the end of the attempt or a despawn, and
 * check the slot reservation as well as the balloon.
 */
#include <glm/geometric.hpp>

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"
#include "tests/sorting/SortingFixture.h"

namespace {
using namespace quillmoor;
using sortingtest::ExpectNear;

constexpr PuzzleColor Red = PuzzleColor::Color_0;
// No holder has this colour, so a blue balloon keeps waiting where a red one would fly off.
constexpr PuzzleColor Blue = PuzzleColor::Color_1;

// A level of one red cell: three red holders, dealt into lanes 0..2 and
// standing in the front row before the balloons are released.
class BalloonTest : public sortingtest::SortingTest {
 protected:
  void SetUp() override {
    SortingTest::SetUp();
    // The level must have its piece before the holders are dealt from it.
    sortingtest::AddPiece(attempt.level, 0, Red, 1);
    DealInPlace();
  }
  // The lane must have a front holder, since the result is dereferenced. Each call looks the front
  // up again, so keep the reference when a holder may leave its place.
  HolderController& Holder(int lane) { return *Front(lane); }
  glm::vec3 SlotPos(HolderController& h, int slot) { return h.BalloonSlots()[static_cast<size_t>(slot)]->Position(); }
  // Reads a shader value from the renderer's property block. The fallback of -99 is far from every
  // value the tests expect, so a property that was not set cannot pass.
  static float Float(const BalloonController& b, const char* name) {
    platform::MaterialPropertyBlock block;
    b.meshRenderer->GetPropertyBlock(block);
    return block.GetFloat(name, -99.0f);
  }
};

TEST_F(BalloonTest, RisesToHalfAUnitAtTwiceItsScaleThenWaitsAsALockedBody) {
  BalloonController& b = Release(Blue, {1.0f, 0.1f, -2.0f});
  EXPECT_TRUE(b.rigidbody3D->IsKinematic());
  EXPECT_FALSE(b.sphereCollider->Enabled());
  // The rise takes 12 frames of 1/60 s. Frames 10 and 11 are checked to show that the body is not
  // freed early.
  Frames(10);
  EXPECT_LT(b.GetTransform().Position().y, 0.5f);
  Frames(1);
  EXPECT_TRUE(b.rigidbody3D->IsKinematic());
  Frames(1);  // 0.2 s
  ExpectNear(b.GetTransform().Position(), {1.0f, 0.5f, -2.0f});
  ExpectNear(b.GetTransform().LocalScale(), {2.0f, 2.0f, 2.0f});
  EXPECT_FALSE(b.rigidbody3D->IsKinematic());
  EXPECT_TRUE(b.rigidbody3D->UseGravity());
  // Gravity is on, but the height is frozen, so the balloon can be pulled along the ground plane
  // without sinking.
  EXPECT_EQ(b.rigidbody3D->Constraints(), platform::BodyConstraints::FreezePositionY);
  Frames(29);
  EXPECT_FALSE(b.sphereCollider->Enabled());
  Frames(1);  // 0.5 s after the rise
  EXPECT_TRUE(b.sphereCollider->Enabled());
  // The palette colour went onto the renderer.
  platform::MaterialPropertyBlock block;
  b.meshRenderer->GetPropertyBlock(block);
  EXPECT_EQ(block.GetColor("_Color"), attempt.GetColor(Blue));
  // Pulled towards the rope, but never off its height.
  Frames(60);
  EXPECT_GT(b.GetTransform().Position().z, -2.0f);
  EXPECT_NEAR(b.GetTransform().Position().y, 0.5f, 1e-5f);
  EXPECT_FALSE(b.IsFlyingToHolder());
}

TEST_F(BalloonTest, SearchesFirstAtTwoSecondsAndFliesToSlotsAfterTheirDelays) {
  BalloonController* balloons[3];
  for (int i = 0; i < 3; ++i) balloons[i] = &Release(Red, {-1.0f + static_cast<float>(i), 0.1f, -2.0f});
  // One frame short of 2 s.
  Frames(119);
  for (BalloonController* b : balloons) EXPECT_FALSE(b->IsFlyingToHolder());
  EXPECT_TRUE(Holder(0).HasAvailableSlot());
  Frames(1);  // 2 s: each took the next slot of the front holder in lane 0
  for (BalloonController* b : balloons) EXPECT_TRUE(b->IsFlyingToHolder());
  EXPECT_FALSE(Holder(0).HasAvailableSlot());
  EXPECT_TRUE(Holder(1).HasAvailableSlot());

  // Slot i starts i × 0.1 s later; each flight is 0.75 s (45 frames).
  const int landingFrame[3] = {45, 51, 57};
  for (int frame = 1; frame <= 57; ++frame) {
    Frames(1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(balloons[i]->IsInHolder(), frame >= landingFrame[i]) << i << " at " << frame;
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Holder(0).OccupiedBalloon(i), balloons[i]);
    EXPECT_EQ(balloons[i]->GetTransform().Parent(), Holder(0).BalloonSlots()[static_cast<size_t>(i)]);
    // The flying flag stays set after landing, so it means that the balloon is committed to a
    // holder; IsInHolder tells whether it has arrived.
    EXPECT_TRUE(balloons[i]->IsFlyingToHolder());
  }
  EXPECT_EQ(Holder(0).ArrivedBalloonsCount(), 3);
}

TEST_F(BalloonTest, MidwayThroughTheFlightItIsThreeAboveTheLineAndStretched) {
  // At t = 0.5 the weights are 1/4, 1/2 and 1/4: x = 0.5 × 2 + 0.25 × 4 = 2, y = 0.5 × 6 = 3, z =
  // 0.5 × 2 = 1.
  EXPECT_EQ(BalloonController::CalculateQuadraticBezierPoint(0.5f, {0, 0, 0}, {2, 6, 2}, {4, 0, 0}),
            glm::vec3(2.0f, 3.0f, 1.0f));
  // Frames of 1/40 s put a frame exactly halfway through the 0.75 s flight.
  constexpr double frame = 1.0 / 40.0;
  BalloonController& b = Release(Red, {0.0f, 0.1f, -2.0f});
  engine.RunFrames(80, frame);  // 2 s: the flight's first frame, at t = 0
  ASSERT_TRUE(b.IsFlyingToHolder());
  const glm::vec3 start = b.GetTransform().Position();
  const glm::vec3 end = SlotPos(Holder(0), 0);
  // 15 / 40 s is 0.375 s, half of 0.75 s. At 1/60 s the halfway point would fall between frames 22
  // and 23.
  engine.RunFrames(15, frame);
  ExpectNear(b.GetTransform().Position(), (start + end) * 0.5f + glm::vec3(0.0f, 3.0f, 0.0f), 1e-3f);
  ExpectNear(b.GetTransform().LocalScale(), {1.2f, 1.65f, 1.2f});
}

TEST_F(BalloonTest, FollowsAHolderThatMovesUpARowAndLandsInItsNewPlace) {
  BalloonController& b = Release(Red, {0.0f, 0.1f, -2.0f});
  Frames(120);
  ASSERT_TRUE(b.IsFlyingToHolder());
  HolderController& target = Holder(0);
  const glm::vec3 newPlace = Lanes().SlotPosition(0, 0) + glm::vec3(0.0f, 0.0f, -1.5f);
  Frames(20);
  // Sent off 20 frames into a flight of 45, so the end point moves while the balloon is in the
  // air.
  target.MoveTo(newPlace);
  Frames(25);  // flight over; the holder (5 units/s) is still on its way
  ASSERT_TRUE(b.IsInHolder());
  Frames(30);
  ExpectNear(target.GetTransform().Position(), newPlace);
  // The slot's position is read again here, because it moved with the holder.
  ExpectNear(b.GetTransform().Position(), SlotPos(target, 0));
}

TEST_F(BalloonTest, AHolderVanishingMidFlightGetsItsSlotBackAndTheBalloonIsPooled) {
  BalloonController& b = Release(Red, {0.0f, 0.1f, -2.0f});
  Frames(120);
  ASSERT_TRUE(Holder(0).IsSlotReserved(0));
  Frames(10);
  // Taken before the holder is switched off, so the later checks look at this same holder whatever
  // then stands in front.
  HolderController& target = Holder(0);
  target.Owner().SetActive(false);
  Frames(1);
  EXPECT_FALSE(target.IsSlotReserved(0));
  EXPECT_FALSE(b.Owner().ActiveSelf());
  EXPECT_FALSE(b.IsFlyingToHolder());
  EXPECT_FALSE(b.IsInHolder());
  ExpectNear(b.GetTransform().LocalScale(), {1, 1, 1});
  // Getting the same balloon back from the pool shows that it was returned and not merely hidden.
  EXPECT_EQ(stage.Pool->GetBalloonController(), &b);
}

TEST_F(BalloonTest, NeverLeavesOnceTheAttemptIsOver) {
  BalloonController& waiting = Release(Red, {0.0f, 0.1f, -2.0f});
  Frames(60);
  // Set at 1 s, before the first search at 2 s, so the search itself runs with the attempt already
  // over.
  attempt.state = IngameState::Ingame_GameOver;
  Frames(600);
  EXPECT_FALSE(waiting.IsFlyingToHolder());
  EXPECT_TRUE(waiting.Owner().ActiveSelf());
  // It holds the slot its last search reserved, and waits for ever.
  EXPECT_TRUE(Holder(0).IsSlotReserved(0));
  // The balloon still counts as in play, since it was neither landed nor pooled.
  EXPECT_EQ(stage.Pool->GetActionBalloons().size(), 1u);
}

TEST_F(BalloonTest, ShinesAfterItsLandingSquash) {
  BalloonController& b = Release(Red, {0.0f, 0.1f, -2.0f});
  // 120 frames until the search and 45 of flight: the moment of landing.
  Frames(120 + 45);
  ASSERT_TRUE(b.IsInHolder());
  Frames(5);  // squashing
  EXPECT_NE(b.GetTransform().LocalScale(), BalloonController::NormalScale);
  Frames(4);  // 0.15 s: back to its normal size and the glint starts
  ExpectNear(b.GetTransform().LocalScale(), BalloonController::NormalScale);
  EXPECT_FLOAT_EQ(Float(b, "_ShineStrength"), 1.0f);
  Frames(30);
  // Half a second into the glint its progress is midway. After 61 frames it is back at -0.5 with
  // strength 0, while the flash needs up to 92 frames to die out.
  EXPECT_NEAR(Float(b, "_ShineProgress"), 0.5f, 0.05f);
  EXPECT_NEAR(Float(b, "_FlashStrength"), 1.5f, 0.1f);
  Frames(31);
  EXPECT_FLOAT_EQ(Float(b, "_ShineStrength"), 0.0f);
  EXPECT_FLOAT_EQ(Float(b, "_ShineProgress"), -0.5f);
  Frames(31);
  EXPECT_FLOAT_EQ(Float(b, "_FlashStrength"), 0.0f);
  // Each effect has ended by itself and left no task behind.
  EXPECT_EQ(b.RunningTaskCount(), 0);
}

TEST_F(BalloonTest, ForcedFlightCancelsTheRiseAndStartsFromWhereTheBalloonIs) {
  BalloonController& b = Release(Red, {0.0f, 0.1f, -2.0f});
  Frames(5);
  const float heightWhenSent = b.GetTransform().Position().y;
  ASSERT_LT(heightWhenSent, 0.5f);
  HolderController& target = Holder(2);
  // The caller reserves the slot; ForceFlyToHolder is handed the number and uses it.
  const int slot = target.ReserveSlot();
  b.ForceFlyToHolder(&target, slot, 0.0f);
  EXPECT_TRUE(b.IsFlyingToHolder());
  EXPECT_TRUE(b.rigidbody3D->IsKinematic());
  EXPECT_FALSE(b.rigidbody3D->UseGravity());
  Frames(1);  // the forced flight waits one frame; its first flight frame is at t = 0
  EXPECT_NEAR(b.GetTransform().Position().y, heightWhenSent, 1e-5f);
  Frames(45);
  EXPECT_TRUE(b.IsInHolder());
  EXPECT_EQ(target.OccupiedBalloon(slot), &b);
  // Its own search was stopped with the rise: nothing else got reserved.
  Frames(120);
  // 5 + 1 + 45 + 120 = 171 frames after release, well past frame 120, when the balloon's own
  // search would have reserved a slot here.
  EXPECT_TRUE(Holder(0).HasAvailableSlot());
  EXPECT_FALSE(Holder(0).IsSlotReserved(0));
}

TEST_F(BalloonTest, ForcedFlightIsIgnoredWhenItCannotStart) {
  BalloonController& flying = Release(Red, {0.0f, 0.1f, -2.0f});
  Frames(120);
  ASSERT_TRUE(flying.IsFlyingToHolder());
  BalloonController& inactive = Release(Red, {1.0f, 0.1f, -2.0f});
  BalloonController& fresh = Release(Red, {2.0f, 0.1f, -2.0f});
  // Despawned by hand to get an inactive balloon for the third case.
  inactive.OnDespawn();

  HolderController& target = Holder(2);
  const int slot = target.ReserveSlot();
  // One reason for refusal per case: no slot, no holder, an inactive balloon, and a balloon
  // already on its way elsewhere.
  struct Case {
    BalloonController* Balloon;
    HolderController* Holder;
    int Slot;
  } cases[] = {{&fresh, &target, -1}, {&fresh, nullptr, slot}, {&inactive, &target, slot}, {&flying, &target, slot}};
  for (const Case& c : cases) {
    const bool wasFlying = c.Balloon->IsFlyingToHolder();
    c.Balloon->ForceFlyToHolder(c.Holder, c.Slot, 0.0f);
    // For the balloon already in flight the flag is true either way; the empty slot checked at the
    // end shows that it was not redirected.
    EXPECT_EQ(c.Balloon->IsFlyingToHolder(), wasFlying);
  }
  // Longer than the 46 frames a forced flight needs to land, yet too short for the fresh balloon
  // to reach its own search.
  Frames(60);
  EXPECT_TRUE(target.IsSlotReserved(slot));  // the caller's reservation is untouched
  EXPECT_EQ(target.OccupiedBalloon(slot), nullptr);
}

TEST_F(BalloonTest, DespawnReturnsItToANeutralInactiveState) {
  BalloonController& b = Release(Red, {0.0f, 0.1f, -2.0f});
  // 15 frames after landing: the squash of 9 frames is over and the shine is still running, so the
  // despawn has a task to stop.
  Frames(120 + 60);
  ASSERT_TRUE(b.IsInHolder());
  b.OnDespawn();
  EXPECT_FALSE(b.Owner().ActiveSelf());
  // It was a child of the holder's slot and must be detached, or it would keep moving with that
  // holder.
  EXPECT_EQ(b.GetTransform().Parent(), nullptr);
  EXPECT_FALSE(b.IsInHolder());
  EXPECT_FALSE(b.IsFlyingToHolder());
  ExpectNear(b.GetTransform().LocalScale(), {1, 1, 1});
  EXPECT_TRUE(b.rigidbody3D->IsKinematic());
  EXPECT_FALSE(b.rigidbody3D->UseGravity());
  EXPECT_FALSE(b.sphereCollider->Enabled());
  EXPECT_EQ(b.RunningTaskCount(), 0);
}

}  // namespace
