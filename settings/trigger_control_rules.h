// Which trigger-parameter controls of the Configuration dialog are shown or enabled for a
// channel, and the readouts of its whistle-tracking limits.
#pragma once
#include <cstddef>

#include "settings/configuration.h"
#include "settings/control_states.h"

// Check states of the channel page's boxes that the source rule reads.
struct TriggerBoxes {
  bool WhistleTracking;  // "whistle tracking", read even while hidden
  bool Slope;            // "slope"
  bool Range;            // "Range:"
  bool Entropy;          // "Entropy <"
};

// Shown (On) or hidden controls for a trigger source code.
void DecideTriggerSourceControls(int source, const TriggerBoxes& boxes, ControlStates* shown);

// The per-file trigger controls: all shown when the channel records its own files (separate
// files, or the first channel of its device), else all hidden.
void DecidePerFileTriggerControls(bool ownFiles, bool range, ControlStates* shown);

// The level, range, entropy and whistle-tracking controls that follow the criteria rule.
extern const int kTriggerCriteriaControls[];
extern const int kTriggerCriteriaControlCount;

// The channel's own detection criteria are used: its source is its own level or "any channel",
// or some active channel triggers on "level of" this channel.
bool AreTriggerCriteriaEnabled(const Configuration& record, int channel);

// Rate of the channel's device slot; 0 for a slot that is no index.
int ChannelSlotRate(const Configuration& record, int channel);

// "a...b kHz/ms": the two limits in pixels as frequency slopes of the record's FFT.
void FormatWhistleSlopeText(const Configuration& record, int channel, int maxChange, int minChange,
                            char* text, size_t size);
// "pixels=<Hz>Hz": the maximum change in pixels as a frequency step.
void FormatWhistlePixelsText(const Configuration& record, int channel, int maxChange, char* text,
                             size_t size);

// Channels that take part in device grouping (active, or used as a trigger source) are grouped
// by slot in channel order; true when the channel opens one of the groups.
bool IsFirstChannelOfDeviceGroup(const Configuration& record,
                                 const bool usedAsTrigger[CHANNEL_COUNT], int channel);
