// The touch panel, the playback display, the volume window and the playback settings without
// windows: the grid, the meter's lengths and held peaks, the playing titles, the volume texts
// and rows, and what the settings dialog shows and stores.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "playback/level_meter.h"
#include "playback/playback_settings_rules.h"
#include "playback/playback_title.h"
#include "playback/touch_panel_layout.h"
#include "playback/volume_rules.h"
#include "settings/settings_blocks.h"

namespace {

// The expected numbers follow from whole-number division. Eleven buttons in 640x480 take 4 rows of
// 3, so a cell is 640/3 = 213 by 480/4 = 120. The margin is 6 on each side of the even part of the
// cell: 212 - 12 = 200 wide and 120 - 12 = 108 high, hence {6, 6, 206, 114}. The next column
// starts at 213 + 6 = 219.
TEST(TouchPanelLayout, GridAndButtonRectangles) {
  const struct Case {
    const char* Name;
    int Count, Width, Height;
    TouchPanelGrid Grid;
    std::vector<TouchPanelRect> Some;  // the first rectangles
    // Button Count - 1. For eleven buttons it is index 10, in row 3 and column 1: left 213 + 6 =
    // 219, top 3 * 120 + 6 = 366.
    TouchPanelRect Last;
  } cases[] = {
      // Seven entries and the four control buttons: 4 rows of 3, the last row holding two.
      {"seven entries", 11, 640, 480, {4, 3, 213, 120}, {{6, 6, 206, 114}, {219, 6, 419, 114}, {432, 6, 632, 114},
                                                         {6, 126, 206, 234}}, {219, 366, 419, 474}},
      {"one entry", 5, 640, 480, {2, 3, 213, 240}, {{6, 6, 206, 234}, {219, 6, 419, 234}}, {219, 246, 419, 474}},
      // Odd cells: the margins come off the even part of the cell.
      {"narrow and tall", 5, 101, 301, {5, 1, 101, 60}, {{6, 6, 94, 54}, {6, 66, 94, 114}}, {6, 246, 94, 294}},
      {"wide", 4, 1000, 100, {1, 4, 250, 100}, {{6, 6, 244, 94}}, {756, 6, 994, 94}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TouchPanelGrid grid = ComputeTouchPanelGrid(c.Count, c.Width, c.Height);
    EXPECT_EQ(grid.Rows, c.Grid.Rows);
    EXPECT_EQ(grid.Columns, c.Grid.Columns);
    EXPECT_EQ(grid.CellWidth, c.Grid.CellWidth);
    EXPECT_EQ(grid.CellHeight, c.Grid.CellHeight);
    std::vector<TouchPanelRect> rects(c.Count);
    // An assertion rather than an expectation: with a wrong count the rectangles compared below
    // would mean nothing, so the test ends here.
    ASSERT_EQ(LayoutTouchPanelButtons(c.Count, c.Width, c.Height, rects.data()), c.Count);
    auto same = [](const TouchPanelRect& a, const TouchPanelRect& b) {
      return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
    };
    for (size_t i = 0; i < c.Some.size(); ++i)
      EXPECT_TRUE(same(rects[i], c.Some[i])) << "button " << i << ": " << rects[i].Left << "," << rects[i].Top
                                             << "," << rects[i].Right << "," << rects[i].Bottom;
    EXPECT_TRUE(same(rects.back(), c.Last)) << rects.back().Left << "," << rects.back().Top << ","
                                            << rects.back().Right << "," << rects.back().Bottom;
  }
}

// A minimised window has no client area: nothing is laid out and nothing divides by zero.
TEST(TouchPanelLayout, EmptyAreaLaysOutNothing) {
  // Zero width, zero height, both, no buttons and a negative width each have to give an empty
  // grid.
  const struct {
    int Count, Width, Height;
  } cases[] = {{11, 0, 0}, {11, 640, 0}, {11, 0, 480}, {0, 640, 480}, {5, -20, 100}};
  for (const auto& c : cases) {
    const TouchPanelGrid grid = ComputeTouchPanelGrid(c.Count, c.Width, c.Height);
    EXPECT_EQ(grid.Rows + grid.Columns + grid.CellWidth + grid.CellHeight, 0) << c.Width << "x" << c.Height;
    // Zeroed first, so a Right of 0 afterwards shows that the first entry did not receive a
    // rectangle.
    TouchPanelRect rects[16] = {};
    EXPECT_EQ(LayoutTouchPanelButtons(c.Count, c.Width, c.Height, rects), 0);
    EXPECT_EQ(rects[0].Right, 0);
  }
}

// The expected lengths fit a logarithmic scale from 148 (0) to 32768 (100), rounded down. Half of
// full scale, 16384, loses ln 2 / ln(32768/148) = 0.128 of the 100 and gives 87; 32767 falls just
// short of 100 and gives 99. Values of 148 and below, including 0 and negative ones, where a
// logarithm has no use, stay at 0.
TEST(PlaybackLevelMeter, LengthsOnTheLogarithmicScale) {
  const struct {
    int Value, Length;
  } cases[] = {{32767, 99}, {32768, 100}, {16384, 87}, {3277, 57}, {148, 0}, {147, 0}, {1, 0}, {0, 0}, {-5, 0}};
  for (const auto& c : cases) EXPECT_EQ(ComputeLevelMeterLength(c.Value), c.Length) << c.Value;
}

// The steps share one peak, so each row depends on those above it. The second counts from 5000,
// when 16384 was taken; the lower values at 5500 and 6000 do not restart it. The drop takes a step
// of its own: at 6001 the held peak becomes 0 although 3277 is offered, and 3277 is held from
// 6002.
TEST(PlaybackLevelMeter, HeldPeakStaysASecondThenDrops) {
  LevelMeterPeak peak{};
  const struct Step {
    int Value;
    uint64_t Now;
    int Clear;
    int Held;
  } steps[] = {
      {16384, 5000, 0, 16384},  // taken
      {3277, 5500, 0, 16384},   // a lower value keeps it
      {3277, 6000, 0, 16384},   // 1000 ms: still held
      {3277, 6001, 0, 0},       // older than a second
      {3277, 6002, 0, 3277},    // the next value is held again
      {32767, 6100, 1, 0},      // clear drops it and the value
  };
  for (const Step& s : steps) {
    const int shown = StepLevelMeterPeak(&peak, s.Value, s.Now, s.Clear);
    // The return value is the current value, not the held peak; it becomes 0 only in the step with
    // Clear set.
    EXPECT_EQ(shown, s.Clear ? 0 : s.Value) << s.Now;
    EXPECT_EQ(peak.Held, s.Held) << s.Now;
  }
}

TEST(PlaybackLevelMeter, ColumnsColoursAndBars) {
  // Lit below the length and at the held peak's two columns (a held peak of 0 marks column 0).
  EXPECT_TRUE(IsLevelMeterColumnLit(98, 99, 0));
  // Columns count from 0, so a length of 99 lights 0 to 98.
  EXPECT_FALSE(IsLevelMeterColumnLit(99, 99, 0));
  EXPECT_TRUE(IsLevelMeterColumnLit(0, 0, 0));
  EXPECT_FALSE(IsLevelMeterColumnLit(1, 0, 0));
  // The length is 0 here, so only the held peak can light a column. A peak of 87 marks 86 and 87,
  // the column before it and its own; by the same rule a peak of 0 leaves just column 0.
  EXPECT_TRUE(IsLevelMeterColumnLit(86, 0, 87));
  EXPECT_TRUE(IsLevelMeterColumnLit(87, 0, 87));
  EXPECT_FALSE(IsLevelMeterColumnLit(88, 0, 87));
  // The pairs sit on both sides of each colour change: 53/54, 75/76 and 97/98. Column 101 lies
  // beyond the longest length, 100, and keeps the last colour.
  const struct {
    int Column;
    uint32_t Colour;
  } colours[] = {{0, 0x008000}, {53, 0x008000}, {54, 0x00C800}, {75, 0x00C800}, {76, 0x00FFFF}, {97, 0x00FFFF},
                 {98, 0x0040FF}, {101, 0x0040FF}};
  for (const auto& c : colours) EXPECT_EQ(LevelMeterColumnColour(c.Column), c.Colour) << c.Column;
  // Channels beyond four share the four bars, and no channels still give one. K counts from 0, and
  // the expected tops are K times the height plus a gap of 2: for three bars, bar 2 starts at 2 *
  // (5 + 2) = 14.
  const struct {
    int Channels, Bars, K, Top, Height;
  } bars[] = {{1, 1, 0, 0, 18}, {2, 2, 0, 0, 8}, {2, 2, 1, 10, 8}, {3, 3, 2, 14, 5}, {4, 4, 3, 15, 3}, {8, 4, 3, 15, 3},
              {0, 0, 0, 0, 18}};
  for (const auto& b : bars) {
    const int count = CountLevelMeterBars(b.Channels);
    EXPECT_EQ(count, b.Bars) << b.Channels;
    // Starts at -1, which no row expects, so an output that is not written fails the test.
    int top = -1, height = -1;
    LocateLevelMeterBar(count, b.K, &top, &height);
    EXPECT_EQ(top, b.Top) << b.Channels << " bar " << b.K;
    EXPECT_EQ(height, b.Height) << b.Channels << " bar " << b.K;
  }
}

// Bytes turn into time by way of whole frames. 65500 ms at 48 frames per ms and 4 bytes per frame
// are 12,576,000 bytes, or 65.5 s; 3 more bytes are less than a frame and change nothing. Without
// a file, a rate, a width or bytes left the text is empty, which the titles below use as the sign
// that nothing is playing.
TEST(PlaybackTitle, RemainingTimeAndTitles) {
  char text[64];
  const struct {
    const char* Name;
    int HasFile;
    int64_t Bytes;
    // Bytes per sample, so 3 stands for 24-bit.
    int Width, Channels, Rate;
    const char* Text;
  } times[] = {
      {"65.5 s left", 1, 65500LL * 48 * 4, 2, 2, 48000, "00:01:05.5"},
      {"part of a frame is no time", 1, 65500LL * 48 * 4 + 3, 2, 2, 48000, "00:01:05.5"},
      {"an hour of 24-bit mono", 1, 3600LL * 96000 * 3, 3, 1, 96000, "01:00:00.0"},
      {"nothing left", 1, 0, 2, 2, 48000, ""},
      {"behind the end", 1, -4096, 2, 2, 48000, ""},
      {"no file", 0, 48000, 2, 2, 48000, ""},
      {"no rate", 1, 48000, 2, 2, 0, ""},
      {"no width", 1, 48000, 0, 2, 48000, ""},
  };
  for (const auto& t : times) {
    FormatRemainingPlayTime(t.HasFile, t.Bytes, t.Width, t.Channels, t.Rate, text, sizeof text);
    EXPECT_STREQ(text, t.Text) << t.Name;
  }
  // The title is kept up to its ")" and the playing part is put behind it, so an older "playing
  // b.wav" is replaced instead of growing with each update. An empty remaining time leaves just
  // the kept part. The ")" has to be at index 2 or later: "AB) title" is changed, while "A) title"
  // and a title without one are refused.
  const struct {
    const char* Title;
    const char* Remaining;
    int Changed;
    const char* Result;
  } titles[] = {
      {"Quorvel TOLVANE (8 channels)", "00:01:05.5", 1, "Quorvel TOLVANE (8 channels) playing a.wav 00:01:05.5"},
      {"Quorvel TOLVANE (8 channels) playing b.wav 00:00:02.0", "00:01:05.5", 1,
       "Quorvel TOLVANE (8 channels) playing a.wav 00:01:05.5"},
      {"Quorvel TOLVANE (8 channels) playing b.wav 00:00:02.0", "", 1, "Quorvel TOLVANE (8 channels)"},
      {"Quorvel TOLVANE", "00:01:05.5", 0, "untouched"},
      {"A) title", "00:01:05.5", 0, "untouched"},  // ")" at index 1
      {"AB) title", "00:01:05.5", 1, "AB) playing a.wav 00:01:05.5"},
  };
  for (const auto& t : titles) {
    // Filled beforehand, so the refused titles also prove that the buffer is left alone when the
    // result is 0.
    char out[256] = "untouched";
    EXPECT_EQ(ComposePlayingTitle(t.Title, "a.wav", t.Remaining, out, sizeof out), t.Changed) << t.Title;
    EXPECT_STREQ(out, t.Result) << t.Title;
  }
}

// Zero carries a plus sign like the positive values. Steps stop at the ends of the range -96 to
// 24: 24 + 1 stays 24 and -96 - 1 stays -96, while -12 + 6 gives -6.
TEST(VolumeRules, TextsStepsAndGangedRows) {
  const struct {
    int Db;
    const char* Text;
  } texts[] = {{24, "+24 dB"}, {1, "+1 dB"}, {0, "+0 dB"}, {-12, "-12 dB"}, {-96, "-96 dB"}};
  for (const auto& t : texts) {
    char text[16];
    FormatVolumeDbText(t.Db, text, sizeof text);
    EXPECT_STREQ(text, t.Text);
  }
  const struct {
    int Db, Step, Result;
  } steps[] = {{24, 1, 24}, {23, 1, 24}, {0, -1, -1}, {-96, -1, -96}, {-95, -1, -96}, {-12, 6, -6}};
  for (const auto& s : steps) EXPECT_EQ(StepVolumeDb(s.Db, s.Step), s.Result) << s.Db << " " << s.Step;

  // Four different values, so a change to the wrong row would show.
  int32_t volumes[VOLUME_ROWS] = {3, 4, 5, 6};
  SetVolumeRow(volumes, 2, -12, 1);
  EXPECT_EQ(std::vector<int32_t>(volumes, volumes + 4), (std::vector<int32_t>{3, 4, -12, 6}));
  SetVolumeRow(volumes, 2, -12, 0);  // ganged: row 3 moves all four
  EXPECT_EQ(std::vector<int32_t>(volumes, volumes + 4), (std::vector<int32_t>{-12, -12, -12, -12}));
  // Ganged on purpose: if row 4 were accepted, all rows would become 9, so looking at the first
  // one is enough.
  SetVolumeRow(volumes, 4, 9, 0);  // no such row
  EXPECT_EQ(volumes[0], -12);
}

// Kinds 0 to 3 show one row more than their number; 7 stays at four rows and -1 falls back to one.
// The ganged control sits below row 2 when two rows are shown and below row 4 for three or four,
// so with three rows the window still ends at the row 4 position.
TEST(VolumeRules, RowsForEachChannelCount) {
  const struct {
    int Kind, Rows;
    bool Ganged2, Ganged4;
    VolumeWindowBottom Bottom;
  } cases[] = {
      {0, 1, false, false, VOLUME_BOTTOM_ROW1},       {1, 2, true, false, VOLUME_BOTTOM_GANGED_ROW2},
      {2, 3, false, true, VOLUME_BOTTOM_GANGED_ROW4}, {3, 4, false, true, VOLUME_BOTTOM_GANGED_ROW4},
      {7, 4, false, true, VOLUME_BOTTOM_GANGED_ROW4}, {-1, 1, false, false, VOLUME_BOTTOM_ROW1},
  };
  for (const auto& c : cases) {
    const VolumeRowsShown shown = ChooseVolumeRows(c.Kind);
    EXPECT_EQ(shown.Rows, c.Rows) << c.Kind;
    EXPECT_EQ(shown.GangedBelowRow2, c.Ganged2) << c.Kind;
    EXPECT_EQ(shown.GangedBelowRow4, c.Ganged4) << c.Kind;
    EXPECT_EQ(shown.Bottom, c.Bottom) << c.Kind;
  }
}

// Item 0 means no input, so 58 items hold codes up to 57, and a joystick adds eight more, up to
// 65. A code outside the list becomes 0 rather than the nearest valid one: 60 survives only with a
// joystick, and 66 not even then.
TEST(PlaybackSettingsRules, ListsKeepOnlyTheirCodes) {
  EXPECT_EQ(CountPlaybackInputItems(0), 58);
  EXPECT_EQ(CountPlaybackInputItems(1), 66);
  const struct {
    int32_t Code;
    int Joystick;
    int32_t Kept;
  } cases[] = {{57, 0, 57}, {58, 0, 0}, {60, 0, 0}, {60, 1, 60}, {65, 1, 65}, {66, 1, 0}, {70, 1, 0}, {-3, 0, 0}, {0, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(KeepListedInputCode(c.Code, c.Joystick), c.Kept) << c.Code << " " << c.Joystick;

  PlayModeSettings settings{};
  settings.ExtTrigger = 37;
  settings.ExtMute = 60;
  settings.ExtPause = 58;
  settings.PlayButton = 1;
  settings.ExtMuteNeg = 1;
  // Takes the settings by pointer because it also writes to them: codes that the list lacks are
  // cleared there as well as in the form. Here 37 stays, while 60 and 58 become 0.
  PlaybackSettingsForm form = FillPlaybackSettingsForm(&settings, 0);
  EXPECT_EQ(form.TriggerItem, 37);
  EXPECT_EQ(form.MuteItem, 0);
  EXPECT_EQ(form.PauseItem, 0);
  EXPECT_EQ(settings.ExtMute, 0) << "a joystick code without a joystick is none from now on";
  EXPECT_EQ(settings.ExtPause, 0);
  EXPECT_EQ(form.LastRecordedFile, 1);
  EXPECT_EQ(form.ExtMuteNeg, 1);
  // Set again because the first fill cleared it; with a joystick the same code is now kept.
  settings.ExtMute = 60;
  form = FillPlaybackSettingsForm(&settings, 1);
  EXPECT_EQ(form.MuteItem, 60);
}

// The rows with a single box on catch two boxes stored in each other's fields, which "all on" and
// "all off" cannot show. "lists apart" does the same for the three lists with the different codes
// 9, 42 and 57.
TEST(PlaybackSettingsRules, OkStoresEveryControl) {
  const struct {
    const char* Name;
    PlaybackSettingsForm Form;
    PlayModeSettings Stored;
  } cases[] = {
      {"all on", {1, 1, 1, 1, 1, 1, 1, 1, 35, 19, 65}, {1, 1, 1, 1, 1, 1, 1, 1, 35, 19, 65}},
      {"all off", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      // Each box into its own field.
      {"echo", {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"disable trigger", {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"log file", {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
      {"start inverted", {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
      {"mute inverted", {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
      {"pause inverted", {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
      {"seamless", {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
      {"last recorded", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"lists apart", {0, 0, 0, 0, 0, 0, 0, 0, 9, 42, 57}, {0, 0, 0, 0, 0, 0, 0, 0, 9, 42, 57}},
      // No item chosen is none (not the low byte of -1).
      {"nothing chosen", {0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    PlayModeSettings stored;
    // Filled with a value that no row expects, so a field left unwritten fails even where 0 is
    // wanted.
    std::memset(&stored, 0x5A, sizeof stored);
    StorePlaybackSettingsForm(c.Form, &stored);
    const PlayModeSettings& e = c.Stored;
    EXPECT_EQ(stored.PlayButton, e.PlayButton);
    EXPECT_EQ(stored.Echo, e.Echo);
    EXPECT_EQ(stored.DisableTrigger, e.DisableTrigger);
    EXPECT_EQ(stored.CreateLogFile, e.CreateLogFile);
    EXPECT_EQ(stored.PlayDioNeg, e.PlayDioNeg);
    EXPECT_EQ(stored.ExtMuteNeg, e.ExtMuteNeg);
    EXPECT_EQ(stored.ExtPauseNeg, e.ExtPauseNeg);
    EXPECT_EQ(stored.SeamlessLoop, e.SeamlessLoop);
    EXPECT_EQ(stored.ExtTrigger, e.ExtTrigger);
    EXPECT_EQ(stored.ExtMute, e.ExtMute);
    EXPECT_EQ(stored.ExtPause, e.ExtPause);
  }
}

// Code n reads states[n - 1], since code 0 is none: 35 reads the active entry 34, and 36 reads
// entry 35, which is 0. Inversion swaps 0 and 1 but leaves -1, no usable input, as it is;
// otherwise an input that was not set up could count as active.
TEST(PlaybackSettingsRules, InputsOnLevelsWithTheirInversion) {
  int32_t states[80] = {};
  states[34] = 1;  // "DIO bit 0" (code 35) active
  // Code 70 would read this entry and return 1 if the list's end at 65 were not checked; the
  // expected result is -1.
  states[69] = 1;  // what lies behind the lists must never be read as a source
  const struct {
    const char* Name;
    int32_t Code;
    int Invert, Joystick, Result;
  } cases[] = {
      {"active", 35, 0, 0, 1},   {"inactive", 36, 0, 0, 0},        {"active inverted", 35, 1, 0, 0},
      {"inactive inverted", 36, 1, 0, 1}, {"none", 0, 1, 0, -1},   {"joystick code without one", 60, 1, 0, -1},
      {"joystick code with one", 60, 1, 1, 1}, {"stored code 70", 70, 0, 1, -1}, {"negative", -4, 1, 1, -1},
  };
  // Code 60 with a joystick reads entry 59, which is 0, and the inversion makes it 1; without a
  // joystick the same code gives -1.
  for (const auto& c : cases)
    EXPECT_EQ(JudgePlaybackInput(c.Code, c.Invert, states, c.Joystick), c.Result) << c.Name;
}

}  // namespace
