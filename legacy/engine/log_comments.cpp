/*
 * Carries the user's comment from the dialog to the LOG and the recording of each target channel.
 * MarkCommentTargets copies the text per channel and raises two flags; the write functions, or
 * WriteCommentAtClose when a recording ends, deliver it and drop the flags. Each of them then
 * recomputes gCommentPending, which sums up both flag arrays.
 */
#include "legacy/engine/log_comments.h"

#include <cstdint>

#include "legacy/common/file_access.h"
#include "legacy/common/text_utils.h"
#include "legacy/engine/channel_state.h"
#include "legacy/engine/log_comment_state.h"
#include "legacy/engine/log_texts.h"
#include "legacy/engine/recording_chunks.h"
#include "legacy/engine/recording_files.h"
#include "legacy/engine/road_hooks.h"
#include "legacy/settings/configuration.h"

namespace {

// A numbered target counts from 1 and is taken even when that channel is inactive; only target 0
// looks at Active.
bool IsTarget(int channel) {
  return gCommentChannel == 0 ? gConfig.Active[channel] != 0 : gCommentChannel == channel + 1;
}

void UpdatePendingFlag() {
  gCommentPending = 0;
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel)
    if (gCommentLogPending[channel] || gCommentLabelPending[channel]) gCommentPending = 1;
}

// Leaves gCommentPending as it is; the callers refresh it when they are done.
void WriteCommentText(int channel) {
  WriteLogLine(channel, CommentLogText(gPendingCommentText[channel], gCommentTimeStamp != 0,
                                       FormatLocalDateTime(gRoadHooks.LocalNow())).c_str());
  gCommentLogPending[channel] = 0;
}

// One "LBL " chunk with text behind the channel's last recording, the RIFF size grown.
int AppendLabel(int channel, const char* text) {
  const char* path = gChannels[channel].FilePath;
  if (!text[0] || !path[0]) return 0;
  void* file = OpenDataFileForUpdate(path);
  if (!file) return 0;
  uint8_t header[RECORDING_HEADER_BYTES];
  // Only the copy in memory grows here: a short header or a refused growth ends the update before
  // anything is written.
  bool done = ReadDataFile(file, header, sizeof header) == sizeof header && GrowRiffSize(header, LABEL_CHUNK_BYTES);
  if (done) {
    uint8_t chunk[LABEL_CHUNK_BYTES];
    BuildLabelChunk(chunk, text);
    // The chunk goes to the end first and the header last, so a failed chunk write leaves the old
    // RIFF size on disk.
    done = SeekDataFile(file, 0, 2) && WriteDataFile(file, chunk, sizeof chunk) == sizeof chunk &&
           SeekDataFile(file, 0, 0) && WriteDataFile(file, header, sizeof header) == sizeof header;
  }
  CloseDataFile(file);
  return done ? 1 : 0;
}

}  // namespace

void MarkCommentTargets() {
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel)
    if (IsTarget(channel)) {
      gCommentLogPending[channel] = gCommentLabelPending[channel] = 1;
      CopyText(gPendingCommentText[channel], sizeof gPendingCommentText[channel], gCommentText);
    }
  UpdatePendingFlag();
}

void WriteCommentToLogs(int force) {
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel)
    if (gCommentLogPending[channel] && (!gChannels[channel].RecordingOpen || force || gCommentTimeStamp))
      WriteCommentText(channel);
  UpdatePendingFlag();
}

void WriteWavComment(int force) {
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
    if (!gCommentLabelPending[channel] || (gChannels[channel].RecordingOpen && !force)) continue;
    AppendLabel(channel, gPendingCommentText[channel]);
    // The flag drops whatever AppendLabel returns: a missing file or an empty text is not tried
    // again.
    gCommentLabelPending[channel] = 0;
  }
  UpdatePendingFlag();
}

int AppendLabelChunk(int channel) { return AppendLabel(channel, gCommentText); }

void WriteCommentAtClose(int channel) {
  if (gCommentLogPending[channel]) WriteCommentText(channel);
  // The waiting text goes before the current one, so a close adds at most one chunk.
  if (gCommentLabelPending[channel]) {
    AppendLabel(channel, gPendingCommentText[channel]);
    gCommentLabelPending[channel] = 0;
  } else if (gSaveCommentLabel) {
    AppendLabelChunk(channel);
  }
  UpdatePendingFlag();
}
