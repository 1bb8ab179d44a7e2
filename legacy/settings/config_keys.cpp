/*
 * Ties each name in the configuration file to a field in memory, with its format, store width,
 * rule and default, and converts single values between text and field. BuildConfigKeys fills the
 * table once, on the first call of Keys. WalkConfigKeys sets the order of visits; for one visit,
 * BuildConfigKeyName gives the name, GetConfigKeyField the address, StoreConfigKeyText takes a
 * text in and FormatConfigKeyValue gives one out. The fields are live globals, so a stored value
 * takes effect at once.
 */
#include "legacy/settings/config_keys.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

#include "legacy/common/number_text.h"
#include "legacy/common/text_utils.h"
#include "legacy/settings/configuration.h"
#include "legacy/settings/name_rules.h"
#include "legacy/settings/time_programs.h"

// The rules beside the keys. A value that breaks its rule takes the key's default; keys not
// named here take any value of their field. Floats must also be finite.
//   id 0..10, triggerand 0..58, triggertype 0..58 - index the slot arrays and the trigger
//     source table
//   name - the channel's folder below the base directory (IsChannelFolderName); [FileNameMode]
//     prefix - the start of a file name in it (IsFileNamePrefix)
//   channel 0..98 - the board's channel code names the 1-based channels in two digits
//   fpegel -1e6..1e6 - hundredths of it must fit an int
//   fu, fo 0..1e7 Hz - turned into band rows
//   entropy 0..1 - the ratio it is compared with lies in 0..1
//   pretrigger 0..60 s - the ring holds at most a minute before the trigger
//   mint, minst, fhold 0..86400 s
//   [Monitor] mode 0..5, channel 0..2, monfilter -1..7 - index modes and channels
//   [Monitor] decimation -1 or 1..65536, fd 1..65536, bandwidth 1..10000 kHz - a divisor of
//     the rate or a search bound; 0 would divide by zero or never end
//   [Monitor] center 0..1e7 Hz, delay 0..60 s, timeconstant above 0 up to 1000 s (divisor)
//   fAbtast 1..1e6 Hz - a divisor everywhere; outfAbtast -1e6..1e6 Hz
//   devbuffer 0.001..10 s, nbrwavehdr 1..134 - 134 is the size of the header table
//   format 0..5 - the longest format list (the board's)
//   disprangewaveform, disprangeamplitude, disprangespectrogram above 0 up to 1e6 - divisors
//     of the display scales; dispspectrogramcontrast 0..100
//   enlarge 1..4, fftlength 64, 128, 256, 512 or 1024, display 0..3, timerunit 0..2,
//     [PlayMode] exttrg 0..16, [CtrlOut] action 0..3 - sizes of tables and list indexes
//   ShutDown_min 0..59, ShutDown_hour 0..23
//   time programs: dfrom, dto at most 31, hfrom, hto at most 23, mfrom, mto at most 59
//     (negative = any)
//   [MaxFileSize] minutes 0..100000, [Playlist] dt1, dt2 0..86400 s
//   [FileNameMode] digits 1..10 - the padded number must fit the file name

namespace {

// Picks the store from the field's C++ type, so the width written follows the field. STORE_FLAG
// never comes from here: a flag is an int32_t like other numbers, and only Flag() tells them
// apart. A field of another type, such as bool, stops the build at the static_assert.
template <class T>
constexpr KeyStore StoreOf() {
  if constexpr (std::is_array_v<T>) return STORE_TEXT;
  else if constexpr (std::is_same_v<T, uint8_t>) return STORE_BYTE;
  else if constexpr (std::is_same_v<T, int16_t>) return STORE_SHORT;
  else if constexpr (std::is_same_v<T, int64_t>) return STORE_WIDE;
  else if constexpr (std::is_same_v<T, float>) return STORE_FLOAT;
  else {
    static_assert(std::is_same_v<T, int32_t>, "no store for this field type");
    return STORE_INT;
  }
}

template <class T>
constexpr KeyFormat FormatOf() {
  if constexpr (std::is_array_v<T>) return FORMAT_TEXT;
  else if constexpr (std::is_same_v<T, float>) return FORMAT_FLOAT;
  else return FORMAT_INT;
}

// Key() fills in what follows from the field, and the chained calls add the rest. The zeroed key
// means RULE_ANY, default 0, no flags and no default functions, so a key names only what differs.
struct KeyBuilder {
  ConfigKey key{};

  KeyBuilder& Format(KeyFormat format) {
    key.Format = format;
    return *this;
  }
  // Only for int32_t fields: STORE_FLAG writes four bytes, which would run over the neighbours of
  // a narrower field.
  KeyBuilder& Flag() {
    key.Store = STORE_FLAG;
    return *this;
  }
  // A later call replaces the rule set by an earlier one. The default isn't checked against the
  // rule, so it has to meet it: a range of 1..4 needs a Default call, since 0 would be stored as
  // it is.
  KeyBuilder& Rule(KeyRule rule, double min, double max) {
    key.Rule = rule;
    key.Min = min;
    key.Max = max;
    return *this;
  }
  KeyBuilder& Range(double min, double max) { return Rule(RULE_RANGE, min, max); }
  KeyBuilder& Default(double value) {
    key.Default = value;
    return *this;
  }
  KeyBuilder& DefaultAt(int32_t (*function)(int, int)) {
    key.DefaultAt = function;
    return *this;
  }
  KeyBuilder& DefaultTextAt(void (*function)(int, char*, size_t)) {
    key.DefaultTextAt = function;
    return *this;
  }
  KeyBuilder& Flags(uint8_t flags) {
    key.Flags |= flags;
    return *this;
  }
  operator ConfigKey() const { return key; }
};

// The field is taken by reference so that an array keeps its type: T is then char[N] and Size the
// whole buffer, not the size of a pointer. The strides are byte steps from the field of index 0.
template <class T>
KeyBuilder Key(const char* section, const char* name, KeyIndex index, T& field,
               size_t stride = 0, size_t stride2 = 0) {
  KeyBuilder builder;
  ConfigKey& key = builder.key;
  key.Section = section;
  key.Name = name;
  key.Index = index;
  key.Format = FormatOf<T>();
  key.Store = StoreOf<T>();
  key.Field = &field;
  key.Stride = stride;
  key.Stride2 = stride2;
  key.Size = sizeof(T);
  return builder;
}

int32_t ActiveDefault(int channel, int) { return channel == 0 ? 1 : 0; }

// The field number is a template argument because DefaultAt is a plain function pointer that gets
// only the two indexes. The program number isn't used, so a row has the same defaults in each
// program.
template <int FIELD>
int32_t TimeFieldDefault(int, int row) {
  return GetTimeIntervalDefault(row, FIELD);
}

// The order of the add calls is the order of the file. Neighbours of one index kind form a run in
// WalkConfigKeys; an INDEX_NONE key put between two channel keys would split the run, and the file
// would go through the channels twice.
std::vector<ConfigKey> BuildConfigKeys() {
  Configuration& r = gConfig;
  const char* CF = "Configuration";
  const char* MO = "Monitor";
  std::vector<ConfigKey> k;
  auto add = [&](ConfigKey key) { k.push_back(key); };

#define CH(name, field) Key(CF, name, INDEX_CHANNEL, r.field[0], sizeof r.field[0])
#define MON(name, field) \
  Key(MO, name, INDEX_CHANNEL, gMonitorSettings[0].field, sizeof(MonitorSettings))
#define SLOT(name, field) Key(CF, name, INDEX_SLOT, r.field[0], sizeof r.field[0])
  add(CH("active", Active).Flag().DefaultAt(ActiveDefault));
  add(CH("name", Name).Rule(RULE_FOLDER_NAME, 0, 0).DefaultTextAt(FormatDefaultChannelName));
  add(CH("id", DeviceSlot).Range(0, SLOT_COUNT - 1));
  add(CH("typech", DeviceType).Flags(KEY_KEEPS_VALUE));
  // Shares section, base name and field with the slot key further down; this one is only written,
  // that one only read. FindConfigKey returns the first match, so it gives this key and never the
  // slot's.
  add(CH("deviceid", DeviceNumber).Flags(KEY_KEEPS_VALUE | KEY_SAVE_ONLY));
  add(CH("channel", DeviceChannel).Range(0, 98));
  add(CH("gain", Gain).Default(1));
  add(CH("triggertype", TriggerSource).Range(0, 58));
  add(CH("toggle", Toggle).Flag());
  add(CH("filenumber", FileNumber).Format(FORMAT_LONG));
  add(CH("fpegel", TriggerLevel).Range(-1e6, 1e6).Default(10));
  add(CH("energy", Energy).Flag().Default(1));
  add(CH("frange", FreqRange).Flag().Default(1));
  add(CH("entropyb", EntropyEnable).Flag());
  add(CH("entropy", EntropyLimit).Range(0, 1).Default(0.35));
  add(CH("increment", Increment).Flag().Default(1));
  add(CH("fu", TriggerFreqLow).Range(0, 1e7));
  add(CH("fo", TriggerFreqHigh).Range(0, 1e7).Default(250000));
  add(CH("pretrigger", Pretrigger).Range(0, 60));
  add(CH("mint", MinDuration).Range(0, 86400));
  add(CH("minst", MinSyllable).Range(0, 86400));
  add(CH("fhold", HoldTime).Range(0, 86400).Default(1));
  add(MON("mode", Mode).Range(0, 5));
  add(MON("device", OutputDevice));
  add(MON("channel", OutputChannel).Range(0, 2));
  add(MON("decimation", Decimation).Rule(RULE_AUTO_OR_RANGE, 1, 65536).Default(-1));
  add(MON("fd", DivisionHalf).Range(1, 65536).Default(5));
  add(MON("bandwidth", Bandwidth).Range(1, 10000).Default(5));
  add(MON("center", Centre).Range(0, 1e7).Default(40000));
  add(MON("delay", Delay).Range(0, 60));
  add(MON("over", SayOverload).Flag());
  add(MON("sayf", SayFrequency).Default(2));
  add(MON("startstop", SayStartStop).Flag());
  add(MON("timeconstant", TimeConstant).Rule(RULE_POSITIVE, 0, 1000).Default(0.003));
  add(Key(MO, "monfilter", INDEX_NONE, gMonitorOptions.MonitorFilter).Range(-1, 7).Default(-1));
  add(Key(MO, "bmoninterval", INDEX_NONE, gMonitorOptions.IntervalEnable).Flag());
  add(Key(MO, "moninterval", INDEX_NONE, gMonitorOptions.Interval).Default(2));
  add(SLOT("fAbtast", SampleRate).Format(FORMAT_LONG).Range(1, 1e6).Default(22050));
  add(SLOT("devbuffer", BufferLength).Range(0.001, 10).Default(0.2));
  add(SLOT("nbrwavehdr", BufferCount).Range(1, 134).Default(4));
  add(SLOT("type", SlotType));
  add(SLOT("format", SampleFormat).Range(0, 5).Default(1));
  // The playback slot's device number is read here; the channels' entries are written above.
  add(SLOT("deviceid", DeviceNumber).Flags(KEY_KEEPS_VALUE | KEY_LOAD_ONLY));
  add(SLOT("diff", Differential).Flags(KEY_KEEPS_VALUE));
  add(SLOT("outtype", OutType));
  add(SLOT("outdeviceid", OutDeviceNumber));
  add(SLOT("outfAbtast", OutSampleRate).Format(FORMAT_LONG).Range(-1e6, 1e6).Default(-22050));
  // Has to stay right behind outfAbtast: the walk visits both for one slot before the next slot,
  // so outfAbtast3 comes just before outformat3.
  add(SLOT("outformat", OutFormat).Default(2).Flags(KEY_NEEDS_PREVIOUS));
#undef CH
#undef MON
#undef SLOT
#define ONE(section, name, field) Key(section, name, INDEX_NONE, field)
  add(ONE(CF, "disprangewaveform", r.DispRangeWaveform).Rule(RULE_POSITIVE, 0, 1e6).Default(100));
  add(ONE(CF, "disprangeamplitude", r.DispRangeAmplitude).Rule(RULE_POSITIVE, 0, 1e6).Default(100));
  add(ONE(CF, "disprangespectrogram", r.DispRangeSpectrogram).Rule(RULE_POSITIVE, 0, 1e6).Default(250));
  add(ONE(CF, "dispspectrogramcontrast", r.DispSpectrogramContrast).Range(0, 100).Default(40));
  add(ONE(CF, "enlarge", r.Enlarge).Range(1, 4).Default(1));
  add(ONE(CF, "fftlength", r.FftLength).Rule(RULE_POWER_OF_TWO, 64, 1024).Default(256));
  add(ONE(CF, "autotransfer", r.AutoTransfer));
  add(ONE(CF, "autotransferwait", r.AutoTransferWait).Flag());
  add(ONE(CF, "total", gMultichannelFile).Flag());
  add(ONE(CF, "triggerand", gTriggerLogic.GateSource).Range(0, 58));
  add(ONE(CF, "triggerandnot", gTriggerLogic.GateInvert));
  add(ONE(CF, "bAutoStart", gAutoStart).Flag());
  add(ONE(CF, "bAutoStartPlay", gAutoStartPlay).Flag());
  add(ONE(CF, "ShutDown_enable", gShutdown.Enable).Flag());
  add(ONE(CF, "ShutDown_min", gShutdown.Minute).Range(0, 59));
  add(ONE(CF, "ShutDown_hour", gShutdown.Hour).Range(0, 23).Default(22));
  add(ONE(CF, "display", r.Display).Format(FORMAT_UNSIGNED).Range(0, 3).Default(DISPLAY_SPECTROGRAM));
  add(ONE(CF, "basedirectory", r.BaseDirectory).Flags(KEY_FOLDER));
  add(ONE("Record", "Enable", gPaused).Flag().Format(FORMAT_UNSIGNED).Flags(KEY_KEEPS_VALUE));
  add(ONE(CF, "timer", gIntervalTimerPeriod).Format(FORMAT_LONG).Default(3600));
  add(ONE(CF, "timerunit", gIntervalTimerUnit).Range(0, 2));
  add(ONE(CF, "diodevice", gDioDevice).Default(1));
  add(ONE("PlayMode", "playbutton", gPlayMode.PlayButton));
  add(ONE("PlayMode", "echo", gPlayMode.Echo).Flag());
  add(ONE("PlayMode", "disabletrigger", gPlayMode.DisableTrigger).Flag());
  add(ONE("PlayMode", "exttrg", gPlayMode.ExtTrigger).Range(0, 16));
// Stride steps over one structure and Stride2 over a whole gTimeIntervalTable[0], so the row is
// the first subscript and the program the second: dfrom23, program 2 and row 3, lies in
// gTimeIntervalTable[3][2]. RULE_AT_MOST doesn't look at the 0 passed as Min.
#define TP(name, field, number, limit)                                                      \
  Key(CF, name, INDEX_PROGRAM_ROW, gTimeIntervalTable[0][0].field, sizeof(TimeIntervalRow), \
      sizeof gTimeIntervalTable[0])                                                         \
      .Rule(RULE_AT_MOST, 0, limit)                                                         \
      .DefaultAt(TimeFieldDefault<number>)
  add(TP("dfrom", DayFrom, 1, 31));
  add(TP("dto", DayTo, 4, 31));
  add(TP("hfrom", HourFrom, 2, 23));
  add(TP("hto", HourTo, 5, 23));
  add(TP("mfrom", MinuteFrom, 3, 59));
  add(TP("mto", MinuteTo, 6, 59));
  // The macro has set RULE_AT_MOST with limit 0, under which an enabled row, 1, would break the
  // rule and take the default; the second Rule call lifts it.
  add(TP("enable", Enable, 0, 0).Flag().Rule(RULE_ANY, 0, 0));
#undef TP
  add(ONE("MultiChannelSoundcard", "channels", gMultichannelSoundcardChannels));
  add(ONE("MultiChannelSoundcard", "simulatesingle", gSimulateSingle).Flag());
  add(ONE("NOWaveformatExtensible", "channels", gNoWaveFormatExtensible).Flag());
  add(ONE("autotransfer_allchannels", "enable", gAutoTransferAllChannels));
  add(ONE("resetbuttons", "enable", gResetButtonsOnStop).Flag().Default(1));
  add(ONE("TrackFrequency", "enable", gTrackFrequency));
  add(ONE("WLZPlayerMode", "enable", gWlzPlayerMode));
  add(ONE("Grid", "enable", gGridEnabled).Flag().Default(1));
  add(ONE("MaxFileSize", "minutes", gMaxFileMinutes).Range(0, 100000).Default(30));
  add(ONE("Comment", "save", gSaveCommentLabel).Flag().Flags(KEY_KEEPS_VALUE));
  add(ONE("CommentTimeStamp", "save", gCommentTimeStamp).Flag().Flags(KEY_KEEPS_VALUE));
  PlaylistSettings& p = gPlaylistSettings;
  add(ONE("Playlist", "loop", p.Loop).Flag());
  add(ONE("Playlist", "random", p.Random).Flag());
  add(ONE("Playlist", "stop", p.StopAfterEach).Flag());
  add(ONE("Playlist", "delay", p.Delay).Flag());
  add(ONE("Playlist", "delayrandom", p.DelayRandom).Flag());
  add(ONE("Playlist", "dt1", p.Dt1).Range(0, 86400).Default(1));
  add(ONE("Playlist", "dt2", p.Dt2).Range(0, 86400).Default(10));
  FileNameSettings& f = gFileNameSettings;
  add(ONE("FileNameMode", "prefix", f.Prefix)
          .Format(FORMAT_MARKED_TEXT)
          .Rule(RULE_NAME_PREFIX, 0, 0)
          .DefaultTextAt(FormatDefaultFileNamePrefix));
  add(ONE("FileNameMode", "datetime", f.DateTime).Flag());
  add(ONE("FileNameMode", "track", f.Track).Flag().Default(1));
  add(ONE("FileNameMode", "digits", f.Digits).Range(1, 10).Default(7));
  add(ONE("FileNameMode", "PromptForFilename", f.PromptForFilename).Flag());
  add(ONE("FileNameMode", "prefixonly", f.PrefixOnly).Flag().Default(1));
  add(ONE("FileNameMode", "keep", f.Keep).Flag());
  add(ONE("Playlist", "file", p.PlaylistFile).Format(FORMAT_TEXT_DIRECT));
  add(ONE("CtrlOut", "action", gCtrlOutSettings.Action).Range(0, 3));
  // The file always holds the flags after a load.
  add(ONE("CtrlOut", "flags", gCtrlOutSettings.Flags).Flags(KEY_WRITTEN_BACK));
  add(ONE("CtrlOut", "start", gCtrlOutSettings.Start).Format(FORMAT_TEXT_DIRECT));
  add(ONE("CtrlOut", "end", gCtrlOutSettings.End).Format(FORMAT_TEXT_DIRECT));
#undef ONE
  return k;
}

// The table is const once built, so the pointers that GetConfigKeys and FindConfigKey return stay
// valid while the program runs.
const std::vector<ConfigKey>& Keys() {
  static const std::vector<ConfigKey> keys = BuildConfigKeys();
  return keys;
}

// log2 is whole just for powers of two: 256 gives 8, 300 about 8.23. For 0 and negative values the
// test value > 0 decides, whatever log2 returned.
bool IsPowerOfTwo(double value) {
  const double exponent = std::log2(value);
  return value > 0 && exponent == std::floor(exponent);
}

// The default branch serves STORE_INT and STORE_FLAG, both int32_t fields. Float and text keys
// must not come here, as their bytes would be read as an integer.
int64_t ReadStoredInteger(const ConfigKey& key, const void* field) {
  switch (key.Store) {
    case STORE_BYTE:
      return *static_cast<const uint8_t*>(field);
    case STORE_SHORT:
      return *static_cast<const int16_t*>(field);
    // Only the low 32 bits count, so 4294967297 reads as 1.
    case STORE_WIDE:
      return static_cast<int32_t>(*static_cast<const int64_t*>(field));
    default:
      return *static_cast<const int32_t*>(field);
  }
}

void StoreNumber(const ConfigKey& key, void* field, double value) {
  if (key.Store == STORE_FLOAT) {
    *static_cast<float*>(field) = static_cast<float>(value);
    return;
  }
  // Integer keys hold 32-bit numbers here: parsed ones or their defaults.
  const int64_t whole = static_cast<int64_t>(value);
  switch (key.Store) {
    // The cut comes after the rule check: with a range of 0..10, 260 was refused as 260 and didn't
    // slip in as 4. Without a rule, 256 becomes 0 and -1 becomes 255.
    case STORE_BYTE:
      *static_cast<uint8_t*>(field) = static_cast<uint8_t>(whole & 0xFF);
      break;
    // Keeps the low 16 bits and reads them as signed: 65535 becomes -1.
    case STORE_SHORT:
      *static_cast<int16_t*>(field) = static_cast<int16_t>(static_cast<uint16_t>(whole & 0xFFFF));
      break;
    case STORE_INT:
      *static_cast<int32_t*>(field) = static_cast<int32_t>(whole);
      break;
    case STORE_FLAG:
      *static_cast<int32_t*>(field) = static_cast<int32_t>(whole & 0xFF);
      break;
    case STORE_WIDE:
      *static_cast<int64_t*>(field) = whole;
      break;
    case STORE_FLOAT:
    case STORE_TEXT:
      break;
  }
}

// The rule is checked on the text as it stands in the field, cut to key.Size, since that is what
// the program will use. A refused text is overwritten there by the key's default for this index.
void StoreText(const ConfigKey& key, int outer, void* field, const char* text) {
  char value[PATH_SIZE];
  CopyText(value, sizeof value, text);
  if (key.Format == FORMAT_MARKED_TEXT) {
    // The last character goes whatever it is: "rec_|" gives "rec_", but "rec_" typed by hand gives
    // "rec". Without the test an empty text would make length - 1 wrap around.
    const size_t length = std::strlen(value);
    if (length > 0) value[length - 1] = 0;
  }
  char* target = static_cast<char*>(field);
  CopyText(target, key.Size, value);
  if (key.Flags & KEY_FOLDER) {
    // "C:\data" becomes "C:\data\", while an empty folder stays empty instead of turning into the
    // root.
    const size_t length = std::strlen(target);
    if (length > 0 && target[length - 1] != '\\') AppendText(target, key.Size, "\\");
  }
  const bool refused = (key.Rule == RULE_FOLDER_NAME && !IsChannelFolderName(target)) ||
                       (key.Rule == RULE_NAME_PREFIX && !IsFileNamePrefix(target));
  if (refused && key.DefaultTextAt) key.DefaultTextAt(outer, target, key.Size);
}

}  // namespace

const ConfigKey* GetConfigKeys(size_t* count) {
  *count = Keys().size();
  return Keys().data();
}

// Takes the base name without an index, in exact case: "active" is found, "active3" and "Active"
// are not.
const ConfigKey* FindConfigKey(const char* section, const char* name) {
  for (const ConfigKey& key : Keys())
    if (std::strcmp(key.Section, section) == 0 && std::strcmp(key.Name, name) == 0) return &key;
  return nullptr;
}

int GetKeyOuterCount(const ConfigKey& key) {
  switch (key.Index) {
    case INDEX_CHANNEL:
      return CHANNEL_COUNT;
    case INDEX_SLOT:
      return SLOT_COUNT;
    case INDEX_PROGRAM_ROW:
      return TIME_PROGRAM_COUNT;
    default:
      return 1;
  }
}

int GetKeyInnerCount(const ConfigKey& key) {
  return key.Index == INDEX_PROGRAM_ROW ? TIME_PROGRAM_ROWS : 1;
}

// Nothing stands between the two digits of a program row, so both counts must stay at ten or
// below: program 1 with row 11 and program 11 with row 1 would both give "111".
void BuildConfigKeyName(const ConfigKey& key, int outer, int inner, char* name, size_t size) {
  switch (key.Index) {
    case INDEX_NONE:
      std::snprintf(name, size, "%s", key.Name);
      break;
    case INDEX_PROGRAM_ROW:
      std::snprintf(name, size, "%s%d%d", key.Name, outer, inner);
      break;
    default:
      std::snprintf(name, size, "%s%d", key.Name, outer);
      break;
  }
}

// The indexes aren't checked and must lie below the key's two counts. With a record, an address
// inside gConfig moves to the same offset in that record. Settings outside gConfig, such as
// gShutdown, have no place there: the caller gets the live field even then, and writing to it
// changes the running program.
void* GetConfigKeyField(const ConfigKey& key, int outer, int inner, Configuration* record) {
  char* field = static_cast<char*>(key.Field) + key.Stride * outer + key.Stride2 * inner;
  char* live = reinterpret_cast<char*>(&gConfig);
  if (record && field >= live && field < live + sizeof gConfig)
    field = reinterpret_cast<char*>(record) + (field - live);
  return field;
}

double GetConfigKeyDefault(const ConfigKey& key, int outer, int inner) {
  return key.DefaultAt ? key.DefaultAt(outer, inner) : key.Default;
}

bool IsConfigValueAllowed(const ConfigKey& key, double value) {
  // NaN would fail the comparisons below, but RULE_ANY makes none, so it has to be stopped here.
  if (!std::isfinite(value)) return false;
  // 1e39 is a finite double but too large for a float, and StoreNumber's conversion of it would be
  // undefined.
  if (key.Store == STORE_FLOAT && std::fabs(value) > FLT_MAX) return false;
  switch (key.Rule) {
    case RULE_ANY:
      return true;
    case RULE_RANGE:
      return value >= key.Min && value <= key.Max;
    case RULE_POSITIVE:
      return value > 0 && value <= key.Max;
    case RULE_AUTO_OR_RANGE:
      return value == -1 || (value >= key.Min && value <= key.Max);
    case RULE_AT_MOST:
      return value <= key.Max;
    case RULE_POWER_OF_TWO:
      return value >= key.Min && value <= key.Max && IsPowerOfTwo(value);
    case RULE_FOLDER_NAME:
    case RULE_NAME_PREFIX:
      return true;  // rules of texts
  }
  return false;
}

// For fftlength, "512" is stored, "300" stores the default 256, and a text without a number
// returns false. Text keys return true even when the default replaced the text, so true means that
// the field was written, not that the text was accepted.
bool StoreConfigKeyText(const ConfigKey& key, int outer, int inner, const char* text) {
  void* field = GetConfigKeyField(key, outer, inner, nullptr);
  if (key.Store == STORE_TEXT) {
    StoreText(key, outer, field, text);
    return true;
  }
  double value;
  if (key.Store == STORE_FLOAT) {
    if (!ParseFloatText(text, &value)) return false;
  } else {
    int32_t whole;
    if (!ParseIntegerText(text, &whole)) return false;
    value = whole;
  }
  if (!IsConfigValueAllowed(key, value)) value = GetConfigKeyDefault(key, outer, inner);
  StoreNumber(key, field, value);
  return true;
}

// The counterpart of StoreConfigKeyText, reading the live settings. "%f" writes six decimals, so
// 0.35 becomes "0.350000" and finer digits are lost.
void FormatConfigKeyValue(const ConfigKey& key, int outer, int inner, char* text, size_t size) {
  const void* field = GetConfigKeyField(key, outer, inner, nullptr);
  switch (key.Format) {
    case FORMAT_FLOAT:
      std::snprintf(text, size, "%f", static_cast<double>(*static_cast<const float*>(field)));
      break;
    case FORMAT_UNSIGNED:
      std::snprintf(text, size, "%u", static_cast<unsigned>(ReadStoredInteger(key, field)));
      break;
    case FORMAT_INT:
    case FORMAT_LONG:
      std::snprintf(text, size, "%i", static_cast<int>(ReadStoredInteger(key, field)));
      break;
    case FORMAT_MARKED_TEXT:
      // size must leave room for the mark behind the text; if it were cut off, the loader would
      // drop a real character instead.
      std::snprintf(text, size, "%s|", static_cast<const char*>(field));
      break;
    case FORMAT_TEXT:
    case FORMAT_TEXT_DIRECT:
      CopyText(text, size, static_cast<const char*>(field));
      break;
  }
}

// Takes the longest stretch of keys with one index kind and goes through the indexes outside, the
// keys inside: active0, name0 and on to timeconstant0, then active1. Sections aren't compared, so
// the [Configuration] and [Monitor] channel keys share one run. For time programs the row moves
// faster: dfrom00 to enable00, then dfrom01.
void WalkConfigKeys(ConfigKeyVisitor visit, void* context) {
  const std::vector<ConfigKey>& keys = Keys();
  size_t first = 0;
  while (first < keys.size()) {
    size_t end = first + 1;
    if (keys[first].Index != INDEX_NONE)
      while (end < keys.size() && keys[end].Index == keys[first].Index) ++end;
    const int outerCount = GetKeyOuterCount(keys[first]);
    const int innerCount = GetKeyInnerCount(keys[first]);
    for (int outer = 0; outer < outerCount; ++outer)
      for (int inner = 0; inner < innerCount; ++inner)
        for (size_t i = first; i < end; ++i) visit(keys[i], outer, inner, context);
    first = end;
  }
}
