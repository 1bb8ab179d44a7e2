// The engine functions of tolvane_ines that later work builds. Until then pending.cpp holds
// stand-ins that do nothing, claim no success and lose nothing.
#pragma once
#include <windows.h>

#include <cstdint>

// Acoustic monitor output.
int FeedAcousticMonitor(int channel, int filterChannel);
void SetUpAcousticMonitor(int channel);
void FinishAcousticMonitor(int channel);
// The two voice buffers and the voice sounds, made once when a channel first needs them.
void LoadVoiceMessages();
// A channel's start/stop sound; its overload sound, 1 when it started.
void PlayStartStopSound(int channel);
int PlayOverloadSound(int channel);
// The frequency cut to the oscillator's step; the table is filled when given.
int32_t MakeSineTone(int32_t frequency, int32_t sampleRate, int16_t* table, int32_t length);
void ResetAcousticMonitorRunState();
void FreeAcousticMonitorMemory();

// Trigger inputs: joysticks and the board's digital inputs.
int StartJoystickCapture(HWND window);
void ReleaseJoystickCapture();
void PollJoystick(HWND window, int axes);
int PollPlaybackControlInputs(HWND window);

// Shut-down time and the control outputs.
void CheckShutdownTime(HWND window);
void InitControlOutputMasks();
void RunControlOutputAction(int channel, int on);
void SwitchOffControlOutputs();
