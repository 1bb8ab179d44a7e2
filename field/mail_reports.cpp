// The error report and the signal level e-mail: both start the mailer command line the user
// completed; the error report first writes the status list for the mail's body.
#include <string>

#include "common/paths.h"
#include "common/status_window_handle.h"
#include "engine/list_export.h"
#include "field/daily_alarm.h"
#include "field/field_windows.h"
#include "field/mail_templates.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"

int WriteStatusListFile(HWND owner) {
  if (!gStatusEnabled) return 0;
  char path[PATH_TEXT_SIZE + 16];
  if (!JoinPath(path, sizeof path, {gConfig.BaseDirectory, "status.txt"})) return 0;
  return ExportListViewText(owner, GetStatusList(), 1, 1, path);
}

void SendErrorReport() {
  WriteStatusListFile(gStatusWindow);
  RunCommandLine(gDailyAlarm.szErrorReportProgramName, 0, 0);
}

int SendSignalLevelEmail(const char* levelText) {
  const DailyAlarmSettings& a = gDailyAlarm;
  std::string line;
  if (!BuildSignalLevelCommandLine(a.szEmailSPLProgramName, levelText,
                                   a.EmailSPL_lowsignalthreshold, a.EmailSPL_nosignalthreshold,
                                   &line))
    return 0;
  RunCommandLine(line.c_str(), 0, 0);
  return 1;
}
