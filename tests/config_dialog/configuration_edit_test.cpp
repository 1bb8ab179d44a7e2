// The Configuration dialog's platform-free pieces: field number texts, the interval unit,
// the pre-trigger cap, folder-name comparison of channel names, the file-number rule of the
// copy back, the trigger and gate list codes and the channel list line.
#include "settings/configuration_edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Trailing zeros go only when the text has a decimal point, and a point left bare goes with them:
// 12.0 under "%4.1f" becomes "12.0", then "12". Padding blanks are dropped too, as "%3.f" of 35
// shows.
TEST(ConfigurationEditText, FieldNumbersAreTrimmed) {
  struct Case {
    const char* format;
    double value;
    const char* text;
  } const cases[] = {
      {"%4.3f", 0.5, "0.5"},        // level below 5
      {"%4.1f", 12.0, "12"},        // level of 5 and above
      {"%6.3f", 15.0, "15"},        // kHz
      {"%6.3f", 0.125, "0.125"},
      {"%3.f", 35.0, "35"},         // entropy %
      {"%3.f", 100.0, "100"},       // no point: its zeros are digits
      {"%.2f", 1.5, "1.5"},         // ms
      {"%3.1f", 0.0, "0"},
      {"%f", 2.0, "2"},
  };
  for (const Case& c : cases) {
    char text[64];
    FormatFieldNumber(text, sizeof text, c.format, c.value);
    EXPECT_STREQ(text, c.text) << c.format << " " << c.value;
  }
}

// A refused text must leave the caller's number alone. Each case starts from 7.0, so the rows
// marked invalid expect 7.0 back, also for 1e999, which overflows a double.
TEST(ConfigurationEditText, TypedNumbersTakeCommaOrPoint) {
  struct Case {
    const char* text;
    int valid;
    double value;
  } const cases[] = {
      {"1,5", 1, 1.5}, {" 2.25 ", 1, 2.25}, {"-3", 1, -3.0},
      {"abc", 0, 7.0}, {"", 0, 7.0},        {"1e999", 0, 7.0},
  };
  for (const Case& c : cases) {
    double value = 7.0;
    EXPECT_EQ(ReadFieldNumber(c.text, &value), c.valid) << c.text;
    EXPECT_DOUBLE_EQ(value, c.value) << c.text;
  }
}

// The units are 0 for seconds, 1 for minutes and 2 for hours. The text is converted in place, so
// each step starts from the rounded text of the step before: 90 s, 1.5 min, 0.025 h and back to 90
// s.
TEST(ConfigurationEditText, IntervalUnitConversionRoundsToWholeSeconds) {
  char text[64] = "90";
  ConvertIntervalText(text, sizeof text, 0, 1);
  EXPECT_STREQ(text, "1.5");
  ConvertIntervalText(text, sizeof text, 1, 2);
  EXPECT_STREQ(text, "0.025");
  ConvertIntervalText(text, sizeof text, 2, 0);
  EXPECT_STREQ(text, "90");
  // 1.499 min is 89.94 s: the switch rounds to 90 (typing it gives 89, truncated).
  std::strcpy(text, "1,499");
  ConvertIntervalText(text, sizeof text, 1, 0);
  EXPECT_STREQ(text, "90");
  EXPECT_EQ(IntervalTextToSeconds("1,499", 1), 89);

  // Typed values are cut to whole seconds, not rounded (59.9 s gives 59), and negative or
  // unreadable texts give 0.
  EXPECT_EQ(IntervalTextToSeconds("1,5", 1), 90);
  EXPECT_EQ(IntervalTextToSeconds("0.025", 2), 90);
  EXPECT_EQ(IntervalTextToSeconds("59.9", 0), 59);
  EXPECT_EQ(IntervalTextToSeconds("-5", 1), 0);
  EXPECT_EQ(IntervalTextToSeconds("x", 1), 0);
  // 100 s is 0.02777... h, shown with four decimals as 0.0278.
  FormatIntervalText(text, sizeof text, 100, 2);
  EXPECT_STREQ(text, "0.0278");
  FormatIntervalText(text, sizeof text, 90, 1);
  EXPECT_STREQ(text, "1.5");
}

TEST(ConfigurationEditText, PretriggerIsCappedAtSixtySeconds) {
  EXPECT_EQ(ClampPretrigger(75.0), 60.0f);
  EXPECT_EQ(ClampPretrigger(60.0), 60.0f);
  EXPECT_EQ(ClampPretrigger(0.5), 0.5f);
  EXPECT_EQ(ClampPretrigger(-1.0), 0.0f);
  // A NaN fails every ordered comparison, so a plain minimum and maximum could let it through; it
  // must come out as 0.
  EXPECT_EQ(ClampPretrigger(std::nan("")), 0.0f);
}

// Case and trailing dots or blanks do not count, while leading blanks and inner dots do. The bytes
// C4 and E4 are the capital and small a-umlaut of the Windows Western code page, so case folding
// must go beyond ASCII. Both argument orders are tried because the comparison has to be symmetric.
TEST(ConfigurationEditNames, FolderNamesCompareAsWindowsDoes) {
  struct Case {
    const char* a;
    const char* b;
    int same;
  } const cases[] = {
      {"Bat", "bat", 1},    {"Bat.", "Bat", 1},      {"Bat ", "bat..", 1},
      {"Bat", "Bats", 0},   {"a.b", "a", 0},         {"\xC4rger", "\xE4rger", 1},
      {" Bat", "Bat", 0},   {"ch1", "ch2", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSameFolderName(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(IsSameFolderName(c.b, c.a), c.same) << c.b << " / " << c.a;
  }
}

TEST(ConfigurationEditNames, AnyTwoChannelsActiveOrNotMustDiffer) {
  static Configuration config;
  std::memset(&config, 0, sizeof config);
  // Distinct names ch1, ch2 and so on, so that the only equal pair is the one made below.
  for (int c = 0; c < CHANNEL_COUNT; ++c) std::snprintf(config.Name[c], 16, "ch%d", c + 1);
  EXPECT_EQ(HasEqualChannelNames(&config), 0);
  // The last two channels, both inactive.
  std::strcpy(config.Name[7], "CH7.");
  // Index 6 still holds "ch7", which "CH7." equals once case and the trailing dot are ignored.
  EXPECT_EQ(HasEqualChannelNames(&config), 1);
}

TEST(ConfigurationEditCopyBack, UntouchedFileNumbersKeepTheLiveCount) {
  static Configuration live, edit;
  std::memset(&live, 0, sizeof live);
  std::memset(&edit, 0, sizeof edit);
  // The file numbers as they were when the dialog opened. An edited number that still equals its
  // opened one was not typed by the user, so the live count wins: channel 0 keeps 10 although the
  // edit copy says 5.
  int32_t opened[CHANNEL_COUNT];
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    opened[c] = edit.FileNumber[c] = 5;
    live.FileNumber[c] = 10 + c;  // recordings made while the dialog was open
  }
  edit.FileNumber[2] = 99;
  edit.TriggerLevel[4] = 0.25f;
  CopyEditBack(&live, &edit, opened);
  for (int c = 0; c < CHANNEL_COUNT; ++c)
    EXPECT_EQ(live.FileNumber[c], c == 2 ? 99 : 10 + c) << c;
  EXPECT_EQ(live.TriggerLevel[4], 0.25f);

  // A second copy back (Save, then OK) does not take the once-typed number again.
  live.FileNumber[2] = 101;
  // The same edit and opened arrays are passed again, so the first call must have marked the 99 as
  // taken over; otherwise it would overwrite the 101 counted since.
  CopyEditBack(&live, &edit, opened);
  EXPECT_EQ(live.FileNumber[2], 101);
  EXPECT_EQ(live.FileNumber[0], 10);
}

TEST(ConfigurationEditLists, TriggerAndGateCodes) {
  struct Source {
    int source;
    int stringId;
  } const sources[] = {{0, 18},  {1, 0},   {8, 0},   {9, 27},  {10, 28}, {11, 29},
                       {42, 60}, {43, -1}, {55, -1}, {56, 74}, {57, 75}, {65, 83}};
  // In these rows 0, 9 to 42 and 56 upwards give the source plus 18 (42 gives 60), 1 and 8 give 0,
  // and 43 and 55 give -1.
  for (const Source& s : sources) EXPECT_EQ(TriggerSourceStringId(s.source), s.stringId) << s.source;
  EXPECT_EQ(LastTriggerSource(0), 57);
  EXPECT_EQ(LastTriggerSource(1), 65);

  struct Gate {
    int source;
    int joystick;
    int entry;
  } const gates[] = {{0, 0, 0},   {5, 0, 0},   {18, 0, 0},  {19, 0, 1}, {43, 0, 25},
                     {57, 0, 39}, {58, 0, 0},  {58, 1, 40}, {65, 1, 47}, {66, 1, 0}};
  for (const Gate& g : gates) {
    // The entry is the source minus 18 from 19 on, so 57 gives 39. Sources 58 to 65 need the
    // joystick flag, and what is out of range falls back to entry 0.
    EXPECT_EQ(GateSourceToEntry(g.source, g.joystick), g.entry) << g.source;
    // Several sources share entry 0, so only the other entries can be turned back into their
    // source.
    if (g.entry) EXPECT_EQ(GateEntryToSource(g.entry), g.source);
  }
  EXPECT_EQ(GateEntryToSource(0), 0);
}

// The fields are separated by tabs. The name is cut to nine characters, the device channel is
// shown counted from 1, and the frequencies are turned from Hz into kHz (15000 becomes 15.000). An
// inactive channel ends with a dash after its name.
TEST(ConfigurationEditLists, ChannelListLines) {
  static Configuration config;
  std::memset(&config, 0, sizeof config);
  config.Active[1] = 1;
  std::strcpy(config.Name[1], "LongChannelName");
  config.DeviceChannel[1] = 1;
  config.TriggerLevel[1] = 0.5f;
  config.TriggerFreqLow[1] = 15000.0f;
  config.TriggerFreqHigh[1] = 250000.0f;
  config.Pretrigger[1] = 0.5f;
  config.MinDuration[1] = 0.0f;
  config.HoldTime[1] = 12.5f;
  std::strcpy(config.Name[3], "bird");

  struct Case {
    int channel;
    const char* device;
    ChannelListLineInput input;
    const char* line;
  } const cases[] = {
      // A device text shortened to 24 characters by the listing stays whole.
      {1, "...altek HD Audio In 6.1", {nullptr, 1, 1, 1},
       "...altek HD Audio In 6.1\t2\tLongChann\tXm >\t 0.5\t15.000-250.000\t 0.5\t 0.0\t12.5"},
      {1, "1 Line In 6.1", {nullptr, 0, 1, 0},
       "1 Line In 6.1\t2\tLongChann\tX  \t 0.5\t15.000-250.000\t 0.5\t 0.0\t12.5"},
      {3, "12345678901234567890123", {nullptr, 0, 0, 0}, "12345678901234567890123\t1\tbird\t-"},
  };
  for (const Case& c : cases) {
    ChannelListLineInput input = c.input;
    input.DeviceText = c.device;
    char line[256];
    FormatChannelListLine(line, sizeof line, &config, c.channel, &input);
    EXPECT_STREQ(line, c.line);
  }
}

}  // namespace
