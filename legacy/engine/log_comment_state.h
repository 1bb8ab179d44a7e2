// The LOG comment the user entered last and, per channel, whether it still waits for the
// channel's LOG and for its recording's "LBL " chunk.
#pragma once
#include <cstdint>

constexpr int COMMENT_TEXT_SIZE = 256;

extern char gCommentText[COMMENT_TEXT_SIZE];
extern uint8_t gCommentChannel;  // 0 = all channels, n = channel n
extern int32_t gKeepComment;
extern int32_t gCommentPending;  // some channel still waits for the comment
extern int32_t gCommentLogPending[8];
extern int32_t gCommentLabelPending[8];
// The text each waiting channel gets: a later comment for other channels leaves it as it is.
extern char gPendingCommentText[8][COMMENT_TEXT_SIZE];
