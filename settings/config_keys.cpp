/*
 * Builds the table that ties each INI key to the variable holding its value, and answers how to
 * walk it. An entry carries section, key name, text form, memory width, address and, where needed,
 * limits and a readable name. The table is built once, on the first GetConfigKeys call, and stores
 * addresses of the live settings rather than copies, so it stays right when values change. For
 * each entry a caller takes the outer and inner counts, and for each index pair gets the key name
 * from BuildKeyName and the matching address from GetKeyField. Names and addresses must be made
 * from the same pair, or values land in the wrong channel or row.
 */
#include "settings/config_keys.h"

#include <cstdio>
#include <type_traits>
#include <vector>

#include "settings/call_settings.h"
#include "settings/configuration.h"
#include "settings/field_records.h"
#include "settings/loose_settings.h"
#include "settings/settings_blocks.h"

namespace {

// Derives the memory width from the C++ type of the field, so a table line cannot state a wrong
// one. Changing a field's type changes the store with it.
template <class T>
constexpr FieldStore StoreOf() {
  // Tested first, so an array of any element type counts as text. Numeric arrays must therefore be
  // passed as their first element with a stride, as in r.Gain[0].
  if constexpr (std::is_array_v<T>) return FIELD_CHARS;
  else if constexpr (std::is_same_v<T, uint8_t>) return FIELD_U8;
  else if constexpr (std::is_same_v<T, int16_t>) return FIELD_I16;
  else if constexpr (std::is_same_v<T, uint16_t>) return FIELD_U16;
  else if constexpr (std::is_same_v<T, int64_t>) return FIELD_I64;
  else if constexpr (std::is_same_v<T, float>) return FIELD_F32;
  else {
    // Stops the build for types such as double or bool instead of letting them be accessed with
    // the wrong width. Any integer type of four bytes passes, signed or unsigned.
    static_assert(sizeof(T) == 4 && std::is_integral_v<T>, "no store for this field type");
    return FIELD_I32;
  }
}

// Takes the field by reference so that a char array keeps its length: T is then the array type and
// sizeof(T) the room for text and terminator. The strides are byte distances between repeated
// values and stay 0 for a single one. KeyType is given by hand while the store follows the field,
// so the two can differ in width.
template <class T>
ConfigKey Key(const char* section, const char* name, KeySuffix suffix, KeyType type, T& field,
              size_t stride = 0, size_t stride2 = 0) {
  // Starts from an empty entry, so check, limits, flags and count are unset until one of the
  // wrappers below fills them in.
  ConfigKey key{};
  key.Section = section;
  key.Name = name;
  key.Suffix = suffix;
  key.Type = type;
  key.Store = StoreOf<T>();
  // Keeps a bare address, so the field must live as long as the table; the entries here refer to
  // global settings.
  key.Field = &field;
  key.Stride = stride;
  key.Stride2 = stride2;
  // Kept in 16 bits, so a single text field may be at most 65535 bytes long.
  key.Size = static_cast<uint16_t>(sizeof(T));
  return key;
}

// Adds a rule for accepting a value, with its limits and the words a report can use for it. The
// file-name checks have no numeric limits and pass 0, 0.
ConfigKey Checked(ConfigKey key, KeyCheck check, double min, double max, const char* what) {
  key.Check = check;
  key.Min = min;
  key.Max = max;
  key.What = what;
  return key;
}

// Gives an entry a readable name without any check; the protected command lines use it.
ConfigKey Described(ConfigKey key, const char* what) {
  key.What = what;
  return key;
}

// Replaces the suffix given to Key, which is why callers pass SUFFIX_NONE there. The count is kept
// in eight bits, so a list can have at most 255 values.
ConfigKey Indexed(ConfigKey key, int count) {
  key.Suffix = SUFFIX_INDEX;
  key.Count = static_cast<uint8_t>(count);
  return key;
}

// Adds its flag to those already set, so it can wrap an entry that went through another helper
// first.
ConfigKey LoadOnly(ConfigKey key) {
  key.Flags |= KEY_LOAD_ONLY;
  return key;
}

// Only addresses are taken here, so it makes no difference whether the settings have been loaded
// yet. The key strings are the names used in existing files: renaming one means that its stored
// value is no longer found.
std::vector<ConfigKey> BuildConfigKeys() {
  Configuration& r = gConfig;
  const char* CF = "Configuration";
  std::vector<ConfigKey> k;
  // Takes the entry by value, so the temporary results of the helpers can be passed directly.
  auto add = [&](ConfigKey key) { k.push_back(key); };
  // Per channel: [Configuration], then [Monitor], then [Call].
#define CH(name, field, type) add(Key(CF, name, SUFFIX_CHANNEL, type, r.field[0], sizeof r.field[0]))
  add(Key(CF, "afni", SUFFIX_NONE, KEY_BYTE, gAskAnotherInstance));
  // CH passes element 0 and the size of one element as stride. Channel 2 of this key is then named
  // "active2" and lies two elements behind r.Active[0].
  CH("active", Active, KEY_BYTE);
  // The stride is a whole text row here, not one character. The check asks for a complete file
  // name, so an empty channel name is refused.
  add(Checked(Key(CF, "name", SUFFIX_CHANNEL, KEY_TEXT, r.Name[0], sizeof r.Name[0]),
              CHECK_FILE_NAME, 0, 0, "channel name"));
  // The limits match the slot arrays filled further down: with SLOT_COUNT slots the last valid
  // index is one less.
  add(Checked(Key(CF, "id", SUFFIX_CHANNEL, KEY_BYTE, r.DeviceSlot[0], 1), CHECK_DEVICE_SLOT, 0,
              SLOT_COUNT - 1, "device slot"));
  CH("typech", DeviceType, KEY_BYTE);
  CH("deviceid", DeviceNumber, KEY_BYTE);
  CH("channel", DeviceChannel, KEY_BYTE);
  CH("gain", Gain, KEY_SHORT);
  CH("fullscalespl", FullScaleSpl, KEY_FLOAT);
  // The upper limit follows TRIGGER_SOURCE_COUNT, so a source added there is accepted without a
  // change here.
  add(Checked(Key(CF, "triggertype", SUFFIX_CHANNEL, KEY_BYTE, r.TriggerSource[0], 1),
              CHECK_RANGE, 0, TRIGGER_SOURCE_COUNT - 1, "trigger source"));
  CH("toggle", Toggle, KEY_BYTE);
  CH("invert", Invert, KEY_BYTE);
  CH("DITC", DiTimeCode, KEY_BYTE);
  CH("DITCTime", DiTimeCodeText, KEY_TEXT);
  CH("whistletracking", WhistleTracking, KEY_BYTE);
  CH("wtbcf", WtBcf, KEY_BYTE);
  CH("wtmaxchange", WtMaxChange, KEY_INT);
  // The underscore separates the 2 from the channel number. Channel 1 gives "wtmaxchange2_1";
  // without it the name would be "wtmaxchange21", the same as "wtmaxchange" for channel 21.
  CH("wtmaxchange2_", WtMaxChange2, KEY_INT);
  CH("wtminchange", WtMinChange, KEY_INT);
  CH("wtminchange2_", WtMinChange2, KEY_INT);
  CH("hilowratioenable", HiLowRatioEnable, KEY_BYTE);
  CH("hilowratio", HiLowRatio, KEY_FLOAT);
  CH("hilowratiofc", HiLowRatioFc, KEY_FLOAT);
  CH("wtoutside", WtOutside, KEY_BYTE);
  CH("wtslope", WtSlope, KEY_BYTE);
  CH("wtlevel", WtLevel, KEY_BYTE);
  CH("wtmindur", WtMinDur, KEY_FLOAT);
  CH("wtmindur2_", WtMinDur2, KEY_FLOAT);
  CH("wtmaxdur", WtMaxDur, KEY_FLOAT);
  CH("wtmaxdur2", WtMaxDur2, KEY_FLOAT);
  CH("wtmindurtotal", WtMinDurTotal, KEY_FLOAT);
  CH("wtholdtime", WtHoldTime, KEY_FLOAT);
  CH("wtmonotonic", WtMonotonic, KEY_BYTE);
  CH("wtbmaxdur", WtMaxDurEnable, KEY_BYTE);
  CH("rejectwind", RejectWind, KEY_BYTE);
  CH("rwentropy", RwEntropy, KEY_FLOAT);
  CH("rwfpegel", RwLevel, KEY_FLOAT);
  CH("rwdutycycle", RwDutyCycle, KEY_FLOAT);
  CH("rwtimeconstant", RwTimeConstant, KEY_FLOAT);
  CH("rwholdtime", RwHoldTime, KEY_FLOAT);
  CH("energy", Energy, KEY_BYTE);
  CH("rms", Rms, KEY_BYTE);
  CH("frange", FreqRange, KEY_BYTE);
  CH("entropyb", EntropyEnable, KEY_BYTE);
  CH("entropy", EntropyLimit, KEY_FLOAT);
  CH("increment", Increment, KEY_BYTE);
  CH("fpegel", TriggerLevel, KEY_FLOAT);
  CH("fu", TriggerFreqLow, KEY_FLOAT);
  CH("fo", TriggerFreqHigh, KEY_FLOAT);
  CH("pretrigger", Pretrigger, KEY_FLOAT);
  CH("mint", MinDuration, KEY_FLOAT);
  CH("minst", MinSyllable, KEY_FLOAT);
  CH("fhold", HoldTime, KEY_FLOAT);
#undef CH
  // The channels are an array of structures here, so the stride is the size of a whole
  // MonitorEntry and not of the field. "gain3" lies three entries behind the DigitalGain of
  // channel 0.
  MonitorEntry& m = gMonitorSettings.Channel[0];
  const size_t ms = sizeof(MonitorEntry);
  const char* MO = "Monitor";
  add(Key(MO, "mode", SUFFIX_CHANNEL, KEY_BYTE, m.Mode, ms));
  add(Key(MO, "device", SUFFIX_CHANNEL, KEY_BYTE, m.OutputDevice, ms));
  add(Key(MO, "channel", SUFFIX_CHANNEL, KEY_BYTE, m.OutputChannel, ms));
  add(Key(MO, "gain", SUFFIX_CHANNEL, KEY_BYTE, m.DigitalGain, ms));
  add(Key(MO, "decimation", SUFFIX_CHANNEL, KEY_INT, m.Decimation, ms));
  add(Key(MO, "fd", SUFFIX_CHANNEL, KEY_INT, m.HalfDivisionRatio, ms));
  add(Key(MO, "bandwidth", SUFFIX_CHANNEL, KEY_INT, m.Bandwidth, ms));
  add(Key(MO, "center", SUFFIX_CHANNEL, KEY_INT, m.CenterFrequency, ms));
  add(Key(MO, "delay", SUFFIX_CHANNEL, KEY_FLOAT, m.Delay, ms));
  add(Key(MO, "over", SUFFIX_CHANNEL, KEY_BYTE, m.SayOverload, ms));
  add(Key(MO, "sayf", SUFFIX_CHANNEL, KEY_BYTE, m.SayFrequency, ms));
  add(Key(MO, "startstop", SUFFIX_CHANNEL, KEY_BYTE, m.SayStartStop, ms));
  add(Key(MO, "timeexpansion", SUFFIX_CHANNEL, KEY_BYTE, m.TimeExpansion, ms));
  add(Key(MO, "timeconstant", SUFFIX_CHANNEL, KEY_FLOAT, m.TimeConstant, ms));
  // Works like the monitor entries: one structure per channel, with the structure size as stride.
  CallMeasurement& call = gCallMeasurements[0];
  const size_t cs = sizeof(CallMeasurement);
  add(Key("Call", "callno", SUFFIX_CHANNEL, KEY_INT, call.CallNumber, cs));
  add(Key("Call", "groupno", SUFFIX_CHANNEL, KEY_INT, call.GroupNumber, cs));
  add(Key("Call", "logfileno", SUFFIX_CHANNEL, KEY_INT, call.LogFileNumber, cs));
  // Applies to the monitor as a whole, so this and the next three keys carry no channel number.
  add(Key(MO, "monfilter", SUFFIX_NONE, KEY_INT, gMonitorSettings.MonitorChannelFilter));
  add(Key(MO, "bmoninterval", SUFFIX_NONE, KEY_BYTE, gMonitorSettings.BMonInterval));
  add(Key(MO, "moninterval", SUFFIX_NONE, KEY_FLOAT, gMonitorSettings.MonInterval));
  add(Key(MO, "WLZHMonitorDecimation", SUFFIX_NONE, KEY_BYTE,
          gMonitorSettings.WlzhMonitorDecimation));
  // Per slot.
#define SL(name, field, type) add(Key(CF, name, SUFFIX_SLOT, type, r.field[0], sizeof r.field[0]))
  // The lower limit of 1 refuses zero and negative rates. The stride of 4 is the size of one
  // stored rate.
  add(Checked(Key(CF, "fAbtast", SUFFIX_SLOT, KEY_INT, r.SampleRate[0], 4), CHECK_RANGE, 1,
              20000000, "sample rate (Hz)"));
  // SL works like CH but repeats over SLOT_COUNT instead of CHANNEL_COUNT, so the digit in
  // "filter1" is a device slot.
  SL("filter", HighPass, KEY_BYTE);
  SL("filtercutoff", HighPassCutoff, KEY_FLOAT);
  SL("ntaps", FirTaps, KEY_INT);
  SL("filtercustom", CustomFilter, KEY_BYTE);
  SL("FIRGain", FirGain, KEY_INT);
  SL("filtermask", FilterChannelMask, KEY_INT);
  // A direct text is emptied when its key is missing, so a filter file from an earlier
  // configuration does not stay behind.
  SL("filtercustomfile", CustomFilterFile, KEY_TEXT_DIRECT);
  // Buffer sizes depend on this and the sample rate together: at the limits, 10 s at 20,000,000 Hz
  // are 200,000,000 samples per channel.
  add(Checked(Key(CF, "devbuffer", SUFFIX_SLOT, KEY_FLOAT, r.BufferLength[0], 4), CHECK_RANGE,
              0.001, 10.0, "buffer length (s)"));
  // At least one buffer is needed, and the upper limit bounds how many a file can ask for.
  add(Checked(Key(CF, "nbrwavehdr", SUFFIX_SLOT, KEY_INT, r.BufferCount[0], 4), CHECK_RANGE, 1,
              128, "number of buffers"));
  SL("format", SampleFormat, KEY_BYTE);
  SL("type", SlotType, KEY_BYTE);
  SL("diff", Differential, KEY_BYTE);
  SL("WLZHFlags", WlzhFlags, KEY_UNSIGNED_SHORT);
  SL("outdeviceid", OutDeviceNumber, KEY_BYTE);
  SL("outtype", OutType, KEY_BYTE);
  SL("outfAbtast", OutSampleRate, KEY_INT);
  SL("outformat", OutFormat, KEY_BYTE);
  SL("outfOverAbtast", OutOversampleRate, KEY_INT);
  SL("outfOverTaps", OutOversampleTaps, KEY_INT);
#undef SL
  // Record keys without suffix.
#define RK(name, field, type) add(Key(CF, name, SUFFIX_NONE, type, r.field))
  // RK is for single values in the record: no suffix and no stride, so the key name is used
  // exactly as written.
  RK("notes", Notes, KEY_INT);
  RK("disprangewaveform", DispRangeWaveform, KEY_FLOAT);
  RK("disprangeamplitude", DispRangeAmplitude, KEY_FLOAT);
  RK("disprangespectrogram", DispRangeSpectrogram, KEY_FLOAT);
  RK("dispspectrogramcontrast", DispSpectrogramContrast, KEY_FLOAT);
  RK("peakholdtime", PeakHoldTime, KEY_FLOAT);
  RK("autotransfer", AutoTransfer, KEY_BYTE);
  RK("autotransferwait", AutoTransferWait, KEY_BYTE);
  RK("enlarge", Enlarge, KEY_SHORT);
  RK("decimationgainshift", DecimationGainShift, KEY_BYTE);
  // The power-of-two rule and the limits leave 64, 128, 256, 512, 1024, 2048 and 4096. A value
  // such as 1000 is refused though it lies in the range.
  add(Checked(Key(CF, "fftlength", SUFFIX_NONE, KEY_SHORT, r.FftLength), CHECK_POWER_OF_TWO, 64,
              4096, "FFT length"));
  RK("floatfft", FloatFft, KEY_BYTE);
  RK("spectrumdisplay", SpectrumDisplay, KEY_BYTE);
  RK("metermode", MeterMode, KEY_BYTE);
  RK("dcolumns", DisplayColumns, KEY_BYTE);
  // Kept as read (files hold 16, which has no dialog entry); monitoring start refuses it.
  RK("overlap", Overlap, KEY_SHORT);
  RK("fenstertyp", WindowType, KEY_SHORT);
  RK("farbtab", PaletteFile, KEY_TEXT);
  RK("kontrast", ContrastFile, KEY_TEXT);
  RK("display", Display, KEY_UNSIGNED_BYTE);
  // An ordinary text, unlike the direct ones: if the key is missing, the previous base directory
  // stays in use.
  RK("basedirectory", BaseDirectory, KEY_TEXT);
#undef RK
  // Settings outside the record.
#define ST(name, field, type) add(Key(CF, name, SUFFIX_NONE, type, field))
  // ST takes the variable itself instead of a member of the record. Many of these settings still
  // share the [Configuration] section, so their names must not clash with those added above.
  ST("bDeviceUniform", gDeviceUniform, KEY_BYTE);
  ST("total", gMultichannelFile, KEY_BYTE);
  ST("subfolders", gWavFolderSubfolders, KEY_BYTE);
  ST("skipinvalidfiles", gSkipInvalidFiles, KEY_BYTE);
  ST("triggerand", gTriggerLogicSettings.triggerand, KEY_BYTE);
  ST("triggerand2", gTriggerLogicSettings.triggerand2, KEY_BYTE);
  ST("triggerandnot", gTriggerLogicSettings.triggerandnot, KEY_BYTE);
  ST("triggerandnotplay", gTriggerLogicSettings.triggerandnotplay, KEY_BYTE);
  ST("triggerandnot2", gTriggerLogicSettings.triggerandnot2, KEY_BYTE);
  ST("bAutoStart", gAutoStart, KEY_BYTE);
  ST("saveconfigonstart", gSaveConfigOnStart, KEY_BYTE);
  ST("bTouchPlay", gTouchPlay, KEY_BYTE);
  ST("bAutoStartPlay", gAutoStartPlay, KEY_BYTE);
  ST("bUSVmonitoring", gUsvMonitoring, KEY_BYTE);
  ST("USVmonitoringFlags", gUsvReportFlags, KEY_INT);
  ST("ShutDown_enable", gShutdown.ShutDown_enable, KEY_BYTE);
  ST("ShutDown_mode", gShutdown.ShutDown_mode, KEY_BYTE);
  ST("ShutDown_min", gShutdown.ShutDown_min, KEY_INT);
  ST("ShutDown_hour", gShutdown.ShutDown_hour, KEY_INT);
  ST("WakeUp_min", gShutdown.WakeUp_min, KEY_INT);
  ST("WakeUp_hour", gShutdown.WakeUp_hour, KEY_INT);
  ST("WakeUp_advanced", gShutdown.WakeUp_advanced, KEY_BYTE);
  ST("WakeUp_timeprog", gShutdown.WakeUp_timeprog, KEY_BYTE);
  ST("SplitTrg", gSplitTrigger, KEY_INT);
  DailyAlarmSettings& d = gDailyAlarm;
  ST("TestSignal_direct", d.TestSignal_direct, KEY_BYTE);
  ST("TestSignal_enable", d.TestSignal_enable, KEY_BYTE);
  ST("TestSignal_button1", d.TestSignal_button1, KEY_BYTE);
  ST("TestSignal_refsignallevel", d.TestSignal_refsignallevel, KEY_BYTE);
  ST("TestSignal_autorun", d.TestSignal_autorun, KEY_BYTE);
  ST("TestSignal_duration", d.TestSignal_duration, KEY_INT);
  ST("TestSignal_refoffdayslimit", d.TestSignal_refoffdayslimit, KEY_INT);
  ST("TestSignal_loops", d.TestSignal_loops, KEY_INT);
  ST("TestSignal_refleveldelta", d.TestSignal_refleveldelta, KEY_FLOAT);
  ST("TestSignal_refsignalcalibratetrigger", d.TestSignal_refsignalcalibratetrigger, KEY_BYTE);
  ST("TestSignal_min", d.TestSignal_min, KEY_INT);
  ST("TestSignal_hour", d.TestSignal_hour, KEY_INT);
  ST("TestSignal_filename", d.TestSignal_filename, KEY_TEXT);
  ST("TestSignal_device", d.TestSignal_device, KEY_BYTE);
  ST("bext", gBextEnabled, KEY_BYTE);
  ST("dateformat", gDateFormat, KEY_BYTE);
  ST("LogFile_reset", d.LogFile_reset, KEY_BYTE);
  ST("LogFile_keepoldfiles", d.LogFile_keepoldfiles, KEY_BYTE);
  ST("LogFile_runprogram", d.LogFile_runprogram, KEY_BYTE);
  ST("ErrorReport_runprogram", d.ErrorReport_runprogram, KEY_BYTE);
  // Written as the marker and hex digits instead of plain text, two digits per protected byte. The
  // description lets a report name the line without quoting its content.
  add(Described(Key(CF, "szLogFileRunProgramName", SUFFIX_NONE, KEY_TEXT_PROTECTED, d.szLogFileRunProgramName),
                "daily alarm command line"));
  add(Described(Key(CF, "szErrorReportProgramName", SUFFIX_NONE, KEY_TEXT_PROTECTED, d.szErrorReportProgramName),
                "error report command line"));
  ST("MoveFiles", d.MoveFiles, KEY_BYTE);
  ST("MoveFiles_delete", d.MoveFiles_delete, KEY_BYTE);
  ST("MoveFiles_USBpower", d.MoveFiles_USBpower, KEY_BYTE);
  // Emptied when the key is missing, so files are not moved to a folder left over from another
  // configuration.
  ST("MoveFiles_path", d.MoveFiles_path, KEY_TEXT_DIRECT);
  ST("EmailSPL", d.EmailSPL, KEY_BYTE);
  add(Described(Key(CF, "szEmailSPLProgramName", SUFFIX_NONE, KEY_TEXT_PROTECTED, d.szEmailSPLProgramName),
                "signal level e-mail command line"));
  ST("EmailSPL_lowsignalthreshold", d.EmailSPL_lowsignalthreshold, KEY_FLOAT);
  ST("bDeleteOldFiles", d.bDeleteOldFiles, KEY_BYTE);
  ST("ideleteoldfilesdays", d.ideleteoldfilesdays, KEY_INT);
  ST("EmailSPL_nosignalthreshold", d.EmailSPL_nosignalthreshold, KEY_FLOAT);
  // Despite the key name the value is the pause state: nonzero means paused, as the window code
  // reads it when it sets the pause button.
  add(Key("Record", "Enable", SUFFIX_NONE, KEY_UNSIGNED_BYTE, gPaused));
  // A file without this key sets the period to 0 instead of keeping the previous one, unlike the
  // other numbers.
  ST("timer", gRunTimes.TimerPeriod, KEY_LONG);
  ST("timerunit", gRunTimes.TimerUnit, KEY_BYTE);
  ST("diodevice", gDioDevice, KEY_BYTE);
  ST("bStatus", gStatusEnabled, KEY_BYTE);
  ST("wlztrgalt", gWlzTriggerAlt, KEY_BYTE);
  ST("nidaqmxtrgalt", gNiDaqmxTriggerAlt, KEY_BYTE);
  ST("bconfigured", gConfigured, KEY_BYTE);
#undef ST
  // [PlayMode], [TimeTable].
  PlayModeSettings& p = gPlayModeSettings;
  const char* PM = "PlayMode";
  // Read from older entries in a file but not written from this table.
  add(LoadOnly(Key(PM, "playbutton", SUFFIX_NONE, KEY_BYTE, p.PlayButton)));
  add(Key(PM, "playdioneg", SUFFIX_NONE, KEY_BYTE, p.PlayDioNeg));
  add(Key(PM, "extmuteneg", SUFFIX_NONE, KEY_BYTE, p.ExtMuteNeg));
  add(Key(PM, "extpauseneg", SUFFIX_NONE, KEY_BYTE, p.ExtPauseNeg));
  add(Key(PM, "echo", SUFFIX_NONE, KEY_BYTE, p.Echo));
  add(Key(PM, "seamlessloop", SUFFIX_NONE, KEY_BYTE, p.SeamlessLoop));
  add(Key(PM, "disabletrigger", SUFFIX_NONE, KEY_BYTE, p.DisableTrigger));
  add(Key(PM, "exttrg", SUFFIX_NONE, KEY_INT, p.ExtTrigger));
  add(Key(PM, "extmute", SUFFIX_NONE, KEY_INT, p.ExtMute));
  add(Key(PM, "extpause", SUFFIX_NONE, KEY_INT, p.ExtPause));
  add(Key(PM, "createlogfile", SUFFIX_NONE, KEY_BYTE, p.CreateLogFile));
  add(Key("TimeTable", "Longitude", SUFFIX_NONE, KEY_FLOAT, gTimeTableLocation.Longitude));
  add(Key("TimeTable", "Latitude", SUFFIX_NONE, KEY_FLOAT, gTimeTableLocation.Latitude));
  // Time programs: row r of program p is gTimeIntervalTable[r][p].
  TimeIntervalRow& t = gTimeIntervalTable[0][0];
  // One step to the next program within a row is one structure.
  const size_t ts = sizeof(TimeIntervalRow);
  // One step to the next row skips all programs of the current one. Program 2, row 3 lies 2 * ts +
  // 3 * rowStride bytes from the start, which is gTimeIntervalTable[3][2].
  const size_t rowStride = ts * TIME_PROGRAM_COUNT;
// The key name has the program first and the row second, the reverse of the array indexes:
// "dfrom23" is program 2, row 3.
#define TP(name, field, type) add(Key(CF, name, SUFFIX_PROGRAM_ROW, type, t.field, ts, rowStride))
  TP("dfrom", DayFrom, KEY_INT);
  TP("dto", DayTo, KEY_INT);
  TP("hfrom", HourFrom, KEY_INT);
  TP("hto", HourTo, KEY_INT);
  TP("mfrom", MinuteFrom, KEY_INT);
  TP("mto", MinuteTo, KEY_INT);
  TP("enable", Enable, KEY_BYTE);
#undef TP
  // Start and end sit side by side for each program, so both keys step by two integers, 8 bytes.
  // "start2" is 16 bytes behind "start0", and "end2" 4 bytes further.
  add(Key(CF, "start", SUFFIX_PROGRAM, KEY_INT, gTimeProgramSpans[0][0], 2 * sizeof(int32_t)));
  add(Key(CF, "end", SUFFIX_PROGRAM, KEY_INT, gTimeProgramSpans[0][1], 2 * sizeof(int32_t)));
  // Single-switch sections.
  add(Checked(Key("MultiChannelSoundcard", "channels", SUFFIX_NONE, KEY_BYTE,
                  gMultiChannelSoundcard),
              CHECK_RANGE, 0, CHANNEL_COUNT, "number of multichannel sound-card channels"));
  add(Key("MultiChannelSoundcard", "simulatesingle", SUFFIX_NONE, KEY_BYTE, gSimulateSingle));
  // The section tells these switches apart; "channels" and "enable" are reused as key names in
  // many of them. The value need not be a channel count.
  add(Key("NOWaveformatExtensible", "channels", SUFFIX_NONE, KEY_BYTE, gNoWaveFormatExtensible));
  add(Key("WLZHPlayerFlags", "channels", SUFFIX_NONE, KEY_BYTE, gWlzhPlayerFlags));
  // This section string and the next three end in a blank that is passed on unchanged, so removing
  // it changes the name that is asked for.
  add(Key("enablesoundcards ", "channels", SUFFIX_NONE, KEY_BYTE, gEnableSoundcards));
  add(Key("enablefilesizech ", "channels", SUFFIX_NONE, KEY_BYTE, gEnableFileSizeCh));
  add(Key("enabledecimation ", "channels", SUFFIX_NONE, KEY_BYTE, gEnableDecimation));
  add(Key("WLZHIgnoreGetOverlappedError ", "enable", SUFFIX_NONE, KEY_BYTE,
          gWlzhIgnoreOverlappedError));
  add(Key("WLZPlayerMode", "enable", SUFFIX_NONE, KEY_BYTE, gWlzPlayerMode));
  add(Key("autotransfer_allchannels", "enable", SUFFIX_NONE, KEY_BYTE, gAutoTransferAllChannels));
  add(Key("resetbuttons", "enable", SUFFIX_NONE, KEY_BYTE, gResetButtons));
  add(Key("bWatchdog", "enable", SUFFIX_NONE, KEY_BYTE, gWatchdogEnabled));
  add(Key("TrackFrequency", "enable", SUFFIX_NONE, KEY_BYTE, gTrackFrequency));
  add(Key("Grid", "enable", SUFFIX_NONE, KEY_BYTE, gGridEnabled));
  // Independent of the per-channel "rms" keys in [Configuration], because the section differs.
  add(Key("rms", "enable", SUFFIX_NONE, KEY_BYTE, gRmsEnabled));
  add(Key("blargebuttons", "enable", SUFFIX_NONE, KEY_BYTE, gLargeButtons));
  // The same name is used twice on purpose: "minutes" without a number is the general value, while
  // "minutes0", "minutes1" and so on belong to the channels.
  add(Key("MaxFileSize", "minutes", SUFFIX_NONE, KEY_FLOAT, gMaxFileSize.minutes));
  add(Key("MaxFileSize", "minutes", SUFFIX_CHANNEL, KEY_FLOAT, gMaxFileSize.channelMinutes[0],
          sizeof(float)));
  add(Key("Comment", "savelabel", SUFFIX_NONE, KEY_BYTE, gCommentSettings.savelabel));
  add(Key("Comment", "playback", SUFFIX_NONE, KEY_BYTE, gCommentSettings.playback));
  add(Key("Comment", "hide", SUFFIX_NONE, KEY_BYTE, gCommentSettings.hide));
  // [Playlist] without file.
  PlaylistSettings& pl = gPlaylistSettings;
  const char* PL = "Playlist";
  // The file key of this section is added near the end of the table. Entries need not be grouped
  // by section, since each one names its own.
  add(Key(PL, "loop", SUFFIX_NONE, KEY_BYTE, pl.Loop));
  add(Key(PL, "random", SUFFIX_NONE, KEY_BYTE, pl.Random));
  add(Key(PL, "timetable", SUFFIX_NONE, KEY_BYTE, pl.Timetable));
  add(Key(PL, "timetablemode", SUFFIX_NONE, KEY_INT, pl.TimetableMode));
  add(Key(PL, "timestringformat", SUFFIX_NONE, KEY_INT, pl.TimeStringFormat));
  add(Key(PL, "abstime", SUFFIX_NONE, KEY_BYTE, pl.StartBase));
  add(Key(PL, "stop", SUFFIX_NONE, KEY_BYTE, pl.StopAfterEach));
  add(Key(PL, "delay", SUFFIX_NONE, KEY_BYTE, pl.Delay));
  add(Key(PL, "delayrandom", SUFFIX_NONE, KEY_BYTE, pl.DelayRandom));
  add(Key(PL, "dt1", SUFFIX_NONE, KEY_FLOAT, pl.Dt1));
  add(Key(PL, "dt2", SUFFIX_NONE, KEY_FLOAT, pl.Dt2));
  add(Key(PL, "gate", SUFFIX_NONE, KEY_INT, pl.Gate));
  // The four volumes are separate entries because their names do not follow the index: the first
  // has no number and "iPlaybackVolumedB3" is element 2. An indexed entry would produce 0 to 3
  // instead.
  add(Key(PL, "iPlaybackVolumedB", SUFFIX_NONE, KEY_INT, pl.VolumeDb[0]));
  add(Key(PL, "iPlaybackVolumedB2", SUFFIX_NONE, KEY_INT, pl.VolumeDb[1]));
  add(Key(PL, "iPlaybackVolumedB3", SUFFIX_NONE, KEY_INT, pl.VolumeDb[2]));
  add(Key(PL, "iPlaybackVolumedB4", SUFFIX_NONE, KEY_INT, pl.VolumeDb[3]));
  add(Key(PL, "individual", SUFFIX_NONE, KEY_BYTE, pl.Individual));
  add(Key(PL, "volposx", SUFFIX_NONE, KEY_INT, pl.VolPosX));
  add(Key(PL, "volposy", SUFFIX_NONE, KEY_INT, pl.VolPosY));
  add(Key(PL, "autolaunch", SUFFIX_NONE, KEY_BYTE, pl.AutoLaunch));
  add(Key("Ring", "flags", SUFFIX_NONE, KEY_INT, gRingFlags));
  add(Key("Ring", "buffersize", SUFFIX_NONE, KEY_INT, gRingBufferSize));
  // [FileNameMode].
  FileNameSettings& f = gFileNameSettings;
  const char* FN = "FileNameMode";
#define FK(name, field, type) add(Key(FN, name, SUFFIX_NONE, type, f.field))
  FK("channelname", channelname, KEY_BYTE);
  // Checked as a piece of a name, so an empty prefix is accepted while separators and characters
  // such as ':' or '*' are refused.
  add(Checked(Key(FN, "prefix", SUFFIX_NONE, KEY_MARKED_TEXT, f.prefix), CHECK_FILE_NAME_PART, 0, 0,
              "file-name prefix"));
  FK("datetime", datetime, KEY_BYTE);
  FK("time", time, KEY_BYTE);
  FK("compact", compact, KEY_BYTE);
  FK("gps", gps, KEY_BYTE);
  FK("reset", reset, KEY_INT);
  FK("PromptForFilename", PromptForFilename, KEY_BYTE);
  FK("prefixonly", prefixonly, KEY_BYTE);
  FK("prefixwithspace", prefixwithspace, KEY_BYTE);
  FK("spaceconvert", spaceconvert, KEY_BYTE);
  FK("keep", keep, KEY_BYTE);
  FK("track", track, KEY_BYTE);
  FK("sourcefile", sourcefile, KEY_BYTE);
  FK("copyfiles", copyfiles, KEY_BYTE);
  FK("closefiles", closefiles, KEY_BYTE);
  FK("digits", digits, KEY_INT);
  FK("subfolders", subfolders, KEY_BYTE);
  FK("resettrackfornewsubfolder", resettrackfornewsubfolder, KEY_BYTE);
  // The same rule keeps a backslash out of the subfolder name, so the prefix cannot lead to
  // another folder.
  add(Checked(Key(FN, "subfolderprefix", SUFFIX_NONE, KEY_MARKED_TEXT, f.subfolderprefix),
              CHECK_FILE_NAME_PART, 0, 0, "subfolder prefix"));
  FK("incsubfolderno", incsubfolderno, KEY_BYTE);
  FK("subfolderdigits", subfolderdigits, KEY_INT);
  FK("ratbatchmode", ratbatchmode, KEY_BYTE);
  FK("subfoldernumber", subfoldernumber, KEY_INT);
  FK("playfile", playfile, KEY_BYTE);
#undef FK
  // [GPS], [Weather].
  GpsSettings& g = gGpsSettings;
  add(Key("GPS", "comport", SUFFIX_NONE, KEY_INT, g.ComPort));
  // The spelling of the key is part of the file format. Correcting it would leave the stored rate
  // unread.
  add(Key("GPS", "boudrate", SUFFIX_NONE, KEY_INT, g.BaudRate));
  add(Key("GPS", "setupflags", SUFFIX_NONE, KEY_INT, g.SetupFlags));
  add(Key("GPS", "wavlogfileformat", SUFFIX_NONE, KEY_BYTE, g.RecordingsLogFormat));
  add(Key("GPS", "continuouslogfileformat", SUFFIX_NONE, KEY_BYTE, g.RouteLogFormat));
  add(Key("GPS", "trackdistance", SUFFIX_NONE, KEY_INT, g.TrackDistance));
  add(Key("GPS", "tracklogresolution", SUFFIX_NONE, KEY_INT, g.TrackLogResolution));
  add(Key("GPS", "waypointinterval", SUFFIX_NONE, KEY_INT, g.WaypointInterval));
  add(Key("GPS", "wavfilename", SUFFIX_NONE, KEY_TEXT, g.RecordingsLogName));
  add(Key("GPS", "contfilename", SUFFIX_NONE, KEY_TEXT, g.RouteLogName));
  add(Key("GPS", "alternatepath", SUFFIX_NONE, KEY_TEXT, g.AlternatePath));
  WeatherSettings& w = gWeatherSettings;
  add(Key("Weather", "comport", SUFFIX_NONE, KEY_INT, w.ComPort));
  add(Key("Weather", "boudrate", SUFFIX_NONE, KEY_INT, w.BaudRate));
  add(Key("Weather", "channel", SUFFIX_NONE, KEY_INT, w.Station));
  // The 2 is part of the name, not an index, since the entry has no suffix.
  add(Key("Weather", "channel2", SUFFIX_NONE, KEY_INT, w.Station2));
  add(Key("Weather", "setupflags", SUFFIX_NONE, KEY_INT, w.SetupFlags));
  add(Key("Weather", "model", SUFFIX_NONE, KEY_INT, w.Model));
  add(Key("Weather", "inlogfile", SUFFIX_NONE, KEY_TEXT, w.InputLogFile));
  add(Key("Weather", "delimiter", SUFFIX_NONE, KEY_TEXT, w.Delimiter));
  // Element 0 plus a stride of four bytes describes the whole list: "fieldindex5" lies 20 bytes
  // behind "fieldindex0". The count must not exceed the length of the array, as nothing checks it
  // later.
  add(Indexed(Key("Weather", "fieldindex", SUFFIX_NONE, KEY_INT, w.FieldIndex[0], sizeof(int32_t)),
              WEATHER_FIELD_INDEX_COUNT));
  add(Key("Weather", "logfileformat", SUFFIX_NONE, KEY_INT, w.LogFileFormat));
  add(Key("Weather", "sampleinterval", SUFFIX_NONE, KEY_FLOAT, w.SampleInterval));
  add(Key("Weather", "timeout", SUFFIX_NONE, KEY_FLOAT, w.Timeout));
  add(Key("USVWizard", "file", SUFFIX_NONE, KEY_BYTE, gUsvWizard.file));
  add(LoadOnly(Key("USVWizard", "duration", SUFFIX_NONE, KEY_FLOAT, gUsvWizard.duration)));
  // Each helper returns a changed copy, so the limits set inside survive the outer call. Zero is
  // refused along with numbers above CHANNEL_COUNT.
  add(LoadOnly(Checked(Key("USVWizard", "channels", SUFFIX_NONE, KEY_INT, gUsvWizard.channels),
                       CHECK_RANGE, 1, CHANNEL_COUNT, "number of rodent-call wizard channels")));
  add(Key("TrgCal", "level", SUFFIX_NONE, KEY_FLOAT, gTrgCalLevel));
  add(Key("TrgCal", "ref", SUFFIX_NONE, KEY_FLOAT, gTrgCalRef));
  add(Key("TrgCal", "mode", SUFFIX_NONE, KEY_INT, gTrgCalMode));
  add(Key("TrgCal", "max", SUFFIX_NONE, KEY_BYTE, gTrgCalTakeMax));
  add(Key("dXML", "dbstrufilename", SUFFIX_NONE, KEY_TEXT, gDxml.StructureFile));
  add(Key("dXML", "flags", SUFFIX_NONE, KEY_INT, gDxml.Flags));
  add(Key("dXML", "windowxpos", SUFFIX_NONE, KEY_INT, gDxml.WindowX));
  add(Key("dXML", "windowypos", SUFFIX_NONE, KEY_INT, gDxml.WindowY));
  // The three label values are single settings, even though di and eventtype deal in numbers; none
  // of them repeats per channel.
  add(Key("DILabel", "enable", SUFFIX_NONE, KEY_BYTE, gDiLabels.enable));
  add(Key("DILabel", "di", SUFFIX_NONE, KEY_INT, gDiLabels.di));
  add(Key("DILabel", "eventtype", SUFFIX_NONE, KEY_INT, gDiLabels.eventtype));
  CallSettings& c = gCallSettings;
  const char* CS = "CallSettings";
  add(Key(CS, "flags", SUFFIX_NONE, KEY_INT, c.Flags));
  add(Key(CS, "flags2", SUFFIX_NONE, KEY_INT, c.Flags2));
  add(Key(CS, "fileformat", SUFFIX_NONE, KEY_INT, c.FileFormat));
  add(Key(CS, "rejectthreshold", SUFFIX_NONE, KEY_FLOAT, c.RejectThreshold));
  add(Key(CS, "grouptime", SUFFIX_NONE, KEY_FLOAT, c.GroupTime));
  add(Key(CS, "minduration", SUFFIX_NONE, KEY_FLOAT, c.MinCallDuration));
  add(Key(CS, "maxcallentries", SUFFIX_NONE, KEY_INT, c.MaxCallEntries));
  add(Key(CS, "tracemaxentries", SUFFIX_NONE, KEY_INT, c.TraceMaxEntries));
  add(Key(CS, "slopecalcdistance", SUFFIX_NONE, KEY_INT, c.SlopeCalcDistance));
  add(Key(CS, "classsettingsfile", SUFFIX_NONE, KEY_TEXT, c.ClassSettingsFile));
  add(Key("NIDAQmx", "DI", SUFFIX_NONE, KEY_TEXT, gNiDaqmxSettings.DiLines));
  add(Key("NIDAQmx", "DO", SUFFIX_NONE, KEY_TEXT, gNiDaqmxSettings.DoLines));
  add(Key("NIDAQmx", "bNiDaqDI", SUFFIX_NONE, KEY_BYTE, gNiDaqmxSettings.DiEnable));
  add(Key("NIDAQmx", "bNiDaqDIPlaylist", SUFFIX_NONE, KEY_BYTE, gNiDaqmxSettings.DiPlaylist));
  // A direct text, so a configuration without a playlist file clears the previous one instead of
  // playing on with it.
  add(Key(PL, "file", SUFFIX_NONE, KEY_TEXT_DIRECT, pl.PlaylistFile));
  add(Key("CtrlOut", "action", SUFFIX_NONE, KEY_INT, gCtrlOutSettings.action));
  add(Key("CtrlOut", "wlzhtrgmode", SUFFIX_NONE, KEY_INT, gCtrlOutSettings.wlzhtrgmode));
  add(Key("CtrlOut", "flags", SUFFIX_NONE, KEY_INT, gCtrlOutSettings.flags));
  add(Key("CtrlOut", "start", SUFFIX_NONE, KEY_TEXT_QUOTED, gCtrlOutSettings.start));
  add(Key("CtrlOut", "end", SUFFIX_NONE, KEY_TEXT_QUOTED, gCtrlOutSettings.end));
  // Written by the text-module menu code over the kept section (WriteTextModules).
  add(LoadOnly(Indexed(Key("TextModules", "m", SUFFIX_NONE, KEY_TEXT, gTextModules.Text[0],
                           TEXT_MODULE_SIZE),
                       TEXT_MODULE_COUNT)));
  // Gives "c0" to "c7". The 8 is written out here, so it has to be kept in step with the size of
  // gTriggerKeyCodes.
  add(Indexed(Key("triggerkeycodes", "c", SUFFIX_NONE, KEY_INT, gTriggerKeyCodes[0],
                  sizeof(int32_t)),
              8));
  return k;
}

}  // namespace

// The table is built on the first call, and C++ guarantees that this happens once even when
// threads call together. It is not changed afterwards, so the returned pointer stays valid while
// the program runs. count must not be null.
const ConfigKey* GetConfigKeys(size_t* count) {
  static const std::vector<ConfigKey> keys = BuildConfigKeys();
  *count = keys.size();
  return keys.data();
}

// Tells how many values an entry stands for in its first index. An entry without suffix gives 1,
// so callers can loop over single values and lists alike.
int GetKeyOuterCount(const ConfigKey& key) {
  switch (key.Suffix) {
    case SUFFIX_CHANNEL: return CHANNEL_COUNT;
    case SUFFIX_SLOT: return SLOT_COUNT;
    // Both program suffixes repeat over the programs; the rows of a program are the second index
    // and come from GetKeyInnerCount.
    case SUFFIX_PROGRAM:
    case SUFFIX_PROGRAM_ROW: return TIME_PROGRAM_COUNT;
    // Taken from the entry because each list has its own length; it is 0 unless Indexed has set
    // it.
    case SUFFIX_INDEX: return key.Count;
    default: return 1;
  }
}

// Only the time-program rows have a second index. For the rest the inner loop runs once with index
// 0, which adds nothing to the address.
int GetKeyInnerCount(const ConfigKey& key) {
  return key.Suffix == SUFFIX_PROGRAM_ROW ? TIME_PROGRAM_ROWS : 1;
}

// Puts the numbers straight behind the name without a separator: "gain" with 4 gives "gain4".
// Indexes a suffix does not use are ignored. A name longer than the buffer is cut but still
// terminated.
void BuildKeyName(const ConfigKey& key, int outer, int inner, char* name, size_t size) {
  if (key.Suffix == SUFFIX_NONE)
    std::snprintf(name, size, "%s", key.Name);
  else if (key.Suffix == SUFFIX_PROGRAM_ROW)
    std::snprintf(name, size, "%s%d%d", key.Name, outer, inner);
  else
    std::snprintf(name, size, "%s%d", key.Name, outer);
}

// The strides are bytes, so the address is stepped as char before it is returned. There is no
// range check: outer and inner must stay below the two counts above, or the pointer leaves the
// field's array. Read and write through it with the width given by key.Store.
void* GetKeyField(const ConfigKey& key, int outer, int inner) {
  return static_cast<char*>(key.Field) + outer * key.Stride + inner * key.Stride2;
}
