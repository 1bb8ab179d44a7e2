/*
 * Turns plain values into LOG text without touching a file or the clock. Event lines begin with
 * their line break instead of ending with one, so the last line stays open for a duration suffix
 * or a comment to continue it. The pieces of one recording must therefore be appended in order,
 * with no other event between RecordingLogText and its suffix.
 */
#include "legacy/engine/log_texts.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr char LINE_BREAK[] = "\r\n";

}  // namespace

std::string FormatLocalDateTime(const LocalDateTime& time) {
  char text[64];
  // The year term stays within 0 to 99 for a negative year too: 2007 gives 07, -1 gives 99.
  std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", time.Month, time.Day,
                ((time.Year % 100) + 100) % 100, time.Hour, time.Minute, time.Second);
  return text;
}

std::string FormatDuration(double seconds) {
  // Splitting whole tenths keeps the parts consistent: 3725.3 s is 37253 tenths, hence 1 hour, 2
  // minutes and 53 tenths, printed as 01:02:05.3. A NaN fails the comparison and reads as 0.
  const long long tenths = seconds > 0 ? std::llround(seconds * 10.0) : 0;
  const long long hours = tenths / 36000;
  const long long minutes = tenths / 600 % 60;
  const long long secondTenths = tenths % 600;
  char text[64];
  // "%.1f" gives no leading zero, so seconds below 10 get one by hand. Hours are not wrapped and
  // may take more than two digits.
  std::snprintf(text, sizeof text, "%02lld:%02lld:%s%.1f", hours, minutes,
                secondTenths < 100 ? "0" : "", secondTenths / 10.0);
  return text;
}

std::string FormatSecondsText(double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f s", seconds);
  return text;
}

double RecordingDurationSeconds(int64_t samplesWritten, int sampleRate, int channelsInFile) {
  if (sampleRate <= 0 || channelsInFile <= 0) return 0.0;
  // samplesWritten counts the samples of all channels together: 88200 samples at 22050 Hz in a
  // two-channel file last 2 s.
  return static_cast<double>(samplesWritten) / sampleRate / channelsInFile;
}

std::string MonitoringStartedLines(const std::string& baseDirectory,
                                   const std::string& channelName, const std::string& dateTime) {
  // The first break ends the line before, the second leaves the empty one. Nothing is put between
  // folder and name, so baseDirectory must bring its own separator.
  return std::string(LINE_BREAK) + LINE_BREAK + baseDirectory + channelName + LINE_BREAK +
         dateTime + " Monitoring started";
}

std::string MonitoringStartedOfflineLines(const std::string& baseDirectory,
                                          const std::string& channelName,
                                          const std::string& fileTimeText,
                                          const std::string& path) {
  return std::string(LINE_BREAK) + LINE_BREAK + baseDirectory + channelName + LINE_BREAK +
         fileTimeText + " Monitoring started offline from file: " + path;
}

std::string MonitoringPausedLine(const std::string& dateTime) {
  return LINE_BREAK + dateTime + " Monitoring paused";
}

std::string MonitoringStoppedLine(const std::string& dateTime, bool diskFull) {
  return LINE_BREAK + dateTime + (diskFull ? " Monitoring stopped (disk full)" : " Monitoring stopped");
}

std::string RecordingLogText(const std::string& startText, const std::string& fileName) {
  return LINE_BREAK + startText + " " + fileName;
}

std::string RecordingDurationSuffix(double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, " %.1f s", seconds);
  return text;
}

std::string RecordingStoppedLine(const std::string& dateTime, const std::string& fileName,
                                 double seconds) {
  return LINE_BREAK + dateTime + " " + fileName + " stopped " + FormatSecondsText(seconds);
}

std::string CommentLogText(const std::string& comment, bool timeStampMode,
                           const std::string& dateTime) {
  return (timeStampMode ? LINE_BREAK + dateTime : std::string()) + " " + comment;
}
