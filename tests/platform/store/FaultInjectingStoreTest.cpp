/*
 * Checks a store that fails chosen calls, or lies about chosen keys, on demand. A fault is armed
 * for one operation, counts that operation's calls from the moment of arming and is used up when
 * it fires, while FailAlways keeps failing. The tests compare returned statuses with what was
 * really stored, with the per-operation counts and with the call log. The last test covers reads,
 * where a failure and an absent key both come back without a value and differ only in their
 * status.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/store/FaultInjectingStore.h"

namespace platform {
namespace {

// Runs `count` calls of `op` and returns which of them failed (1-based).
std::vector<int> FailingCalls(FaultInjectingStore& store, StoreOp op, int count) {
  // Deleting or reading a key that was not set is no failure in itself, so the result shows armed
  // faults only, even on a fresh store.
  std::vector<int> failed;
  for (int i = 1; i <= count; ++i) {
    const std::string key = std::string("k") + std::to_string(i);
    StoreStatus status;
    switch (op) {
      case StoreOp::Set: status = store.SetString(key, "v"); break;
      case StoreOp::Delete: status = store.DeleteKey(key); break;
      case StoreOp::Flush: status = store.Flush(); break;
      case StoreOp::Read: status = store.Read(key).Status; break;
    }
    if (!status) failed.push_back(i);
  }
  return failed;
}

TEST(FaultInjectingStore, FailsExactlyTheArmedCalls) {
  struct Case {
    const char* Name;
    StoreOp Op;
    std::vector<int> Nth;  // each armed with FailNth before the calls
    bool Always;
    std::vector<int> Expected;
  };
  const Case cases[] = {
      {"nothing armed", StoreOp::Set, {}, false, {}},
      {"next set", StoreOp::Set, {1}, false, {1}},
      {"third set", StoreOp::Set, {3}, false, {3}},
      {"two sets", StoreOp::Set, {2, 4}, false, {2, 4}},
      {"same call twice", StoreOp::Set, {2, 2}, false, {2}},
      {"second flush", StoreOp::Flush, {2}, false, {2}},
      {"first delete", StoreOp::Delete, {1}, false, {1}},
      {"every flush", StoreOp::Flush, {}, true, {1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    FaultInjectingStore store;
    // Everything is armed before the first call, so the numbers share one starting point. {2, 4}
    // fails calls 2 and 4, which means a failed call still counts. {2, 2} fails call 2 once and
    // leaves nothing over for a later call.
    for (int n : c.Nth) store.FailNth(c.Op, n, "disk full");
    if (c.Always) store.FailAlways(c.Op, "disk full");
    EXPECT_EQ(FailingCalls(store, c.Op, 5), c.Expected) << c.Name;
    // Failed calls are counted too, so the total is 5 even when every flush fails.
    EXPECT_EQ(store.CallCount(c.Op), 5) << c.Name;
  }
}

TEST(FaultInjectingStore, CountsOnlyCallsOfTheArmedOperation) {
  FaultInjectingStore store;
  // Sets and deletes do not advance the flush count. The flush after "a" is number 1, and the one
  // after the delete is number 2 and fails.
  store.FailNth(StoreOp::Flush, 2, "sync failed");
  EXPECT_TRUE(store.SetString("a", "1"));
  EXPECT_TRUE(store.Flush());
  EXPECT_TRUE(store.SetString("b", "2"));
  EXPECT_TRUE(store.DeleteKey("a"));
  const StoreStatus second = store.Flush();
  EXPECT_FALSE(second);
  EXPECT_EQ(second.Error, "sync failed");
  EXPECT_TRUE(store.Flush());

  // The failed flush is logged like the successful ones, in call order, which makes six entries.
  const std::vector<std::pair<StoreOp, std::string>> expected = {
      {StoreOp::Set, "a"}, {StoreOp::Flush, ""}, {StoreOp::Set, "b"}, {StoreOp::Delete, "a"},
      {StoreOp::Flush, ""}, {StoreOp::Flush, ""}};
  // An assertion rather than an expectation, because the loop below would index past the end of a
  // shorter log.
  ASSERT_EQ(store.Calls().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(store.Calls()[i].Op, expected[i].first) << i;
    EXPECT_EQ(store.Calls()[i].Key, expected[i].second) << i;
  }
}

TEST(FaultInjectingStore, FailedWriteReachesTheStoreOnlyWhenAskedTo) {
  FaultInjectingStore store;
  ASSERT_TRUE(store.SetString("K", "old"));
  // The earlier set of "old" came before arming and is not counted, so 1 means the next set.
  store.FailNth(StoreOp::Set, 1, "refused");
  EXPECT_FALSE(store.SetString("K", "lost"));
  EXPECT_EQ(store.GetString("K"), "old");

  // With AfterApplying the value is stored and the caller is still told that the write failed. The
  // fault above, armed without a timing, kept the write out of the store.
  store.FailNth(StoreOp::Set, 1, "written but reported failed", FaultTiming::AfterApplying);
  const StoreStatus status = store.SetString("K", "new");
  EXPECT_FALSE(status);
  EXPECT_EQ(status.Error, "written but reported failed");
  EXPECT_EQ(store.GetString("K"), "new");

  store.FailNth(StoreOp::Delete, 1);
  EXPECT_FALSE(store.DeleteKey("K"));
  EXPECT_TRUE(store.HasKey("K"));
}

TEST(FaultInjectingStore, AlteredReadsLieWithoutTouchingTheStoredValue) {
  FaultInjectingStore store;
  ASSERT_TRUE(store.SetString("DOC", "{\"a\":1}"));
  store.AlterReads("DOC", "{\"a\":2}");
  // An altered read can also invent a key that was not stored, and HasKey goes along with it.
  store.AlterReads("ABSENT", "ghost");
  EXPECT_EQ(store.GetString("DOC"), "{\"a\":2}");
  EXPECT_EQ(store.Inner().GetString("DOC"), "{\"a\":1}");
  EXPECT_TRUE(store.HasKey("ABSENT"));
  EXPECT_EQ(store.GetString("ABSENT"), "ghost");
  // A later write does not end the lie: the test decides when it ends.
  ASSERT_TRUE(store.SetString("DOC", "{\"a\":3}"));
  EXPECT_EQ(store.GetString("DOC"), "{\"a\":2}");

  // Writes made during the lie did reach the store, so clearing the faults reveals 3, the latest
  // value, and not the original 1.
  store.ClearFaults();
  EXPECT_EQ(store.GetString("DOC"), "{\"a\":3}");
  EXPECT_FALSE(store.HasKey("ABSENT"));
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// A read that fails must not look like an absent key: the player document
// would otherwise start afresh over progress it merely could not read.
TEST(FaultInjectingStoreReads, AFailedReadIsToldApartFromAnAbsentKey) {
  FaultInjectingStore store;
  ASSERT_TRUE(store.SetString("k", "saved"));
  // Absence is a successful read without a value. The failed read below also has no value, so a
  // caller must look at Status before concluding that a key is missing.
  const StoreRead absent = store.Read("missing");
  EXPECT_TRUE(absent.Status);
  EXPECT_FALSE(absent.Value);

  // The read of "missing" came before arming, so number 2 is the second read of "k" below.
  store.FailNth(StoreOp::Read, 2, "disk I/O error");
  const StoreRead first = store.Read("k");
  EXPECT_TRUE(first.Status);
  EXPECT_EQ(first.Value, "saved");
  const StoreRead second = store.Read("k");
  EXPECT_FALSE(second.Status);
  EXPECT_EQ(second.Status.Error, "disk I/O error");
  EXPECT_FALSE(second.Value);
  EXPECT_EQ(store.Read("k").Value, "saved");  // one-shot
}

}  // namespace
}  // namespace platform
