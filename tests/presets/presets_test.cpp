// The built-in defaults and every preset: one table of presets with the fields each one sets;
// everything else must hold the plain defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "settings/block_defaults.h"
#include "settings/presets.h"
#include "tests/presets/settings_state.h"
#include "tests/text/fixed_clock.h"

namespace {

// Checks FillConfigurationDefaults mainly by comparison. Each row of a table pairs a preset with
// the record fields it keeps and with an edit that turns the plain result into the expected one.
// One test applies the edit and compares the whole state; another fills two unlike records and
// compares the fields that still differ with the kept list. The plain values themselves are
// spelled out in a test of their own, on which the table rests. Filling also writes the program's
// global settings, so a result has to be captured before the next fill. The last tests cover the
// active channel, the field list and the trigger calibration.
constexpr char DATA_FOLDER[] = "C:\\Users\\u\\Documents\\Quorvel Bioacoustics\\TOLVANE_DEVE\\";
constexpr char MAKER_FOLDER[] = "C:\\Users\\u\\Documents\\Quorvel Bioacoustics\\";
const DefaultsFolders FOLDERS = {DATA_FOLDER, MAKER_FOLDER};

// A record as an earlier configuration left it: what a preset keeps shows these values.
void MakeUsedRecord(Configuration* r) {
  // Fields that the plain defaults do not write, such as WtMinDur2, stay zero from here.
  std::memset(r, 0, sizeof *r);
  FillConfigurationDefaults(r, PRESET_PLAIN, FOLDERS);
  // These values differ from the plain ones (hold time 2.0 against 0.5, pretrigger 0.7 against
  // 0.5, energy 1 against 0), so a kept field cannot be mistaken for a reset one.
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    r->HoldTime[c] = 2.0f;
    r->Pretrigger[c] = 0.7f;
    r->Energy[c] = 1;
    r->DeviceType[c] = NI_DAQMX;
    r->DeviceNumber[c] = 2;
  }
  // The same holds for the slots: the plain defaults have a cutoff of 0.5, 128 taps and both
  // filter switches at 0.
  for (int s = 0; s < SLOT_COUNT; ++s) {
    r->SampleRate[s] = 44100;  // below the bat-call filter's high-rate limits
    r->HighPassCutoff[s] = 3.0f;
    r->FirTaps[s] = 32;
    r->CustomFilter[s] = 1;
    r->HighPass[s] = 1;
  }
}

// Works on a copy, so the same start record serves many presets. The fill writes the record and
// the global settings; CaptureSettings then gathers both into one state. The paused value comes
// from GetPresetPausedState and is handed over separately. The result is a snapshot that later
// fills do not change.
std::unique_ptr<SettingsState> ApplyPreset(const Configuration& start, uint16_t preset) {
  auto record = std::make_unique<Configuration>(start);
  FillConfigurationDefaults(record.get(), preset, FOLDERS);
  auto state = std::make_unique<SettingsState>();
  CaptureSettings(*record, GetPresetPausedState(preset), state.get());
  return state;
}

// Cuts the text at the first bracket, so differences in several elements of one array come down to
// one name: a text starting with "HoldTime[3]" gives "HoldTime". Without a bracket find returns
// npos and the whole text is kept.
std::string FieldName(const std::string& difference) {
  return difference.substr(0, difference.find('['));
}

// ---------------------------------------------------------------------------
// The fields a preset sets, written into the plain defaults of the same start.

using Edit = std::function<void(SettingsState&, const Configuration& used)>;

// Calls f with the state's record and each channel index. The edits go to the expected record
// only, never to gConfig.
template <class F>
void ForChannels(SettingsState& s, F f) {
  for (int c = 0; c < CHANNEL_COUNT; ++c) f(s.Record, c);
}

// The same for device slots, which have their own count and their own arrays in the record.
template <class F>
void ForSlots(SettingsState& s, F f) {
  for (int slot = 0; slot < SLOT_COUNT; ++slot) f(s.Record, slot);
}

// Only the lower frequency limit changes; the upper one stays at the plain 250000 Hz and the
// source at TRIGGER_OWN_LEVEL. Bat-call edits that follow may write the limits again.
void SetTriggerBand(SettingsState& s, float hold, float low, float pretrigger) {
  ForChannels(s, [&](Configuration& r, int c) {
    r.HoldTime[c] = hold;
    r.TriggerFreqLow[c] = low;
    r.Pretrigger[c] = pretrigger;
  });
}

// With a permanent trigger the hold time and the pretrigger are both zero, not the plain 0.5 s.
void SetPermanentTrigger(SettingsState& s) {
  ForChannels(s, [](Configuration& r, int c) {
    r.HoldTime[c] = 0.0f;
    r.TriggerSource[c] = TRIGGER_PERMANENT;
    r.TriggerFreqLow[c] = 20000.0f;
    r.Pretrigger[c] = 0.0f;
  });
}

// RwLevel is half the trigger level: the plain 5.0 goes with 2.5, and 0.05 gives 0.025. A preset
// that changes one has to change both.
void SetLevel(SettingsState& s, float level) {
  ForChannels(s, [&](Configuration& r, int c) {
    r.TriggerLevel[c] = level;
    r.RwLevel[c] = level / 2;
  });
}

// RuntimeBufferValue is three times the buffer length here, 0.3 for 0.1, as in the plain defaults
// with 0.6 for 0.2. OutSampleRate is not touched and stays at -22050.
void SetUltrasoundSlots(SettingsState& s) {
  ForSlots(s, [](Configuration& r, int slot) {
    r.SampleRate[slot] = 192000;
    r.BufferLength[slot] = 0.1f;
    r.HighPassCutoff[slot] = 15.0f;
    r.FirTaps[slot] = 64;
    r.RuntimeBufferValue[slot] = 0.3f;
  });
}

// File and playback presets keep the slot's rate and filters and play through the loop-back.
void SetFileInputSlots(SettingsState& s, const Configuration& used, float buffer, int32_t count,
                       uint8_t placeholder) {
  // The expected state comes from a plain fill, which has already put 22050 Hz and the plain
  // filters into the slots. The used record's values, such as 44100 Hz, are therefore copied back.
  ForSlots(s, [&](Configuration& r, int slot) {
    r.SampleRate[slot] = used.SampleRate[slot];
    r.HighPassCutoff[slot] = used.HighPassCutoff[slot];
    r.FirTaps[slot] = used.FirTaps[slot];
    r.CustomFilter[slot] = used.CustomFilter[slot];
    r.HighPass[slot] = used.HighPass[slot];
    r.BufferLength[slot] = buffer;
    r.BufferCount[slot] = count;
    // Stays 0.3 whatever buffer length is passed, so with the 0.2 of the playback preset it is not
    // three times the length.
    r.RuntimeBufferValue[slot] = 0.3f;
    r.OutType[slot] = PLAYBACK;
  });
  // All channels get the same placeholder constant in place of the plain slot 0.
  ForChannels(s, [&](Configuration& r, int c) { r.DeviceSlot[c] = placeholder; });
}

// FftLength repeats the plain 256; the overlap goes from 1 to 4, the window type from 1 to 5, and
// the grid is switched off. A caller that wants other FFT values has to write them after this
// call. SingleOf takes the global only to pick its captured copy in the state.
void SetBatCallSpectrogram(SettingsState& s) {
  s.Record.FftLength = 256;
  s.Record.Overlap = 4;
  s.Record.WindowType = 5;
  SingleOf(s, gGridEnabled) = 0;
}

// The sweep limits follow the rates the record had before (44100 Hz here).
void SetLowRateSweepLimits(Configuration& r, int c) {
  // The numbers belong to the 44100 Hz in MakeUsedRecord, even for presets that set the slots to
  // 192000 Hz. If that rate changes, these four change with it.
  r.WtMinChange[c] = -34;
  r.WtMaxChange[c] = -2;
  r.WtMinChange2[c] = -5;
  r.WtMaxChange2[c] = 3;
}

// The part shared by the bat-call filter and both wind-turbine presets. Some lines repeat plain
// values, such as WtSlope 0 and HiLowRatio 2.0, so the group can be read as a whole. The real
// changes include WtMinDur from 0.005 to 0.001 and WtHoldTime from 0.02 to 0.002.
void SetBatCallCommon(Configuration& r, int c) {
  r.WtBcf[c] = 1;
  r.WtSlope[c] = 0;
  r.WtLevel[c] = 1;
  r.EntropyEnable[c] = 0;
  r.WtMinDur[c] = 0.001f;
  r.WtOutside[c] = 1;
  r.HiLowRatioEnable[c] = 1;
  r.HiLowRatio[c] = 2.0f;
  r.HiLowRatioFc[c] = 15000.0f;
  r.WtHoldTime[c] = 0.002f;
  SetLowRateSweepLimits(r, c);
}

// Trigger level 0.05 brings RwLevel 0.025. WtMinDur2 gets a fixed value here, while the plain
// defaults leave it alone; that is why it is missing from the kept fields of the bat-call rows.
void SetBatCallFilter(SettingsState& s) {
  SetLevel(s, 0.05f);
  ForChannels(s, [](Configuration& r, int c) {
    SetBatCallCommon(r, c);
    r.TriggerFreqLow[c] = 15000.0f;
    r.TriggerFreqHigh[c] = 250000.0f;
    r.EntropyLimit[c] = 0.35f;
    r.WtMinDur2[c] = 0.004f;
    r.WtMaxDurEnable[c] = 0;
    r.WtMaxDur[c] = 0.01f;
    r.WtMaxDur2[c] = 0.04f;
    r.WtMonotonic[c] = 1;
  });
  SetBatCallSpectrogram(s);
}

// The variant has to be 0 or 1, because it is also stored as WtMaxDurEnable. Variant 0, for
// monitoring, has level 0.03 and a band of 15000 to 80000 Hz; variant 1, for offline analysis, has
// level 0.01, a band of 10000 to 100000 Hz and both maximum durations at 0.03.
void SetBatCallPreset(SettingsState& s, int variant) {
  SetLevel(s, variant == 0 ? 0.03f : 0.01f);
  ForChannels(s, [&](Configuration& r, int c) {
    SetBatCallCommon(r, c);
    r.WtMinDur2[c] = 0.002f;
    r.WtMaxDurEnable[c] = variant;
    r.WtMaxDur[c] = variant == 0 ? 0.01f : 0.03f;
    r.WtMaxDur2[c] = variant == 0 ? 0.04f : 0.03f;
    r.WtMonotonic[c] = variant == 0 ? 1 : 0;
    r.TriggerFreqLow[c] = variant == 0 ? 15000.0f : 10000.0f;
    r.TriggerFreqHigh[c] = variant == 0 ? 80000.0f : 100000.0f;
  });
  SetBatCallSpectrogram(s);
}

// Replaces the plain time of 6:00.
void SetDailyTestAt1545(SettingsState& s) {
  s.DailyAlarm.TestSignal_hour = 15;
  s.DailyAlarm.TestSignal_min = 45;
}

// Only the general limit and that of the first channel become one minute; the other channels keep
// the plain 30.
void SetOneMinuteFiles(SettingsState& s) {
  s.MaxFileSize.minutes = 1.0f;
  s.MaxFileSize.channelMinutes[0] = 1.0f;
}

void SetStatusWindow(SettingsState& s) { SingleOf(s, gStatusEnabled) = 1; }

// The plain flags are 0x346, so passing 0x146 clears the bit 0x200. The sample rates are left
// alone: a preset that needs 192000 Hz also calls SetUltrasoundSlots.
void SetHighSpeedHardware(SettingsState& s, uint16_t wlzhFlags) {
  s.Record.DispRangeAmplitude = 5.0f;
  s.Record.FloatFft = 1;
  ForSlots(s, [&](Configuration& r, int slot) { r.WlzhFlags[slot] = wlzhFlags; });
}

// The expected values come from the program's own function, so the comparison shows that the
// preset picks this set, not that each value in it is right. The call overwrites the live
// gCallSettings and the whole s.Call, so it must run after the actual state is captured and before
// any single change to s.Call.
void SetRiredevCallSettings(SettingsState& s) {
  SetCallSettingsDefaults(CALL_DEFAULTS_RIREDEV);
  s.Call = gCallSettings;
}

// Record fields that a preset takes over from the record it is applied to.
const std::vector<const char*> RUN_TIME = {"RuntimeDevice", "DeviceType", "DeviceNumber",
                                           "ActualSampleRate", "Differential"};
// Only presets with bat-call settings write these; the others leave what the record held.
const std::vector<const char*> TRIGGER_PRESET_ONLY = {"WtMaxChange2", "WtMinChange2",
                                                      "WtMinDur2"};
// These are written, but calculated from the old sample rates. Two records with different rates
// therefore end with different limits, which the test sees in the same way as a kept field.
const std::vector<const char*> PREVIOUS_RATES = {"WtMaxChange", "WtMinChange", "WtMaxChange2",
                                                 "WtMinChange2"};
// File presets leave these alone, while the others set them for every slot.
const std::vector<const char*> FILE_SLOTS = {"SampleRate", "HighPassCutoff", "FirTaps",
                                             "CustomFilter", "HighPass"};
// Kept by the ring buffer preset only.
const std::vector<const char*> RING_CHANNELS = {"HoldTime", "Pretrigger", "Energy"};
// Only slot 8's output type is reset, unless a file preset sets every slot's.
const std::vector<const char*> OUTPUT_TYPES = {"OutType"};

// The order does not matter, and a name given twice does no harm, since the test turns the result
// into a set.
std::vector<const char*> Join(std::initializer_list<std::vector<const char*>> lists) {
  std::vector<const char*> joined;
  for (const auto& list : lists) joined.insert(joined.end(), list.begin(), list.end());
  return joined;
}

// Sets serves the comparison with the plain state, Kept the comparison of two unlike records. A
// new preset needs both to be right.
struct PresetRow {
  uint16_t Preset;
  std::vector<const char*> Kept;  // record fields left as the record held them
  Edit Sets;                      // every field the preset gives another value
};

// Builds the table that both preset tests walk through. The edits inside a row run from top to
// bottom on the same state, so a later one wins where two write the same field.
std::vector<PresetRow> PresetRows() {
  const auto plainKept = Join({RUN_TIME, TRIGGER_PRESET_ONLY, OUTPUT_TYPES});
  const auto batKept = Join({RUN_TIME, PREVIOUS_RATES, OUTPUT_TYPES});
  // OUTPUT_TYPES is left out because SetFileInputSlots sets every slot to PLAYBACK, so nothing of
  // the old values remains.
  const auto batFileKept = Join({RUN_TIME, PREVIOUS_RATES, FILE_SLOTS});
  // The first three rows have empty edits: the code 999, which has no preset, must give exactly
  // the plain defaults, and so must the ring buffer's menu id.
  return {
      {PRESET_PLAIN, plainKept, [](SettingsState&, const Configuration&) {}},
      {999, plainKept, [](SettingsState&, const Configuration&) {}},
      // The menu item of the ring buffer preset is no preset code of its own.
      {PRESET_RING_BUFFER_ITEM, plainKept, [](SettingsState&, const Configuration&) {}},
      {PRESET_BAT_MONITORING, plainKept,
       [](SettingsState& s, const Configuration&) {
         SetTriggerBand(s, 0.8f, 15000.0f, 0.1f);
         s.Record.DispRangeAmplitude = 20.0f;
         SetUltrasoundSlots(s);
         SetStatusWindow(s);
         SetDailyTestAt1545(s);
         SetOneMinuteFiles(s);
       }},
      {PRESET_BIRD_SONG, plainKept,
       [](SettingsState& s, const Configuration&) { SetTriggerBand(s, 1.0f, 500.0f, 0.5f); }},
      {PRESET_RODENT_USVS, plainKept,
       [](SettingsState& s, const Configuration&) {
         SetPermanentTrigger(s);
         SetUltrasoundSlots(s);
       }},
      {PRESET_BASIC_RECORDING, plainKept,
       [](SettingsState& s, const Configuration&) { SetPermanentTrigger(s); }},
      {PRESET_BAT_CALL_FILTER, batKept,
       [](SettingsState& s, const Configuration&) {
         SetTriggerBand(s, 0.8f, 15000.0f, 0.1f);
         SetBatCallFilter(s);
         SetUltrasoundSlots(s);
         SetStatusWindow(s);
         SetDailyTestAt1545(s);
         SetOneMinuteFiles(s);
       }},
      {PRESET_BAT_FILTER_ON_FOLDER, batFileKept,
       [](SettingsState& s, const Configuration& used) {
         SetTriggerBand(s, 0.8f, 15000.0f, 0.1f);
         SetBatCallFilter(s);
         SetFileInputSlots(s, used, 0.1f, 2, DEVICE_SLOT_THIRD_LAST);
       }},
      {PRESET_BAT_HIGH_SPEED, plainKept,
       [](SettingsState& s, const Configuration&) {
         SetTriggerBand(s, 0.8f, 15000.0f, 0.1f);
         // Level 2.0 brings RwLevel 1.0, against the plain 5.0 and 2.5.
         SetLevel(s, 2.0f);
         SetHighSpeedHardware(s, 0x146);
         SetDailyTestAt1545(s);
         SetOneMinuteFiles(s);
       }},
      {PRESET_BAT_HIGH_SPEED_FILTER, batKept,
       [](SettingsState& s, const Configuration&) {
         SetTriggerBand(s, 0.8f, 15000.0f, 0.1f);
         SetBatCallFilter(s);
         SetHighSpeedHardware(s, 0x146);
         SetDailyTestAt1545(s);
         SetOneMinuteFiles(s);
       }},
      {PRESET_WEA_MONITORING, batKept,
       [](SettingsState& s, const Configuration&) {
         SetTriggerBand(s, 1.0f, 15000.0f, 0.3f);
         SetBatCallPreset(s, 0);
         // Gives 0x1C6: compared with the plain 0x346 the bit 0x200 is cleared and 0x80 is set.
         SetHighSpeedHardware(s, 0x146 | 0x80);
         SetUltrasoundSlots(s);
         SetStatusWindow(s);
         SetOneMinuteFiles(s);
         SetDailyTestAt1545(s);
         SingleOf(s, gAutoStart) = 120;
         s.DateFormat = DATE_DD_MM_YY;
         s.CtrlOut.flags = 0x20;
         s.CtrlOut.wlzhtrgmode = 9;
         s.DailyAlarm.TestSignal_button1 = 1;
         s.DailyAlarm.TestSignal_refsignallevel = 1;
         SingleOf(s, gTrgCalTakeMax) = 1;
         SetRiredevCallSettings(s);
         s.FileName.datetime = 1;
       }},
      {PRESET_WEA_OFFLINE_ANALYSIS, batFileKept,
       [](SettingsState& s, const Configuration& used) {
         SetTriggerBand(s, 1.0f, 10000.0f, 0.3f);
         SetBatCallPreset(s, 1);
         s.Record.FloatFft = 1;
         // Must follow SetBatCallPreset, which has just written 256 and 4 through
         // SetBatCallSpectrogram.
         s.Record.FftLength = 512;
         s.Record.Overlap = 8;
         SetFileInputSlots(s, used, 0.1f, 2, DEVICE_SLOT_THIRD_LAST);
         s.DateFormat = DATE_DD_MM_YYYY;
         SetOneMinuteFiles(s);
         SetRiredevCallSettings(s);
         // Added after SetRiredevCallSettings, which replaces the whole block and would drop these
         // flags.
         s.Call.Flags |= static_cast<int32_t>(CallFlags::CLASSIFY | CallFlags::MEASUREMENTS_ON);
         // The only row that starts paused; the actual value comes from GetPresetPausedState.
         s.Paused = 1;
       }},
      {PRESET_RING_BUFFER, Join({plainKept, RING_CHANNELS}),
       [](SettingsState& s, const Configuration& used) {
         // Puts back what the plain fill replaced: hold time 2.0 for 0.5, pretrigger 0.7 for 0.5
         // and energy 1 for 0.
         ForChannels(s, [&](Configuration& r, int c) {
           r.HoldTime[c] = used.HoldTime[c];
           r.Pretrigger[c] = used.Pretrigger[c];
           r.Energy[c] = used.Energy[c];
           r.TriggerSource[c] = TRIGGER_BUTTON1;
           r.TriggerFreqLow[c] = 20000.0f;
         });
         // The plain value is 2, so this preset adds the lowest bit.
         SingleOf(s, gRingFlags) = 3;
       }},
      {PRESET_BAT_CALL_PLAYBACK_VISUAL, Join({RUN_TIME, TRIGGER_PRESET_ONLY, FILE_SLOTS}),
       [](SettingsState& s, const Configuration& used) {
         // The length 0.2 and the count 4 are also the plain values. This row has no bat-call
         // settings, so the sweep limits stay those of the record.
         SetFileInputSlots(s, used, 0.2f, 4, DEVICE_SLOT_SECOND_LAST);
       }},
      {PRESET_PLAYER_PLAYBACK, plainKept,
       [](SettingsState& s, const Configuration&) {
         // Only the channels' slot changes. The device slots get their plain values, unlike in the
         // other playback preset.
         ForChannels(s, [](Configuration& r, int c) { r.DeviceSlot[c] = DEVICE_SLOT_LAST; });
         s.Record.DispRangeSpectrogram = 125.0f;
         s.Record.FloatFft = 1;
         s.Record.FftLength = 2048;
       }},
  };
}

// The clock has to stand still because the defaults contain a date text, gCallStatisticsDate,
// which the plain test compares with a constant.
class PresetTest : public FixedClockTest {};

TEST_F(PresetTest, EachPresetSetsItsFieldsAndLeavesThePlainDefaults) {
  auto used = std::make_unique<Configuration>();
  MakeUsedRecord(used.get());
  for (const PresetRow& row : PresetRows()) {
    SCOPED_TRACE("preset " + std::to_string(row.Preset));
    auto expected = ApplyPreset(*used, PRESET_PLAIN);
    auto actual = ApplyPreset(*used, row.Preset);
    // Runs only after both states are captured, since an edit can write to the live settings. Had
    // it run before the second fill, a block the preset forgot to set could have looked right.
    row.Sets(*expected, *used);
    // Comparing with an empty list instead of testing for emptiness makes a failure print the
    // fields that differ.
    EXPECT_EQ(ListSettingsDifferences(*expected, *actual), std::vector<std::string>{});
  }
}

// Two records that differ in every byte give the same result except in the kept fields, so
// no other field is left to chance.
TEST_F(PresetTest, EachPresetWritesEveryFieldItDoesNotKeep) {
  for (const PresetRow& row : PresetRows()) {
    SCOPED_TRACE("preset " + std::to_string(row.Preset));
    auto a = std::make_unique<Configuration>();
    auto b = std::make_unique<Configuration>();
    // 0x11 and 0xC3 are different in every byte, so a field left alone always shows up as a
    // difference.
    std::memset(a.get(), 0x11, sizeof *a);
    std::memset(b.get(), 0xC3, sizeof *b);
    FillConfigurationDefaults(a.get(), row.Preset, FOLDERS);
    FillConfigurationDefaults(b.get(), row.Preset, FOLDERS);
    std::set<std::string> differing;
    for (const std::string& difference : ListRecordDifferences(*a, *b))
      differing.insert(FieldName(difference));
    const std::set<std::string> kept(row.Kept.begin(), row.Kept.end());
    // Works in both directions: it fails for a field the preset forgets to write and for a listed
    // field that it does write. One differing element is enough to list an array, which is why
    // OutType counts as kept although slot 8 is set.
    EXPECT_EQ(differing, kept);
  }
}

TEST_F(PresetTest, PlainDefaultsGiveTheBuiltInValues) {
  auto r = std::make_unique<Configuration>();
  std::memset(r.get(), 0xC3, sizeof *r);
  // This value, the station and the program name below are markers for settings that the defaults
  // must not touch; they are checked again under "kept".
  gTriggerLogicSettings.triggerandnotplay = 1;
  gWeatherSettings.Station2 = 7;
  std::strcpy(gDailyAlarm.szErrorReportProgramName, "report.exe");
  // Sets the flags past the channels too, so that the check of element 8 can show where the
  // clearing ends.
  for (int32_t& flag : gTriggerFlags) flag = 1;
  FillConfigurationDefaults(r.get(), PRESET_PLAIN, FOLDERS);

  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    SCOPED_TRACE("channel " + std::to_string(c));
    char name[16];
    // Names count from 1 and indexes from 0, so channel 0 is "channel1".
    std::snprintf(name, sizeof name, "channel%d", c + 1);
    EXPECT_STREQ(r->Name[c], name);
    EXPECT_EQ(r->Active[c], c == 0 ? 1 : 0);
    EXPECT_EQ(r->DeviceSlot[c], 0);
    EXPECT_EQ(r->DeviceChannel[c], 0);
    EXPECT_EQ(r->FileNumber[c], 0);
    EXPECT_EQ(r->TriggerLevel[c], 5.0f);
    EXPECT_EQ(r->TriggerFreqLow[c], 0.0f);
    EXPECT_EQ(r->TriggerFreqHigh[c], 250000.0f);
    EXPECT_EQ(r->HoldTime[c], 0.5f);
    EXPECT_EQ(r->Pretrigger[c], 0.5f);
    EXPECT_EQ(r->TriggerSource[c], TRIGGER_OWN_LEVEL);
    EXPECT_EQ(r->FreqRange[c], 1);
    EXPECT_EQ(r->Energy[c], 0);
    EXPECT_EQ(r->Rms[c], 0);
    EXPECT_EQ(r->MinDuration[c], 0.0f);
    EXPECT_EQ(r->MinSyllable[c], 0.0f);
    EXPECT_EQ(r->FullScaleSpl[c], 0.0f);
    EXPECT_EQ(r->WhistleTracking[c], 0);
    EXPECT_EQ(r->WtBcf[c], 0);
    EXPECT_EQ(r->WtOutside[c], 0);
    EXPECT_EQ(r->WtMaxChange[c], 3);
    EXPECT_EQ(r->WtMinChange[c], -10);
    EXPECT_EQ(r->WtSlope[c], 0);
    EXPECT_EQ(r->WtLevel[c], 0);
    EXPECT_EQ(r->WtMinDur[c], 0.005f);
    EXPECT_EQ(r->WtHoldTime[c], 0.02f);
    EXPECT_EQ(r->WtMinDurTotal[c], 0.0f);
    EXPECT_EQ(r->WtMonotonic[c], 1);
    EXPECT_EQ(r->WtMaxDurEnable[c], 0);
    EXPECT_EQ(r->WtMaxDur[c], 0.01f);
    EXPECT_EQ(r->WtMaxDur2[c], 0.04f);
    EXPECT_EQ(r->HiLowRatioEnable[c], 0);
    EXPECT_EQ(r->HiLowRatio[c], 2.0f);
    EXPECT_EQ(r->HiLowRatioFc[c], 15000.0f);
    EXPECT_STREQ(r->DiTimeCodeText[c], "00:00:00:00");
    EXPECT_EQ(r->Toggle[c], 0);
    EXPECT_EQ(r->Invert[c], 0);
    EXPECT_EQ(r->DiTimeCode[c], 0);
    EXPECT_EQ(r->RejectWind[c], 0);
    EXPECT_EQ(r->RwLevel[c], 2.5f);
    EXPECT_EQ(r->RwEntropy[c], 0.5f);
    EXPECT_EQ(r->RwDutyCycle[c], 0.2f);
    EXPECT_EQ(r->RwTimeConstant[c], 2.0f);
    EXPECT_EQ(r->RwHoldTime[c], 10.0f);
    EXPECT_EQ(r->Increment[c], 1);
    EXPECT_EQ(r->Gain[c], 1);
    EXPECT_EQ(r->EntropyEnable[c], 0);
    EXPECT_EQ(r->EntropyLimit[c], 0.35f);
    const MonitorEntry& m = gMonitorSettings.Channel[c];
    EXPECT_EQ(m.Mode, 0);
    EXPECT_EQ(m.OutputDevice, 0);
    EXPECT_EQ(m.OutputChannel, 0);
    EXPECT_EQ(m.DigitalGain, 0);
    EXPECT_EQ(m.Decimation, -1);
    EXPECT_EQ(m.HalfDivisionRatio, 5);
    EXPECT_EQ(m.Bandwidth, 5);
    EXPECT_EQ(m.CenterFrequency, 40000);
    EXPECT_EQ(m.Delay, 0.0f);
    EXPECT_EQ(m.SayOverload, 0);
    EXPECT_EQ(m.SayFrequency, 2);
    EXPECT_EQ(m.SayStartStop, 0);
    EXPECT_EQ(m.TimeConstant, 0.003f);
    EXPECT_EQ(m.TimeExpansion, 0);
    EXPECT_EQ(gTriggerFlags[c], 0);
    EXPECT_EQ(gMaxFileSize.channelMinutes[c], 30.0f);
    // Channel 0 has the key A, channel 1 the key B, and so on.
    EXPECT_EQ(gTriggerKeyCodes[c], 'A' + c);
  }
  EXPECT_EQ(gTriggerFlags[8], 1) << "only the channel buttons are cleared";

  for (int s = 0; s < SLOT_COUNT; ++s) {
    SCOPED_TRACE("slot " + std::to_string(s));
    EXPECT_STREQ(r->CustomFilterFile[s], ".MEMS.flf");
    EXPECT_EQ(r->FirGain[s], -1);
    EXPECT_EQ(r->FilterChannelMask[s], 0xffff);
    EXPECT_EQ(r->SampleRate[s], 22050);
    EXPECT_EQ(r->BufferLength[s], 0.2f);
    EXPECT_EQ(r->HighPassCutoff[s], 0.5f);
    EXPECT_EQ(r->FirTaps[s], 128);
    EXPECT_EQ(r->CustomFilter[s], 0);
    EXPECT_EQ(r->HighPass[s], 0);
    EXPECT_EQ(r->RuntimeBufferValue[s], 0.6f);
    EXPECT_EQ(r->BufferCount[s], 4);
    EXPECT_EQ(r->SlotType[s], SOUND_CARD);
    EXPECT_EQ(r->SampleFormat[s], 0);
    EXPECT_STREQ(r->WavSourcePath[s], "");
    EXPECT_EQ(r->WlzhFlags[s], 0x346);
    EXPECT_EQ(r->OutDeviceNumber[s], 0);
    // The negative of the plain sample rate.
    EXPECT_EQ(r->OutSampleRate[s], -22050);
    EXPECT_EQ(r->OutFormat[s], 2);
    EXPECT_EQ(r->OutOversampleRate[s], 2000000);
    EXPECT_EQ(r->OutOversampleTaps[s], 64);
    // Only slot 8's output type is reset.
    EXPECT_EQ(r->OutType[s], s == 8 ? SOUND_CARD : 0xC3);
  }

  EXPECT_EQ(r->Notes, 0);
  EXPECT_EQ(r->DispRangeWaveform, 100.0f);
  EXPECT_EQ(r->DispRangeAmplitude, 100.0f);
  EXPECT_EQ(r->DispRangeSpectrogram, 250.0f);
  EXPECT_EQ(r->DispSpectrogramContrast, 40.0f);
  EXPECT_EQ(r->PeakHoldTime, 1.0f);
  EXPECT_EQ(r->FftLength, 256);
  EXPECT_EQ(r->Enlarge, 1);
  EXPECT_EQ(r->Overlap, 1);
  EXPECT_EQ(r->WindowType, 1);
  EXPECT_EQ(r->DecimationGainShift, 2);
  EXPECT_EQ(r->FloatFft, 0);
  EXPECT_EQ(r->SpectrumDisplay, 0);
  EXPECT_STREQ(r->PaletteFile, "gray.pal");
  EXPECT_STREQ(r->ContrastFile, "char1.grd");
  EXPECT_EQ(r->MeterMode, 0);
  EXPECT_EQ(r->DisplayColumns, 1);
  EXPECT_EQ(r->Display, 2);
  EXPECT_EQ(r->AutoTransfer, 0);
  EXPECT_EQ(r->AutoTransferWait, 0);
  EXPECT_STREQ(r->BaseDirectory, DATA_FOLDER);

  // Single settings and switches.
  EXPECT_EQ(gSplitTrigger, 0);
  EXPECT_EQ(gAskAnotherInstance, 1);
  EXPECT_EQ(gDeviceUniform, 1);
  EXPECT_EQ(gGridEnabled, 1);
  EXPECT_EQ(gRmsEnabled, 0);
  EXPECT_EQ(gLargeButtons, 0);
  EXPECT_EQ(gBextEnabled, 1);
  EXPECT_EQ(gDateFormat, DATE_MM_DD_YY);
  EXPECT_EQ(gSaveConfigOnStart, 0);
  EXPECT_EQ(gUsvReportFlags, 9136);
  EXPECT_EQ(gRingFlags, 2);
  EXPECT_EQ(gRingBufferSize, 1048576);
  EXPECT_EQ(gWatchdogEnabled, 0);
  EXPECT_EQ(gWatchdogRestart, 0);
  EXPECT_EQ(gEnableDecimation, 0);
  EXPECT_EQ(gEnableFileSizeCh, 0);
  EXPECT_EQ(gStatusEnabled, 0);
  EXPECT_EQ(gUsvMonitoring, 0);
  EXPECT_EQ(gWlzhIgnoreOverlappedError, 0);
  EXPECT_EQ(gDialogChannel, 0);
  EXPECT_EQ(gSelectedDeviceSlot, 0);
  EXPECT_EQ(gMultiChannelSoundcard, 0);
  EXPECT_EQ(gSimulateSingle, 0);
  EXPECT_EQ(gWlzPlayerMode, 0);
  EXPECT_EQ(gAutoTransferAllChannels, 0);
  EXPECT_EQ(gTrackFrequency, 0);
  EXPECT_EQ(gEnableSoundcards, 0);
  EXPECT_EQ(gWlzhPlayerFlags, 16);
  EXPECT_EQ(gAutoStart, 0);
  EXPECT_EQ(gAutoStartPlay, 0);
  EXPECT_EQ(gTouchPlay, 0);
  EXPECT_EQ(gMultichannelFile, 0);
  EXPECT_EQ(gWavFolderSubfolders, 1);
  EXPECT_EQ(gSkipInvalidFiles, 0);
  EXPECT_EQ(gNoWaveFormatExtensible, 0);
  EXPECT_EQ(gWlzTriggerAlt, 0);
  EXPECT_EQ(gNiDaqmxTriggerAlt, 0);
  EXPECT_EQ(gDioDevice, 1);
  EXPECT_EQ(gResetButtons, 1);
  EXPECT_EQ(gLastRecordedChannel, -1);
  EXPECT_EQ(gTriggerLogicSettings.triggerand, 0);
  EXPECT_EQ(gTriggerLogicSettings.triggerandnot, 0);
  EXPECT_EQ(gTriggerLogicSettings.triggerand2, 0);
  EXPECT_EQ(gTriggerLogicSettings.triggerandnot2, 0);
  EXPECT_EQ(gTriggerLogicSettings.triggerandnotplay, 1) << "kept";

  // Acoustic monitor section, folders, timers and file sizes.
  EXPECT_EQ(gMonitorSettings.BMonInterval, 0);
  EXPECT_EQ(gMonitorSettings.MonitorChannelFilter, -1);
  EXPECT_EQ(gMonitorSettings.MonInterval, 2.0f);
  EXPECT_EQ(gMonitorSettings.WlzhMonitorDecimation, 5);
  EXPECT_EQ(std::string(gPlaybackLogPath), std::string(DATA_FOLDER) + "playback.log");
  EXPECT_EQ(std::string(gMakerPlaybackLogPath), std::string(MAKER_FOLDER) + "playback.log");
  EXPECT_STREQ(gDailyAlarm.szLogFileRunProgramName, "");
  EXPECT_STREQ(gDailyAlarm.szErrorReportProgramName, "report.exe") << "kept";
  EXPECT_EQ(gRunTimes.TimerPeriod, 3600);
  EXPECT_EQ(gRunTimes.TimerUnit, 0);
  EXPECT_EQ(gRunTimes.IntervalStartTime, 0);
  EXPECT_EQ(gMaxFileSize.minutes, 30.0f);

  // Playback.
  const PlaylistSettings& l = gPlaylistSettings;
  // One sum stands for a group of settings that are all expected to be zero; a failure shows the
  // total but not which setting caused it.
  EXPECT_EQ(l.Loop + l.Random + l.Timetable + l.TimetableMode + l.TimeStringFormat + l.StartBase +
                l.StopAfterEach + l.Delay + l.DelayRandom + l.Gate,
            0);
  EXPECT_EQ(l.Dt1, 1.0f);
  EXPECT_EQ(l.Dt2, 10.0f);
  EXPECT_STREQ(l.PlaylistFile, "");
  for (int32_t volume : l.VolumeDb) EXPECT_EQ(volume, 0);
  EXPECT_EQ(l.Individual, 0);
  EXPECT_EQ(l.VolPosX, -1);
  EXPECT_EQ(l.VolPosY, -1);
  EXPECT_EQ(l.AutoLaunch, 0);
  const PlayModeSettings& p = gPlayModeSettings;
  EXPECT_EQ(p.PlayButton + p.Echo + p.DisableTrigger + p.PlayDioNeg + p.ExtMuteNeg + p.ExtPauseNeg +
                p.SeamlessLoop + p.ExtTrigger + p.ExtMute + p.ExtPause,
            0);
  EXPECT_EQ(p.CreateLogFile, 1);

  // Calibration, time programs, digital I/O, schedules.
  EXPECT_EQ(gTrgCalLevel, 37.0f);
  EXPECT_EQ(gTrgCalRef, 92.0f);
  EXPECT_EQ(gTrgCalMode, 1);
  EXPECT_EQ(gTrgCalTakeMax, 0);
  for (int program = 0; program < TIME_PROGRAM_COUNT; ++program) {
    // The first index is the row and the second the program. Row 0 of each program is enabled from
    // 8:00 to 9:00 with -1 for both days; the remaining rows are off, with -1 in every time field.
    const TimeIntervalRow& first = gTimeIntervalTable[0][program];
    EXPECT_EQ(first.Enable, 1);
    EXPECT_EQ(first.DayFrom, -1);
    EXPECT_EQ(first.HourFrom, 8);
    EXPECT_EQ(first.MinuteFrom, 0);
    EXPECT_EQ(first.DayTo, -1);
    EXPECT_EQ(first.HourTo, 9);
    EXPECT_EQ(first.MinuteTo, 0);
    for (int row = 1; row < TIME_PROGRAM_ROWS; ++row) {
      const TimeIntervalRow& t = gTimeIntervalTable[row][program];
      EXPECT_EQ(t.Enable, 0);
      for (int32_t value : {t.DayFrom, t.HourFrom, t.MinuteFrom, t.DayTo, t.HourTo, t.MinuteTo})
        EXPECT_EQ(value, -1);
    }
    EXPECT_EQ(gTimeProgramSpans[program][0], 0);
    EXPECT_EQ(gTimeProgramSpans[program][1], 0);
  }
  EXPECT_STREQ(gNiDaqmxSettings.DiLines, "Dev1/port0");
  EXPECT_STREQ(gNiDaqmxSettings.DoLines, "Dev1/port0");
  EXPECT_EQ(gNiDaqmxSettings.DiEnable, 0);
  EXPECT_EQ(gNiDaqmxSettings.DiPlaylist, 0);
  EXPECT_EQ(gTimeTableLocation.Longitude, 13.4f);
  EXPECT_EQ(gTimeTableLocation.Latitude, 52.6f);
  EXPECT_EQ(gShutdown.ShutDown_enable, 0);
  EXPECT_EQ(gShutdown.ShutDown_mode, 0);
  EXPECT_EQ(gShutdown.ShutDown_min, 0);
  EXPECT_EQ(gShutdown.ShutDown_hour, 6);
  EXPECT_EQ(gShutdown.WakeUp_min, 0);
  EXPECT_EQ(gShutdown.WakeUp_hour, 18);
  EXPECT_EQ(gDailyAlarm.EmailSPL_lowsignalthreshold, -40.0f);
  EXPECT_EQ(gDailyAlarm.EmailSPL_nosignalthreshold, -60.0f);
  EXPECT_EQ(gDailyAlarm.TestSignal_hour, 6);
  EXPECT_EQ(gDailyAlarm.TestSignal_min, 0);
  EXPECT_EQ(gCtrlOutSettings.action, 0);
  EXPECT_EQ(gCtrlOutSettings.flags, 0);
  EXPECT_STREQ(gCtrlOutSettings.start, "");
  EXPECT_STREQ(gCtrlOutSettings.end, "");
  EXPECT_EQ(gCtrlOutSettings.wlzhtrgmode, 0);
  EXPECT_EQ(gControlOutputState, 0u);
  EXPECT_EQ(gControlOutputPrevious, 0u);

  // Call analysis, file names, field data.
  EXPECT_EQ(gCallSettings.Flags, 0x31890038);
  EXPECT_STREQ(gCallStatisticsDate, " 2026-12-14");
  EXPECT_STREQ(gFileNameSettings.prefix, "T");
  EXPECT_STREQ(gFileNameSettings.subfolderprefix, "B");
  EXPECT_EQ(gFileNameSettings.digits, 7);
  EXPECT_EQ(gFileNameSettings.subfolderdigits, 3);
  // Six switches that are each expected to be 1 add up to 6.
  EXPECT_EQ(gFileNameSettings.time + gFileNameSettings.track + gFileNameSettings.sourcefile +
                gFileNameSettings.prefixonly + gFileNameSettings.spaceconvert +
                gFileNameSettings.incsubfolderno,
            6);
  const FileNameSettings& f = gFileNameSettings;
  EXPECT_EQ(f.channelname + f.datetime + f.gps + f.compact + f.reset + f.copyfiles +
                f.PromptForFilename + f.prefixwithspace + f.keep + f.subfolders +
                f.resettrackfornewsubfolder + f.subfoldernumber + f.ratbatchmode + f.playfile +
                f.closefiles,
            0);
  EXPECT_EQ(gGpsSettings.SetupFlags, 1);
  EXPECT_EQ(gGpsState.PortResult, 0);
  EXPECT_EQ(gWeatherSettings.SetupFlags, 514);
  EXPECT_EQ(gWeatherSettings.Station2, 7u) << "kept";
  EXPECT_EQ(gDxml.Flags, 8);
  EXPECT_EQ(gDxml.WindowX, -1);
  EXPECT_EQ(gDxml.WindowY, -1);
  EXPECT_STREQ(gDxml.StructureFile, "");
  EXPECT_EQ(gDxml.RecordCount, 0);
  EXPECT_EQ(gDxml.FieldCount, 1);
  EXPECT_EQ(gDiLabels.eventtype, 1);
  EXPECT_EQ(gUsvWizard.duration, 10.0f);
  EXPECT_EQ(gUsvWizard.channels, 1);
  EXPECT_EQ(gPlaylist.IndividualActive, 0);
  EXPECT_EQ(GetPresetPausedState(PRESET_PLAIN), 0);
}

// The settings beside the record are the live program's, whichever record is filled.
TEST_F(PresetTest, FillingTheEditCopyResetsTheLiveSettingsButNotTheLiveRecord) {
  std::memset(&gConfig, 0, sizeof gConfig);
  std::strcpy(gConfig.Name[0], "bats");
  gStatusEnabled = 1;
  gFileNameSettings.digits = 4;
  // Only the record passed in is filled, but the settings beside it exist once. This preset sets
  // neither the status window nor the file name digits, so both return to their plain values, 0
  // and 7.
  FillConfigurationDefaults(&gEditConfig, PRESET_RODENT_USVS, FOLDERS);
  EXPECT_STREQ(gConfig.Name[0], "bats");
  EXPECT_STREQ(gEditConfig.Name[0], "channel1");
  EXPECT_EQ(gStatusEnabled, 0);
  EXPECT_EQ(gFileNameSettings.digits, 7);
}

// If no channel holds exactly 1, channel 0 is set to 1; otherwise nothing changes. In the last
// case channel 1 is active, so even the -1 of channel 0 stays.
TEST(EnsureActiveChannel, OnlyTheValueOneCountsAsActive) {
  struct Case {
    int32_t active[CHANNEL_COUNT];
    int32_t channel0After;
  };
  const Case cases[] = {
      {{0, 0, 0, 2, 0, 0, 0, 0}, 1},  // 2 is not "active"
      {{0, 0, 0, 0, 0, 0, 0, 0}, 1},
      {{0, 0, 0, 0, 0, 0, 0, 1}, 0},
      {{-1, 1, 0, 0, 0, 0, 0, 0}, -1},
  };
  for (const Case& test : cases) {
    std::memcpy(gConfig.Active, test.active, sizeof gConfig.Active);
    EnsureActiveChannel();
    EXPECT_EQ(gConfig.Active[0], test.channel0After);
    // The other channels are never corrected, so the 2 in the first case is still there
    // afterwards.
    for (int c = 1; c < CHANNEL_COUNT; ++c) EXPECT_EQ(gConfig.Active[c], test.active[c]);
  }
}

// The fields have to be listed in the order of their offsets, without overlap. Up to 3 bytes
// between two fields pass as alignment: after an end of 10 the next field may start at 12, but not
// at 14. A field added to Configuration and not to the list shows up as a gap of 4 or more, or as
// a wrong end.
TEST(RecordFields, ListCoversTheWholeRecord) {
  size_t end = 0;
  for (const RecordField& field : GetRecordFields()) {
    EXPECT_GE(field.Offset, end) << field.Name;
    EXPECT_LT(field.Offset - end, 4u) << field.Name << " leaves a gap";
    end = field.Offset + field.Size;
  }
  // Catches fields missing after the last listed one, which the gap check cannot see.
  EXPECT_EQ(end, sizeof(Configuration));
}

TEST(BlockDefaults, TriggerCalibrationKeepsItsValuesForOtherPresets) {
  gTrgCalLevel = 12.0f;
  gTrgCalRef = 80.0f;
  gTrgCalMode = 1;
  gTrgCalTakeMax = 1;
  // For 7 only gTrgCalTakeMax is cleared, while the level, the reference and the mode keep what
  // was set above. The call with 0 then clears those three as well.
  SetTriggerCalibrationDefaults(7);
  EXPECT_EQ(gTrgCalLevel, 12.0f);
  EXPECT_EQ(gTrgCalRef, 80.0f);
  EXPECT_EQ(gTrgCalMode, 1);
  EXPECT_EQ(gTrgCalTakeMax, 0);
  SetTriggerCalibrationDefaults(0);
  EXPECT_EQ(gTrgCalLevel, 0.0f);
  EXPECT_EQ(gTrgCalRef, 0.0f);
  EXPECT_EQ(gTrgCalMode, 0);
}

}  // namespace
