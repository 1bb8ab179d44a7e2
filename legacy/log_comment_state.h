// The LOG comment the user entered last and whether it still waits to be written.
#pragma once
#include <cstdint>

constexpr int COMMENT_TEXT_SIZE = 256;

extern char gCommentText[COMMENT_TEXT_SIZE];
extern uint8_t gCommentChannel;  // 0 = all channels, n = channel n
extern int32_t gKeepComment;
extern int32_t gCommentPending;
