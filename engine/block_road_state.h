// Guards of the block road: which devices are inside their road now, blocks that came back
// while their device was busy, and a monitoring stop asked for during a block.
#pragma once
#include <cstdint>

#include "engine/device_state.h"

// The device's road runs (possibly suspended under a nested message loop).
bool IsDeviceInBlockRoad(int device);
// Any road or the acquisition poll's device loop runs.
bool IsAnyBlockRoadActive();
// Marks the device busy; false when it already was (the caller must not process now).
bool EnterDeviceBlockRoad(int device);
void LeaveDeviceBlockRoad(int device);
// The acquisition poll's device loop: while it runs (its nested message loop included), no
// watchdog restart or disk-full stop may free the devices under it.
void EnterAcquisitionPoll();
void LeaveAcquisitionPoll();
bool IsAcquisitionPollActive();

// Buffers returned while their device was busy wait here and are run when the road ends.
constexpr int DEFERRED_BLOCK_LIMIT = 32;
// False when the device's queue is full.
bool DeferDeviceBlock(int device, void* header);
// Oldest waiting buffer of the device, or none.
void* TakeDeferredDeviceBlock(int device);
// Forgets every waiting buffer (monitoring stopped: the buffers are gone).
void ClearDeferredDeviceBlocks();

// A stop of monitoring asked for inside block processing runs after the block returns.
void RequestStopMonitoring(int diskFull);
// 0 none, 1 stop, 2 stop as disk full; clears the request.
int TakeStopMonitoringRequest();
// A stop waits: a loop over blocks ends here.
bool IsStopMonitoringRequested();
