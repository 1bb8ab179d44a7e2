/*
 * Decides which trigger controls of a channel's page are shown, from the source code and a few
 * check boxes, and works out values from the configuration record for the same page. The two
 * Decide functions touch no window: they empty the caller's ControlStates and fill it from the ID
 * lists below. Those lists overlap, so a control may be set for the source and then again for
 * whistle tracking, and that order is part of the rule. The remaining functions only read the
 * Configuration, and both readouts take their rate from ChannelSlotRate.
 */
#include "settings/trigger_control_rules.h"

#include <cstdint>
#include <cstdio>

#include "resources/configuration_ids.h"

namespace {

// Both ends count, so FIRST to FIRST + 7 covers eight codes.
bool InRange(int s, int low, int high) { return s >= low && s <= high; }

const int kPreHoldGroup[] = {IDC_CF_PRETRIGGER,      IDC_CF_HOLD,       IDC_CF_PRETRIGGER_LABEL,
                             IDC_CF_PRETRIGGER_UNIT, IDC_CF_HOLD_LABEL, IDC_CF_HOLD_UNIT};

// The four IDC_CF_WT_ entries are not settled here: with whistle tracking off, kWhistleOffHidden
// hides them all again, and with it on, kSlopeControls decides two of them.
const int kLevelSourceShown[] = {IDC_CF_WHISTLE,
                                 IDC_CF_WT_SLOPE,
                                 IDC_CF_WT_SLOPE_TEXT,
                                 IDC_CF_WT_LEVEL,
                                 IDC_CF_WT_MIN_CHANGE_LABEL,
                                 IDC_CF_REJECT_WIND,
                                 IDC_CF_REJECT_WIND_SETUP,
                                 IDC_CF_DURATION_LABEL,
                                 IDC_CF_DURATION,
                                 IDC_CF_DURATION_UNIT,
                                 IDC_CF_SYLLABLE_LABEL,
                                 IDC_CF_SYLLABLE,
                                 IDC_CF_SYLLABLE_UNIT};
const int kLevelSourceHidden[] = {IDC_CF_TOGGLE, IDC_CF_INVERT, IDC_CF_KEY};

// The three BCF entries are set again by whichever whistle-tracking branch runs. The wind,
// duration and syllable entries are in no later list, so this one decides them.
const int kOtherSourceHidden[] = {IDC_CF_WHISTLE,   IDC_CF_WT_SLOPE,       IDC_CF_WT_SLOPE_TEXT,
                                  IDC_CF_WT_LEVEL,  IDC_CF_BCF_SETUP,      IDC_CF_BCF_ENABLE,
                                  IDC_CF_BCF_GROUP, IDC_CF_REJECT_WIND,    IDC_CF_REJECT_WIND_SETUP,
                                  IDC_CF_DURATION,  IDC_CF_DURATION_LABEL, IDC_CF_DURATION_UNIT,
                                  IDC_CF_SYLLABLE,  IDC_CF_SYLLABLE_LABEL, IDC_CF_SYLLABLE_UNIT};
const int kToggleInvert[] = {IDC_CF_TOGGLE, IDC_CF_INVERT};

const int kWhistleOnHidden[] = {IDC_CF_BCF_SETUP,   IDC_CF_BCF_ENABLE, IDC_CF_BCF_GROUP,
                                IDC_CF_LEVEL_LABEL, IDC_CF_LEVEL,      IDC_CF_LEVEL_UNIT,
                                IDC_CF_ENERGY,      IDC_CF_ENTROPY,    IDC_CF_ENTROPY_LIMIT,
                                IDC_CF_ENTROPY_UNIT};
const int kWhistleOnShown[] = {IDC_CF_WT_MAX_CHANGE_LABEL, IDC_CF_WT_MAX_CHANGE,
                               IDC_CF_WT_MIN_DUR_LABEL, IDC_CF_WT_MIN_DUR, IDC_CF_WT_MIN_DUR_UNIT};
// These follow the slope box; IDC_CF_WT_PIXELS takes the opposite state.
const int kSlopeControls[] = {IDC_CF_WT_MIN_CHANGE_LABEL, IDC_CF_WT_MIN_CHANGE,
                              IDC_CF_WT_SLOPE_TEXT};

// IDC_CF_ENERGY, IDC_CF_ENTROPY_LIMIT and IDC_CF_ENTROPY_UNIT are left out because they depend on
// the Range and Entropy boxes and are set one by one.
const int kWhistleOffShown[] = {IDC_CF_LEVEL_LABEL, IDC_CF_LEVEL,      IDC_CF_LEVEL_UNIT,
                                IDC_CF_BCF_SETUP,   IDC_CF_BCF_ENABLE, IDC_CF_BCF_GROUP,
                                IDC_CF_ENTROPY};
const int kWhistleOffHidden[] = {IDC_CF_WT_MAX_CHANGE_LABEL,
                                 IDC_CF_WT_MAX_CHANGE,
                                 IDC_CF_WT_PIXELS,
                                 IDC_CF_WT_MIN_CHANGE_LABEL,
                                 IDC_CF_WT_MIN_CHANGE,
                                 IDC_CF_WT_SLOPE,
                                 IDC_CF_WT_LEVEL,
                                 IDC_CF_WT_SLOPE_TEXT,
                                 IDC_CF_WT_MIN_DUR_LABEL,
                                 IDC_CF_WT_MIN_DUR,
                                 IDC_CF_WT_MIN_DUR_UNIT};

// Shown when the channel records its own files; the range pairs follow "Range:".
const int kPerFileControls[] = {IDC_CF_PRETRIGGER, IDC_CF_HOLD,          IDC_CF_DURATION,
                                IDC_CF_SYLLABLE,   IDC_CF_FILE_NUMBER,   IDC_CF_INCREMENT,
                                IDC_CF_TRIGGER,    IDC_CF_AUTO_TRANSFER, IDC_CF_LEVEL,
                                IDC_CF_RANGE,      IDC_CF_ENTROPY};
const int kPerFileRangeControls[] = {IDC_CF_FREQ_LOW, IDC_CF_FREQ_DASH, IDC_CF_FREQ_HIGH,
                                     IDC_CF_FREQ_UNIT, IDC_CF_ENERGY};

}  // namespace

void DecideTriggerSourceControls(int s, const TriggerBoxes& boxes, ControlStates* shown) {
  shown->Count = 0;
  // By source, always.
  SetControlState(shown, IDC_CF_KEY, InRange(s, TRIGGER_KEY_FIRST, TRIGGER_KEY_FIRST + 7));
  SetControlState(shown, IDC_CF_TIME_PROGRAM_EDIT,
                  InRange(s, TRIGGER_TIME_PROGRAM_FIRST, TRIGGER_TIME_PROGRAM_FIRST + 7));
  const bool timer = s == TRIGGER_PERMANENT_LIMITED || s == TRIGGER_INTERVAL_TIMER;
  SetControlState(shown, IDC_CF_TIMER, timer);
  SetControlState(shown, IDC_CF_TIMER_UNIT, timer);
  // No source shows the timecode pair, yet both get an entry, so the result states them as hidden.
  SetControlState(shown, IDC_CF_TIMECODE, false);
  SetControlState(shown, IDC_CF_TIMECODE_TEXT, false);

  // Relies on the numbering: code 0, the "level of" codes and "any channel" all lie at or below
  // TRIGGER_ANY_CHANNEL.
  if (s <= TRIGGER_ANY_CHANNEL) {
    SetControlStates(shown, kLevelSourceShown, true);
    SetControlStates(shown, kLevelSourceHidden, false);
    SetControlStates(shown, kPreHoldGroup, true);
  } else {
    SetControlStates(shown, kOtherSourceHidden, false);
    // Buttons, timers, time programs and the call class switch recording by themselves.
    const bool toggle =
        !(InRange(s, TRIGGER_BUTTON1, TRIGGER_TIME_PROGRAM_FIRST + 7) || s == TRIGGER_CALL_CLASS);
    // The range test behind toggle takes in all codes from TRIGGER_BUTTON1 to the eighth time
    // program, so a new source numbered in between would lose both boxes too.
    SetControlStates(shown, kToggleInvert, toggle);
    SetControlStates(shown, kPreHoldGroup,
                     s != TRIGGER_PERMANENT && s != TRIGGER_PERMANENT_LIMITED);
  }

  // Must stay after the source part, whose entries it sets again, and does not look at s.
  // IDC_CF_WT_SLOPE and IDC_CF_WT_LEVEL are absent from the "on" lists, so there the source's
  // choice stands.
  if (boxes.WhistleTracking) {
    SetControlStates(shown, kWhistleOnHidden, false);
    SetControlStates(shown, kWhistleOnShown, true);
    SetControlStates(shown, kSlopeControls, boxes.Slope);
    SetControlState(shown, IDC_CF_WT_PIXELS, !boxes.Slope);
  } else {
    SetControlStates(shown, kWhistleOffShown, true);
    SetControlState(shown, IDC_CF_ENERGY, boxes.Range);
    SetControlState(shown, IDC_CF_ENTROPY_LIMIT, boxes.Entropy);
    SetControlState(shown, IDC_CF_ENTROPY_UNIT, boxes.Entropy);
    SetControlStates(shown, kWhistleOffHidden, false);
  }
}

void DecidePerFileTriggerControls(bool ownFiles, bool range, ControlStates* shown) {
  // Starts a new list, so entries from DecideTriggerSourceControls in the same object would be
  // lost.
  shown->Count = 0;
  if (ownFiles) {
    SetControlStates(shown, kPerFileControls, true);
    SetControlStates(shown, kPerFileRangeControls, range);
    // IDC_CF_RMS and the range controls exclude each other. IDC_CF_ENTROPY_LIMIT gets no entry in
    // this branch; only the hiding branch sets it.
    SetControlState(shown, IDC_CF_RMS, !range);
  } else {
    SetControlStates(shown, kPerFileControls, false);
    SetControlStates(shown, kPerFileRangeControls, false);
    SetControlState(shown, IDC_CF_RMS, false);
    SetControlState(shown, IDC_CF_ENTROPY_LIMIT, false);
  }
}

const int kTriggerCriteriaControls[] = {IDC_CF_LEVEL,
                                        IDC_CF_ENERGY,
                                        IDC_CF_RMS,
                                        IDC_CF_RANGE,
                                        IDC_CF_FREQ_LOW,
                                        IDC_CF_FREQ_HIGH,
                                        IDC_CF_ENTROPY,
                                        IDC_CF_ENTROPY_LIMIT,
                                        IDC_CF_WT_MAX_CHANGE_LABEL,
                                        IDC_CF_WT_MAX_CHANGE,
                                        IDC_CF_WT_PIXELS,
                                        IDC_CF_WT_MIN_CHANGE,
                                        IDC_CF_WT_MIN_CHANGE_LABEL,
                                        IDC_CF_WT_SLOPE,
                                        IDC_CF_WT_SLOPE_TEXT,
                                        IDC_CF_WT_LEVEL,
                                        IDC_CF_WT_MIN_DUR_LABEL,
                                        IDC_CF_WT_MIN_DUR,
                                        IDC_CF_WT_MIN_DUR_UNIT,
                                        IDC_CF_BCF_SETUP,
                                        IDC_CF_BCF_ENABLE,
                                        IDC_CF_BCF_GROUP};
// Exported because the header declares the array without a size, so sizeof cannot be used on it
// elsewhere.
const int kTriggerCriteriaControlCount =
    static_cast<int>(sizeof kTriggerCriteriaControls / sizeof kTriggerCriteriaControls[0]);

bool AreTriggerCriteriaEnabled(const Configuration& record, int channel) {
  if (channel < 0 || channel >= CHANNEL_COUNT) return false;
  const int s = record.TriggerSource[channel];
  if (s == TRIGGER_OWN_LEVEL || s == TRIGGER_ANY_CHANNEL) return true;
  // Finds a user of this channel's level: for channel 2, an active channel whose source is
  // TRIGGER_CHANNEL_FIRST + 2. An inactive channel with that source does not count.
  for (int c = 0; c < CHANNEL_COUNT; ++c)
    if (record.Active[c] && record.TriggerSource[c] == TRIGGER_CHANNEL_FIRST + channel) return true;
  return false;
}

int ChannelSlotRate(const Configuration& record, int channel) {
  // The 0 for a bad channel makes both readouts show zero values.
  if (channel < 0 || channel >= CHANNEL_COUNT) return 0;
  const int slot = record.DeviceSlot[channel];
  return slot < SLOT_COUNT ? record.SampleRate[slot] : 0;
}

void FormatWhistleSlopeText(const Configuration& record, int channel, int maxChange, int minChange,
                            char* text, size_t size) {
  const double rate = ChannelSlotRate(record, channel);
  const double n = record.FftLength;
  // A record without an FFT size (a broken file) reads 0 rather than dividing by zero.
  const double f = n > 0 ? record.Overlap * rate * (rate / n) / n * 0.000001 : 0.0;
  std::snprintf(text, size, "%.1f...%.1f kHz/ms", maxChange * f, minChange * f);
}

void FormatWhistlePixelsText(const Configuration& record, int channel, int maxChange, char* text,
                             size_t size) {
  // 64 bits keep rate * maxChange from overflowing. Multiplying before dividing loses less: 250000
  // * 4 / 512 gives 1953, while 250000 / 512 * 4 in integers would give 1952.
  const int64_t rate = ChannelSlotRate(record, channel);
  const int64_t n = record.FftLength;
  const long long hz = n > 0 ? static_cast<long long>(rate * maxChange / n) : 0;
  std::snprintf(text, size, "pixels=%lliHz", hz);
}

// usedAsTrigger must hold CHANNEL_COUNT entries. If channels 0, 2 and 3 share a slot and 0 is
// neither active nor used, the scan skips 0 and stops at 2: true for 2, false for 3.
bool IsFirstChannelOfDeviceGroup(const Configuration& record,
                                 const bool usedAsTrigger[CHANNEL_COUNT], int channel) {
  if (channel < 0 || channel >= CHANNEL_COUNT) return false;
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    if (!record.Active[c] && !usedAsTrigger[c]) continue;
    if (record.DeviceSlot[c] != record.DeviceSlot[channel]) continue;
    // The first taking part on this slot opens its group.
    return c == channel;
  }
  // Reached when nobody on the slot takes part, the asked channel included.
  return false;
}
