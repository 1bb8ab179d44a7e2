// Settings kept beside the Configuration record: one static block per INI section
// (or group of [Configuration] keys) and the single settings. The configuration
// defaults, the loader and the saver fill and write them; nothing copies them with
// gConfig/gEditConfig, so dialogs change them in place.
//
// Naming: a field carries its documented name where one is given, else the INI key in
// CamelCase. Byte keys are int32 fields unless the owner keeps a byte (uint8_t).
// A few blocks carry a field that the program also knows by a global name of its
// own (gCallSettingsFlags, gGpsSetupFlags, gControlOutputFlags, gLogResetEnabled ...);
// those names are references to the field, so there is one store per setting.
#pragma once
#include <cstdint>

constexpr int SETTINGS_PATH_SIZE = 2048;

// ---------------------------------------------------------------------------
// [Configuration]: single settings outside the record (plain globals)

extern int32_t gAskAnotherInstance;  // afni: from the second instance on, ask before running
extern int32_t gDeviceUniform;       // bDeviceUniform: device-page edits go to every slot
extern int32_t gMultichannelFile;    // total: one multichannel file per device
extern int32_t gWavFolderSubfolders; // subfolders: WAV file folder input includes subfolders
extern int32_t gSkipInvalidFiles;    // skipinvalidfiles: skip files that are not valid WAV files
extern int32_t gAutoStart;           // bAutoStart: 0 off, 1 at start, n > 1 n s after system start
extern int32_t gSaveConfigOnStart;   // saveconfigonstart
extern int32_t gTouchPlay;           // bTouchPlay: open the touch-panel playlist at start
extern int32_t gAutoStartPlay;       // bAutoStartPlay: open the playlist at start
extern int32_t gUsvMonitoring;       // bUSVmonitoring
extern int32_t gUsvReportFlags;      // USVmonitoringFlags (UsvReportFlags bits)
extern int32_t gSplitTrigger;        // SplitTrg: 1-based trigger source that splits recordings
extern int32_t gBextEnabled;         // bext: write the "bext" chunk
extern uint8_t gDateFormat;          // dateformat: DateFormat of LOG time stamps
extern int32_t gDioDevice;           // diodevice: k of board "Dev"k for digital I/O
extern int32_t gStatusEnabled;       // bStatus: status window shown
extern int32_t gWlzTriggerAlt;       // wlztrgalt
extern int32_t gNiDaqmxTriggerAlt;   // nidaqmxtrgalt
extern int32_t gConfigured;          // bconfigured: 0 offers the preset chooser at start
extern int32_t& gLogResetEnabled;    // LogFile_reset, stored in gDailyAlarm

// timer, timerunit: the interval timer trigger.
struct RunTimes {
  int64_t TimerPeriod;        // timer: period in whole seconds
  int32_t TimerUnit;          // timerunit: 0 s, 1 min, 2 h (display only)
  int64_t IntervalStartTime;  // run time: C runtime seconds of the interval start
};
extern RunTimes gRunTimes;

// triggerand, triggerand2, triggerandnot, triggerandnotplay, triggerandnot2.
struct TriggerLogicSettings {
  int32_t triggerand;         // 1-based trigger source of the first AND gate, 0 none
  int32_t triggerand2;        // the second AND gate
  int32_t triggerandnot;      // invert the first gate
  int32_t triggerandnot2;     // invert the second gate
  int32_t triggerandnotplay;  // invert the playlist gate
};
extern TriggerLogicSettings gTriggerLogicSettings;

// ShutDown_*, WakeUp_*.
namespace ShutdownMode {
enum : uint8_t { SHUTDOWN = 0, SLEEP = 1, PAUSE = 2, CLOSE = 3 };
}
struct ShutdownSettings {
  int32_t ShutDown_enable;
  uint8_t ShutDown_mode;  // ShutdownMode
  int32_t ShutDown_hour;
  int32_t ShutDown_min;
  int32_t WakeUp_hour;
  int32_t WakeUp_min;
  int32_t WakeUp_advanced;   // use a time program instead of the two times
  uint8_t WakeUp_timeprog;   // that time program, 0..7
};
extern ShutdownSettings gShutdown;

// TestSignal_*, LogFile_*, MoveFiles*, the e-mail and report command lines.
struct DailyAlarmSettings {
  int32_t TestSignal_hour;
  int32_t TestSignal_min;
  int32_t TestSignal_autorun;
  int32_t TestSignal_enable;
  char TestSignal_filename[SETTINGS_PATH_SIZE];
  uint8_t TestSignal_device;
  int32_t TestSignal_direct;
  int32_t TestSignal_button1;
  int32_t TestSignal_refsignallevel;
  int32_t TestSignal_loops;
  int32_t TestSignal_duration;
  int32_t TestSignal_refsignalcalibratetrigger;
  float TestSignal_refleveldelta;
  int32_t TestSignal_refoffdayslimit;
  int32_t LogFile_reset;
  int32_t LogFile_keepoldfiles;
  int32_t LogFile_runprogram;
  char szLogFileRunProgramName[8192];
  int32_t MoveFiles;
  char MoveFiles_path[SETTINGS_PATH_SIZE];
  int32_t MoveFiles_delete;
  int32_t MoveFiles_USBpower;
  int32_t bDeleteOldFiles;
  int32_t ideleteoldfilesdays;
  int32_t EmailSPL;
  char szEmailSPLProgramName[8192];
  float EmailSPL_lowsignalthreshold;
  float EmailSPL_nosignalthreshold;
  int32_t ErrorReport_runprogram;
  char szErrorReportProgramName[6144];
};
extern DailyAlarmSettings gDailyAlarm;

// ---------------------------------------------------------------------------
// Single-switch sections (plain globals)

extern int32_t gMultiChannelSoundcard;     // [MultiChannelSoundcard] channels
extern int32_t gSimulateSingle;            // [MultiChannelSoundcard] simulatesingle
extern int32_t gNoWaveFormatExtensible;    // [NOWaveformatExtensible] channels
extern int32_t gWlzhPlayerFlags;           // [WLZHPlayerFlags] channels
extern int32_t gEnableSoundcards;          // ["enablesoundcards "] channels
extern int32_t gEnableFileSizeCh;          // ["enablefilesizech "] channels
extern int32_t gEnableDecimation;          // ["enabledecimation "] channels
extern int32_t gWlzhIgnoreOverlappedError; // ["WLZHIgnoreGetOverlappedError "] enable
extern int32_t gWlzPlayerMode;             // [WLZPlayerMode] enable
extern int32_t gAutoTransferAllChannels;   // [autotransfer_allchannels] enable
extern int32_t gResetButtons;              // [resetbuttons] enable
extern int32_t gWatchdogEnabled;           // [bWatchdog] enable
extern int32_t gWatchdogRestart;           // monitoring is to be started again by the watchdog
extern int32_t gTrackFrequency;            // [TrackFrequency] enable: 0, 1 or 2
extern int32_t gGridEnabled;               // [Grid] enable
extern int32_t gRmsEnabled;                // [rms] enable
extern int32_t gLargeButtons;              // [blargebuttons] enable

// ---------------------------------------------------------------------------
// [FileNameMode]; fields named by their keys.

struct FileNameSettings {
  char prefix[64];
  int32_t channelname;
  int32_t datetime;
  int32_t time;
  int32_t gps;
  int32_t compact;
  int32_t reset;  // 0 never, else 1 + hour of the daily track number reset
  int32_t track;
  int32_t sourcefile;
  int32_t copyfiles;
  int32_t PromptForFilename;
  int32_t prefixonly;
  int32_t prefixwithspace;
  int32_t spaceconvert;
  int32_t keep;
  int32_t digits;
  int32_t subfolders;
  int32_t resettrackfornewsubfolder;
  char subfolderprefix[64];
  int32_t incsubfolderno;
  int32_t subfoldernumber;
  int32_t ratbatchmode;
  int32_t playfile;
  int32_t subfolderdigits;
  int32_t closefiles;
};
extern FileNameSettings gFileNameSettings;

// The rat ID of the first active channel in rat/mice batch mode (not saved); file
// names add the channel number to it. gRatBatchBase is the same store.
extern int32_t gFirstRatId;
extern int32_t& gRatBatchBase;

// ---------------------------------------------------------------------------
// [Monitor]: the acoustic monitor entry of each channel (persistent fields only;
// the output stage keeps its run-time state elsewhere).

struct MonitorEntry {
  uint8_t Mode;            // mode<n>: 0 off, 1 1:1, 2 broad-band, 3 envelope, 4 heterodyne, 5 division
  uint8_t OutputDevice;    // device<n>: waveOut device number
  uint8_t OutputChannel;   // channel<n>: 0 mono, 1 left, 2 right
  uint8_t DigitalGain;     // gain<n>: 0..7, gain 2^value
  int32_t Decimation;      // decimation<n>: -1 automatic
  int32_t Bandwidth;       // bandwidth<n>: half bandwidth, kHz
  int32_t CenterFrequency; // center<n>: Hz
  float Delay;             // delay<n>: s
  int32_t SayOverload;     // over<n>
  uint8_t SayFrequency;    // sayf<n>: bit 0 speak, bit 1 "kHz only"
  int32_t TimeExpansion;   // timeexpansion<n>: kept only
  int32_t SayStartStop;    // startstop<n>
  float TimeConstant;      // timeconstant<n>: s
  int32_t HalfDivisionRatio;  // fd<n>
};

struct MonitorSettings {
  MonitorEntry Channel[8];
  int32_t MonitorChannelFilter;   // monfilter: -1 all channels sound, else only that one
  int32_t BMonInterval;           // bmoninterval: kept and saved only
  float MonInterval;              // moninterval: kept and saved only
  uint8_t WlzhMonitorDecimation;  // WLZHMonitorDecimation: kept and saved only
};
extern MonitorSettings gMonitorSettings;

// ---------------------------------------------------------------------------
// [PlayMode]

struct PlayModeSettings {
  uint8_t PlayButton;     // playbutton: 0 selected file, 1 last recorded event file
  int32_t Echo;           // echo
  int32_t DisableTrigger; // disabletrigger
  int32_t CreateLogFile;  // createlogfile
  int32_t PlayDioNeg;     // playdioneg
  int32_t ExtMuteNeg;     // extmuteneg
  int32_t ExtPauseNeg;    // extpauseneg
  int32_t SeamlessLoop;   // seamlessloop
  int32_t ExtTrigger;     // exttrg: TriggerSource code, 0 none
  int32_t ExtMute;        // extmute
  int32_t ExtPause;       // extpause
};
extern PlayModeSettings gPlayModeSettings;

// ---------------------------------------------------------------------------
// [Playlist]

enum PlaylistStartBase : uint8_t {
  RELATIVE_TO_START = 0,
  ABSOLUTE_TIME = 1,
  RELATIVE_TO_SUNRISE = 2,
  RELATIVE_TO_SUNSET = 3,
};

struct PlaylistSettings {
  int32_t Loop;             // loop
  int32_t Random;           // random
  int32_t Timetable;        // timetable
  int32_t TimetableMode;    // timetablemode: kept only
  int32_t TimeStringFormat; // timestringformat: 0 seconds, 1 hh:mm:ss
  uint8_t StartBase;        // abstime: PlaylistStartBase
  int32_t StopAfterEach;    // stop
  int32_t Delay;            // delay
  int32_t DelayRandom;      // delayrandom
  float Dt1;                // dt1: s
  float Dt2;                // dt2: s
  int32_t Gate;             // gate: TriggerSource code, 0 none
  int32_t VolumeDb[4];      // iPlaybackVolumedB, ...2, ...3, ...4
  int32_t Individual;       // individual
  int32_t VolPosX;          // volposx
  int32_t VolPosY;          // volposy
  int32_t AutoLaunch;       // autolaunch
  char PlaylistFile[SETTINGS_PATH_SIZE];  // file
};
extern PlaylistSettings gPlaylistSettings;

// ---------------------------------------------------------------------------
// [CallSettings]

namespace CallFlags {
enum : uint32_t {
  CLASSIFY = 0x1,
  GROUPS = 0x2,
  INTERVAL = 0x4,
  DURATION = 0x8,
  MIN_FREQ = 0x10,
  MAX_FREQ = 0x20,
  MEAN_FREQ = 0x40,
  BANDWIDTH = 0x80,
  START_FREQ = 0x100,
  END_FREQ = 0x200,
  BEST_FREQ = 0x400,
  PEAK_AMPLITUDE = 0x800,
  ENERGY = 0x1000,
  MIN_SLOPE = 0x2000,
  MAX_SLOPE = 0x4000,
  CURVATURE = 0x8000,
  TIMESTAMP = 0x10000,
  FILE_OFFSET = 0x20000,
  GPS_POSITION = 0x40000,
  FILE_NAME = 0x80000,
  TRACE = 0x100000,
  MEASUREMENTS_ON = 0x200000,
  POSITIONS = 0x400000,
  TIME_IN_MS = 0x800000,  // "TIME_MS" is a Windows macro
  FREQ_KHZ = 0x1000000,
  LOG_PER_FILE = 0x2000000,
  LABELS = 0x4000000,
  MULTIPLE_CLASSES = 0x8000000,
  ONLY_UNPAUSED = 0x10000000,
  ONLY_GATES_OPEN = 0x20000000,
  CLASS_NAMES_IN_FILE_NAME = 0x40000000,
  SINGLE_CLASS_NAME = 0x80000000u,
};
}

namespace CallFlags2 {
enum : uint32_t {
  LABEL_CALL_NUMBER = 0x1,
  CLASS_NAME_SUFFIX = 0x2,
  RESET_AT_DAILY_ALARM = 0x4,
  ONLY_WHILE_SAVING = 0x8,
  REJECT_QUIET = 0x10,
  TIME_SIGNAL_LEVEL = 0x20,
  LOG_PER_DAY = 0x40,
  COMPOSITE_CLASSES = 0x80,
  LOG_PER_SESSION = 0x100,
  FULL_PATH = 0x200,
  TIMESTAMP_FROM_SAMPLES = 0x400,
  RIREDEV_RULES = 0x800,
};
}

struct CallSettings {
  int32_t Flags;              // flags: CallFlags
  int32_t Flags2;             // flags2: CallFlags2
  int32_t FileFormat;         // fileformat: 0 text, 1 HTML, 2 XML
  float GroupTime;            // grouptime: s
  float MinCallDuration;      // minduration: s
  int32_t TraceMaxEntries;    // tracemaxentries: at most 10000
  int32_t SlopeCalcDistance;  // slopecalcdistance: 1..10 steps
  char ClassSettingsFile[SETTINGS_PATH_SIZE];  // classsettingsfile
  int32_t MaxCallEntries;     // maxcallentries: at least 2
  float RejectThreshold;      // rejectthreshold: dBFS
};
extern CallSettings gCallSettings;
extern int32_t& gCallSettingsFlags;  // gCallSettings.Flags

// ---------------------------------------------------------------------------
// [GPS]

namespace GpsSetupFlags {
enum : uint32_t {
  WAV_POSITION = 0x1,
  WAV_TRACKLOG = 0x2,
  EXTRA_POINTS = 0x4,
  ROUTE_LOG = 0x8,
  SATELLITE_DETAILS = 0x10,
  ENABLED = 0x20,
  RECORDINGS_LOG_DATE = 0x40,
  ROUTE_LOG_DATE = 0x80,
  INDIVIDUAL_LOGS = 0x100,
  WAV_LINK = 0x200,
  NMEA_WEATHER = 0x400,
  MULTITRACK = 0x800,
  LOCATION_HELPER = 0x1000,
};
}

enum GpsLogFormat : uint8_t { GPX = 0, KML = 1, SHAPEFILE = 2, NMEA_TEXT = 3 };

struct GpsSettings {
  int32_t ComPort;              // comport
  int32_t BaudRate;             // boudrate
  int32_t SetupFlags;           // setupflags: GpsSetupFlags
  uint8_t RecordingsLogFormat;  // wavlogfileformat: GpsLogFormat 0..2
  uint8_t RouteLogFormat;       // continuouslogfileformat: GpsLogFormat 0..3
  int32_t TrackDistance;        // trackdistance: m
  int32_t TrackLogResolution;   // tracklogresolution: m
  int32_t WaypointInterval;     // waypointinterval: s
  char RecordingsLogName[256];  // wavfilename
  char RouteLogName[256];       // contfilename
  char AlternatePath[SETTINGS_PATH_SIZE];  // alternatepath
};
extern GpsSettings gGpsSettings;
extern int32_t& gGpsSetupFlags;  // gGpsSettings.SetupFlags

// ---------------------------------------------------------------------------
// [Weather]

namespace WeatherSetupFlags {
enum : uint32_t {
  ENABLED = 0x1,
  LAUNCH_DXML_SETUP = 0x2,
  LOG_FILE = 0x4,
  DAILY_LOG_FILE = 0x8,
  FAHRENHEIT = 0x10,
  MPH = 0x20,
  INCH = 0x40,
  INHG = 0x80,
  FIELD_FIRST = 0x200,  // 0x200 << WeatherField
};
}

enum WeatherModel : int32_t {
  KESTREL = 0,
  DAVIS_VANTAGE = 1,
  GENERIC_LOG_FILE = 2,
  HEAVY_WEATHER_FILE = 3,
};

constexpr int WEATHER_FIELD_INDEX_COUNT = 11;

struct WeatherSettings {
  int32_t ComPort;          // comport
  int32_t BaudRate;         // boudrate
  int32_t SetupFlags;       // setupflags: WeatherSetupFlags
  int32_t Model;            // model: WeatherModel
  uint32_t LogFileFormat;   // logfileformat
  float SampleInterval;     // sampleinterval: s
  float Timeout;            // timeout: s
  uint32_t Station;         // channel
  uint32_t Station2;        // channel2
  char InputLogFile[SETTINGS_PATH_SIZE];      // inlogfile
  char CurrentInputFile[SETTINGS_PATH_SIZE];  // not saved: file the generic reader read last
  char Delimiter[SETTINGS_PATH_SIZE];         // delimiter
  int32_t FieldIndex[WEATHER_FIELD_INDEX_COUNT];  // fieldindex0..10
};
extern WeatherSettings gWeatherSettings;

// ---------------------------------------------------------------------------
// [CtrlOut]

enum CtrlOutAction : int32_t {
  CTRL_OUT_NONE = 0,  // "NONE" clashes with a Windows macro
  RUN_EXE = 1,
  DDE_POKE = 2,
  DDE_EXECUTE = 3,
  PLAY_SOUND = 4,
};

namespace CtrlOutFlags {
enum : uint32_t {
  NIDAQMX_DO = 1,
  TRIGGER_STATE = 2,
  APPEND_FILE_NAME = 4,
  APPEND_CHANNEL = 8,
  ACTIVE_LOW = 16,
  ANY_TRIGGER = 32,
};
}

struct CtrlOutSettings {
  int32_t action;       // CtrlOutAction
  int32_t flags;        // CtrlOutFlags
  char start[4096];
  char end[4096];
  int32_t wlzhtrgmode;  // trigger output mode of the maker's hardware, kept only
};
extern CtrlOutSettings gCtrlOutSettings;
extern int32_t& gControlOutputFlags;  // gCtrlOutSettings.flags
// Control outputs: bit c = channel c on, now and at the previous update.
extern uint32_t gControlOutputState;
extern uint32_t gControlOutputPrevious;

// ---------------------------------------------------------------------------
// [NIDAQmx]

struct NiDaqmxSettings {
  char DiLines[32];    // DI: physical channel text of the digital input port
  char DoLines[32];    // DO: physical channel text of the digital output port
  int32_t DiEnable;    // bNiDaqDI: digital inputs as trigger sources
  int32_t DiPlaylist;  // bNiDaqDIPlaylist: digital inputs start playlist entries
};
extern NiDaqmxSettings gNiDaqmxSettings;

// ---------------------------------------------------------------------------
// [Ring], [MaxFileSize], [TrgCal], [triggerkeycodes]

extern int32_t gRingFlags;       // [Ring] flags: bit 0 ring file on disk, bit 1 mark the oldest sample
extern int32_t gRingBufferSize;  // [Ring] buffersize: samples per channel

struct MaxFileSizeSettings {
  float minutes;             // minutes: all channels
  float channelMinutes[8];   // minutes0..minutes7: per channel
};
extern MaxFileSizeSettings gMaxFileSize;

extern float gTrgCalLevel;     // level: dB relative to the reference (mode 0) or dB SPL (mode 1)
extern float gTrgCalRef;       // ref: dB SPL of the reference signal, 0 or less not set
extern int32_t gTrgCalMode;    // mode: 0 relative, 1 absolute dB SPL
extern int32_t gTrgCalTakeMax; // max: the level columns hold the maximum seen

extern int32_t gTriggerKeyCodes[8];  // c0..c7: virtual key codes of trigger keys 1..8
