#include "engine/unattended_reports.h"

#include <cstdio>
#include <cstring>

#include "common/text.h"
#include "engine/log_file.h"
#include "engine/platform_hooks.h"
#include "settings/configuration.h"

namespace {

const char* gUnattendedStartAlert;

}  // namespace

void ReportUnattendedProblem(const char* alert, const char* text) {
  if (alert && alert[0]) gPlatformHooks.AddStatusAlert(alert);
  char prefix[LOG_LINE_SIZE];
  FormatLogStamp(prefix);
  // The stamp and the text each up to a LOG line.
  char line[2 * LOG_LINE_SIZE];
  std::snprintf(line, sizeof line, "\r\n%s ", prefix);
  BlanksToTabs(line);
  // The text keeps its blanks; a line break inside it would start a LOG line of its own.
  const size_t start = std::strlen(line);
  std::snprintf(line + start, sizeof line - start, "%s", text ? text : "");
  for (char* c = line + start; *c; ++c)
    if (*c == '\r' || *c == '\n') *c = ' ';
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel)
    if (gConfig.Active[channel]) WriteLogLineMakingFolders(channel, line);
}

UnattendedStart::UnattendedStart(const char* alert) : outer_(gUnattendedStartAlert) { gUnattendedStartAlert = alert; }

UnattendedStart::~UnattendedStart() { gUnattendedStartAlert = outer_; }

const char* UnattendedStartAlert() { return gUnattendedStartAlert; }

bool NoteInsideUnattendedStart(const char* text) {
  if (!gUnattendedStartAlert) return false;
  gPlatformHooks.AddStatusAlert(gUnattendedStartAlert);
  QueueLogNote(text);
  return true;
}

bool ReportInsideUnattendedStart(const char* text) {
  if (!gUnattendedStartAlert) return false;
  ReportUnattendedProblem(gUnattendedStartAlert, text);
  return true;
}
