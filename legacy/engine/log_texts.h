// The texts of the LOG files: date and time stamps, the monitoring start, pause and stop lines,
// the line of each recording in normal and time-stamp mode, and comments. Builders over plain
// values; the caller appends them to the channel's LOG (each builder's result is what the
// separate writes of one event add up to). Platform-free.
#pragma once
#include <cstdint>
#include <string>

#include "legacy/common/local_time.h"

constexpr int DATE_TIME_TEXT_CHARS = 17;  // "05/03/07 09:35:15"

// Month/day/two-digit year and hours:minutes:seconds, two digits each.
std::string FormatLocalDateTime(const LocalDateTime& time);

// Hours and minutes with two digits, seconds with one decimal and two integer digits
// ("00:01:05.3"); rounded to the tenth first, so 59.96 s reads "00:01:00.0". Negative
// durations read as 0.
std::string FormatDuration(double seconds);

// A duration as the LOG gives it: "%.1f" and " s".
std::string FormatSecondsText(double seconds);

// Seconds of a recording: its samples over the rate, over the channels of a multichannel file.
// 0 when the rate or the channel count is not positive.
double RecordingDurationSeconds(int64_t samplesWritten, int sampleRate, int channelsInFile);

// The start of a channel's monitoring run (also the resume after a pause): an empty line, the
// channel's folder (base directory + channel name), then the time and " Monitoring started".
std::string MonitoringStartedLines(const std::string& baseDirectory,
                                   const std::string& channelName, const std::string& dateTime);
// The same for a WAV-file input: the file's own time text and its path.
std::string MonitoringStartedOfflineLines(const std::string& baseDirectory,
                                          const std::string& channelName,
                                          const std::string& fileTimeText,
                                          const std::string& path);
std::string MonitoringPausedLine(const std::string& dateTime);
std::string MonitoringStoppedLine(const std::string& dateTime, bool diskFull);

// A recording's LOG text, kept from the opening: a line break, the start text, a blank and
// the file name. Normal mode writes it at the close with RecordingDurationSuffix behind it;
// time-stamp mode writes it at the opening followed by RECORDING_STARTED_WORD, and at the
// close RecordingStoppedLine.
std::string RecordingLogText(const std::string& startText, const std::string& fileName);
std::string RecordingDurationSuffix(double seconds);
constexpr char RECORDING_STARTED_WORD[] = " started";
std::string RecordingStoppedLine(const std::string& dateTime, const std::string& fileName,
                                 double seconds);

// A comment: in time-stamp mode on a line of its own behind the time, otherwise continuing
// the last line; a blank before the text either way.
std::string CommentLogText(const std::string& comment, bool timeStampMode,
                           const std::string& dateTime);
