// The configuration file: the order and form in which every key is written, a round trip of a
// record whose every value is set, what bad values become, and the "%i" number forms.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include "legacy/settings/command_line.h"
#include "legacy/settings/config_file.h"
#include "legacy/settings/config_keys.h"
#include "legacy/settings/configuration.h"
#include "legacy/settings/defaults.h"
#include "legacy/settings/time_programs.h"
#include "tests/ines_core/full_configuration.h"
#include "tests/ines_core/memory_profile.h"
#include "tests/ines_core/save_order.h"

namespace {

// Ends in a backslash, as the default base directory is expected to equal it unchanged and the log
// file name is appended directly.
constexpr char kDocuments[] = "C:\\Users\\field\\Documents\\Quorvel Bioacoustics\\";

// The settings are globals shared by all tests, so each test starts from the defaults and from no
// remembered command line directory. Values that the defaults leave alone can still carry over
// from an earlier test.
class ConfigFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ApplyConfigurationDefaultsTo(&gConfig, kDocuments);
    ForgetCommandLineBaseDirectory();
  }

  // Loads a file of the given keys over the current values.
  void Load(std::initializer_list<std::tuple<const char*, const char*, const char*>> keys) {
    MemoryProfile file;
    // Keys that are not listed stay absent from the file, and a load leaves their fields as they
    // are.
    for (const auto& [section, key, value] : keys) file.Set(section, key, value);
    LoadConfigurationKeys(file.Access());
  }
};

TEST_F(ConfigFileTest, SaveWritesEveryKeyOnceInTheFilesOrder) {
  MemoryProfile file;
  SaveConfigurationKeys(file.Access());
  const KeyList expected = ExpectedSaveOrder();
  // The count is checked first: it catches a key written twice or left out, and keeps the indexing
  // below within both lists.
  ASSERT_EQ(file.Writes.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(file.Writes[i], expected[i]) << "write " << i;
}

// Floating point values are written with six decimals and integers plainly, sign included. In the
// time program keys the first digit is the program and the second the row. The file name prefix
// gets a closing "|", which the load takes off again.
TEST_F(ConfigFileTest, SaveWritesTheNumberFormsOfTheFile) {
  FillConfigurationWithOwnValues();
  MemoryProfile file;
  SaveConfigurationKeys(file.Access());
  const struct {
    const char* Section;
    const char* Key;
    const char* Value;
  } cases[] = {
      {"Configuration", "fpegel3", "15.500000"},
      {"Configuration", "filenumber5", "-3"},
      {"Configuration", "gain0", "-5"},
      {"Configuration", "fAbtast10", "54100"},
      {"Configuration", "outfAbtast2", "-10000"},
      {"Configuration", "display", "1"},
      {"Configuration", "timer", "900"},
      {"Configuration", "basedirectory", "D:\\Field data\\Site 4 (reed bed)\\"},
      {"Configuration", "dfrom01", "9"},   // program 0, row 1
      {"Configuration", "hto10", "5"},     // program 1, row 0
      {"Configuration", "deviceid7", "10"},
      {"Monitor", "timeconstant1", "0.031250"},
      {"Monitor", "moninterval", "1.500000"},
      {"Record", "Enable", "1"},
      {"FileNameMode", "prefix", "Site4_|"},
      {"MaxFileSize", "minutes", "12.500000"},
      {"Playlist", "file", "C:\\Lists\\night playlist.txt"},
      {"CtrlOut", "start", "app;topic;item;start"},
  };
  // Get returns "<missing>" for a key that was not written, so an absent key fails here with its
  // name.
  for (const auto& c : cases) EXPECT_EQ(file.Get(c.Section, c.Key), c.Value) << c.Key;
  // The playback slot's device number is read but never written.
  EXPECT_EQ(file.Get("Configuration", "deviceid10"), "<missing>");
  // Index 7 is the last one written in the cases above; 8 is already left out.
  EXPECT_EQ(file.Get("Configuration", "deviceid8"), "<missing>");
}

// Saves a record, overwrites every value, loads the file and compares. A key that is saved but not
// loaded, or the reverse, shows up as a difference.
TEST_F(ConfigFileTest, RoundTripOfAFullySetRecord) {
  FillConfigurationWithOwnValues();
  const ConfigurationSnapshot saved = TakeConfigurationSnapshot();
  MemoryProfile file;
  SaveConfigurationKeys(file.Access());

  ApplyConfigurationDefaultsTo(&gConfig, kDocuments);
  // The defaults skip some values, such as gPaused. Those would still hold what was saved, and a
  // key lost for one of them would go unnoticed.
  SetKeptValuesApart();
  // Proves that the record really differs before the load; otherwise the final comparison would
  // pass even if the load did nothing.
  ASSERT_NE(FirstSnapshotDifference(TakeConfigurationSnapshot(), saved), "");

  LoadConfigurationKeys(file.Access());
  EXPECT_EQ(FirstSnapshotDifference(TakeConfigurationSnapshot(), saved), "");
}

TEST_F(ConfigFileTest, DefaultsAreThoseOfTheFileDescription) {
  // Every field is first given another value, so a field that the defaults forget to set is caught
  // instead of matching by chance.
  FillConfigurationWithOwnValues();
  ApplyConfigurationDefaultsTo(&gConfig, kDocuments);
  const Configuration& r = gConfig;
  EXPECT_EQ(r.Active[0], 1);
  // Only channel 0 is active by default.
  for (int c = 1; c < 8; ++c) EXPECT_EQ(r.Active[c], 0);
  // Default names count from 1, so index 6 is "channel7".
  EXPECT_STREQ(r.Name[6], "channel7");
  EXPECT_EQ(r.DeviceSlot[2], 0);
  EXPECT_EQ(r.TriggerLevel[4], 10.0f);
  EXPECT_EQ(r.TriggerFreqHigh[1], 250000.0f);
  EXPECT_EQ(r.HoldTime[7], 1.0f);
  EXPECT_EQ(r.EntropyLimit[3], 0.35f);
  EXPECT_EQ(r.Energy[5], 1);
  EXPECT_EQ(r.FreqRange[5], 1);
  EXPECT_EQ(r.Increment[5], 1);
  EXPECT_EQ(r.Gain[2], 1);
  EXPECT_EQ(r.SampleRate[10], 22050);
  EXPECT_EQ(r.SampleFormat[9], 1);
  EXPECT_EQ(r.BufferLength[4], 0.2f);
  EXPECT_EQ(r.BufferedTime[4], 0.6f);
  EXPECT_EQ(r.BufferCount[4], 4);
  EXPECT_EQ(r.OutSampleRate[3], -22050);
  EXPECT_EQ(r.OutFormat[3], 2);
  EXPECT_EQ(r.FftLength, 256);
  EXPECT_EQ(r.Enlarge, 1);
  EXPECT_EQ(r.Display, 2);
  EXPECT_EQ(r.DispRangeSpectrogram, 250.0f);
  EXPECT_EQ(r.DispSpectrogramContrast, 40.0f);
  EXPECT_STREQ(r.BaseDirectory, kDocuments);
  // This path is not in the record itself but is derived from the same documents folder.
  EXPECT_EQ(std::string(gPlaybackLogPath), std::string(kDocuments) + "playback.log");
  EXPECT_EQ(gShutdown.Hour, 22);
  EXPECT_EQ(gIntervalTimerPeriod, 3600);
  EXPECT_EQ(gDioDevice, 1);
  EXPECT_EQ(gMonitorSettings[6].Decimation, -1);
  EXPECT_EQ(gMonitorSettings[6].Centre, 40000);
  EXPECT_EQ(gMonitorSettings[6].SayFrequency, 2);
  EXPECT_EQ(gMonitorSettings[6].TimeConstant, 0.003f);
  EXPECT_EQ(gMonitorOptions.MonitorFilter, -1);
  EXPECT_EQ(gMonitorOptions.Interval, 2.0f);
  EXPECT_EQ(gResetButtonsOnStop, 1);
  EXPECT_EQ(gGridEnabled, 1);
  EXPECT_EQ(gMaxFileMinutes, 30.0f);
  EXPECT_EQ(gPlaylistSettings.Dt2, 10.0f);
  EXPECT_STREQ(gFileNameSettings.Prefix, "T");
  EXPECT_EQ(gFileNameSettings.Track, 1);
  EXPECT_EQ(gFileNameSettings.Digits, 7);
  EXPECT_EQ(gFileNameSettings.PrefixOnly, 1);
  EXPECT_EQ(gCtrlOutSettings.Action, 0);
  EXPECT_STREQ(gCtrlOutSettings.Start, "");
  // Not touched by the defaults.
  EXPECT_EQ(gPaused, 1);
  // Like gPaused, this and the device type still hold the values they had before the defaults were
  // applied.
  EXPECT_EQ(gSaveCommentLabel, 1);
  EXPECT_EQ(r.DeviceType[0], 2);
}

// A bad value takes the key's default; a text without a number leaves the field as it was.
TEST_F(ConfigFileTest, BadValuesAndWhatTheyBecome) {
  // Range checks apply to the number as read, before it is narrowed to the field: "266" for id3
  // gives the default 0, not the 10 that its low eight bits would make. Numbers that are not
  // finite or do not fit, such as "nan", "1e400" and "99999999999", leave the field alone. Limits
  // are tried on both sides, as with 134 accepted and 135 refused for nbrwavehdr0.
  const struct {
    const char* Section;
    const char* Key;
    const char* Text;
    // Has to differ from the key's default, or a kept value and a default could not be told apart.
    double Before;
    // Where a key has no rule this is the truncated number: 70000 in the 16-bit gain is 70000 -
    // 65536 = 4464, and 257 in the 8-bit active flag is 1.
    double After;
    // The default can depend on the index: hour 24 in "hfrom00" becomes 8, but in "hfrom01" it
    // becomes -1. The table is indexed by row and then program, the reverse of the digits in the
    // key, so "dto52" is read from [2][5].
    double (*Read)();
  } cases[] = {
      {"Configuration", "id3", "11", 5, 0, [] { return double(gConfig.DeviceSlot[3]); }},
      {"Configuration", "id3", "266", 5, 0, [] { return double(gConfig.DeviceSlot[3]); }},
      {"Configuration", "id3", "10", 5, 10, [] { return double(gConfig.DeviceSlot[3]); }},
      {"Configuration", "id3", "abc", 5, 5, [] { return double(gConfig.DeviceSlot[3]); }},
      {"Configuration", "triggertype6", "59", 30, 0, [] { return double(gConfig.TriggerSource[6]); }},
      // The board's channel code names channels 1..99 in two digits.
      {"Configuration", "channel3", "99", 5, 0, [] { return double(gConfig.DeviceChannel[3]); }},
      {"Configuration", "channel3", "355", 5, 0, [] { return double(gConfig.DeviceChannel[3]); }},
      {"Configuration", "channel3", "-1", 5, 0, [] { return double(gConfig.DeviceChannel[3]); }},
      {"Configuration", "channel3", "98", 5, 98, [] { return double(gConfig.DeviceChannel[3]); }},
      {"Configuration", "fpegel2", "nan", 44, 44, [] { return double(gConfig.TriggerLevel[2]); }},
      {"Configuration", "fpegel2", "1e9", 44, 10, [] { return double(gConfig.TriggerLevel[2]); }},
      {"Configuration", "fo1", "inf", 70000, 70000, [] { return double(gConfig.TriggerFreqHigh[1]); }},
      {"Configuration", "fhold4", "1e400", 3, 3, [] { return double(gConfig.HoldTime[4]); }},
      {"Configuration", "fhold4", "-2", 3, 1, [] { return double(gConfig.HoldTime[4]); }},
      {"Configuration", "pretrigger7", "61", 2, 0, [] { return double(gConfig.Pretrigger[7]); }},
      {"Configuration", "entropy0", "1.5", 0.5, 0.35, [] { return double(gConfig.EntropyLimit[0]); }},
      {"Configuration", "fAbtast4", "0", 48000, 22050, [] { return double(gConfig.SampleRate[4]); }},
      {"Configuration", "fAbtast9", "-44100", 48000, 22050, [] { return double(gConfig.SampleRate[9]); }},
      {"Configuration", "devbuffer1", "0.0001", 0.5, 0.2, [] { return double(gConfig.BufferLength[1]); }},
      {"Configuration", "nbrwavehdr0", "135", 8, 4, [] { return double(gConfig.BufferCount[0]); }},
      {"Configuration", "nbrwavehdr0", "134", 8, 134, [] { return double(gConfig.BufferCount[0]); }},
      {"Configuration", "format2", "6", 0, 1, [] { return double(gConfig.SampleFormat[2]); }},
      {"Configuration", "disprangewaveform", "0", 50, 100, [] { return double(gConfig.DispRangeWaveform); }},
      {"Configuration", "disprangeamplitude", "-3", 50, 100, [] { return double(gConfig.DispRangeAmplitude); }},
      {"Configuration", "dispspectrogramcontrast", "101", 50, 40, [] { return double(gConfig.DispSpectrogramContrast); }},
      {"Configuration", "fftlength", "300", 512, 256, [] { return double(gConfig.FftLength); }},
      {"Configuration", "fftlength", "2048", 512, 256, [] { return double(gConfig.FftLength); }},
      {"Configuration", "fftlength", "64", 512, 64, [] { return double(gConfig.FftLength); }},
      {"Configuration", "enlarge", "0", 3, 1, [] { return double(gConfig.Enlarge); }},
      {"Configuration", "display", "4", 1, 2, [] { return double(gConfig.Display); }},
      {"Configuration", "triggerand", "59", 30, 0, [] { return double(gTriggerLogic.GateSource); }},
      {"Configuration", "timerunit", "3", 2, 0, [] { return double(gIntervalTimerUnit); }},
      {"Configuration", "ShutDown_hour", "24", 5, 22, [] { return double(gShutdown.Hour); }},
      {"Configuration", "ShutDown_min", "60", 5, 0, [] { return double(gShutdown.Minute); }},
      {"Configuration", "hfrom00", "24", 3, 8, [] { return double(gTimeIntervalTable[0][0].HourFrom); }},
      {"Configuration", "hfrom01", "24", 3, -1, [] { return double(gTimeIntervalTable[1][0].HourFrom); }},
      {"Configuration", "dto52", "32", 4, -1, [] { return double(gTimeIntervalTable[2][5].DayTo); }},
      {"Configuration", "dfrom76", "-5", 4, -5, [] { return double(gTimeIntervalTable[6][7].DayFrom); }},
      {"Configuration", "mto30", "60", 4, 0, [] { return double(gTimeIntervalTable[0][3].MinuteTo); }},
      {"Monitor", "mode5", "6", 1, 0, [] { return double(gMonitorSettings[5].Mode); }},
      {"Monitor", "channel1", "3", 1, 0, [] { return double(gMonitorSettings[1].OutputChannel); }},
      {"Monitor", "decimation1", "0", 8, -1, [] { return double(gMonitorSettings[1].Decimation); }},
      {"Monitor", "decimation1", "-1", 8, -1, [] { return double(gMonitorSettings[1].Decimation); }},
      {"Monitor", "fd2", "0", 9, 5, [] { return double(gMonitorSettings[2].DivisionHalf); }},
      {"Monitor", "bandwidth0", "0", 9, 5, [] { return double(gMonitorSettings[0].Bandwidth); }},
      {"Monitor", "timeconstant7", "0", 0.5, 0.003, [] { return double(gMonitorSettings[7].TimeConstant); }},
      {"Monitor", "monfilter", "8", 2, -1, [] { return double(gMonitorOptions.MonitorFilter); }},
      {"PlayMode", "exttrg", "17", 3, 0, [] { return double(gPlayMode.ExtTrigger); }},
      {"FileNameMode", "digits", "11", 4, 7, [] { return double(gFileNameSettings.Digits); }},
      {"Playlist", "dt1", "-1", 4, 1, [] { return double(gPlaylistSettings.Dt1); }},
      {"CtrlOut", "action", "4", 2, 0, [] { return double(gCtrlOutSettings.Action); }},
      {"MaxFileSize", "minutes", "-5", 4, 30, [] { return double(gMaxFileMinutes); }},
      // Keys without a rule keep the low bits of the number, as their field holds it.
      {"Configuration", "active2", "257", 0, 1, [] { return double(gConfig.Active[2]); }},
      {"Configuration", "gain5", "70000", 3, 4464, [] { return double(gConfig.Gain[5]); }},
      {"Configuration", "filenumber1", "99999999999", 12, 12, [] { return double(gConfig.FileNumber[1]); }},
  };
  // The fields are not reset between cases; each case stores its own starting value instead, so
  // the order of the table does not matter.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Key) + "=" + c.Text);
    // The field is set apart from its default, so that both outcomes can be told apart.
    std::string name = c.Key;
    std::string digits;
    // Splits a key into its table name and index digits by taking digits off the end until the
    // name is known: "dto52" becomes "dto" with "52". The full name is tried first, so a key whose
    // own name ends in a digit can match whole.
    while (!FindConfigKey(c.Section, name.c_str()) && std::isdigit(static_cast<unsigned char>(name.back()))) {
      // Digits come off from the right, so each goes in front to keep their order.
      digits.insert(digits.begin(), name.back());
      name.pop_back();
    }
    const ConfigKey* key = FindConfigKey(c.Section, name.c_str());
    // The loop also ends at a character that is no digit, with the name still unknown; a mistyped
    // key in the table stops the test here.
    ASSERT_NE(key, nullptr);
    // The first digit is the outer index and the second the inner one. A key without digits uses 0
    // for both.
    const int outer = digits.empty() ? 0 : digits[0] - '0';
    const int inner = digits.size() > 1 ? digits[1] - '0' : 0;
    char before[32];
    // "%g" prints whole numbers without a decimal point, so one format serves integer and floating
    // point keys; its six significant digits are enough for every starting value used here.
    std::snprintf(before, sizeof before, "%g", c.Before);
    ASSERT_TRUE(StoreConfigKeyText(*key, outer, inner, before));
    // An exact comparison works because all starting values, such as 0.5 and 70000, are exactly
    // representable in a float.
    ASSERT_EQ(c.Read(), c.Before);
    Load({{c.Section, c.Key, c.Text}});
    // A tolerance is needed here: a default like 0.35f, widened to double, is not equal to 0.35.
    EXPECT_NEAR(c.Read(), c.After, 1e-6);
  }
}

// The prefix chooses the base: "0x" is hexadecimal and a leading 0 octal, so "017" is 15. Reading
// stops at the first character that does not fit, which makes "12abc" 12 and "08" 0, since 8 is no
// octal digit.
TEST_F(ConfigFileTest, IntegersAreReadAsScanfReadsThem) {
  const struct {
    const char* Text;
    int32_t Value;
  } cases[] = {
      {"0x1F", 31}, {"0X1f", 31}, {"017", 15},  {"-0x10", -16}, {"08", 0},
      {"  42", 42}, {"+7", 7},    {"12abc", 12}, {"2147483647", 2147483647},
  };
  for (const auto& c : cases) {
    // No case expects -99, so a text that was not read at all is noticed.
    gConfig.FileNumber[4] = -99;
    Load({{"Configuration", "filenumber4", c.Text}});
    EXPECT_EQ(gConfig.FileNumber[4], c.Value) << c.Text;
  }
  // The rule of a key applies to the number whatever its form.
  Load({{"Configuration", "fftlength", "0x200"}});
  // 0x200 is 512, an accepted length.
  EXPECT_EQ(gConfig.FftLength, 512);
  Load({{"Configuration", "fftlength", "0400"}});
  EXPECT_EQ(gConfig.FftLength, 256);
  // 0x800 is 2048, which is refused just as its decimal form is, so the default 256 results.
  Load({{"Configuration", "fftlength", "0x800"}});
  EXPECT_EQ(gConfig.FftLength, 256);
  // Octal 012 is 10, the highest slot accepted. Read as decimal 12 it would be out of range and
  // give 0.
  Load({{"Configuration", "id2", "012"}});
  EXPECT_EQ(gConfig.DeviceSlot[2], 10);
}

// Loading does not fall back to defaults for absent keys. A caller that wants a fresh
// configuration has to apply the defaults before the load.
TEST_F(ConfigFileTest, MissingKeysKeepWhatTheFieldsHold) {
  FillConfigurationWithOwnValues();
  const ConfigurationSnapshot before = TakeConfigurationSnapshot();
  // Even this load needs a profile that can be written to, as the write count below shows.
  MemoryProfile empty;
  LoadConfigurationKeys(empty.Access());
  EXPECT_EQ(FirstSnapshotDifference(TakeConfigurationSnapshot(), before), "");
  // The only key a load writes: the control output flags.
  ASSERT_EQ(empty.Writes.size(), 1u);
  EXPECT_EQ(empty.Get("CtrlOut", "flags"), "6");
}

TEST_F(ConfigFileTest, TextsAndTheirLimits) {
  // Both texts are longer than their fields, so they are cut: the name to 254 characters and the
  // prefix to 63.
  const std::string longName(300, 'n');
  const std::string longPrefix(80, 'p');
  const struct {
    const char* Section;
    const char* Key;
    std::string Text;
    // A refused channel name becomes "channel" and the index plus one, so "name3" gives
    // "channel4". For the prefix the last character is dropped whatever it is ("AB" gives "A"),
    // and what remains is then checked: "a|b|" still holds a "|" and becomes "T", while a lone "|"
    // gives a valid empty prefix. Trailing dots are fine in a prefix, since more of the file name
    // follows.
    std::string Expected;
    // The lambdas capture nothing, so they convert to plain function pointers. The cast turns the
    // character array into a pointer to its text.
    const char* (*Read)();
  } cases[] = {
      {"Configuration", "name3", longName, std::string(254, 'n'), [] { return (const char*)gConfig.Name[3]; }},
      // A channel name is its folder below the base directory: one that can't be is the default.
      {"Configuration", "name3", "Roost\\Bats", "channel4", [] { return (const char*)gConfig.Name[3]; }},
      {"Configuration", "name5", "..", "channel6", [] { return (const char*)gConfig.Name[5]; }},
      {"Configuration", "name5", "..\\..\\Windows", "channel6", [] { return (const char*)gConfig.Name[5]; }},
      {"Configuration", "name0", "C:Bats", "channel1", [] { return (const char*)gConfig.Name[0]; }},
      {"Configuration", "name7", "aux", "channel8", [] { return (const char*)gConfig.Name[7]; }},
      {"Configuration", "name7", "Site A..B", "Site A..B", [] { return (const char*)gConfig.Name[7]; }},
      {"Configuration", "name7", "Grand Caf\xE9 \xFC", "Grand Caf\xE9 \xFC", [] { return (const char*)gConfig.Name[7]; }},
      {"FileNameMode", "prefix", "Bat|", "Bat", [] { return (const char*)gFileNameSettings.Prefix; }},
      {"FileNameMode", "prefix", "AB", "A", [] { return (const char*)gFileNameSettings.Prefix; }},
      {"FileNameMode", "prefix", "|", "", [] { return (const char*)gFileNameSettings.Prefix; }},
      {"FileNameMode", "prefix", longPrefix + "|", std::string(63, 'p'), [] { return (const char*)gFileNameSettings.Prefix; }},
      // The prefix begins a file name in the channel's folder: one that can't is the default.
      {"FileNameMode", "prefix", "sub\\T|", "T", [] { return (const char*)gFileNameSettings.Prefix; }},
      {"FileNameMode", "prefix", "..\\..\\x|", "T", [] { return (const char*)gFileNameSettings.Prefix; }},
      {"FileNameMode", "prefix", "a|b|", "T", [] { return (const char*)gFileNameSettings.Prefix; }},
      {"FileNameMode", "prefix", "Nacht \xFC..|", "Nacht \xFC..", [] { return (const char*)gFileNameSettings.Prefix; }},
      // A base directory always ends in a backslash.
      {"Configuration", "basedirectory", "E:\\bats", "E:\\bats\\", [] { return (const char*)gConfig.BaseDirectory; }},
      {"Configuration", "basedirectory", "E:\\bats\\", "E:\\bats\\", [] { return (const char*)gConfig.BaseDirectory; }},
      {"Playlist", "file", std::string(600, 'f'), std::string(600, 'f'), [] { return (const char*)gPlaylistSettings.PlaylistFile; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Key);
    // A new profile for each case, so that no key of an earlier case is loaded again.
    MemoryProfile file;
    file.Set(c.Section, c.Key, c.Text);
    LoadConfigurationKeys(file.Access());
    // Compares the text and not the pointer, because one side is a std::string.
    EXPECT_EQ(c.Read(), c.Expected);
  }
}

// Channel 3 has a format but no rate in the file, so its 5 stays; channel 4 has both and takes the
// new format.
TEST_F(ConfigFileTest, OutFormatIsReadOnlyBesideItsRate) {
  gConfig.OutFormat[3] = 5;
  gConfig.OutFormat[4] = 5;
  Load({{"Configuration", "outformat3", "1"},
        {"Configuration", "outfAbtast4", "48000"},
        {"Configuration", "outformat4", "1"}});
  EXPECT_EQ(gConfig.OutFormat[3], 5);
  EXPECT_EQ(gConfig.OutFormat[4], 1);
  EXPECT_EQ(gConfig.OutSampleRate[4], 48000);
}

// A save leaves out "deviceid10", so the round trip cannot cover it. Someone deriving the keys to
// load from the keys saved would lose this one without this test.
TEST_F(ConfigFileTest, PlaybackDeviceNumberIsRead) {
  // Set to 0 first, so the 4 can only come from the load.
  gConfig.DeviceNumber[10] = 0;
  Load({{"Configuration", "deviceid10", "4"}, {"Configuration", "deviceid9", "2"}});
  EXPECT_EQ(gConfig.DeviceNumber[10], 4);
  EXPECT_EQ(gConfig.DeviceNumber[9], 2);
}

}  // namespace
