// LOG comments and labels: the comment of the LOG comment dialog goes into the LOG of its
// target channels and, as an "LBL " chunk, into their recordings. A channel that records
// while the comment is given gets both at the close of its recording. Platform-free.
#pragma once

// The dialog's OK: every target channel (all active ones for target 0) waits for the comment.
void MarkCommentTargets();
// Writes the comment into the LOG of each waiting channel that records nothing now; with
// force or in time-stamp mode into the recording ones as well.
void WriteCommentToLogs(int force);
// Appends the comment to the last recording of each waiting channel that records nothing now
// (with force: of every waiting channel).
void WriteWavComment(int force);
// Appends one "LBL " chunk with the comment to the channel's FilePath and adds it to the RIFF
// size; nothing for an empty comment or a missing file. 1 when appended.
int AppendLabelChunk(int channel);
// At the close of a recording: the comment waiting for the channel (LOG text and chunk), or,
// with [Comment] save, the current comment as a chunk.
void WriteCommentAtClose(int channel);
