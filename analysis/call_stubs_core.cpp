// Placeholders of call measurement steps; block processing can call them already.
#include "analysis/call_services.h"

void BeginCallMeasurement(int channel, uint64_t startSample, int newCall) {}

void AddCallMeasurementStep(int channel, int bin, int amplitude, int live, int index,
                            double energy) {}
