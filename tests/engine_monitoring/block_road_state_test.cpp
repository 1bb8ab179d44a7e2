// Guards of the block road: busy devices, waiting buffers, a stop asked for during a block.
#include <gtest/gtest.h>

#include "engine/block_road_state.h"

namespace {

// Exercises the shared bookkeeping around block handling: an entry flag per device, a nesting poll
// count, a bounded first-in, first-out queue per device and one pending stop request. This state
// lives outside the fixture, so TearDown empties it and the next test starts with nothing active,
// waiting or requested.
class BlockRoadStateTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (int d = 0; d < DEVICE_STATE_COUNT; ++d) LeaveDeviceBlockRoad(d);
    while (IsAcquisitionPollActive()) LeaveAcquisitionPoll();
    ClearDeferredDeviceBlocks();
    TakeStopMonitoringRequest();
  }
};

TEST_F(BlockRoadStateTest, ADeviceCannotEnterItsRoadTwice) {
  EXPECT_FALSE(IsAnyBlockRoadActive());
  EXPECT_TRUE(EnterDeviceBlockRoad(2));
  EXPECT_FALSE(EnterDeviceBlockRoad(2));
  EXPECT_TRUE(EnterDeviceBlockRoad(3)) << "another device may run inside";
  EXPECT_TRUE(IsDeviceInBlockRoad(2));
  LeaveDeviceBlockRoad(2);
  EXPECT_FALSE(IsDeviceInBlockRoad(2));
  EXPECT_TRUE(IsAnyBlockRoadActive());
  LeaveDeviceBlockRoad(3);
  EXPECT_FALSE(IsAnyBlockRoadActive());
  EXPECT_FALSE(EnterDeviceBlockRoad(DEVICE_STATE_COUNT));
  EXPECT_FALSE(EnterDeviceBlockRoad(-1));
  // Two entries and one leave keep one poll level open, so the road counts as active though no
  // device is inside.
  EnterAcquisitionPoll();
  EnterAcquisitionPoll();
  LeaveAcquisitionPoll();
  EXPECT_TRUE(IsAnyBlockRoadActive()) << "a nested poll still runs";
  EXPECT_FALSE(IsDeviceInBlockRoad(0));
}

TEST_F(BlockRoadStateTest, WaitingBuffersComeBackInOrderPerDeviceUntilTheQueueIsFull) {
  // One pointer more than a queue holds: the last is refused while full, then accepted once
  // headers[0] has been taken.
  int headers[DEFERRED_BLOCK_LIMIT + 1];
  for (int i = 0; i < DEFERRED_BLOCK_LIMIT; ++i) ASSERT_TRUE(DeferDeviceBlock(1, &headers[i]));
  EXPECT_FALSE(DeferDeviceBlock(1, &headers[DEFERRED_BLOCK_LIMIT]));
  EXPECT_TRUE(DeferDeviceBlock(4, &headers[0]));
  EXPECT_EQ(TakeDeferredDeviceBlock(1), &headers[0]);
  EXPECT_TRUE(DeferDeviceBlock(1, &headers[DEFERRED_BLOCK_LIMIT])) << "the ring wraps";
  for (int i = 1; i <= DEFERRED_BLOCK_LIMIT; ++i) EXPECT_EQ(TakeDeferredDeviceBlock(1), &headers[i]);
  EXPECT_EQ(TakeDeferredDeviceBlock(1), nullptr);
  ClearDeferredDeviceBlocks();
  EXPECT_EQ(TakeDeferredDeviceBlock(4), nullptr);
}

TEST_F(BlockRoadStateTest, ADiskFullStopRequestIsNotWeakenedByALaterPlainOne) {
  EXPECT_EQ(TakeStopMonitoringRequest(), 0);
  // Taking returns the requested value plus one, so 0 can mean no request, and it clears the
  // request.
  RequestStopMonitoring(1);
  RequestStopMonitoring(0);
  EXPECT_EQ(TakeStopMonitoringRequest(), 2);
  EXPECT_EQ(TakeStopMonitoringRequest(), 0);
  RequestStopMonitoring(0);
  EXPECT_EQ(TakeStopMonitoringRequest(), 1);
}

}  // namespace
