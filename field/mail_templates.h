// The mailer command lines that the template buttons write for the user to complete, and the
// signal level e-mail line built from its setting. Free of Win32. Folders end with '\'.
#pragma once
#include <string>

// The mailer, relative to the program folder.
constexpr char MAILER_PATH[] = "Thirdparty\\SwithMail.exe";
// Where the signal level e-mail's setting takes the measured level.
constexpr char SIGNAL_LEVEL_PLACEHOLDER[] = "[signal_level]";

// The daily status e-mail: attaches "files_recent.log" of attachmentFolder (the base
// directory with the batch subfolder when subfolders are on) and sends "status.txt" of the
// base directory as the body.
std::string BuildStatusMailTemplate(const char* programFolder, const char* attachmentFolder,
                                    const char* baseDirectory);
// The error report: the body is "status.txt" of the base directory.
std::string BuildErrorReportTemplate(const char* programFolder, const char* baseDirectory);
// The signal level e-mail: the subject holds the placeholder.
std::string BuildSignalLevelTemplate(const char* programFolder);

// The level text as "%f" reads it; -200 dB when it holds no number.
double ParseSignalLevel(const char* levelText);
// The setting with its first placeholder replaced by the level text, " dBFS" and, below the
// low threshold, " - low signal!" or, below the no-signal threshold too, " - NO SIGNAL!!!".
// False, with line untouched, when the setting holds no placeholder.
bool BuildSignalLevelCommandLine(const char* setting, const char* levelText, float lowThreshold,
                                 float noSignalThreshold, std::string* line);
