// Loading and saving the configuration through the key table: the round trip, the reading
// rules on small fixtures, the refused values and the protected command lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <functional>
#include <cstring>
#include <set>
#include <string>

#include "settings/config_file.h"
#include "settings/config_keys.h"
#include "settings/loose_settings.h"
#include "settings/presets.h"
#include "tests/presets/settings_state.h"
#include "tests/text/fixed_clock.h"

namespace {

// Fixed folders, so that default texts built from them do not depend on the machine that runs the
// tests.
constexpr char DATA_FOLDER[] = "C:\\Users\\u\\Documents\\Quorvel Bioacoustics\\TOLVANE_DEVE\\";
constexpr char MAKER_FOLDER[] = "C:\\Users\\u\\Documents\\Quorvel Bioacoustics\\";

// Stands in for the system's data protection: reversible, but the plain text is not visible.
bool FakeProtect(const std::string& plain, std::string* blob) {
  *blob = "FAKE";
  // XOR with the same byte is its own inverse, so FakeUnprotect repeats it: 'S' (0x53) becomes
  // 0x09 and then 'S' again. The result holds bytes that are not printable, which the saved file
  // has to carry in some text form.
  for (char c : plain) *blob += static_cast<char>(c ^ 0x5A);
  return true;
}
bool FakeUnprotect(const std::string& blob, std::string* plain) {
  // A blob without the "FAKE" start counts as one protected elsewhere. The tests use this failure
  // to play a line of another user or computer.
  if (blob.compare(0, 4, "FAKE") != 0) return false;
  plain->clear();
  for (size_t i = 4; i < blob.size(); ++i) *plain += static_cast<char>(blob[i] ^ 0x5A);
  return true;
}
// SetTextProtection is given the address of this pair, so it has static lifetime and outlasts each
// test that installs it.
const TextProtection FAKE_PROTECTION = {FakeProtect, FakeUnprotect};

// Settings that live in globals of their own, outside gConfig. The round trip compares these
// beside the SettingsState, since CaptureSettings is handed only the record and the paused state.
struct LooseState {
  int32_t Paused;
  CommentSettings Comment;
  TextModuleTexts TextModules;
};

// Returns copies of the globals, so a later ApplyDefaults or load does not change what was
// captured.
LooseState CaptureLoose() { return {gPaused, gCommentSettings, gTextModules}; }

// The settings under test are globals, so the fixture sets them to the plain defaults and installs
// the fake protection before each test. Tests that loop over cases call ApplyDefaults again
// themselves, or a value left by one case could make the next one pass.
class ConfigFileTest : public FixedClockTest {
 protected:
  void SetUp() override {
    FixedClockTest::SetUp();
    SetTextProtection(&FAKE_PROTECTION);
    ApplyDefaults();
  }
  void TearDown() override {
    // The installed protection is global as well. It is taken out before the base class tears
    // down, in the reverse order of SetUp.
    SetTextProtection(nullptr);
    FixedClockTest::TearDown();
  }
  // Also called between a save and a load, so that a value found afterwards can only have come
  // from the loaded text. The paused state, the comment and the text modules are not part of
  // gConfig and are cleared one by one.
  static void ApplyDefaults() {
    FillConfigurationDefaults(&gConfig, PRESET_PLAIN, DefaultsFolders{DATA_FOLDER, MAKER_FOLDER});
    gPaused = 0;
    gCommentSettings = {};
    gTextModules = {};
  }
  static SettingsState Capture() {
    SettingsState state;
    CaptureSettings(gConfig, gPaused, &state);
    return state;
  }
  // A parse error fails the test but does not stop it; the caller goes on with whatever the
  // document holds.
  static IniDocument Parse(const std::string& text) {
    IniDocument document;
    std::string error;
    EXPECT_TRUE(ParseIniText(text.data(), text.size(), &document, &error)) << error;
    return document;
  }
  // Loads into the global settings without applying defaults first. Tests rely on this: they set
  // known values, load a text that leaves out or spoils a key, and check what is still there.
  static ConfigLoadReport Load(const std::string& text) {
    ConfigLoadReport report;
    LoadConfigurationValues(Parse(text), &report);
    return report;
  }
  // Saves into an empty document and returns the raw value, with quotes and markers as they would
  // stand in the file. Names are compared exactly here, so a section whose name ends with a blank
  // must be asked for with it. A key that is absent gives "<not written>", which tells it from a
  // key written with an empty value.
  static std::string Saved(const char* section, const char* key) {
    IniDocument document;
    ConfigSaveReport report;
    SaveConfigurationValues(document, &report);
    std::string value;
    for (const IniSection& s : document.Sections)
      if (s.Name == section)
        for (const IniLine& line : s.Lines)
          if (line.Key == key) return line.Value;
    return "<not written>";
  }
};

// Writes through the width the key table declares, because the field is only known by its address;
// a wrong width would overwrite the neighbouring field.
void SetNumber(const ConfigKey& key, void* field, int64_t value) {
  switch (key.Store) {
    case FIELD_U8: *static_cast<uint8_t*>(field) = static_cast<uint8_t>(value); break;
    case FIELD_I16: *static_cast<int16_t*>(field) = static_cast<int16_t>(value); break;
    case FIELD_U16: *static_cast<uint16_t*>(field) = static_cast<uint16_t>(value); break;
    case FIELD_I32: *static_cast<int32_t*>(field) = static_cast<int32_t>(value); break;
    case FIELD_I64: *static_cast<int64_t*>(field) = value; break;
    // Floats become multiples of a quarter, which are exact in binary and in six decimals: 1000
    // gives 250.5. The value thus survives being written as text and can be compared for equality.
    case FIELD_F32: *static_cast<float*>(field) = static_cast<float>(value) * 0.25f + 0.5f; break;
    default: break;
  }
}

// A valid value for the checked keys, different from the plain defaults.
bool SetCheckedValue(const ConfigKey& key, void* field, int n) {
  // Keys with a check would refuse an arbitrary number, and the load would then keep the default.
  // Device slots get 3 to 9, ranges their maximum or one less, and range-checked floats 0.5. False
  // means that no such check applies and the caller may store its own number.
  switch (key.Check) {
    case CHECK_POWER_OF_TWO: SetNumber(key, field, 1024); return true;
    case CHECK_DEVICE_SLOT: SetNumber(key, field, 3 + n % 7); return true;
    case CHECK_RANGE:
      if (key.Store == FIELD_F32)
        *static_cast<float*>(field) = 0.5f;
      else
        SetNumber(key, field, static_cast<int64_t>(key.Max) - n % 2);
      return true;
    default: return false;
  }
}

// Every saved key gets its own non-default value; load-only keys keep their defaults.
void SetEveryKeyToADistinctValue() {
  size_t count;
  const ConfigKey* keys = GetConfigKeys(&count);
  // Counts on over all keys and array elements, so neighbouring elements get different values and
  // a swapped index shows up in the comparison. Only the small ranges of bytes and checked keys
  // repeat.
  int n = 0;
  for (size_t i = 0; i < count; ++i) {
    const ConfigKey& key = keys[i];
    // A save does not write these keys. A value set here would be lost on the way and make the
    // round trip fail.
    if (key.Flags & KEY_LOAD_ONLY) continue;
    for (int outer = 0; outer < GetKeyOuterCount(key); ++outer)
      for (int inner = 0; inner < GetKeyInnerCount(key); ++inner, ++n) {
        void* field = GetKeyField(key, outer, inner);
        if (key.Store == FIELD_CHARS) {
          char text[64];
          // Blanks at both ends would be trimmed on reading unless the save puts quotes around the
          // text. The two text types handled next get no blanks, and marked texts only trailing
          // ones.
          std::snprintf(text, sizeof text, " %s %d ", key.Name, n);  // blanks at both ends
          if (key.Type == KEY_TEXT || key.Type == KEY_TEXT_DIRECT)
            std::snprintf(text, sizeof text, "%s%d", key.Name, n);
          if (key.Type == KEY_MARKED_TEXT)  // leading blanks are lost, trailing ones kept
            std::snprintf(text, sizeof text, "%s%d  ", key.Name, n);
          // Long texts are cut to leave room for the closing NUL: a field of 12 bytes takes 11
          // characters. The load cuts in the same way, so the text must already fit to come back
          // unchanged.
          const size_t length = std::min<size_t>(std::strlen(text), key.Size - 1u);
          std::memcpy(field, text, length);
          static_cast<char*>(field)[length] = 0;
        } else if (!SetCheckedValue(key, field, n)) {
          // Byte keys get 100 to 249, which fits eight bits without wrapping; the wider ones count
          // up from 1000.
          SetNumber(key, field, key.Type == KEY_BYTE || key.Type == KEY_UNSIGNED_BYTE
                                    ? 100 + n % 150
                                    : 1000 + n);
        }
      }
  }
}

// Fills the globals, captures them, saves to text, resets to defaults, loads the text and compares
// the two captures. A key that is saved under one name and loaded under another, or loses digits
// or blanks, appears as a difference.
TEST_F(ConfigFileTest, RoundTripRestoresEveryFieldAfterTheDefaults) {
  SetEveryKeyToADistinctValue();
  gRunTimes.TimerPeriod = 86400;
  const SettingsState saved = Capture();
  const LooseState savedLoose = CaptureLoose();

  IniDocument document;
  ConfigSaveReport saveReport;
  SaveConfigurationValues(document, &saveReport);
  EXPECT_TRUE(saveReport.Messages.empty());
  // Going through the text, instead of loading the same document again, puts quoting, line ends
  // and the parser into the loop.
  const std::string text = FormatIniText(document);

  ApplyDefaults();
  const SettingsState defaults = Capture();
  // Guards the test itself: if the defaults equalled the saved state, a load that did nothing
  // would pass.
  EXPECT_FALSE(ListSettingsDifferences(defaults, saved).empty());
  ConfigLoadReport loadReport = Load(text);
  // front() on an empty list is not reached: the streamed part of an expectation is evaluated only
  // when it fails, and then the list has an entry.
  EXPECT_TRUE(loadReport.Messages.empty()) << loadReport.Messages.front();

  const SettingsState loaded = Capture();
  const auto differences = ListSettingsDifferences(saved, loaded);
  EXPECT_TRUE(differences.empty()) << differences.front();
  const LooseState loadedLoose = CaptureLoose();
  EXPECT_EQ(loadedLoose.Paused, savedLoose.Paused);
  // Compares the bytes of the whole structure, so what stands behind the end of a text counts too.
  EXPECT_EQ(std::memcmp(&loadedLoose.Comment, &savedLoose.Comment, sizeof savedLoose.Comment), 0);
}

// [TextModules] and [SHORTCUTS] have no code of their own yet: a save writes back exactly the
// lines the last load read (blanks, quotes, comments and unknown keys included), in place of
// whatever the target held, and leaves the target's own when the load had none.
TEST_F(ConfigFileTest, SavesTheSectionsItDoesNotManageAsTheyWereRead) {
  // Holds what a normal rewrite would lose: unquoted blanks, a comment line, a key without a value
  // and a hexadecimal number.
  const std::string kept =
      "[TextModules]\r\nm0=  Rain  \r\nm3=\"Bats \"\r\n; note\r\nm11=\r\n"
      "[SHORTCUTS]\r\ne0=1234\r\ne1=0x20\r\n";
  Load("[Info]\r\ntype=TOLVANE\r\n" + kept + "[Configuration]\r\nfftlength=512\r\n");
  // The lines are kept as they were and their values are read as well: the quotes are gone here,
  // while the trailing blank inside them stays.
  EXPECT_STREQ(gTextModules.Text[3], "Bats ");
  const struct {
    const char* Target;  // the file that is saved over
    bool LoadedKept;     // the last load held the kept sections
    std::string Expected;
  } cases[] = {
      {"", true, kept},
      {"[TextModules]\r\nm0=Old\r\n[Configuration]\r\nfftlength=256\r\n", true, kept},
      {"[shortcuts]\r\ne0=9\r\n[TextModules]\r\nm5=Five\r\n", false,
       "[shortcuts]\r\ne0=9\r\n[TextModules]\r\nm5=Five\r\n"},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    // The first load without the two sections makes the program forget the kept lines, and nothing
    // loads them again. The cases that need them therefore have to come first in the table.
    if (!c.LoadedKept) Load("[Info]\r\ntype=TOLVANE\r\n");
    IniDocument document = Parse(c.Target);
    ConfigSaveReport report;
    SaveConfigurationValues(document, &report);
    std::string sections;
    // Lists the lower-case spelling too, since the third case expects the target's own header to
    // stay as it was written.
    for (const IniSection& s : document.Sections)
      if (s.Name == "TextModules" || s.Name == "SHORTCUTS" || s.Name == "shortcuts") {
        // A document with this one section lets FormatIniText give its text alone, so the sections
        // written by the save do not disturb the comparison.
        IniDocument one;
        one.Sections.push_back(s);
        sections += FormatIniText(one);
      }
    EXPECT_EQ(sections, c.Expected) << c.Target;
    char fft[16];
    // Shows that the save did write its own sections, so an unchanged target is not the result of
    // a save that did nothing.
    EXPECT_TRUE(ReadIniValue(document, "Configuration", "fftlength", fft, sizeof fft));
  }
}

// A record field that no key reaches would silently never be saved.
TEST_F(ConfigFileTest, KeyTableReachesEveryStoredRecordField) {
  // Collects the address of each element the key table leads to. A record element counts as
  // reached when a key points exactly at its first byte.
  std::set<const char*> reached;
  size_t count;
  const ConfigKey* keys = GetConfigKeys(&count);
  for (size_t i = 0; i < count; ++i)
    for (int outer = 0; outer < GetKeyOuterCount(keys[i]); ++outer)
      for (int inner = 0; inner < GetKeyInnerCount(keys[i]); ++inner)
        reached.insert(static_cast<const char*>(GetKeyField(keys[i], outer, inner)));
  // Record fields that no key has to reach. A new field that is not saved must be named here, or
  // the test fails.
  const std::set<std::string> runTimeOnly = {"RuntimeDevice", "FileNumber", "ActualSampleRate",
                                             "RuntimeBufferValue", "WavSourcePath"};
  const char* base = reinterpret_cast<const char*>(&gConfig);
  for (const RecordField& field : GetRecordFields()) {
    if (runTimeOnly.count(field.Name)) continue;
    // Walks arrays by element, so a key that covers too few channels is found. Eight elements of
    // four bytes, for example, are looked up at offsets 0, 4 and so on to 28.
    for (size_t at = 0; at < field.Size; at += field.ElementSize)
      EXPECT_TRUE(reached.count(base + field.Offset + at)) << field.Name << " at " << at;
  }
}

// A missing key normally leaves its setting alone. The texts listed here and the timer are the
// exception: they are emptied when the file does not name them, so each gets a value first.
TEST_F(ConfigFileTest, FileWithOnlyInfoEmptiesTheDirectTextsAndTheTimer) {
  for (int s = 0; s < SLOT_COUNT; ++s) std::strcpy(gConfig.CustomFilterFile[s], ".MEMS.flf");
  std::strcpy(gDailyAlarm.szLogFileRunProgramName, "a");
  std::strcpy(gDailyAlarm.szErrorReportProgramName, "b");
  std::strcpy(gDailyAlarm.MoveFiles_path, "c");
  std::strcpy(gDailyAlarm.szEmailSPLProgramName, "d");
  std::strcpy(gPlaylistSettings.PlaylistFile, "e");
  std::strcpy(gCtrlOutSettings.start, "f");
  std::strcpy(gCtrlOutSettings.end, "g");
  gRunTimes.TimerPeriod = 77;
  // Taken after the fields were filled and then changed only where emptying is expected, so the
  // comparison also proves that the load left the other settings as they were.
  SettingsState expected = Capture();
  for (int s = 0; s < SLOT_COUNT; ++s) expected.Record.CustomFilterFile[s][0] = 0;
  expected.DailyAlarm.szLogFileRunProgramName[0] = 0;
  expected.DailyAlarm.szErrorReportProgramName[0] = 0;
  expected.DailyAlarm.MoveFiles_path[0] = 0;
  expected.DailyAlarm.szEmailSPLProgramName[0] = 0;
  expected.Playlist.PlaylistFile[0] = 0;
  expected.CtrlOut.start[0] = 0;
  expected.CtrlOut.end[0] = 0;
  expected.Timers.TimerPeriod = 0;

  // Missing keys are not reported, even those whose settings are emptied.
  EXPECT_TRUE(Load("[Info]\r\ntype=TOLVANE\r\nversion=x\r\n").Messages.empty());
  const auto differences = ListSettingsDifferences(expected, Capture());
  EXPECT_TRUE(differences.empty()) << differences.front();
}

// Holds looks at the global settings after the load, and What names the rule in the failure text.
struct FixtureCase {
  const char* Text;
  const char* What;
  std::function<bool()> Holds;
};

TEST_F(ConfigFileTest, ReadsTheFixturesOfTheReadingRules) {
  // Integers are read in full and then cut to their field: 257 is 0x101 and leaves 1 in a byte,
  // and 40000 in a short becomes 40000 - 65536 = -25536. A leading 0x or 0 selects hexadecimal or
  // octal, so 010 is 8. The timer keeps 32 bits without a sign, which turns -1 into 0xFFFFFFFF. In
  // "dfrom76" the two digits are the two table indexes, 6 and 7.
  const FixtureCase cases[] = {
      {"[Configuration]\nactive3=257\n", "low 8 bits of a byte", [] { return gConfig.Active[3] == 1; }},
      {"[Configuration]\ngain0=65537\n", "low 16 bits of a short", [] { return gConfig.Gain[0] == 1; }},
      {"[Configuration]\ngain0=40000\n", "short wraps to negative", [] { return gConfig.Gain[0] == -25536; }},
      {"[Configuration]\nfAbtast0=0x5622\n", "hexadecimal", [] { return gConfig.SampleRate[0] == 22050; }},
      {"[Configuration]\nntaps0=010\n", "octal", [] { return gConfig.FirTaps[0] == 8; }},
      {"[Configuration]\nntaps0=-0x10\n", "signed hexadecimal", [] { return gConfig.FirTaps[0] == -16; }},
      {"[Configuration]\nntaps0=12abc\n", "number ends at the first unfit character", [] { return gConfig.FirTaps[0] == 12; }},
      {"[Configuration]\nntaps0=0x\n", "0x without digits reads 0", [] { return gConfig.FirTaps[0] == 0; }},
      {"[Configuration]\nntaps0=abc\n", "no number keeps the value", [] { return gConfig.FirTaps[0] == 77; }},
      {"[Configuration]\nntaps0=\n", "empty value keeps the value", [] { return gConfig.FirTaps[0] == 77; }},
      {"[Configuration]\nntaps0=\"  9 \"\n", "quoted number", [] { return gConfig.FirTaps[0] == 9; }},
      {"[Configuration]\nfpegel0=1.5e-2xyz\n", "float with exponent", [] { return gConfig.TriggerLevel[0] == 0.015f; }},
      {"[Configuration]\nfpegel0=0,5\n", "a comma ends the float", [] { return gConfig.TriggerLevel[0] == 0.0f; }},
      {"[Configuration]\nfpegel0=-.25\n", "float without leading digit", [] { return gConfig.TriggerLevel[0] == -0.25f; }},
      {"[Configuration]\nfpegel0=x1\n", "float without number", [] { return gConfig.TriggerLevel[0] == 3.0f; }},
      {"[CONFIGURATION]\nACTIVE1=1\nFAbTaSt1=48000\n", "names in capitals", [] { return gConfig.Active[1] == 1 && gConfig.SampleRate[1] == 48000; }},
      {"[Configuration]\nname0=\"  Bat detector  \"\n", "quotes keep inner blanks", [] { return std::strcmp(gConfig.Name[0], "  Bat detector  ") == 0; }},
      {"[Configuration]\nDITCTime0=123456789012345\n", "text cut to its field", [] { return std::strcmp(gConfig.DiTimeCodeText[0], "12345678901") == 0; }},
      {"[Configuration]\nfarbtab=0123456789012345678901234567890123456789\n", "palette cut to 31", [] { return std::strlen(gConfig.PaletteFile) == 31; }},
      {"[Configuration]\nfiltercustomfile2=\ndevbuffer2=0.5\n", "empty direct text, next key still read", [] { return gConfig.CustomFilterFile[2][0] == 0 && gConfig.BufferLength[2] == 0.5f; }},
      {"[FileNameMode]\nprefix=abc|\n", "marked text loses its |", [] { return std::strcmp(gFileNameSettings.prefix, "abc") == 0; }},
      {"[FileNameMode]\nprefix=abc\n", "marked text loses its last character", [] { return std::strcmp(gFileNameSettings.prefix, "ab") == 0; }},
      {"[FileNameMode]\nprefix=ab  |\n", "marked text keeps trailing blanks", [] { return std::strcmp(gFileNameSettings.prefix, "ab  ") == 0; }},
      {"[enablesoundcards ]\nchannels=1\n", "section name with its blank", [] { return gEnableSoundcards == 1; }},
      {"[enablesoundcards]\nchannels=1\n", "section name without its blank", [] { return gEnableSoundcards == 1; }},
      {"[Unknown]\nactive0=0\n[Configuration]\nbogus=1\n", "unknown sections and keys are ignored", [] { return gConfig.Active[0] == 1; }},
      {"[Configuration]\ntimer=-1\n", "timer keeps 32 bits", [] { return gRunTimes.TimerPeriod == 0xFFFFFFFFll; }},
      {"[Configuration]\ntimer=0x100000005\n", "timer drops the high bits", [] { return gRunTimes.TimerPeriod == 5; }},
      {"[Configuration]\ndfrom76=3\nenable76=1\nend7=2\n", "time program keys", [] { return gTimeIntervalTable[6][7].DayFrom == 3 && gTimeIntervalTable[6][7].Enable == 1 && gTimeProgramSpans[7][1] == 2; }},
      {"[Monitor]\nmode5=4\n[Call]\ncallno5=12\n", "monitor and call keys", [] { return gMonitorSettings.Channel[5].Mode == 4 && gCallMeasurements[5].CallNumber == 12; }},
      {"[Record]\nEnable=1\n", "paused state", [] { return gPaused == 1; }},
      {"[TextModules]\nm11=Rain\n", "text module", [] { return std::strcmp(gTextModules.Text[11], "Rain") == 0 && gTextModules.Found[11] && !gTextModules.Found[0]; }},
  };
  for (const FixtureCase& c : cases) {
    ApplyDefaults();
    // Starting values that the fixtures do not produce by themselves, so "keeps the value" (77 or
    // 3.0) can be told from "reads 0". The sound card switch starts at 0 because two cases expect
    // it to become 1.
    gConfig.FirTaps[0] = 77;
    gConfig.TriggerLevel[0] = 3.0f;
    gConfig.Active[0] = 1;
    gEnableSoundcards = 0;
    // The report is not looked at here, since some of these texts, such as a key without a number,
    // also cause a message.
    Load(c.Text);
    EXPECT_TRUE(c.Holds()) << c.What;
  }
}

struct RefusedCase {
  const char* Text;
  const char* Named;   // the message names the key
  const char* Quoted;  // and quotes the text of the file
  std::function<bool()> Kept;
};

TEST_F(ConfigFileTest, RefusesValuesThatWouldBreakLaterCode) {
  // The checks look at the number as written, before it is cut to its field: 65536 would leave 0
  // in a short, and 276 would leave 20 in a byte. For floats, 1e39 is a finite number in the file
  // but beyond the range of a float, so it would be stored as infinity. A marked text is quoted in
  // the message without its closing mark.
  const RefusedCase cases[] = {
      {"[Configuration]\nfftlength=100\n", "fftlength", "\"100\"", [] { return gConfig.FftLength == 256; }},
      {"[Configuration]\nfftlength=0\n", "fftlength", "\"0\"", [] { return gConfig.FftLength == 256; }},
      // The short field would hold 0; the message shows what the file says.
      {"[Configuration]\nfftlength=65536\n", "fftlength", "\"65536\"", [] { return gConfig.FftLength == 256; }},
      {"[Configuration]\nnbrwavehdr4=0\n", "nbrwavehdr4", "\"0\"", [] { return gConfig.BufferCount[4] == 4; }},
      {"[Configuration]\nnbrwavehdr4=-3\n", "nbrwavehdr4", "\"-3\"", [] { return gConfig.BufferCount[4] == 4; }},
      {"[Configuration]\ndevbuffer0=0\n", "devbuffer0", "\"0\"", [] { return gConfig.BufferLength[0] == 7.0f; }},
      {"[Configuration]\ndevbuffer0=nan\n", "devbuffer0", "\"nan\"", [] { return gConfig.BufferLength[0] == 7.0f; }},
      {"[Configuration]\nfAbtast1=0\n", "fAbtast1", "\"0\"", [] { return gConfig.SampleRate[1] == 44100; }},
      // A rate without a number keeps the previous one, and says so.
      {"[Configuration]\nfAbtast1=abc\n", "fAbtast1", "\"abc\"", [] { return gConfig.SampleRate[1] == 44100; }},
      {"[Configuration]\nntaps3=many\n", "ntaps3", "\"many\"", [] { return gConfig.FirTaps[3] == 64; }},
      {"[Configuration]\nfpegel6=x1\n", "fpegel6", "\"x1\"", [] { return gConfig.TriggerLevel[6] == 3.0f; }},
      // Floats that are not finite: a hold time that never ends, a level that compares false.
      {"[Configuration]\nfhold0=inf\n", "fhold0", "\"inf\"", [] { return gConfig.HoldTime[0] == 0.5f; }},
      {"[Configuration]\nfhold5=1e39\n", "fhold5", "\"1e39\"", [] { return gConfig.HoldTime[5] == 0.5f; }},
      {"[Configuration]\nfpegel6=-nan\n", "fpegel6", "\"-nan\"", [] { return gConfig.TriggerLevel[6] == 3.0f; }},
      {"[Configuration]\nid0=20\n", "id0", "\"20\"", [] { return gConfig.DeviceSlot[0] == 0; }},
      {"[Configuration]\nid7=276\n", "id7", "\"276\"", [] { return gConfig.DeviceSlot[7] == 2; }},
      {"[Configuration]\ntriggertype2=200\n", "triggertype2", "\"200\"", [] { return gConfig.TriggerSource[2] == 0; }},
      {"[MultiChannelSoundcard]\nchannels=9\n", "channels", "\"9\"", [] { return gMultiChannelSoundcard == 0; }},
      {"[Configuration]\nname0=..\\..\\Windows\n", "name0", "\"..\\..\\Windows\"", [] { return std::strcmp(gConfig.Name[0], "Keep") == 0; }},
      {"[Configuration]\nname0=a/b\n", "name0", "\"a/b\"", [] { return std::strcmp(gConfig.Name[0], "Keep") == 0; }},
      {"[Configuration]\nname0=C:evil\n", "name0", "\"C:evil\"", [] { return std::strcmp(gConfig.Name[0], "Keep") == 0; }},
      {"[Configuration]\nname4=..\n", "name4", "\"..\"", [] { return std::strcmp(gConfig.Name[4], "Keep") == 0; }},
      {"[Configuration]\nname4=\" . \"\n", "name4", "\" . \"", [] { return std::strcmp(gConfig.Name[4], "Keep") == 0; }},
      {"[Configuration]\nname4=\"   \"\n", "name4", "\"   \"", [] { return std::strcmp(gConfig.Name[4], "Keep") == 0; }},
      {"[Configuration]\nname4=a\x01z\n", "name4", "\"a\x01z\"", [] { return std::strcmp(gConfig.Name[4], "Keep") == 0; }},
      {"[FileNameMode]\nprefix=x?y|\n", "prefix", "\"x?y\"", [] { return std::strcmp(gFileNameSettings.prefix, "T") == 0; }},
      {"[FileNameMode]\nsubfolderprefix=a\\b|\n", "subfolderprefix", "\"a\\b\"", [] { return std::strcmp(gFileNameSettings.subfolderprefix, "B") == 0; }},
  };
  for (const RefusedCase& c : cases) {
    ApplyDefaults();
    // The previous values that the Kept checks look for. They must be set after ApplyDefaults and
    // agree with the table above. The two prefixes, "T" and "B", are not set here and come from
    // the defaults.
    gConfig.FftLength = 256;
    gConfig.BufferCount[4] = 4;
    gConfig.BufferLength[0] = 7.0f;
    gConfig.SampleRate[1] = 44100;
    gConfig.FirTaps[3] = 64;
    gConfig.TriggerLevel[6] = 3.0f;
    gConfig.HoldTime[0] = gConfig.HoldTime[5] = 0.5f;
    gConfig.DeviceSlot[0] = 0;
    gConfig.DeviceSlot[7] = 2;
    gConfig.TriggerSource[2] = 0;
    gMultiChannelSoundcard = 0;
    std::strcpy(gConfig.Name[0], "Keep");
    std::strcpy(gConfig.Name[4], "Keep");
    const ConfigLoadReport report = Load(c.Text);
    EXPECT_TRUE(c.Kept()) << c.Text;
    // An assertion, because the next lines read Messages[0]. Exactly one message also means that
    // nothing else in the short text was refused.
    ASSERT_EQ(report.Messages.size(), 1u) << c.Text;
    EXPECT_NE(report.Messages[0].find(c.Named), std::string::npos) << report.Messages[0];
    EXPECT_NE(report.Messages[0].find(c.Quoted), std::string::npos) << report.Messages[0];
    EXPECT_NE(report.Messages[0].find("previous value is kept"), std::string::npos) << report.Messages[0];
  }
}

// The whole literal, NUL bytes included.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
  // The array length gives the size, less one for the closing NUL. Building the string from a
  // plain pointer would stop at the first NUL inside the text and leave nothing to test.
  return std::string(text, N - 1);
}

// A NUL byte inside a value, or a text longer than the read buffer, would be read cut short
// ("fu0=150<NUL>00" as 150 Hz) and saved so: both are refused like other bad values.
TEST_F(ConfigFileTest, RefusesValuesThatWouldBeReadCutShort) {
  // 1048576 characters, far beyond the 2047 that a value may have.
  const std::string longName(1 << 20, 'x');
  // The first literal is split after its \0 because the zeros that follow would otherwise belong
  // to the same octal escape, and the value would lose two of its digits.
  const struct {
    std::string Text;
    const char* Named;
    const char* Why;
    std::function<bool()> Kept;
  } cases[] = {
      {Bytes("[Configuration]\nfu0=150\0" "00.000000\n"), "fu0", "NUL byte",
       [] { return gConfig.TriggerFreqLow[0] == 20000.0f; }},
      {Bytes("[Configuration]\nname0=ab\0cd\n"), "name0", "NUL byte",
       [] { return std::strcmp(gConfig.Name[0], "Keep") == 0; }},
      {"[Configuration]\nname0=" + longName + "\n", "name0", "longer than 2047 characters",
       [] { return std::strcmp(gConfig.Name[0], "Keep") == 0; }},
      {Bytes("[FileNameMode]\nprefix=T\0x|\n"), "prefix", "NUL byte",
       [] { return std::strcmp(gFileNameSettings.prefix, "P") == 0; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Named);
    ApplyDefaults();
    // Known previous values, different from what the cut texts would give (150, "ab" and "T"), so
    // a value read short cannot pass for a kept one.
    gConfig.TriggerFreqLow[0] = 20000.0f;
    std::strcpy(gConfig.Name[0], "Keep");
    std::strcpy(gFileNameSettings.prefix, "P");
    const ConfigLoadReport report = Load(c.Text);
    EXPECT_TRUE(c.Kept());
    ASSERT_EQ(report.Messages.size(), 1u);
    EXPECT_NE(report.Messages[0].find(c.Named), std::string::npos) << report.Messages[0];
    EXPECT_NE(report.Messages[0].find(c.Why), std::string::npos) << report.Messages[0];
    EXPECT_NE(report.Messages[0].find("previous value is kept"), std::string::npos);
    // The refused name has a million characters, so a message that quoted it whole would be far
    // longer than this.
    EXPECT_LT(report.Messages[0].size(), 400u) << "the message shows the start only";
  }
  // 2047 characters still fit the buffer and the name.
  ApplyDefaults();
  // The longest accepted value: one character more would be refused, as above. It is stored whole,
  // without a message.
  const ConfigLoadReport fits = Load("[Configuration]\nname0=" + std::string(2047, 'y') + "\n");
  EXPECT_TRUE(fits.Messages.empty());
  EXPECT_EQ(std::strlen(gConfig.Name[0]), 2047u);
}

// Values that files hold and the program can use: read without a message. An overlap code of
// 16 has no entry in the dialogs but is kept; monitoring start refuses it where it would be used.
TEST_F(ConfigFileTest, KeepsValuesThatFilesHold) {
  // The counterpart of the refusals, at their borders. Slots 252 and 255 pass although 20 does
  // not, and dots are fine in a channel name as long as something other than dots and blanks is
  // there. Prefixes may be empty or only dots, which a channel name may not.
  const FixtureCase cases[] = {
      {"[Configuration]\nid0=252\nid3=255\n", "placeholder slots", [] { return gConfig.DeviceSlot[0] == 252 && gConfig.DeviceSlot[3] == 255; }},
      {"[Configuration]\nname2=Site A..B\n", "two dots inside a name", [] { return std::strcmp(gConfig.Name[2], "Site A..B") == 0; }},
      {"[Configuration]\nname6=...x\n", "a name that begins with dots", [] { return std::strcmp(gConfig.Name[6], "...x") == 0; }},
      {"[Configuration]\nname0=Bat 1 (left)\n", "blanks and brackets", [] { return std::strcmp(gConfig.Name[0], "Bat 1 (left)") == 0; }},
      {"[Configuration]\nfftlength=4096\noverlap=8\n", "largest FFT", [] { return gConfig.FftLength == 4096 && gConfig.Overlap == 8; }},
      {"[Configuration]\noverlap=16\n", "overlap code 16", [] { return gConfig.Overlap == 16; }},
      {"[Configuration]\noverlap=3\n", "an overlap code of no dialog", [] { return gConfig.Overlap == 3; }},
      {"[FileNameMode]\nsubfolderprefix=..|\nprefix=.|\n", "dots in prefixes", [] { return std::strcmp(gFileNameSettings.subfolderprefix, "..") == 0 && std::strcmp(gFileNameSettings.prefix, ".") == 0; }},
      {"[FileNameMode]\nprefix=|\n", "an empty prefix", [] { return gFileNameSettings.prefix[0] == 0; }},
      {"[Configuration]\nfhold4=-0.25\nfpegel1=1e-30\n", "finite floats of any size", [] { return gConfig.HoldTime[4] == -0.25f && gConfig.TriggerLevel[1] == 1e-30f; }},
  };
  for (const FixtureCase& c : cases) {
    ApplyDefaults();
    const ConfigLoadReport report = Load(c.Text);
    EXPECT_TRUE(c.Holds()) << c.What;
    EXPECT_TRUE(report.Messages.empty()) << c.What << ": " << report.Messages.front();
  }
}

// Puts values at the edges of their fields and checks the exact text of each. Unsigned fields must
// not turn negative (0xFFFF is written as 65535, and 200 in a byte stays 200), and floats have six
// decimals.
TEST_F(ConfigFileTest, WritesTheValueForms) {
  gConfig.WlzhFlags[3] = 0xFFFF;
  gConfig.Gain[1] = -2;
  gConfig.TriggerLevel[0] = 0.1f;
  gConfig.Display = 200;
  gRunTimes.TimerPeriod = 0x1FFFFFFFFll;
  std::strcpy(gFileNameSettings.prefix, "ab  ");
  std::strcpy(gCtrlOutSettings.start, " run.exe ");
  gPaused = 1;
  EXPECT_EQ(Saved("Configuration", "WLZHFlags3"), "65535");
  EXPECT_EQ(Saved("Configuration", "gain1"), "-2");
  EXPECT_EQ(Saved("Configuration", "fpegel0"), "0.100000");
  EXPECT_EQ(Saved("Configuration", "display"), "200");
  // Only the low 32 bits of 0x1FFFFFFFF are written, as a signed number: 0xFFFFFFFF is -1. Reading
  // -1 gives 0xFFFFFFFF again, so the timer comes back as its low 32 bits.
  EXPECT_EQ(Saved("Configuration", "timer"), "-1");
  // The closing mark protects the trailing blanks. Reading removes the last character whatever it
  // is, so a text saved without the mark would lose a letter.
  EXPECT_EQ(Saved("FileNameMode", "prefix"), "ab  |");
  // Ordinary texts with blanks at the ends are kept by quotes instead of a mark.
  EXPECT_EQ(Saved("CtrlOut", "start"), "\" run.exe \"");
  EXPECT_EQ(Saved("Record", "Enable"), "1");
  EXPECT_EQ(Saved("enablesoundcards ", "channels"), "0");
  EXPECT_EQ(Saved("PlayMode", "playbutton"), "<not written>");
  EXPECT_EQ(Saved("USVWizard", "channels"), "<not written>");
  EXPECT_EQ(Saved("Configuration", "EmailSPL_lowsignalthreshold").empty(), false);
}

TEST_F(ConfigFileTest, FloatsUseAPointWhateverTheLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied into a string because a later setlocale call may overwrite the text the pointer leads
  // to.
  const std::string saved = old ? old : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "German"))
    GTEST_SKIP() << "no locale with a decimal comma";
  double value = 0;
  // In a locale with a decimal comma the C library's own conversion would stop at the point and
  // read 2. The file has to mean the same on each computer.
  EXPECT_TRUE(ParseIniFloat("2.5", &value));
  EXPECT_EQ(value, 2.5);
  EXPECT_EQ(FormatIniFloat(2.5), "2.500000");
  // The locale belongs to the whole process, so it is put back for the tests that follow. The
  // checks above do not abort the test, so this line is reached even when one fails.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

// Follows a command line with a password through a save and a load, then an unprotected line of an
// older file, then a save without any protection. The password must not appear in the written text
// in any of them.
TEST_F(ConfigFileTest, CommandLinesWithPasswordsAreStoredProtected) {
  // The blanks at both ends must come back too, as the comparison after the load is exact.
  const char line[] = " Thirdparty\\SwithMail.exe -u me -pass Secret123 ";
  std::strcpy(gDailyAlarm.szLogFileRunProgramName, line);
  std::strcpy(gDailyAlarm.szErrorReportProgramName, line);
  std::strcpy(gDailyAlarm.szEmailSPLProgramName, "");
  IniDocument document;
  ConfigSaveReport saveReport;
  SaveConfigurationValues(document, &saveReport);
  const std::string text = FormatIniText(document);
  EXPECT_EQ(text.find("Secret123"), std::string::npos);
  EXPECT_NE(text.find(std::string("szLogFileRunProgramName=") + PROTECTED_TEXT_MARKER), std::string::npos);
  // An empty line has nothing to protect and is written as plain empty quotes, without the marker.
  EXPECT_NE(text.find("szEmailSPLProgramName=\"\""), std::string::npos);

  // Clears the command lines, so the texts found below come from the file and had to pass through
  // FakeUnprotect.
  ApplyDefaults();
  EXPECT_TRUE(Load(text).Messages.empty());
  EXPECT_STREQ(gDailyAlarm.szLogFileRunProgramName, line);
  EXPECT_STREQ(gDailyAlarm.szErrorReportProgramName, line);

  // A plain line of an older file is read as it is, and written back protected.
  Load("[Configuration]\nszEmailSPLProgramName=\" mail.exe -pass Old \"\n");
  EXPECT_STREQ(gDailyAlarm.szEmailSPLProgramName, " mail.exe -pass Old ");
  EXPECT_EQ(Saved("Configuration", "szEmailSPLProgramName").find("Old"), std::string::npos);

  // Without protection the line is not written at all, never in the clear.
  SetTextProtection(nullptr);
  std::strcpy(gDailyAlarm.szLogFileRunProgramName, line);
  // Leaves one line that needs protection, so the single message expected below belongs to it.
  gDailyAlarm.szErrorReportProgramName[0] = gDailyAlarm.szEmailSPLProgramName[0] = 0;
  ConfigSaveReport unprotected;
  IniDocument plain;
  SaveConfigurationValues(plain, &unprotected);
  EXPECT_EQ(FormatIniText(plain).find("Secret123"), std::string::npos);
  EXPECT_EQ(unprotected.Messages.size(), 1u);
}

// A protected line of another Windows user or computer cannot be read here. The line stays
// empty (not run) and the load tells it as a notice, not among the refused values (those are
// shown in a box, which would hold an unattended start). Saves keep the stored value, also
// when the saver has no protection, until a new line is entered; the next load forgets it.
TEST_F(ConfigFileTest, UnreadableProtectedLinesStayInTheFileUntilANewOneIsEntered) {
  // Carries the marker, but its content does not begin as FakeProtect's blobs do, so unprotecting
  // it fails.
  const std::string foreign = std::string(PROTECTED_TEXT_MARKER) + "00FF";
  const ConfigLoadReport report = Load(
      "[Configuration]\nszErrorReportProgramName=" + foreign + "\nszEmailSPLProgramName=" + foreign +
      "\nszLogFileRunProgramName=\"run.exe\"\nfftlength=x\n");
  EXPECT_STREQ(gDailyAlarm.szErrorReportProgramName, "");
  EXPECT_STREQ(gDailyAlarm.szEmailSPLProgramName, "");
  EXPECT_STREQ(gDailyAlarm.szLogFileRunProgramName, "run.exe");
  // The invalid FFT length is there on purpose: it shows that refused values and unreadable lines
  // go to separate lists in the same load.
  ASSERT_EQ(report.Messages.size(), 1u) << "only the refused FFT length";
  EXPECT_NE(report.Messages[0].find("fftlength"), std::string::npos);
  ASSERT_EQ(report.Notices.size(), 2u);
  // The wording is checked in full because it tells the user which line is affected, that it is
  // not run and what happens to the stored value.
  EXPECT_EQ(report.Notices[0],
            "The error report command line ([Configuration] szErrorReportProgramName) could not be "
            "read: it was protected by another Windows user or on another computer. It is not run; "
            "the configuration file keeps it until a new one is entered.");
  EXPECT_NE(report.Notices[1].find("signal level e-mail command line"), std::string::npos);

  // Saved twice because the first save must not use up the stored value.
  for (int save = 0; save < 2; ++save) {
    EXPECT_EQ(Saved("Configuration", "szErrorReportProgramName"), foreign) << save;
    EXPECT_EQ(Saved("Configuration", "szEmailSPLProgramName"), foreign) << save;
  }
  SetTextProtection(nullptr);
  // The stored text is written back as it is, so this needs no protection, unlike a line that was
  // entered in the clear.
  EXPECT_EQ(Saved("Configuration", "szErrorReportProgramName"), foreign);
  SetTextProtection(&FAKE_PROTECTION);

  std::strcpy(gDailyAlarm.szErrorReportProgramName, "mail.exe -pass New");
  const std::string entered = Saved("Configuration", "szErrorReportProgramName");
  EXPECT_NE(entered, foreign);
  // rfind from position 0 can only match at the start, so this checks that the value begins with
  // the marker.
  EXPECT_EQ(entered.rfind(PROTECTED_TEXT_MARKER, 0), 0u) << entered;
  EXPECT_EQ(entered.find("New"), std::string::npos);
  // Emptying the line after a new one was saved must not bring the foreign value back. The other
  // command line was not touched and still has its own.
  gDailyAlarm.szErrorReportProgramName[0] = 0;
  EXPECT_EQ(Saved("Configuration", "szErrorReportProgramName"), "\"\"") << "the old one is gone";
  EXPECT_EQ(Saved("Configuration", "szEmailSPLProgramName"), foreign);

  EXPECT_TRUE(Load("[Configuration]\nname0=Other file\n").Notices.empty());
  // The file loaded last did not hold the foreign line, so the save writes an empty one. Otherwise
  // a value from one file would end up in another.
  EXPECT_EQ(Saved("Configuration", "szEmailSPLProgramName"), "\"\"");
}

// A file damaged by Windows' writer (it drops the blank at the end of four section names)
// and by saves that added the section again each time: the values read are the first copy's,
// and a save leaves one section of each, under its name with the blank.
TEST_F(ConfigFileTest, SaveMergesTheCopiesOfSectionsWhoseBlankWasDropped) {
  // Each name ends with the blank that was dropped in the damaged copies.
  const char* const names[] = {"enablesoundcards ", "enablefilesizech ", "enabledecimation ",
                               "WLZHIgnoreGetOverlappedError "};
  std::string text = "[Info]\r\ntype=TOLVANE\r\n";
  // Copies 0 and 1 have the header without the blank and copy 2 has it with the blank. Only copy 0
  // has the value 1, so reading a later copy, even the one with the correct name, would give 0 and
  // fail.
  for (int copy = 0; copy < 3; ++copy)
    for (const char* name : names) {
      const std::string trimmed(name, std::strlen(name) - 1);
      text += "[" + (copy == 2 ? std::string(name) : trimmed) + "]\r\n";
      text += std::string(std::strcmp(name, names[3]) == 0 ? "enable" : "channels") + "=" +
              (copy == 0 ? "1" : "0") + "\r\n";
    }
  IniDocument document = Parse(text);
  ConfigLoadReport report;
  // Loads from the document itself because the same document is saved over below; the Load helper
  // would keep its parsed copy to itself.
  LoadConfigurationValues(document, &report);
  EXPECT_EQ(gEnableSoundcards, 1);
  EXPECT_EQ(gEnableFileSizeCh, 1);
  EXPECT_EQ(gEnableDecimation, 1);
  EXPECT_EQ(gWlzhIgnoreOverlappedError, 1);
  ConfigSaveReport saveReport;
  SaveConfigurationValues(document, &saveReport);
  const std::string saved = FormatIniText(document);
  for (const char* name : names) {
    const std::string trimmed(name, std::strlen(name) - 1);
    // The good header must be found exactly once and the one without the blank not at all. The
    // line after the header must hold the first copy's value.
    const std::string header = "[" + std::string(name) + "]\r\n";
    const size_t at = saved.find(header);
    ASSERT_NE(at, std::string::npos) << name;
    EXPECT_EQ(saved.find(header, at + 1), std::string::npos) << name << " is there twice";
    EXPECT_EQ(saved.find("[" + trimmed + "]"), std::string::npos) << name;
    const std::string key = std::strcmp(name, names[3]) == 0 ? "enable" : "channels";
    // The four characters added to the key's length are "=1" and the line end.
    EXPECT_EQ(saved.compare(at + header.size(), key.size() + 4, key + "=1\r\n"), 0) << name;
  }
}

// Section and key names match in any case, but the value does not: "tolvane" is another type.
// Quotes around the value and a UTF-8 byte order mark before the first section are accepted, and
// an empty type counts as missing.
TEST_F(ConfigFileTest, TypeCheck) {
  EXPECT_EQ(CheckConfigurationDocumentType(Parse("[Info]\ntype=TOLVANE\n")), CONFIG_TYPE_OK);
  EXPECT_EQ(CheckConfigurationDocumentType(Parse("[INFO]\nTYPE=\"TOLVANE\"\n")), CONFIG_TYPE_OK);
  EXPECT_EQ(CheckConfigurationDocumentType(Parse("\xEF\xBB\xBF[Info]\r\ntype=TOLVANE\r\n")), CONFIG_TYPE_OK);
  EXPECT_EQ(CheckConfigurationDocumentType(Parse("[Info]\ntype=tolvane\n")), CONFIG_TYPE_OTHER);
  EXPECT_EQ(CheckConfigurationDocumentType(Parse("[Info]\ntype=\n")), CONFIG_TYPE_MISSING);
  EXPECT_EQ(CheckConfigurationDocumentType(Parse("[Configuration]\nactive0=1\n")), CONFIG_TYPE_MISSING);
  // A saved file that lost its last line end is read for what it holds, the last line too.
  Load("[Info]\r\ntype=TOLVANE\r\nversion=1\r\n[Configuration]\r\nfftlength=512");
  EXPECT_EQ(gConfig.FftLength, 512);
}

// A whole name becomes a folder by itself, so it must not be empty or consist of dots and blanks
// only. A part is joined to other text, so these are allowed there. Path separators, colons,
// wildcards, quotes, angle brackets, bars and control characters are refused in both.
TEST(ConfigNames, WholeNamesAndNameParts) {
  const struct {
    const char* Name;
    bool Whole;  // a channel name (one folder)
    bool Part;   // a prefix
  } cases[] = {
      {"Bat 1 (left)", true, true}, {"Site A..B", true, true}, {"x..y", true, true},
      {"..x", true, true},          {".hidden", true, true},   {"", false, true},
      {"   ", false, true},         {".", false, true},        {"..", false, true},
      {"...", false, true},         {" .. ", false, true},     {"a\\b", false, false},
      {"a/b", false, false},        {"..\\x", false, false},  {"a:b", false, false},
      {"a*", false, false},         {"a?", false, false},      {"a\"", false, false},
      {"a<", false, false},         {"a>", false, false},      {"a|", false, false},
      {"a\tb", false, false},       {"a\x1f", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsSafeNameComponent(c.Name), c.Whole) << "[" << c.Name << "]";
    EXPECT_EQ(IsSafeNamePart(c.Name), c.Part) << "[" << c.Name << "]";
  }
}

// The base comes from the prefix and reading ends at the first character that does not fit: "019"
// is octal, stops at the 9 and gives 1. "0xg" still counts as a number because its leading 0 was
// read, while a lone sign does not.
TEST(IniNumbers, IntegerLiteralsAsTheCRuntimeReadsThem) {
  const struct {
    const char* Text;
    bool Found;
    int64_t Value;
  } cases[] = {{"42", true, 42},     {"-42", true, -42}, {"+7", true, 7},      {"0x1F", true, 31},
               {"0X1f", true, 31},   {"017", true, 15},  {"019", true, 1},     {"0", true, 0},
               {"", false, 0},       {"-", false, 0},    {"x12", false, 0},    {"0xg", true, 0},
               {"12 34", true, 12}};
  for (const auto& c : cases) {
    // A start value that no case expects, so a result that was never stored is noticed.
    int64_t value = -999;
    EXPECT_EQ(ParseIniInteger(c.Text, &value), c.Found) << c.Text;
    // For texts without a number only the return value is checked, not what happens to the output.
    if (c.Found) {
      EXPECT_EQ(value, c.Value) << c.Text;
    }
  }
}

}  // namespace
