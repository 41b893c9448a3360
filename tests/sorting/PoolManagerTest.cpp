/*
 * Checks the object pool, the PoolManager that owns the live instance, and the SlotBitset search.
 * Take returns the earliest created object whose own active flag is off, or makes a new one from
 * the template; the caller then activates it, and switching it off frees it again. Fixed scenarios
 * cover parents, destruction and a missing template, and a long random run compares Take with a
 * plain scan. The bitset is tested by itself, with sizes chosen to need several summary levels.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "sorting/PoolManager.h"
#include "tests/support/EngineFixture.h"

namespace quillmoor {
namespace {

// A pooled kind with the two flags the waiting-balloon query reads.
class TestBalloon : public platform::ComponentOf<TestBalloon> {
 public:
  bool IsInHolder = false;
  bool IsFlyingToHolder = false;
};

class PoolTest : public testsupport::EngineTest {
 protected:
  PoolTest() {
    // The template is made among the engine's templates, apart from the objects the pool creates,
    // and is not counted in pool.Size().
    platform::SceneObject& root = engine.Templates().CreateRoot("Balloon");
    templateBalloon = &root.AddComponent<TestBalloon>();
  }
  TestBalloon* Take() { return pool.Take(templateBalloon); }
  // The rule the pool must keep: the first object in creation order that
  // still exists and whose own flag is off; null when there is none.
  TestBalloon* ReferenceScan() const {
    // Reads ActiveSelf and not ActiveInHierarchy, since a balloon hidden by its parent is still in
    // use. Destroyed objects give null and are passed over.
    for (const auto& ref : pool.Objects())
      if (TestBalloon* b = ref.Get(); b && !b->Owner().ActiveSelf()) return b;
    return nullptr;
  }
  TestBalloon* templateBalloon = nullptr;
  ObjectPool<TestBalloon> pool;
};

TEST_F(PoolTest, ReusesTheFirstFreeObjectInCreationOrder) {
  TestBalloon* a = Take();
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(a->Owner().ActiveSelf()) << "handed out inactive";
  EXPECT_EQ(a->GetTransform().Parent(), nullptr);
  EXPECT_EQ(Take(), a) << "not activated: the same object again";
  a->Owner().SetActive(true);
  TestBalloon* b = Take();
  b->Owner().SetActive(true);
  TestBalloon* c = Take();
  c->Owner().SetActive(true);
  EXPECT_EQ(pool.Size(), 3u);
  c->Owner().SetActive(false);
  // Now a and c are both free. a was created first, so it comes out first, and c follows once a is
  // active again.
  a->Owner().SetActive(false);  // the balloon despawns
  EXPECT_EQ(Take(), a) << "the earliest free object, not the latest freed";
  a->Owner().SetActive(true);
  EXPECT_EQ(Take(), c);
  EXPECT_EQ(pool.Size(), 3u) << "no object created while one is free";
}

TEST_F(PoolTest, OwnFlagDecidesWhateverTheParentDoes) {
  TestBalloon* landed = Take();
  landed->Owner().SetActive(true);
  TestBalloon* other = Take();
  other->Owner().SetActive(true);
  platform::SceneObject& holder = Create("Holder");
  landed->GetTransform().SetParent(&holder.Transform());
  holder.SetActive(false);  // the holder lifts away: the landed balloon is hidden, its own flag on
  EXPECT_TRUE(landed->Owner().ActiveSelf());
  EXPECT_FALSE(landed->Owner().ActiveInHierarchy());
  // Both earlier objects have their own flag on, so the pool has to grow from two to three.
  TestBalloon* fresh = Take();
  EXPECT_NE(fresh, landed) << "hidden by its parent, yet not free";
  EXPECT_EQ(pool.Size(), 3u);
  fresh->Owner().SetActive(true);

  // Switched off while the parent is inactive: no hook fires on the
  // balloon, but it is free now.
  landed->Owner().SetActive(false);
  EXPECT_EQ(Take(), landed);
  // And switched back on under the inactive parent: taken again, not free.
  landed->Owner().SetActive(true);
  TestBalloon* next = Take();
  EXPECT_NE(next, landed);
  EXPECT_EQ(pool.Size(), 4u);
  // The parent coming back shows it in use; going off again frees it.
  holder.SetActive(true);
  landed->Owner().SetActive(false);
  // next was never activated and so is free as well, but landed was created before it.
  EXPECT_EQ(Take(), landed);
}

TEST_F(PoolTest, DestroyedObjectsAreNeverHandedOut) {
  TestBalloon* a = Take();
  a->Owner().SetActive(true);
  TestBalloon* b = Take();
  ASSERT_NE(a, b);
  // With both free, Take would give a; destroying it is what makes b the answer.
  a->Owner().SetActive(false);  // both free, a first
  engine.DestroyImmediate(a->Owner());
  EXPECT_EQ(Take(), b);
  // The destroyed object keeps its place as a null entry, so the indexes of later objects do not
  // shift.
  EXPECT_EQ(pool[0], nullptr);
  // A pooled object that loses its tracking component is still checked.
  b->Owner().SetActive(true);
  // Removed while b is in use, so the switch-off that follows happens with no PooledObject on b.
  engine.DestroyImmediate(*b->Owner().GetComponent<PooledObject>());
  b->Owner().SetActive(false);
  EXPECT_EQ(Take(), b);
}

TEST_F(PoolTest, MissingTemplateGivesNullWithAnError) {
  platform::LogCapture log;
  EXPECT_EQ(pool.Take(nullptr), nullptr);
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "no template"));
  EXPECT_EQ(pool.Size(), 0u);
}

// Random takes, activations, despawns, parent switches and destructions: the
// pool always answers what the linear scan would.
TEST_F(PoolTest, RandomSequenceMatchesTheLinearScan) {
  // The fixed seed makes each run take the same steps, so a failing step number can be reproduced.
  platform::RandomSource rng(20261222);
  std::vector<platform::SceneObject*> parents;
  for (int i = 0; i < 4; ++i) parents.push_back(&Create("Parent" + std::to_string(i)));
  auto anyObject = [&]() -> platform::SceneObject* {
    if (pool.Size() == 0) return nullptr;
    // Range leaves out its upper bound, so the result is a valid index. The entry may be null once
    // its object is destroyed, and the step then does nothing.
    TestBalloon* b = pool[static_cast<size_t>(rng.Range(0, static_cast<int>(pool.Size())))];
    return b ? &b->Owner() : nullptr;
  };
  int created = 0, reused = 0;
  for (int step = 0; step < 20000; ++step) {
    // Out of 100: 40 takes, 30 switch-offs, 10 switch-ons, 8 changes of parent, 10 parent toggles,
    // 1 destruction and 1 engine frame.
    const int op = rng.Range(0, 100);
    if (op < 40) {
      // The scan has to run before Take, which may add an object and so change the answer.
      TestBalloon* expected = ReferenceScan();
      const size_t before = pool.Size();
      TestBalloon* got = Take();
      ASSERT_NE(got, nullptr);
      if (expected) {
        ASSERT_EQ(got, expected) << "step " << step;
        ++reused;
      } else {
        ASSERT_EQ(pool.Size(), before + 1) << "step " << step;
        ASSERT_EQ(got, pool[before]);
        ++created;
      }
      // One in four stays inactive, so a later take may have to return the same object.
      if (rng.Range(0, 4) != 0) got->Owner().SetActive(true);  // sometimes left unactivated
    } else if (op < 70) {
      if (platform::SceneObject* o = anyObject()) o->SetActive(false);
    } else if (op < 80) {
      if (platform::SceneObject* o = anyObject()) o->SetActive(true);
    } else if (op < 88) {
      if (platform::SceneObject* o = anyObject()) {
        platform::SceneObject* parent = rng.Range(0, 3) == 0 ? nullptr : parents[static_cast<size_t>(rng.Range(0, 4))];
        o->Transform().SetParent(parent ? &parent->Transform() : nullptr);
      }
    } else if (op < 98) {
      platform::SceneObject* p = parents[static_cast<size_t>(rng.Range(0, 4))];
      // Changes what is visible below the parent but no balloon's own flag, so it must not change
      // what the pool considers free.
      p->SetActive(!p->ActiveSelf());
    } else if (op < 99) {
      if (platform::SceneObject* o = anyObject()) engine.DestroyImmediate(*o);
    } else {
      engine.RunFrames(1);
    }
  }
  // Guards against a run that passes without having tried both growth and reuse often enough.
  EXPECT_GT(created, 20);
  EXPECT_GT(reused, 1000);
}

TEST_F(PoolTest, WaitingBalloonsAreActiveAndNeitherFlyingNorLanded) {
  TestBalloon* rising = Take();
  rising->Owner().SetActive(true);
  TestBalloon* flying = Take();
  flying->Owner().SetActive(true);
  flying->IsFlyingToHolder = true;
  TestBalloon* landed = Take();
  landed->Owner().SetActive(true);
  landed->IsInHolder = true;
  TestBalloon* waiting = Take();
  waiting->Owner().SetActive(true);
  TestBalloon* despawned = Take();
  despawned->Owner().SetActive(true);
  despawned->Owner().SetActive(false);
  std::vector<TestBalloon*> snapshot = PoolManager::WaitingOf(pool);
  // The result is in creation order, and it holds pointers: the flag set next changes the balloon
  // but not the list already taken.
  EXPECT_EQ(snapshot, (std::vector<TestBalloon*>{rising, waiting}));
  rising->IsFlyingToHolder = true;
  EXPECT_EQ(snapshot.size(), 2u) << "a snapshot";
  EXPECT_EQ(PoolManager::WaitingOf(pool), (std::vector<TestBalloon*>{waiting}));
}

TEST_F(PoolTest, ANewPoolManagerReplacesTheLiveOne) {
  platform::SceneObject& first = Create("Pools");
  PoolManager& a = first.AddComponent<PoolManager>();
  EXPECT_EQ(PoolManager::Instance, &a);
  platform::SceneObject& second = Create("Pools2");
  PoolManager& b = second.AddComponent<PoolManager>();
  EXPECT_EQ(PoolManager::Instance, &b);
  // Checked without running a frame, so a destruction put off to the end of the frame would fail
  // here.
  EXPECT_TRUE(first.IsDestroyed()) << "the old pool's whole object goes at once";
  engine.DestroyImmediate(second);
  EXPECT_EQ(PoolManager::Instance, nullptr);
}

TEST(SlotBitsetTest, FindsTheLowestMarkedSlotAcrossSummaryLevels) {
  SlotBitset bits;
  // Makes 8197 slots, numbered 0 to 8196: two full groups of 64 × 64 = 4096 and five slots more.
  for (int i = 0; i < 64 * 64 * 2 + 5; ++i) bits.Append();  // three levels
  EXPECT_EQ(bits.FindFrom(0), -1);
  // 63 and 64 lie on either side of a word boundary, 4096 opens the second group of 4096, and 8195
  // is in the third.
  for (int slot : {8195, 4096, 63, 64, 5000}) bits.Mark(slot);
  struct Case {
    int from, expected;
  };
  // The start is included in the search: from 63 gives 63, while from 65 skips to 4096. 8196 is
  // the last slot and unmarked, and 100000 is past the end; both give -1.
  for (Case c : {Case{0, 63}, Case{63, 63}, Case{64, 64}, Case{65, 4096}, Case{4097, 5000}, Case{5001, 8195},
                 Case{8196, -1}, Case{100000, -1}})
    EXPECT_EQ(bits.FindFrom(c.from), c.expected) << c.from;
  // 4096 and 5000 are the only marks in the second group, so the search must then pass over the
  // whole group to reach 8195.
  bits.Unmark(4096);
  bits.Unmark(5000);
  EXPECT_EQ(bits.FindFrom(65), 8195) << "emptied words leave the summaries";
  bits.Unmark(4096);  // twice is harmless
  EXPECT_EQ(bits.FindFrom(65), 8195);
  EXPECT_TRUE(bits.IsMarked(63));
  EXPECT_FALSE(bits.IsMarked(62));
}

TEST(SlotBitsetTest, GrowingKeepsMarksMadeBefore) {
  SlotBitset bits;
  for (int i = 0; i < 11; ++i) bits.Append();
  bits.Mark(10);
  // The mark in slot 10 was made when 11 slots fitted in one word. Levels added above it must take
  // it over, or a search from 0 would miss it.
  for (int i = 11; i < 70000; ++i) bits.Append();  // new words and new summary levels
  EXPECT_EQ(bits.FindFrom(0), 10);
  EXPECT_EQ(bits.FindFrom(11), -1);
  // The last slot, found from 0 only after the mark in slot 10 is cleared.
  bits.Mark(69999);
  bits.Unmark(10);
  EXPECT_EQ(bits.FindFrom(0), 69999);
}

}  // namespace
}  // namespace quillmoor
