/*
 * Checks a channel's label list and the two ways it leaves memory: as an "LBL " chunk built in the
 * caller's buffer, and as a label file of its own. The list is one block of 65-byte lines, a blank
 * line first and then one line per label, so n labels take (n + 1) * 65 bytes. Building the chunk
 * keeps the list, while saving the file releases it. Lists and queued messages are global, so the
 * fixture clears both before and after each test.
 */
#include "engine/labels.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "engine/channel_state.h"
#include "engine/platform_hooks.h"
#include "tests/paths/temp_folder.h"

namespace {

// One 65-byte label line as the chunk must hold it.
std::string LabelLine(const std::string& start, const std::string& end, const std::string& text,
                      char kind) {
  // Start and end are 14-byte fields filled up with NULs, the text is filled up with blanks. The
  // text may have at most 31 characters (bytes 30 to 60), or the tab and kind written after it
  // would overwrite its end.
  std::string line(65, ' ');
  line.replace(0, 14, std::string(14, '\0'));
  line.replace(0, start.size(), start);
  line[14] = '\t';
  line.replace(15, 14, std::string(14, '\0'));
  line.replace(15, end.size(), end);
  line[29] = '\t';
  line.replace(30, text.size(), text);
  line[61] = '\t';
  line[62] = kind;
  line[63] = '\r';
  line[64] = '\n';
  return line;
}

const std::string BLANK_LINE = std::string(63, ' ') + "\r\n";

class LabelListTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    for (int c = 0; c < CHANNEL_COUNT; ++c) FreeChannelLabels(c);
    DrainQueue();
  }
  void TearDown() override {
    for (int c = 0; c < CHANNEL_COUNT; ++c) FreeChannelLabels(c);
    // This limit is global too: left at 3, it would drop labels in later tests.
    gLabelLimitForTests = -1;
    DrainQueue();
    TempFolderTest::TearDown();
  }
  // Empties the queue and returns how many messages it held; a message with any other text or
  // caption fails the test.
  static int DrainQueue() {
    QueuedMessageBox box;
    int count = 0;
    while (TakeQueuedMessageBox(&box)) {
      EXPECT_STREQ(box.Text, "GlobalReAlloc failed!");
      EXPECT_STREQ(box.Caption, "Quorvel TOLVANE");
      ++count;
    }
    return count;
  }
  static std::string Chunk(int channel) {
    // The size does not count the 8 header bytes. The 0x55 fill makes a byte that the builder
    // forgot to write stand out, the zero pad above all.
    std::string bytes(LabelChunkSize(channel) + 8, '\x55');
    const size_t got = BuildLabelChunk(channel, reinterpret_cast<uint8_t*>(&bytes[0]), bytes.size());
    EXPECT_EQ(got, bytes.size());
    return bytes;
  }
  // Copies the blank line and the labels. Call it only while the channel holds labels, as
  // LabelBuffer is null after a release.
  static std::string List(int channel) {
    const ChannelState& s = gChannelStates[channel];
    return std::string(static_cast<const char*>(s.LabelBuffer), (s.LabelCount + 1) * 65);
  }
};

TEST_F(LabelListTest, OneCommentLabelMakesA130ByteChunk) {
  AddChannelLabel(2, 1.5, -1, "hello", LABEL_KIND_COMMENT);
  const std::string chunk = Chunk(2);
  ASSERT_EQ(chunk.size(), 138u);
  // Two lines are 130 bytes, 0x82, stored with the low byte first.
  EXPECT_EQ(chunk.substr(0, 8), std::string("LBL \x82\0\0\0", 8));
  EXPECT_EQ(chunk.substr(8, 65), BLANK_LINE);
  EXPECT_EQ(chunk.substr(73), LabelLine("1.500000e+00", "-1.000000e+00", "hello", 'F'));
  // Building leaves the list for the writer to release.
  EXPECT_EQ(gChannelStates[2].LabelCount, 1);
  EXPECT_EQ(LabelChunkSize(3), 0u);
}

TEST_F(LabelListTest, LinesFollowInOrderAndAnOddListIsPaddedWithZero) {
  const std::string forty(40, 'x');
  AddChannelLabel(0, 0.25, 0.75, forty.c_str(), LABEL_KIND_CALL);
  AddChannelLabel(0, 12345.678, -1, "", LABEL_KIND_COMMENT);
  const std::string chunk = Chunk(0);
  // Three lines are 195 bytes: the size says 196 and the last byte is the pad.
  ASSERT_EQ(chunk.size(), 204u);
  EXPECT_EQ(chunk.substr(4, 4), std::string("\xc4\0\0\0", 4));
  EXPECT_EQ(chunk.substr(8, 65), BLANK_LINE);
  // Of the 40 characters 30 are kept, so byte 60 stays blank before the tab at 61.
  EXPECT_EQ(chunk.substr(73, 65), LabelLine("2.500000e-01", "7.500000e-01", std::string(30, 'x'), 'M'));
  EXPECT_EQ(chunk.substr(138, 65), LabelLine("1.234568e+04", "-1.000000e+00", "", 'F'));
  EXPECT_EQ(chunk[203], '\0');
}

TEST_F(LabelListTest, ChunkNeedsRoomAndLabels) {
  // One label needs 8 + 2 * 65 = 138 bytes.
  uint8_t small[137];
  EXPECT_EQ(BuildLabelChunk(1, small, sizeof small), 0u);  // empty list
  AddChannelLabel(1, 1, 2, "a", 0);
  EXPECT_EQ(BuildLabelChunk(1, small, sizeof small), 0u);  // one byte short
  EXPECT_EQ(BuildLabelChunk(1, nullptr, 1000), 0u);
  EXPECT_EQ(BuildLabelChunk(-1, small, sizeof small), 0u);
  AddChannelLabel(CHANNEL_COUNT, 1, 2, "ignored", 0);
  AddChannelLabel(-1, 1, 2, "ignored", 0);
  EXPECT_EQ(DrainQueue(), 0);
}

TEST_F(LabelListTest, LabelsBeyondTheLimitAreDroppedWithAMessage) {
  gLabelLimitForTests = 3;
  // Labels 0, 1 and 2 fit; 3 and 4 queue one message each. Label 2 is then the line at 3 * 65,
  // because the blank line comes first.
  for (int i = 0; i < 5; ++i) AddChannelLabel(4, i, -1, std::to_string(i).c_str(), 5);
  EXPECT_EQ(gChannelStates[4].LabelCount, 3);
  EXPECT_EQ(DrainQueue(), 2);
  const std::string list = List(4);
  EXPECT_EQ(list.substr(3 * 65, 65), LabelLine("2.000000e+00", "-1.000000e+00", "2", 'F'));
  // Released and started again, the list begins with its blank line.
  FreeChannelLabels(4);
  EXPECT_EQ(gChannelStates[4].LabelBuffer, nullptr);
  EXPECT_EQ(gChannelStates[4].LabelCount, 0);
  AddChannelLabel(4, 9, -1, "again", 5);
  EXPECT_EQ(List(4).substr(0, 65), BLANK_LINE);
  EXPECT_EQ(gChannelStates[4].LabelCount, 1);
}

TEST_F(LabelListTest, LabelFileHoldsTheListAndReleasesIt) {
  const std::string path = PathOf("source.lbl");
  EXPECT_EQ(SaveLabelFile(5, path.c_str()), 0);
  EXPECT_FALSE(Exists(path));

  WriteFile(path, "old contents that are longer than nothing");
  AddChannelLabel(5, 3, 4, "call", LABEL_KIND_CALL);
  // Copied before the save, which frees the buffer.
  const std::string expected = List(5);
  EXPECT_EQ(SaveLabelFile(5, path.c_str()), 1);
  EXPECT_EQ(ReadFile(path), expected);
  EXPECT_EQ(expected.size(), 130u);
  EXPECT_EQ(gChannelStates[5].LabelBuffer, nullptr);
  EXPECT_EQ(gChannelStates[5].LabelCount, 0);

  // A file that cannot be made still releases the list.
  AddChannelLabel(5, 3, 4, "call", LABEL_KIND_CALL);
  // The result 0 thus stands both for no labels and for a failed file; neither leaves a list
  // behind.
  EXPECT_EQ(SaveLabelFile(5, PathOf("missing/folder.lbl").c_str()), 0);
  EXPECT_EQ(gChannelStates[5].LabelCount, 0);
}

}  // namespace
