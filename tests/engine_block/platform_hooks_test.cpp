/*
 * Exercises the message box queue: boxes go in through QueueMessageBox and come out either singly
 * through TakeQueuedMessageBox or through the ShowMessageBox hook while ShowQueuedMessageBoxes
 * drains them.
 */
#include "engine/platform_hooks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string gShown;

TEST(PlatformHooks, QueuedBoxesAreShownInOrderAfterwards) {
  ResetPlatformHooks();
  QueuedMessageBox box;
  // Takes out whatever is still queued, since the fill below needs room for a full queue.
  while (TakeQueuedMessageBox(&box)) {
  }
  gShown.clear();
  gPlatformHooks.ShowMessageBox = [](void* window, const char* text, const char* caption, uint32_t type) {
    gShown += std::string(text) + "|" + caption + "|" + std::to_string(type) + ";";
    // Each numbered box adds nine characters, so 9, 18, 27 and 36 stay below 40 and the first four
    // boxes raise another; the limit keeps the drain from feeding itself forever.
    if (gShown.size() < 40) QueueMessageBox("again", "c", 0);  // raised while a box is up
    return 1;
  };
  for (int i = 0; i < MESSAGE_QUEUE_SIZE; ++i) EXPECT_EQ(QueueMessageBox(std::to_string(i).c_str(), "cap", 16), 1);
  EXPECT_EQ(QueueMessageBox("dropped", "cap", 16), 0) << "a full queue keeps the first boxes";
  EXPECT_EQ(QueuedMessageBoxCount(), MESSAGE_QUEUE_SIZE);
  ShowQueuedMessageBoxes(nullptr);
  EXPECT_EQ(QueuedMessageBoxCount(), 0);
  EXPECT_EQ(gShown.rfind("0|cap|16;", 0), 0u) << gShown;
  EXPECT_EQ(gShown.find("dropped"), std::string::npos);
  EXPECT_NE(gShown.find("7|cap|16;"), std::string::npos);
  EXPECT_NE(gShown.find("again|c|0;"), std::string::npos) << "a box queued meanwhile is shown too";
  ResetPlatformHooks();
}

TEST(PlatformHooks, LongTextsAreCut) {
  ResetPlatformHooks();
  std::string text(QUEUED_TEXT_SIZE * 2, 'a');
  ASSERT_EQ(QueueMessageBox(text.c_str(), nullptr, 0), 1);
  QueuedMessageBox box;
  ASSERT_EQ(TakeQueuedMessageBox(&box), 1);
  // The last byte is left for the terminator.
  EXPECT_EQ(std::string(box.Text), std::string(QUEUED_TEXT_SIZE - 1, 'a'));
  EXPECT_STREQ(box.Caption, "");
  EXPECT_EQ(TakeQueuedMessageBox(&box), 0);
}

}  // namespace
