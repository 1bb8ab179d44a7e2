// The control output boxes and trigger output entry, the playlist delay rule and the paths
// of the analysis program.
#include <gtest/gtest.h>

#include <string>

#include "common/number_text.h"
#include "field/automation_rules.h"
#include "settings/settings_blocks.h"

namespace {

// Checks the two conversions separately as well as together, because a pair of flags swapped in
// both functions would still survive a round trip.
TEST(CtrlOutBoxes, EachBoxIsItsOwnFlagBothWays) {
  struct Case {
    int32_t Flag;
    // A pointer to the member, so that one loop can set and read a different box for each row.
    bool CtrlOutBoxes::*Box;
  };
  const Case cases[] = {
      {CtrlOutFlags::NIDAQMX_DO, &CtrlOutBoxes::NiDaqmxDo},
      {CtrlOutFlags::TRIGGER_STATE, &CtrlOutBoxes::TriggerState},
      {CtrlOutFlags::APPEND_FILE_NAME, &CtrlOutBoxes::AppendFileName},
      {CtrlOutFlags::APPEND_CHANNEL, &CtrlOutBoxes::AppendChannel},
      {CtrlOutFlags::ACTIVE_LOW, &CtrlOutBoxes::ActiveLow},
      {CtrlOutFlags::ANY_TRIGGER, &CtrlOutBoxes::AnyTrigger},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Flag);
    CtrlOutBoxes only{};
    only.*c.Box = true;
    EXPECT_EQ(CtrlOutFlagsFromBoxes(only), c.Flag);
    const CtrlOutBoxes shown = CtrlOutBoxesFromFlags(c.Flag);
    for (const Case& other : cases) EXPECT_EQ(shown.*other.Box, other.Flag == c.Flag) << other.Flag;
  }
  // All six and back; bits no box stands for are not rebuilt.
  EXPECT_EQ(CtrlOutFlagsFromBoxes(CtrlOutBoxesFromFlags(63)), 63);
  EXPECT_EQ(CtrlOutFlagsFromBoxes(CtrlOutBoxesFromFlags(64 | 16 | 2)), 16 | 2);
  EXPECT_EQ(CtrlOutFlagsFromBoxes(CtrlOutBoxesFromFlags(0)), 0);
}

// Without the "any trigger" flag, modes 0 to 8 are entries of the list and anything else is shown
// as 1. Other flags do not matter: 12 with two of them set still gives 1, while 55 with "any
// trigger" and another flag stays 55.
TEST(CtrlOutTriggerOut, ModeWithoutAChannelEntryShowsChannelOne) {
  struct Case {
    int32_t Mode;
    int32_t Flags;
    int32_t Shown;
  };
  const Case cases[] = {
      {0, 0, 0},   {8, 0, 8}, {12, 0, 1}, {10, 0, 1},
      // 9 and negative modes have no entry either (the list ends at channel 8).
      {9, 0, 1},   {-1, 0, 1},
      // With "any trigger" the mode indexes the trigger sources and stays.
      {12, CtrlOutFlags::ANY_TRIGGER, 12}, {55, CtrlOutFlags::ANY_TRIGGER | 1, 55},
      {12, CtrlOutFlags::NIDAQMX_DO | CtrlOutFlags::TRIGGER_STATE, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShownTriggerOutMode(c.Mode, c.Flags), c.Shown) << c.Mode << " flags " << c.Flags;
}

// Entries 17 to 24 map to programs 0 to 7, the entry less 17; -1 means that the entry is no time
// program.
TEST(CtrlOutTriggerOut, TimeProgramEntries) {
  EXPECT_EQ(TimeProgramOfTriggerOutEntry(16), -1);
  EXPECT_EQ(TimeProgramOfTriggerOutEntry(17), 0);
  EXPECT_EQ(TimeProgramOfTriggerOutEntry(24), 7);
  EXPECT_EQ(TimeProgramOfTriggerOutEntry(25), -1);
  EXPECT_EQ(TimeProgramOfTriggerOutEntry(-1), -1);
}

TEST(PlaylistDelays, NegativesFlipThenTheSmallerComesFirst) {
  struct Case {
    float Dt1, Dt2, Want1, Want2;
  };
  // The pair -4 and -6 depends on the order of the steps: flipped first, it is 4 and 6 and stays;
  // compared first, it would be swapped and end as 6 and 4.
  const Case cases[] = {
      {5, -2, 2, 5}, {-3, 1, 1, 3}, {8, 2, 2, 8}, {1, 10, 1, 10}, {-4, -6, 4, 6}, {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    float dt1 = c.Dt1, dt2 = c.Dt2;
    NormalizePlaylistDelays(&dt1, &dt2);
    EXPECT_EQ(dt1, c.Want1) << c.Dt1 << " / " << c.Dt2;
    EXPECT_EQ(dt2, c.Want2) << c.Dt1 << " / " << c.Dt2;
  }
}

// Text that is no number keeps the stored value, and size is limited before the ordering. "1e30"
// with "3" is cut to the maximum and swapped behind the 3; "nan" keeps 1, and "-1e30" loses its
// sign and is cut.
TEST(PlaylistDelays, TypedTexts) {
  const char saved = gDecimalSeparator;
  gDecimalSeparator = ',';
  struct Case {
    const char* First;
    const char* Second;
    float Want1, Want2;
  };
  // The stored values before each case are 1 and 10.
  const Case cases[] = {
      {"5", "-2", 2, 5},
      {"2,5", " 7.5 ", 2.5f, 7.5f},
      {"abc", "0.5", 0.5f, 1},   // no number: dt1 keeps 1, then the two swap
      {"", "", 1, 10},
      {"1e30", "3", 3, static_cast<float>(MAX_PLAYLIST_DELAY_SECONDS)},
      {"nan", "-1e30", 1, static_cast<float>(MAX_PLAYLIST_DELAY_SECONDS)},
  };
  for (const Case& c : cases) {
    // Set anew for each case, since an unreadable text leaves these values standing and they enter
    // the result.
    float dt1 = 1, dt2 = 10;
    ReadPlaylistDelays(c.First, c.Second, &dt1, &dt2);
    EXPECT_EQ(dt1, c.Want1) << c.First << " / " << c.Second;
    EXPECT_EQ(dt2, c.Want2) << c.First << " / " << c.Second;
  }
  gDecimalSeparator = saved;
}

TEST(AnalysisProgramPath, BesideTheProgramFolder) {
  struct Case {
    const char* Folder;
    const char* Relative;
    const char* Path;  // empty: none
  };
  // The last folder name is replaced by the relative path, with none, one or two backslashes at
  // its end. A bare drive root or an empty folder has no name to replace, and gives 0 with an
  // empty path.
  const Case cases[] = {
      {"C:\\Program Files\\Tolvane\\", ANALYSIS_LITE_PATH, "C:\\Program Files\\Quibra Lite\\QuibraLite.exe"},
      {"C:\\Program Files\\Tolvane", ANALYSIS_PRO_PATH, "C:\\Program Files\\Quibra Pro\\QUIBRA32.exe"},
      {"D:\\Tolvane\\\\", ANALYSIS_PRO_PATH, "D:\\Quibra Pro\\QUIBRA32.exe"},
      {"C:\\", ANALYSIS_LITE_PATH, ""},
      {"", ANALYSIS_LITE_PATH, ""},
  };
  for (const Case& c : cases) {
    // Filled beforehand, so an empty result shows that the function cleared the buffer and did not
    // just leave it.
    char path[2048] = "x";
    EXPECT_EQ(BuildAnalysisProgramPath(c.Folder, c.Relative, path, sizeof path), c.Path[0] ? 1 : 0)
        << c.Folder;
    EXPECT_STREQ(path, c.Path) << c.Folder;
  }
  // Too short for the 29 characters of the result: the call must report 0 and leave an empty text,
  // not a cut path.
  char small[16] = "x";
  EXPECT_EQ(BuildAnalysisProgramPath("C:\\Tolvane\\", ANALYSIS_LITE_PATH, small, sizeof small), 0);
  EXPECT_STREQ(small, "");
}

}  // namespace
