// The default and preset routines of the call analysis and field services: each row
// fills every touched block with a sentinel, runs one routine and checks that exactly
// the listed fields changed, to the listed values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "analysis/call_services.h"
#include "field/field_services.h"
#include "settings/block_defaults.h"
#include "common/folder_paths.h"

namespace {

// A forgotten int32_t field reads 0x5A5A5A5A = 1515870810, which differs from the defaults listed
// here, so a missing assignment shows even where the default is 0.
constexpr unsigned char SENTINEL = 0x5A;

// One stretch of bytes in a live global and what it must hold after the routine ran. The address
// ties it to a region; the label is used in failure messages.
struct Expectation {
  const unsigned char* address;
  std::vector<unsigned char> bytes;
  std::string label;
};
using Expectations = std::vector<Expectation>;

// T is deduced from both the field and the value, so they must agree; that is why plain int
// literals for narrower fields need Expect<int16_t> or the like. T has to be the field's exact
// type: otherwise the reference would bind to a converted temporary, whose address lies in none of
// the regions.
template <class T>
void Expect(Expectations& list, const T& field, T value, const std::string& label) {
  // The value is compared by its bytes, so a float such as 0.001f must match bit for bit, with no
  // tolerance.
  const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
  list.push_back({reinterpret_cast<const unsigned char*>(&field),
                  std::vector<unsigned char>(bytes, bytes + sizeof(T)), label});
}

// A text assignment writes the text and its NUL; the rest of the field keeps its bytes.
void ExpectText(Expectations& list, const char* field, const char* text, const std::string& label) {
  // "route" lists six bytes and an empty text lists one, the NUL. A routine that cleared the rest
  // of the field as well would be reported for changing unlisted bytes.
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  list.push_back({reinterpret_cast<const unsigned char*>(field),
                  std::vector<unsigned char>(bytes, bytes + strlen(text) + 1), label});
}

// For buffers that a routine clears over their whole size, unlike ExpectText with an empty text,
// which covers just the first byte.
void ExpectZeroBytes(Expectations& list, const void* field, size_t size, const std::string& label) {
  list.push_back({static_cast<const unsigned char*>(field), std::vector<unsigned char>(size, 0), label});
}

// "name[i]"; built with snprintf to stay clear of a false -Wrestrict in string concatenation.
std::string Indexed(const char* name, int index) {
  // A longer name would be cut to 63 characters; the result serves as a label in failure messages
  // and takes no part in the comparison.
  char text[64];
  snprintf(text, sizeof text, "%s[%d]", name, index);
  return text;
}

// A block of memory that is filled, compared and restored as raw bytes; the name appears in
// failure messages.
struct Region {
  const char* name;
  void* base;
  size_t size;
};

// The record the presets work on, and every global block a routine here may touch.
Configuration gRecord;

// The order must be the same at each call, since the saved copies and snapshots are matched to it
// by index. A global that a routine starts to touch has to be added here: outside this list it is
// neither filled nor compared nor restored. gAlarmRunRequested is in it although no row expects a
// value, so the test also proves that it stays untouched.
std::vector<Region> Regions() {
  return {
      {"record", &gRecord, sizeof gRecord},
      {"gCallSettings", &gCallSettings, sizeof gCallSettings},
      {"gCallMeasurements", gCallMeasurements, sizeof gCallMeasurements},
      {"gUsvWizard", &gUsvWizard, sizeof gUsvWizard},
      {"gUsvReportFlags", &gUsvReportFlags, sizeof gUsvReportFlags},
      {"gGridEnabled", &gGridEnabled, sizeof gGridEnabled},
      {"gFileNameSettings", &gFileNameSettings, sizeof gFileNameSettings},
      {"gWavFolderBatch", &gWavFolderBatch, sizeof gWavFolderBatch},
      {"gGpsSettings", &gGpsSettings, sizeof gGpsSettings},
      {"gGpsState", &gGpsState, sizeof gGpsState},
      {"gWeatherSettings", &gWeatherSettings, sizeof gWeatherSettings},
      {"gWeatherValues", &gWeatherValues, sizeof gWeatherValues},
      {"gDailyAlarm", &gDailyAlarm, sizeof gDailyAlarm},
      {"gAlarmRunRequested", &gAlarmRunRequested, sizeof gAlarmRunRequested},
      {"gAlarmDoneThisMinute", &gAlarmDoneThisMinute, sizeof gAlarmDoneThisMinute},
      {"gDiLabels", &gDiLabels, sizeof gDiLabels},
  };
}

// Channel n's own slot rate decides the sweep limits of the bat-call routines.
constexpr int32_t CHANNEL_RATES[CHANNEL_COUNT] = {199999, 200000, 200001, 22050,
                                                  192000, 250000, 500000, 0};
// The limit is inclusive: 199999 counts as low, 200000 and 200001 as high. A rate of 0 is low too.
// Each entry belongs to the rate at the same index in CHANNEL_RATES.
constexpr bool HIGH_RATE[CHANNEL_COUNT] = {false, true, true, false, false, true, true, false};

// Takes a pointer to the member array and adds one expectation per channel. The literal must have
// the element type, for instance 1 for int32_t and 2.0f for float, or T cannot be deduced.
template <class T>
void ExpectAllChannels(Expectations& list, T (Configuration::*field)[CHANNEL_COUNT], T value,
                       const char* name) {
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    Expect(list, (gRecord.*field)[c], value, Indexed(name, c));
  }
}

// The rows fill this by position: {-20, -1, -3, 2} means WtMinChange -20, WtMaxChange -1,
// WtMinChange2 -3 and WtMaxChange2 2.
struct SweepLimits {
  int32_t minChange, maxChange, minChange2, maxChange2;
};

// Each channel is judged by its own rate. With -20 for high and -34 for low as WtMinChange,
// channel 0 at 199999 expects -34 and channel 1 at 200000 expects -20, so a routine that used one
// channel's rate for all would fail.
void ExpectSweepLimits(Expectations& list, SweepLimits high, SweepLimits low) {
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    const SweepLimits& s = HIGH_RATE[c] ? high : low;
    Expect(list, gRecord.WtMinChange[c], s.minChange, Indexed("WtMinChange", c));
    Expect(list, gRecord.WtMaxChange[c], s.maxChange, Indexed("WtMaxChange", c));
    Expect(list, gRecord.WtMinChange2[c], s.minChange2, Indexed("WtMinChange2", c));
    Expect(list, gRecord.WtMaxChange2[c], s.maxChange2, Indexed("WtMaxChange2", c));
  }
}

// What SetBatCallFilterDefaults and both trigger presets set alike. The FFT fields exist once per
// record, and gGridEnabled is a global outside it that the routines change as well.
void ExpectBatCallCommon(Expectations& e) {
  ExpectAllChannels(e, &Configuration::WtBcf, 1, "WtBcf");
  ExpectAllChannels(e, &Configuration::WtSlope, 0, "WtSlope");
  ExpectAllChannels(e, &Configuration::WtLevel, 1, "WtLevel");
  ExpectAllChannels(e, &Configuration::EntropyEnable, 0, "EntropyEnable");
  ExpectAllChannels(e, &Configuration::WtMinDur, 0.001f, "WtMinDur");
  ExpectAllChannels(e, &Configuration::WtOutside, 1, "WtOutside");
  ExpectAllChannels(e, &Configuration::HiLowRatioEnable, 1, "HiLowRatioEnable");
  ExpectAllChannels(e, &Configuration::HiLowRatio, 2.0f, "HiLowRatio");
  ExpectAllChannels(e, &Configuration::HiLowRatioFc, 15000.0f, "HiLowRatioFc");
  ExpectAllChannels(e, &Configuration::WtHoldTime, 0.002f, "WtHoldTime");
  Expect<int16_t>(e, gRecord.FftLength, 256, "FftLength");
  Expect<int16_t>(e, gRecord.Overlap, 4, "Overlap");
  Expect<int16_t>(e, gRecord.WindowType, 5, "WindowType");
  Expect(e, gGridEnabled, 0, "gGridEnabled");
}

// The fields the three bat-call rows all set, but not all to the same values. WtMinDur2, the sweep
// limits and EntropyLimit are listed by the rows themselves.
void ExpectBatCallVariant(Expectations& e, int32_t maxDurEnable, float maxDur, float maxDur2,
                          int32_t monotonic, float low, float high, float level) {
  ExpectAllChannels(e, &Configuration::WtMaxDurEnable, maxDurEnable, "WtMaxDurEnable");
  ExpectAllChannels(e, &Configuration::WtMaxDur, maxDur, "WtMaxDur");
  ExpectAllChannels(e, &Configuration::WtMaxDur2, maxDur2, "WtMaxDur2");
  ExpectAllChannels(e, &Configuration::WtMonotonic, monotonic, "WtMonotonic");
  ExpectAllChannels(e, &Configuration::TriggerFreqLow, low, "TriggerFreqLow");
  ExpectAllChannels(e, &Configuration::TriggerFreqHigh, high, "TriggerFreqHigh");
  ExpectAllChannels(e, &Configuration::TriggerLevel, level, "TriggerLevel");
}

// What each variant of SetCallSettingsDefaults sets. The flags are kept apart because an unknown
// variant leaves them alone. Of the measurements, three numbers per channel go to 0 and the other
// members must keep their bytes.
void ExpectCallSettingsCommon(Expectations& e, const char* classFile, float groupTime,
                              float minDuration) {
  Expect(e, gCallSettings.FileFormat, 0, "FileFormat");
  ExpectText(e, gCallSettings.ClassSettingsFile, classFile, "ClassSettingsFile");
  Expect(e, gCallSettings.GroupTime, groupTime, "GroupTime");
  Expect(e, gCallSettings.TraceMaxEntries, 25, "TraceMaxEntries");
  Expect(e, gCallSettings.SlopeCalcDistance, 1, "SlopeCalcDistance");
  Expect(e, gCallSettings.MaxCallEntries, 1000, "MaxCallEntries");
  Expect(e, gCallSettings.MinCallDuration, minDuration, "MinCallDuration");
  Expect(e, gCallSettings.RejectThreshold, -60.0f, "RejectThreshold");
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    Expect(e, gCallMeasurements[c].LogFileNumber, 0, Indexed("LogFileNumber", c));
    Expect(e, gCallMeasurements[c].CallNumber, 0, Indexed("CallNumber", c));
    Expect(e, gCallMeasurements[c].GroupNumber, 0, Indexed("GroupNumber", c));
  }
}

// The casts give the values the type of the fields, which Expect needs to deduce T.
void ExpectFlags(Expectations& e, uint32_t flags, uint32_t flags2) {
  Expect(e, gCallSettings.Flags, static_cast<int32_t>(flags), "Flags");
  Expect(e, gCallSettings.Flags2, static_cast<int32_t>(flags2), "Flags2");
}

// Each text is emptied by its first character alone, so the bytes behind it must still hold the
// sentinel.
void ExpectWeatherValuesCleared(Expectations& e) {
  for (int k = 0; k < WEATHER_FIELD_COUNT; ++k) {
    Expect(e, gWeatherValues.Value[k][0], '\0', Indexed("Value", k));
  }
  Expect(e, gWeatherValues.ValuesTime[0], '\0', "ValuesTime");
  Expect(e, gWeatherValues.LoggedTime[0], '\0', "LoggedTime");
  Expect(e, gWeatherValues.SourceStamp[0], '\0', "SourceStamp");
  Expect(e, gWeatherValues.Valid, 0, "Valid");
}

// Both folders end in a backslash because file names are appended directly: this one plus
// "call_classes.cli" gives the path that the rows spell out. The fixture puts them into the global
// folder paths.
const char* const CONFIG_FOLDER = "C:\\Users\\u\\Configurations\\TOLVANE_DEVE\\";
const char* const PROGRAM_FOLDER = "C:\\Program Files\\TOLVANE\\";

// One routine with its expected effect. The test calls prepare, run and expect in this order;
// expect compares nothing itself, it just lists addresses and values.
struct Row {
  const char* name;
  std::function<void()> prepare;  // after the sentinel fill, before the snapshot
  std::function<void()> run;
  std::function<void(Expectations&)> expect;
};

void NoPreparation() {}

// Every byte of the regions that a row does not list is required to stay unchanged, so a routine
// that gains a field needs it added here too. An empty list, as for channel 8, demands that
// nothing changes at all.
std::vector<Row> Rows() {
  using namespace CallFlags;
  return {
      {"SetCallSettingsDefaults(0)", NoPreparation, [] { SetCallSettingsDefaults(0); },
       [](Expectations& e) {
         ExpectCallSettingsCommon(e, "C:\\Users\\u\\Configurations\\TOLVANE_DEVE\\call_classes.cli",
                                  1.0f, 0.002f);
         // The flags are compared as a whole word, so the routine has to assign them; setting or
         // clearing single bits would leave parts of the sentinel behind.
         ExpectFlags(e, 0x31890038, 0);
       }},
      {"SetCallSettingsDefaults(1)", NoPreparation, [] { SetCallSettingsDefaults(1); },
       [](Expectations& e) {
         ExpectCallSettingsCommon(e, "C:\\Users\\u\\Configurations\\TOLVANE_DEVE\\call_classes.cli",
                                  1.0f, 0.002f);
         ExpectFlags(e, 0x3189430e, 0);
       }},
      {"SetCallSettingsDefaults(2)", NoPreparation, [] { SetCallSettingsDefaults(2); },
       [](Expectations& e) {
         // Variant 2 takes its class file from below the program folder instead of the
         // configuration folder, has shorter times, and is the one variant here with a non-zero
         // Flags2.
         ExpectCallSettingsCommon(e, "C:\\Program Files\\TOLVANE\\Thirdparty\\REZ_call_classes.cli",
                                  0.15f, 0.001f);
         ExpectFlags(e, 0x098bfffe, 0xa00);
       }},
      {"SetCallSettingsDefaults(unknown variant keeps the flags)", NoPreparation,
       [] { SetCallSettingsDefaults(7); },
       [](Expectations& e) {
         // There is no ExpectFlags here: both flag words must still hold the sentinel, while the
         // other settings become those of variants 0 and 1.
         ExpectCallSettingsCommon(e, "C:\\Users\\u\\Configurations\\TOLVANE_DEVE\\call_classes.cli",
                                  1.0f, 0.002f);
       }},
      {"SetBatCallFilterDefaults", NoPreparation, [] { SetBatCallFilterDefaults(&gRecord); },
       [](Expectations& e) {
         ExpectBatCallCommon(e);
         // In order: WtMaxDurEnable 0, WtMaxDur 0.01, WtMaxDur2 0.04, WtMonotonic 1,
         // TriggerFreqLow 15000, TriggerFreqHigh 250000 and TriggerLevel 0.05.
         ExpectBatCallVariant(e, 0, 0.01f, 0.04f, 1, 15000.0f, 250000.0f, 0.05f);
         ExpectAllChannels(e, &Configuration::EntropyLimit, 0.35f, "EntropyLimit");
         ExpectAllChannels(e, &Configuration::WtMinDur2, 0.004f, "WtMinDur2");
         ExpectSweepLimits(e, {-20, -1, -3, 2}, {-34, -2, -5, 3});
       }},
      {"ApplyBatCallTriggerPreset(0)", NoPreparation, [] { ApplyBatCallTriggerPreset(&gRecord, 0); },
       [](Expectations& e) {
         // Unlike the filter defaults, the presets must leave EntropyLimit as it was, so it is not
         // listed.
         ExpectBatCallCommon(e);
         ExpectBatCallVariant(e, 0, 0.01f, 0.04f, 1, 15000.0f, 80000.0f, 0.03f);
         ExpectAllChannels(e, &Configuration::WtMinDur2, 0.002f, "WtMinDur2");
         ExpectSweepLimits(e, {-9, -1, -2, 1}, {-34, -2, -5, 3});
       }},
      {"ApplyBatCallTriggerPreset(1)", NoPreparation, [] { ApplyBatCallTriggerPreset(&gRecord, 1); },
       [](Expectations& e) {
         ExpectBatCallCommon(e);
         // This line holds all that sets preset 1 apart from preset 0; WtMinDur2 and the sweep
         // limits are the same.
         ExpectBatCallVariant(e, 1, 0.03f, 0.03f, 0, 10000.0f, 100000.0f, 0.01f);
         ExpectAllChannels(e, &Configuration::WtMinDur2, 0.002f, "WtMinDur2");
         ExpectSweepLimits(e, {-9, -1, -2, 1}, {-34, -2, -5, 3});
       }},
      {"ApplyUsvTriggerDefaults", NoPreparation, [] { ApplyUsvTriggerDefaults(&gRecord); },
       [](Expectations& e) {
         // The sweep limits here are the same for every channel, whatever its rate. WtMinChange2,
         // WtMaxChange2, Overlap, WindowType and gGridEnabled are not listed, so this routine must
         // not touch them.
         Expect<int16_t>(e, gRecord.FftLength, 256, "FftLength");
         ExpectAllChannels(e, &Configuration::FreqRange, 1, "FreqRange");
         ExpectAllChannels(e, &Configuration::Rms, 0, "Rms");
         ExpectAllChannels(e, &Configuration::TriggerFreqLow, 20000.0f, "TriggerFreqLow");
         ExpectAllChannels(e, &Configuration::TriggerFreqHigh, 120000.0f, "TriggerFreqHigh");
         ExpectAllChannels(e, &Configuration::WtMaxChange, 3, "WtMaxChange");
         ExpectAllChannels(e, &Configuration::WtMinChange, -10, "WtMinChange");
         ExpectAllChannels(e, &Configuration::WtSlope, 0, "WtSlope");
         ExpectAllChannels(e, &Configuration::WtLevel, 0, "WtLevel");
         ExpectAllChannels(e, &Configuration::WtMinDur, 0.005f, "WtMinDur");
         ExpectAllChannels(e, &Configuration::WtHoldTime, 0.02f, "WtHoldTime");
         ExpectAllChannels(e, &Configuration::WtMinDurTotal, 0.0f, "WtMinDurTotal");
         ExpectAllChannels(e, &Configuration::WtMonotonic, 1, "WtMonotonic");
         ExpectAllChannels(e, &Configuration::WtMaxDurEnable, 0, "WtMaxDurEnable");
         ExpectAllChannels(e, &Configuration::WtMaxDur, 0.01f, "WtMaxDur");
         ExpectAllChannels(e, &Configuration::WtMaxDur2, 0.04f, "WtMaxDur2");
         Expect(e, gUsvReportFlags, 9136, "gUsvReportFlags");
       }},
      {"SetWindRainRejectionDefaults(channel 3)", [] { gRecord.TriggerLevel[3] = 8.0f; },
       [] { SetWindRainRejectionDefaults(&gRecord, 3); },
       [](Expectations& e) {
         // The preparation puts 8.0 into TriggerLevel[3], and the level expected here is half of
         // that. As this happens before the snapshot, the trigger level itself counts as
         // unchanged. The other channels are not listed and must stay as they are.
         Expect(e, gRecord.RwLevel[3], 4.0f, "RwLevel[3]");
         Expect(e, gRecord.RwEntropy[3], 0.5f, "RwEntropy[3]");
         Expect(e, gRecord.RwDutyCycle[3], 0.2f, "RwDutyCycle[3]");
         Expect(e, gRecord.RwTimeConstant[3], 2.0f, "RwTimeConstant[3]");
         Expect(e, gRecord.RwHoldTime[3], 10.0f, "RwHoldTime[3]");
       }},
      {"SetWindRainRejectionDefaults(channel 8 is none)", NoPreparation,
       [] { SetWindRainRejectionDefaults(&gRecord, 8); }, [](Expectations&) {}},
      {"SetRatMiceBatchDefaults", NoPreparation, [] { SetRatMiceBatchDefaults(); },
       [](Expectations& e) {
         Expect(e, gFileNameSettings.ratbatchmode, 0, "ratbatchmode");
         Expect(e, gUsvWizard.file, 0, "file");
         Expect(e, gUsvWizard.duration, 10.0f, "duration");
         Expect(e, gUsvWizard.channels, 1, "channels");
       }},
      {"ResetWavFolderBatch", NoPreparation, [] { ResetWavFolderBatch(); },
       [](Expectations& e) {
         // CancelAtFirstTrigger and SkipConfirmation are left out on purpose of this list: a reset
         // keeps them, and ApplyFileNameDefaults turns them off, as the last test shows.
         Expect(e, gWavFolderBatch.FilesRead, 0, "FilesRead");
         Expect(e, gWavFolderBatch.FilesAccepted, 0, "FilesAccepted");
         Expect(e, gWavFolderBatch.FilesSkipped, 0, "FilesSkipped");
         Expect(e, gWavFolderBatch.FolderChanges, 0, "FolderChanges");
         Expect(e, gWavFolderBatch.FilesListed, 0, "FilesListed");
         Expect(e, gWavFolderBatch.ListOffset, 0, "ListOffset");
         Expect<intptr_t>(e, gWavFolderBatch.ListFile, 0, "ListFile");
         Expect(e, gWavFolderBatch.BatchFolder[0], '\0', "BatchFolder");
       }},
      {"SetGpsDefaults",
       [] {
         // A recording track in progress must be released.
         gGpsState.TrackPoints = static_cast<GpsFix*>(malloc(2 * sizeof(GpsFix)));
         // The count matches the two points just allocated. Memory from malloc has to be released
         // with free; afterwards the row expects a null pointer and a count of 0.
         gGpsState.TrackPointCount = 2;
       },
       [] { SetGpsDefaults(); },
       [](Expectations& e) {
         Expect(e, gGpsSettings.ComPort, 1, "ComPort");
         Expect(e, gGpsSettings.BaudRate, 4800, "BaudRate");
         Expect(e, gGpsSettings.SetupFlags, 1, "SetupFlags");
         Expect<uint8_t>(e, gGpsSettings.RecordingsLogFormat, 0, "RecordingsLogFormat");
         Expect<uint8_t>(e, gGpsSettings.RouteLogFormat, 0, "RouteLogFormat");
         Expect(e, gGpsSettings.TrackDistance, 20, "TrackDistance");
         Expect(e, gGpsSettings.TrackLogResolution, 20, "TrackLogResolution");
         Expect(e, gGpsSettings.WaypointInterval, 30, "WaypointInterval");
         ExpectText(e, gGpsSettings.RecordingsLogName, "recordings", "RecordingsLogName");
         ExpectText(e, gGpsSettings.RouteLogName, "route", "RouteLogName");
         ExpectText(e, gGpsSettings.AlternatePath, "", "AlternatePath");
         // FixValid is missing from this list, so the routine must leave it alone; code that needs
         // the no-fix state has to clear it separately.
         Expect(e, gGpsState.ReaderRunning, 0, "ReaderRunning");
         Expect<GpsFix*>(e, gGpsState.TrackPoints, nullptr, "TrackPoints");
         Expect(e, gGpsState.TrackPointCount, 0, "TrackPointCount");
         // The receive buffer is cleared over its full size, whereas the chunk texts below just
         // get a NUL at their start.
         ExpectZeroBytes(e, gGpsState.ReceiveBuffer, sizeof gGpsState.ReceiveBuffer, "ReceiveBuffer");
         Expect(e, gGpsState.ReceiveCount, 0, "ReceiveCount");
         Expect<uint64_t>(e, gGpsState.FixTime, 0, "FixTime");
         Expect(e, gGpsState.Latitude, 0.0f, "Latitude");
         Expect(e, gGpsState.Longitude, 0.0f, "Longitude");
         Expect(e, gGpsState.Elevation, 0.0f, "Elevation");
         ExpectText(e, gGpsState.ChunkLatitude, "", "ChunkLatitude");
         ExpectText(e, gGpsState.ChunkLongitude, "", "ChunkLongitude");
         ExpectText(e, gGpsState.ChunkElevation, "", "ChunkElevation");
         ExpectText(e, gGpsState.ChunkTime, "", "ChunkTime");
         Expect<uint64_t>(e, gGpsState.LastDataTick, 0, "LastDataTick");
       }},
      {"SetWeatherDefaults", NoPreparation, [] { SetWeatherDefaults(); },
       [](Expectations& e) {
         Expect(e, gWeatherSettings.ComPort, 1, "ComPort");
         Expect(e, gWeatherSettings.BaudRate, 9600, "BaudRate");
         Expect(e, gWeatherSettings.Model, 0, "Model");
         Expect<uint32_t>(e, gWeatherSettings.Station, 1, "Station");
         Expect(e, gWeatherSettings.SetupFlags, 514, "SetupFlags");
         Expect<uint32_t>(e, gWeatherSettings.LogFileFormat, 0, "LogFileFormat");
         Expect(e, gWeatherSettings.SampleInterval, 60.0f, "SampleInterval");
         Expect(e, gWeatherSettings.Timeout, 3.0f, "Timeout");
         ExpectText(e, gWeatherSettings.InputLogFile, "", "InputLogFile");
         ExpectText(e, gWeatherSettings.Delimiter, ",", "Delimiter");
         // The first two indexes are 1 and 3 and the others 0. Should WEATHER_FIELD_INDEX_COUNT
         // grow, the new entries would be expected to be 0 as well.
         const int32_t indexes[WEATHER_FIELD_INDEX_COUNT] = {1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0};
         for (int i = 0; i < WEATHER_FIELD_INDEX_COUNT; ++i) {
           Expect(e, gWeatherSettings.FieldIndex[i], indexes[i], Indexed("FieldIndex", i));
         }
         // The receive buffer and its count belong to the defaults alone; ResetWeatherValues, in
         // the next row, must leave both untouched.
         ExpectZeroBytes(e, gWeatherValues.Receive, sizeof gWeatherValues.Receive, "Receive");
         Expect(e, gWeatherValues.ReceiveCount, 0, "ReceiveCount");
         ExpectWeatherValuesCleared(e);
       }},
      {"ResetWeatherValues", NoPreparation, [] { ResetWeatherValues(); },
       [](Expectations& e) { ExpectWeatherValuesCleared(e); }},
      {"SetDailyAlarmDefaults", NoPreparation, [] { SetDailyAlarmDefaults(); },
       [](Expectations& e) {
         // This has to be a reference: the addresses of a copy's members would lie outside
         // gDailyAlarm, and the test would match them to no region.
         const DailyAlarmSettings& a = gDailyAlarm;
         Expect(e, a.TestSignal_direct, 0, "TestSignal_direct");
         Expect(e, a.TestSignal_enable, 0, "TestSignal_enable");
         Expect(e, a.TestSignal_button1, 0, "TestSignal_button1");
         Expect(e, a.TestSignal_refsignallevel, 0, "TestSignal_refsignallevel");
         Expect(e, a.TestSignal_autorun, 0, "TestSignal_autorun");
         Expect(e, a.TestSignal_refsignalcalibratetrigger, 0, "TestSignal_refsignalcalibratetrigger");
         Expect(e, a.TestSignal_duration, 60, "TestSignal_duration");
         Expect(e, a.TestSignal_loops, 1, "TestSignal_loops");
         Expect(e, a.TestSignal_refleveldelta, 3.0f, "TestSignal_refleveldelta");
         Expect(e, a.TestSignal_refoffdayslimit, 3, "TestSignal_refoffdayslimit");
         Expect(e, a.TestSignal_hour, 6, "TestSignal_hour");
         Expect(e, a.TestSignal_min, 0, "TestSignal_min");
         Expect<uint8_t>(e, a.TestSignal_device, 0, "TestSignal_device");
         ExpectText(e, a.TestSignal_filename,
                    "C:\\Program Files\\TOLVANE\\messages\\testsignal20kHz.wav", "TestSignal_filename");
         // The path is expected without a trailing backslash, so three bytes are written: two
         // characters and the NUL.
         ExpectText(e, a.MoveFiles_path, "D:", "MoveFiles_path");
         Expect(e, a.LogFile_reset, 0, "LogFile_reset");
         Expect(e, a.LogFile_keepoldfiles, 1, "LogFile_keepoldfiles");
         Expect(e, a.LogFile_runprogram, 0, "LogFile_runprogram");
         Expect(e, a.MoveFiles, 0, "MoveFiles");
         Expect(e, a.MoveFiles_delete, 1, "MoveFiles_delete");
         Expect(e, a.MoveFiles_USBpower, 0, "MoveFiles_USBpower");
         Expect(e, a.bDeleteOldFiles, 0, "bDeleteOldFiles");
         Expect(e, a.ideleteoldfilesdays, 7, "ideleteoldfilesdays");
         Expect(e, a.EmailSPL, 0, "EmailSPL");
         // The routine clears this mark outside gDailyAlarm, but must not change
         // gAlarmRunRequested, which has a region and no expectation.
         Expect(e, gAlarmDoneThisMinute, 0, "gAlarmDoneThisMinute");
       }},
      {"SetDiLabelDefaults", NoPreparation, [] { SetDiLabelDefaults(); },
       [](Expectations& e) {
         Expect(e, gDiLabels.enable, 0, "enable");
         Expect(e, gDiLabels.di, 0, "di");
         Expect(e, gDiLabels.eventtype, 1, "eventtype");
       }},
  };
}

// Keeps the program's globals from leaking between tests: SetUp copies every region and both
// folder paths, and TearDown writes them back.
class ServiceDefaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const Region& region : Regions()) {
      saved_.emplace_back(static_cast<unsigned char*>(region.base),
                          static_cast<unsigned char*>(region.base) + region.size);
    }
    // The folder paths are inputs of the routines, not results, so they are saved apart from the
    // regions and get fixed texts instead of the sentinel. The sizeof copies whole arrays and
    // would be wrong for pointers.
    memcpy(savedConfigFolder_, gConfigFolderPath, sizeof savedConfigFolder_);
    memcpy(savedProgramFolder_, gProgramFolderPath, sizeof savedProgramFolder_);
    snprintf(gConfigFolderPath, sizeof gConfigFolderPath, "%s", CONFIG_FOLDER);
    snprintf(gProgramFolderPath, sizeof gProgramFolderPath, "%s", PROGRAM_FOLDER);
  }
  void TearDown() override {
    std::vector<Region> regions = Regions();
    // saved_ was filled in the order of Regions(), so index i names the same block in both. This
    // runs after a failed test too.
    for (size_t i = 0; i < regions.size(); ++i) memcpy(regions[i].base, saved_[i].data(), regions[i].size);
    memcpy(gConfigFolderPath, savedConfigFolder_, sizeof savedConfigFolder_);
    memcpy(gProgramFolderPath, savedProgramFolder_, sizeof savedProgramFolder_);
  }

  // Fills every region with the sentinel; pointers that a routine may free start empty.
  static void FillWithSentinel() {
    // The fill has to come first, because the next two steps overwrite parts of it with usable
    // values.
    for (const Region& region : Regions()) memset(region.base, SENTINEL, region.size);
    // Filled with the sentinel, this would be a wild pointer, and SetGpsDefaults, which releases
    // the track, would crash on it.
    gGpsState.TrackPoints = nullptr;
    // Without this, each channel would have the sentinel's rate of 1515870810 and count as high,
    // so the low limits would go untested.
    for (int c = 0; c < CHANNEL_COUNT; ++c) gRecord.SampleRate[c] = CHANNEL_RATES[c];
  }

 private:
  std::vector<std::vector<unsigned char>> saved_;
  char savedConfigFolder_[sizeof gConfigFolderPath];
  char savedProgramFolder_[sizeof gProgramFolderPath];
};

// Checks in both directions: a listed byte must have its listed value, and an unlisted byte must
// equal the snapshot taken before the routine ran. This catches a forgotten field as well as a
// stray write.
TEST_F(ServiceDefaultsTest, EachRoutineSetsExactlyItsFields) {
  for (const Row& row : Rows()) {
    // Adds the row's name to each failure below, which otherwise would name just the region and
    // the field.
    SCOPED_TRACE(row.name);
    // Each row starts from a fresh fill, so what an earlier routine wrote cannot pass for the work
    // of this one.
    FillWithSentinel();
    row.prepare();
    // Taken after the preparation, so that its own changes are not reported as the routine's.
    std::vector<std::vector<unsigned char>> before;
    for (const Region& region : Regions()) {
      before.emplace_back(static_cast<unsigned char*>(region.base),
                          static_cast<unsigned char*>(region.base) + region.size);
    }
    row.run();
    Expectations expected;
    row.expect(expected);

    std::vector<Region> regions = Regions();
    for (size_t r = 0; r < regions.size(); ++r) {
      const auto* base = static_cast<const unsigned char*>(regions[r].base);
      // Maps each byte of the region to the expectation covering it, or to null. The pointers
      // refer to elements of expected, which must therefore not grow from here on.
      std::vector<const Expectation*> owner(regions[r].size, nullptr);
      for (const Expectation& x : expected) {
        // The list covers all regions, so entries starting elsewhere are skipped. Only the start
        // is tested: an expectation has to end within the region it starts in.
        if (x.address < base || x.address >= base + regions[r].size) continue;
        const size_t offset = static_cast<size_t>(x.address - base);
        // If two expectations cover the same byte, the later one counts.
        for (size_t i = 0; i < x.bytes.size(); ++i) owner[offset + i] = &x;
      }
      // SIZE_MAX cannot be the offset of a field, so the first wrong field is reported whatever
      // its place.
      size_t reportedAt = SIZE_MAX;  // one failure per field, not per byte
      for (size_t i = 0; i < regions[r].size; ++i) {
        const unsigned char now = base[i];
        if (owner[i] != nullptr) {
          // The start of the field within the region. For a field at offset 100, byte i = 102 is
          // compared with bytes[2].
          const size_t at = static_cast<size_t>(owner[i]->address - base);
          if (now != owner[i]->bytes[i - at] && reportedAt != at) {
            ADD_FAILURE() << regions[r].name << " " << owner[i]->label << " has an unexpected value";
            reportedAt = at;
          }
        } else if (now != before[r][i]) {
          // A stray write often covers many bytes, so the first one ends the check of this region;
          // the remaining regions are still compared.
          ADD_FAILURE() << regions[r].name << " byte " << i << " changed but is not listed";
          break;
        }
      }
    }
  }
}

}  // namespace

// The folder batch's two unsaved options go back to off with the file name settings.
TEST(FileNameDefaults, TurnTheFolderBatchOptionsOff) {
  // This test does not use the fixture, so it keeps its own copies of the two blocks and restores
  // them at the end.
  const WavFolderBatch savedBatch = gWavFolderBatch;
  const FileNameSettings savedNames = gFileNameSettings;
  // Both options start at 1, so that the zeros expected below can only come from the call.
  gWavFolderBatch.CancelAtFirstTrigger = 1;
  gWavFolderBatch.SkipConfirmation = 1;
  ApplyFileNameDefaults();
  EXPECT_EQ(gWavFolderBatch.CancelAtFirstTrigger, 0);
  EXPECT_EQ(gWavFolderBatch.SkipConfirmation, 0);
  gWavFolderBatch = savedBatch;
  gFileNameSettings = savedNames;
}
