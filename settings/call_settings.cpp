// Records of the call analysis that the settings and the engine share.
#include "settings/call_settings.h"

CallMeasurement gCallMeasurements[CHANNEL_COUNT];
UsvWizardSettings gUsvWizard;
WavFolderBatch gWavFolderBatch;
int32_t gFolderBatchRunning;
