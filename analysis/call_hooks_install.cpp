/*
 * Connects the engine to the call analysis by storing function pointers in gPlatformHooks, with
 * two adapters that turn pointers into references and the results into plain ints.
 */
#include "analysis/call_hooks_install.h"

#include "analysis/bat_call_filter.h"
#include "analysis/call_services.h"
#include "engine/platform_hooks.h"

namespace {

// config must not be null, as it is dereferenced unchecked.
int BatCallFilterOnly(const Configuration* config, int channel, int32_t usvMonitoring) {
  return UsesBatCallFilterOnly(*config, channel, usvMonitoring) ? 1 : 0;
}

int BatCallSweep(const Configuration* config, int channel, int change) {
  const BatCallSweepMatch match = MatchBatCallSweep(*config, channel, change);
  // Both bits may be set together; 0 means neither matched.
  return (match.Fm ? BAT_SWEEP_FM : 0) | (match.Cf ? BAT_SWEEP_CF : 0);
}

}  // namespace

void InstallCallHooks() {
  gPlatformHooks.BeginCallMeasurement = BeginCallMeasurement;
  gPlatformHooks.AddCallMeasurementStep = AddCallMeasurementStep;
  gPlatformHooks.ResetCallMeasurement = CallReset;
  gPlatformHooks.ReleaseCallTraceBuffers = ReleaseCallTraceBuffers;
  gPlatformHooks.UsesBatCallFilterOnly = BatCallFilterOnly;
  gPlatformHooks.MatchBatCallSweep = BatCallSweep;
}
