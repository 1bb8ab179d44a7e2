// Storage of the run-time records of channels, devices, comments and the display.
#include "legacy/engine/channel_state.h"
#include "legacy/engine/device_state.h"
#include "legacy/engine/display_layout.h"
#include "legacy/engine/log_comment_state.h"

ChannelState gChannels[CHANNEL_COUNT];
char gPromptFilePath[PATH_SIZE];

DeviceState gDevices[DEVICE_RECORD_COUNT];
int32_t gDeviceCount;

char gCommentText[COMMENT_TEXT_SIZE];
uint8_t gCommentChannel;
int32_t gKeepComment;
int32_t gCommentPending;
int32_t gCommentLogPending[CHANNEL_COUNT];
int32_t gCommentLabelPending[CHANNEL_COUNT];
char gPendingCommentText[CHANNEL_COUNT][COMMENT_TEXT_SIZE];

int32_t gStripLeft;
int32_t gStripWidth;
int32_t gStripHeight;

// Rows count from the bottom of the strip, so a higher row gives a smaller y. With stripTop 100
// and a height of 50, row 1 lies at 150 and row 50 at 101.
int32_t GetStripRowY(int32_t stripTop, int32_t row) { return stripTop + gStripHeight + 1 - row; }
