/*
 * Checks the texts by which running instances are told apart, the main window's caption, and the
 * helpers that split file names and file dialog filters. Each builder writes into a buffer of the
 * given size, and small buffers show where the text is cut.
 */
#include "common/program_names.h"

#include "common/file_filters.h"

#include <cstring>

#include <gtest/gtest.h>

// The mutex name carries a number from the first instance on; title and folder only from the
// second. The numbered title ends in a blank.
TEST(ProgramNames, FirstAndLaterInstances) {
  const struct {
    int Instance;
    const char* Title;
    const char* Mutex;
    const char* Folder;
  } cases[] = {
      {1, "Quorvel-TOLVANE NI-DAQmx multichannel", "TOLVANEInstance_DEVE#1", "TOLVANE_DEVE"},
      {2, "Quorvel-TOLVANE NI-DAQmx multichannel #2 ", "TOLVANEInstance_DEVE#2", "TOLVANE_DEVE_2"},
      {12, "Quorvel-TOLVANE NI-DAQmx multichannel #12 ", "TOLVANEInstance_DEVE#12",
       "TOLVANE_DEVE_12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Instance);
    char text[256];
    BuildProgramTitle(c.Instance, text, sizeof text);
    EXPECT_STREQ(text, c.Title);
    BuildInstanceMutexName(c.Instance, text, sizeof text);
    EXPECT_STREQ(text, c.Mutex);
    BuildDataFolderName(c.Instance, text, sizeof text);
    EXPECT_STREQ(text, c.Folder);
  }
}

// Only the part behind the last backslash is shown, so a path ending in one gives "()".
TEST(ProgramNames, CaptionShowsTheConfigurationFileNameOnly) {
  char caption[256];
  BuildMainWindowCaption("T #2 ", "C:\\a b\\Configurations\\TOLVANE.INI", nullptr, caption,
                         sizeof caption);
  EXPECT_STREQ(caption, "T #2  (TOLVANE.INI)");
  BuildMainWindowCaption("T", "bats.ini", "playing", caption, sizeof caption);
  EXPECT_STREQ(caption, "T (bats.ini) playing");
  BuildMainWindowCaption("T", "C:\\cfg\\", nullptr, caption, sizeof caption);
  EXPECT_STREQ(caption, "T ()");
  char small[8];
  // Seven characters and the NUL fill the buffer.
  BuildMainWindowCaption("Title", "x.ini", "extra", small, sizeof small);
  EXPECT_STREQ(small, "Title (");
}

TEST(ProgramNames, DeveSuffixIsCutToTheBuffer) {
  char text[10] = "TolW";
  AppendDeveSuffix(text, sizeof text);
  EXPECT_STREQ(text, "TolW_DEVE");
  char full[8] = "TolWCl";
  AppendDeveSuffix(full, sizeof full);
  EXPECT_STREQ(full, "TolWCl_");
}

TEST(FileFilters, FindLastDot) {
  EXPECT_EQ(FindLastDot("a.b.wav"), 3);
  EXPECT_EQ(FindLastDot("none"), -1);
  EXPECT_EQ(FindLastDot(""), -1);
}

// Fields count from 1 between the bars; field 5, behind the last bar, is empty and returns 0.
TEST(FileFilters, GetFilterField) {
  const char filter[] = "Configuration (*.ini)|*.ini|Sound (*.wav)|*.wav;*.WAV|";
  char field[64];
  ASSERT_EQ(GetFilterField(2, filter, field, sizeof field), 1);
  EXPECT_STREQ(field, "*.ini");
  ASSERT_EQ(GetFilterField(4, filter, field, sizeof field), 1);
  // Two patterns become two NUL-separated texts, the list ends in two NULs.
  EXPECT_STREQ(field, "*.wav");
  EXPECT_STREQ(field + 6, "*.WAV");
  // "*.WAV" ends with a NUL at index 11, so index 12 holds the list's second one.
  EXPECT_EQ(field[12], 0);
  EXPECT_EQ(GetFilterField(5, filter, field, sizeof field), 0);
  EXPECT_STREQ(field, "");
  EXPECT_EQ(GetFilterField(0, filter, field, sizeof field), 0);
  // Two of the four bytes go to the closing NULs, leaving "Co".
  char tiny[4];
  ASSERT_EQ(GetFilterField(1, filter, tiny, sizeof tiny), 1);
  EXPECT_STREQ(tiny, "Co");
}
