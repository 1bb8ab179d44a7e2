// Stand-ins for the engine functions that later work builds (see pending.h); each goes when
// its real body comes. None of them touches a file or reports success.
#include "legacy/engine/pending.h"

int FeedAcousticMonitor(int, int) { return 0; }
int32_t MakeSineTone(int32_t frequency, int32_t, int16_t*, int32_t) { return frequency; }
void SetUpAcousticMonitor(int) {}
void FinishAcousticMonitor(int) {}
void LoadVoiceMessages() {}
void PlayStartStopSound(int) {}
int PlayOverloadSound(int) { return 0; }
void ResetAcousticMonitorRunState() {}
void FreeAcousticMonitorMemory() {}

int StartJoystickCapture(HWND) { return 0; }
void ReleaseJoystickCapture() {}
void PollJoystick(HWND, int) {}
int PollPlaybackControlInputs(HWND) { return 0; }

void CheckShutdownTime(HWND) {}
void InitControlOutputMasks() {}
void RunControlOutputAction(int, int) {}
void SwitchOffControlOutputs() {}
