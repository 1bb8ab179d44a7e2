// A configuration in which every saved value differs from its default and from channel to
// channel, slot to slot and row to row; and a copy of everything the configuration file holds,
// to compare what a save and a load left behind.
#pragma once
#include <cstdio>
#include <cstring>
#include <string>

#include "legacy/settings/configuration.h"
#include "legacy/settings/time_programs.h"

// Gives the configuration tests their data and their means of comparison, all working on the
// program's global settings. FillConfigurationWithOwnValues writes recognisable values into the
// globals, and TakeConfigurationSnapshot copies them into this record. After a save and a load a
// second snapshot can be taken, and FirstSnapshotDifference names the first part that differs.
// SetKeptValuesApart belongs between the fill and the load, so that values a load fails to bring
// back show up as a difference. The comparison is by raw bytes, which is why text tails are
// cleared in the copies.
struct ConfigurationSnapshot {
  Configuration Config;
  MonitorSettings Monitor[CHANNEL_COUNT];
  MonitorOptions Options;
  TriggerLogicSettings TriggerLogic;
  ShutdownSettings Shutdown;
  PlayModeSettings PlayMode;
  PlaylistSettings Playlist;
  FileNameSettings FileName;
  CtrlOutSettings CtrlOut;
  TimeIntervalRow Table[TIME_PROGRAM_ROWS][TIME_PROGRAM_COUNT];
  int64_t IntervalTimerPeriod;
  // Loose globals without a structure of their own, gathered by position; ten slots are used and
  // the last two stay zero.
  int32_t Ints[12];
  uint8_t Bytes[6];
  float MaxFileMinutes;
};

// Bytes behind the end of a text are not part of it.
inline void ClearTextTail(char* text, size_t size) {
  // The length is bounded by the size, so a text that fills its array without a terminating zero
  // is left untouched.
  const size_t length = strnlen(text, size);
  if (length < size) std::memset(text + length, 0, size - length);
}

inline ConfigurationSnapshot TakeConfigurationSnapshot() {
  ConfigurationSnapshot s;
  // Gives a definite value to the bytes that no copy below fills, such as padding between members.
  std::memset(&s, 0, sizeof s);
  std::memcpy(&s.Config, &gConfig, sizeof gConfig);
  // Only the copy is cleaned, the globals stay as they are. Without this a short name written over
  // a longer one would differ from the same name in a fresh array, by the old characters behind
  // its zero.
  for (auto& name : s.Config.Name) ClearTextTail(name, sizeof name);
  for (auto& path : s.Config.WavSourcePath) ClearTextTail(path, sizeof path);
  ClearTextTail(s.Config.BaseDirectory, sizeof s.Config.BaseDirectory);
  // The size is taken from the global, so the member here must be at least as large.
  std::memcpy(s.Monitor, gMonitorSettings, sizeof gMonitorSettings);
  std::memcpy(&s.Options, &gMonitorOptions, sizeof gMonitorOptions);
  std::memcpy(&s.TriggerLogic, &gTriggerLogic, sizeof gTriggerLogic);
  std::memcpy(&s.Shutdown, &gShutdown, sizeof gShutdown);
  std::memcpy(&s.PlayMode, &gPlayMode, sizeof gPlayMode);
  std::memcpy(&s.Playlist, &gPlaylistSettings, sizeof gPlaylistSettings);
  ClearTextTail(s.Playlist.PlaylistFile, sizeof s.Playlist.PlaylistFile);
  std::memcpy(&s.FileName, &gFileNameSettings, sizeof gFileNameSettings);
  ClearTextTail(s.FileName.Prefix, sizeof s.FileName.Prefix);
  std::memcpy(&s.CtrlOut, &gCtrlOutSettings, sizeof gCtrlOutSettings);
  ClearTextTail(s.CtrlOut.Start, sizeof s.CtrlOut.Start);
  ClearTextTail(s.CtrlOut.End, sizeof s.CtrlOut.End);
  std::memcpy(s.Table, gTimeIntervalTable, sizeof gTimeIntervalTable);
  s.IntervalTimerPeriod = gIntervalTimerPeriod;
  // The position is the only link between a value and its slot. A further value can take the place
  // of one of the zeros; beyond twelve, the member must grow too, or the copy runs past it.
  const int32_t ints[] = {gMultichannelFile,   gAutoStart,         gAutoStartPlay,
                          gSimulateSingle,     gNoWaveFormatExtensible, gResetButtonsOnStop,
                          gGridEnabled,        gSaveCommentLabel,  gCommentTimeStamp,
                          gPaused,             0,                  0};
  std::memcpy(s.Ints, ints, sizeof ints);
  // These six fill Bytes completely, so a seventh needs a larger member.
  const uint8_t bytes[] = {gIntervalTimerUnit, gDioDevice,     gMultichannelSoundcardChannels,
                           gWlzPlayerMode,     gAutoTransferAllChannels, gTrackFrequency};
  std::memcpy(s.Bytes, bytes, sizeof bytes);
  s.MaxFileMinutes = gMaxFileMinutes;
  return s;
}

// Which part of two snapshots differs first; empty when none does.
inline std::string FirstSnapshotDifference(const ConfigurationSnapshot& a,
                                           const ConfigurationSnapshot& b) {
// Returns from the function at the first mismatch, with the member's own name as the text. Floats
// are compared by their bits, so 0.0 and -0.0 count as different.
#define SAME(member) \
  if (std::memcmp(&a.member, &b.member, sizeof a.member) != 0) return #member;
  const Configuration& x = a.Config;
  const Configuration& y = b.Config;
// Config is compared field by field to give a precise answer such as "Config.Gain", and so that
// padding between its fields plays no part.
#define SAME_FIELD(field) \
  if (std::memcmp(&x.field, &y.field, sizeof x.field) != 0) return "Config." #field;
  // A field of Configuration is compared only if it stands in this list, so a new one has to be
  // added here to be noticed.
  SAME_FIELD(Active) SAME_FIELD(Name) SAME_FIELD(DeviceSlot) SAME_FIELD(DeviceType)
  SAME_FIELD(DeviceChannel) SAME_FIELD(FileNumber) SAME_FIELD(TriggerLevel)
  SAME_FIELD(TriggerFreqLow) SAME_FIELD(TriggerFreqHigh) SAME_FIELD(Pretrigger)
  SAME_FIELD(MinDuration) SAME_FIELD(MinSyllable) SAME_FIELD(HoldTime) SAME_FIELD(EntropyLimit)
  SAME_FIELD(TriggerSource) SAME_FIELD(Toggle) SAME_FIELD(Energy) SAME_FIELD(FreqRange)
  SAME_FIELD(EntropyEnable) SAME_FIELD(Increment) SAME_FIELD(Gain) SAME_FIELD(DispRangeWaveform)
  SAME_FIELD(DispRangeAmplitude) SAME_FIELD(DispRangeSpectrogram)
  SAME_FIELD(DispSpectrogramContrast) SAME_FIELD(SampleRate) SAME_FIELD(ActualSampleRate)
  SAME_FIELD(SampleFormat) SAME_FIELD(BufferLength) SAME_FIELD(BufferedTime)
  SAME_FIELD(BufferCount) SAME_FIELD(Differential) SAME_FIELD(SlotType) SAME_FIELD(DeviceNumber)
  SAME_FIELD(WavSourcePath) SAME_FIELD(OutType) SAME_FIELD(OutDeviceNumber)
  SAME_FIELD(OutSampleRate) SAME_FIELD(OutFormat) SAME_FIELD(FftLength) SAME_FIELD(Enlarge)
  SAME_FIELD(Display) SAME_FIELD(AutoTransfer) SAME_FIELD(AutoTransferWait)
  SAME_FIELD(BaseDirectory)
  SAME(Monitor) SAME(Options) SAME(TriggerLogic) SAME(Shutdown) SAME(PlayMode) SAME(Playlist)
  SAME(FileName) SAME(CtrlOut) SAME(Table) SAME(IntervalTimerPeriod) SAME(Ints) SAME(Bytes)
  SAME(MaxFileMinutes)
#undef SAME_FIELD
#undef SAME
  return "";
}

// Every saved value set apart from its default; the values that are not saved keep what the
// defaults give them, so that a load over the defaults can bring back the whole record.
inline void FillConfigurationWithOwnValues() {
  Configuration& r = gConfig;
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    // Flags can only alternate from channel to channel: 0 for channel 0, 1 for channel 1, and so
    // on.
    r.Active[c] = c % 2;
    std::snprintf(r.Name[c], sizeof r.Name[c], "Bat detector %d (%s)", c + 1, c % 2 ? "right" : "left");
    // Shifted by three and wrapped, so that a channel's slot is always a valid index.
    r.DeviceSlot[c] = static_cast<uint8_t>((c + 3) % SLOT_COUNT);
    r.DeviceType[c] = static_cast<uint8_t>(c % 3 == 0 ? 2 : c % 3 == 1 ? 6 : 9);
    // Counts down against the channel number, so mixing up the two shows; channel 0 gets 7 and
    // channel 7 gets 0.
    r.DeviceChannel[c] = static_cast<uint8_t>(7 - c);
    // Channel 5 carries a negative number to cover the sign; its neighbour 4 gets 100028.
    r.FileNumber[c] = c == 5 ? -3 : 100000 + 7 * c;
    r.TriggerLevel[c] = 12.5f + c;
    r.TriggerFreqLow[c] = 15000.0f + 1000 * c;
    r.TriggerFreqHigh[c] = 90000.0f + 500 * c;
    r.Pretrigger[c] = 0.5f + 0.25f * c;
    r.MinDuration[c] = 0.125f * (c + 1);
    r.MinSyllable[c] = 0.0625f * (c + 1);
    r.HoldTime[c] = 2.5f + c;
    r.EntropyLimit[c] = 0.5f + 0.0625f * c;
    r.TriggerSource[c] = static_cast<uint8_t>(26 + c);
    r.Toggle[c] = 1;
    r.Energy[c] = 0;
    r.FreqRange[c] = c % 2;
    r.EntropyEnable[c] = 1;
    r.Increment[c] = 0;
    // Starts at -5 for channel 0, so a negative gain is covered, and reaches 6995 for channel 7,
    // well inside 16 bits.
    r.Gain[c] = static_cast<int16_t>(-5 + 1000 * c);
    r.DeviceNumber[c] = static_cast<uint8_t>(3 + c);
    MonitorSettings& m = gMonitorSettings[c];
    m.Mode = static_cast<uint8_t>(1 + c % 5);
    m.OutputDevice = static_cast<uint8_t>(c + 1);
    m.OutputChannel = static_cast<uint8_t>(1 + c % 2);
    // Doubles with each channel: 1, 2, 4, up to 128 for channel 7.
    m.Decimation = 1 << c;
    m.Bandwidth = 10 + c;
    m.Centre = 30000 + 1000 * c;
    m.Delay = 0.25f * (c + 1);
    m.SayOverload = 1;
    m.SayFrequency = static_cast<uint8_t>(c % 2 ? 3 : 1);
    m.SayStartStop = 1;
    // The smallest step, 1/64, is 0.015625: exactly the six decimals "%f" prints, so its multiples
    // lose nothing either.
    m.TimeConstant = 0.015625f * (c + 1);  // binary fractions survive "%f" exactly
    m.DivisionHalf = 6 + c;
  }
  for (int s = 0; s < SLOT_COUNT; ++s) {
    r.SampleRate[s] = 44100 + 1000 * s;
    r.SampleFormat[s] = static_cast<uint8_t>((s + 2) % 6);
    r.BufferLength[s] = 0.25f + 0.125f * s;
    r.BufferedTime[s] = 3 * 0.2f;
    r.BufferCount[s] = 5 + s;
    r.Differential[s] = s % 2;
    r.SlotType[s] = static_cast<uint8_t>(s % 2 ? 2 : 6);
    // Empties the path by its first byte alone; whatever stands behind it is cleared in the
    // snapshot's copy.
    r.WavSourcePath[s][0] = 0;
    r.OutType[s] = static_cast<uint8_t>(s % 2 ? 7 : 4);
    r.OutDeviceNumber[s] = static_cast<uint8_t>(s + 1);
    // The sign alternates with the slot: -8000, 9000, -10000, and so on.
    r.OutSampleRate[s] = (s % 2 ? 1 : -1) * (8000 + 1000 * s);
    r.OutFormat[s] = static_cast<uint8_t>(s % 2 ? 3 : 0);
  }
  r.DispRangeWaveform = 50;
  r.DispRangeAmplitude = 25;
  r.DispRangeSpectrogram = 125;
  r.DispSpectrogramContrast = 72.5f;
  r.FftLength = 1024;
  r.Enlarge = 3;
  r.Display = 1;
  r.AutoTransfer = 5;
  r.AutoTransferWait = 1;
  std::snprintf(r.BaseDirectory, sizeof r.BaseDirectory, "D:\\Field data\\Site 4 (reed bed)\\");
  // These lists fill the members in the order they are declared, so reordering a structure's
  // fields moves the values without any error as long as the types still fit.
  gMonitorOptions = {3, 1, 1.5f};
  gTriggerLogic = {29, 1};
  gShutdown = {1, 45, 5};
  gPlayMode = {1, 1, 1, 12};
  gPlaylistSettings = {1, 1, 1, 1, 1, 2.5f, 7.5f, "C:\\Lists\\night playlist.txt"};
  gFileNameSettings = {"Site4_", 1, 0, 1, 0, 1, 9};
  gCtrlOutSettings = {2, 6, "app;topic;item;start", "app;topic;item;end"};
  for (int row = 0; row < TIME_PROGRAM_ROWS; ++row)
    for (int p = 0; p < TIME_PROGRAM_COUNT; ++p) {
      // Row 0 is disabled in every program; the other rows alternate by row and program. Row 1 of
      // program 0 is enabled, from day 9 at 2:08 to day 7 at 4:16. The times need not make a
      // sensible interval, they only have to be told apart.
      TimeIntervalRow& t = gTimeIntervalTable[row][p];
      t.Enable = row == 0 ? 0 : (row + p) % 2;
      // Where row + p divides by three, both day fields are -1, since DayTo uses the same test;
      // elsewhere the remainder keeps the day within 1 to 31.
      t.DayFrom = (row + p) % 3 == 0 ? -1 : 1 + (row * 8 + p) % 31;
      t.HourFrom = (row + p + 1) % 24;
      t.MinuteFrom = (row * 7 + p * 3 + 1) % 60;
      t.DayTo = (row + p) % 3 == 0 ? -1 : 2 + (row * 5 + p) % 30;
      t.HourTo = (row + 2 * p + 3) % 24;
      t.MinuteTo = (row * 11 + p + 5) % 60;
    }
  gMultichannelFile = 1;
  gAutoStart = 1;
  gAutoStartPlay = 1;
  gIntervalTimerPeriod = 900;
  gIntervalTimerUnit = 1;
  gDioDevice = 3;
  gMultichannelSoundcardChannels = 8;
  gSimulateSingle = 1;
  gNoWaveFormatExtensible = 1;
  gWlzPlayerMode = 8;
  gAutoTransferAllChannels = 8;
  gResetButtonsOnStop = 0;
  gTrackFrequency = 1;
  gGridEnabled = 0;
  gMaxFileMinutes = 12.5f;
  gSaveCommentLabel = 1;
  gCommentTimeStamp = 1;
  gPaused = 1;
}

// The values the defaults leave alone, set apart from what FillConfigurationWithOwnValues gave
// them, so that a load over the defaults must bring them back as well.
inline void SetKeptValuesApart() {
  // 77 is none of the values the fill gives these fields: the types are 2, 6 or 9 and the device
  // numbers start at 3 and rise by one a channel.
  for (int c = 0; c < CHANNEL_COUNT; ++c) gConfig.DeviceType[c] = gConfig.DeviceNumber[c] = 77;
  for (int s = 0; s < SLOT_COUNT; ++s) gConfig.Differential[s] = 77;
  // The fill sets all three to 1, so a 0 left after the load appears as a difference in Ints.
  gPaused = gSaveCommentLabel = gCommentTimeStamp = 0;
}
