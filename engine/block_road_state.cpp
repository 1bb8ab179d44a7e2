/*
 * Keeps the busy mark, the queue of waiting buffers and the stop request that let block roads
 * survive nested calls. A road enters its device, drains that device's queue and leaves. A stop
 * request stays until it is taken, which callers do when no road or poll is active.
 */
#include "engine/block_road_state.h"

namespace {

bool gDeviceBusy[DEVICE_STATE_COUNT];
// A depth rather than a flag, so nested polls count as active until the outermost one leaves.
int gPollDepth;

struct DeferredBlocks {
  void* Headers[DEFERRED_BLOCK_LIMIT];
  int First;
  int Count;
};
DeferredBlocks gDeferred[DEVICE_STATE_COUNT];

int gStopRequest;

bool IsValidDevice(int device) { return device >= 0 && device < DEVICE_STATE_COUNT; }

}  // namespace

bool IsDeviceInBlockRoad(int device) {
  return IsValidDevice(device) && gDeviceBusy[device];
}

bool IsAnyBlockRoadActive() {
  if (gPollDepth > 0) return true;
  for (bool busy : gDeviceBusy)
    if (busy) return true;
  return false;
}

bool EnterDeviceBlockRoad(int device) {
  if (!IsValidDevice(device) || gDeviceBusy[device]) return false;
  gDeviceBusy[device] = true;
  return true;
}

void LeaveDeviceBlockRoad(int device) {
  if (IsValidDevice(device)) gDeviceBusy[device] = false;
}

void EnterAcquisitionPoll() { ++gPollDepth; }
void LeaveAcquisitionPoll() {
  if (gPollDepth > 0) --gPollDepth;
}
bool IsAcquisitionPollActive() { return gPollDepth > 0; }

bool DeferDeviceBlock(int device, void* header) {
  if (!IsValidDevice(device)) return false;
  DeferredBlocks& q = gDeferred[device];
  if (q.Count == DEFERRED_BLOCK_LIMIT) return false;
  // The queue is circular: with First 30 and Count 3 the new header goes to slot 33 % 32 = 1.
  q.Headers[(q.First + q.Count) % DEFERRED_BLOCK_LIMIT] = header;
  ++q.Count;
  return true;
}

void* TakeDeferredDeviceBlock(int device) {
  if (!IsValidDevice(device)) return nullptr;
  DeferredBlocks& q = gDeferred[device];
  if (q.Count == 0) return nullptr;
  void* header = q.Headers[q.First];
  q.First = (q.First + 1) % DEFERRED_BLOCK_LIMIT;
  --q.Count;
  return header;
}

void ClearDeferredDeviceBlocks() {
  for (DeferredBlocks& q : gDeferred) q = DeferredBlocks{};
}

void RequestStopMonitoring(int diskFull) {
  int request = diskFull ? 2 : 1;
  // The higher request wins, so a plain stop (1) never replaces a waiting disk-full stop (2).
  if (request > gStopRequest) gStopRequest = request;
}

int TakeStopMonitoringRequest() {
  int request = gStopRequest;
  gStopRequest = 0;
  return request;
}

bool IsStopMonitoringRequested() { return gStopRequest != 0; }
