/*
 * Builds mailer command lines as plain text. Three functions make templates with angle-bracket
 * fields for the user to complete, and BuildSignalLevelCommandLine later puts a measured level
 * into the completed signal level line. Nothing is started here.
 */
#include "field/mail_templates.h"

#include <cstdio>
#include <cstring>

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The mailer in quotes and " -s".
std::string MailerStart(const char* programFolder) {
  return Quoted(std::string(programFolder) + MAILER_PATH) + " -s";
}

// The server and the account, for the user to fill in.
std::string AccountPart() {
  return " -Server <SMPTSERVER> -Port 587 -SSL true -u <USERNAME> -pass <PASSWORD>";
}

std::string StatusBodyPart(const char* baseDirectory) {
  // The folder is joined without adding a separator, so it must already end in one. The name has
  // to match the file WriteStatusListFile writes.
  return " -btxt " + Quoted(std::string(baseDirectory) + "status.txt");
}

}  // namespace

std::string BuildStatusMailTemplate(const char* programFolder, const char* attachmentFolder,
                                    const char* baseDirectory) {
  return MailerStart(programFolder) + " -from <FROM> -to <TO> -sub " +
         Quoted("TOLVANE Status 001") + AccountPart() + " -a " +
         Quoted(std::string(attachmentFolder) + "files_recent.log") +
         StatusBodyPart(baseDirectory) + " -test";
}

std::string BuildErrorReportTemplate(const char* programFolder, const char* baseDirectory) {
  return MailerStart(programFolder) + " -from " + Quoted("<FROM>") + " -to " + Quoted("<TO>") +
         " -sub " + Quoted("TOLVANE Error Report 001") + AccountPart() +
         StatusBodyPart(baseDirectory) + " -test";
}

std::string BuildSignalLevelTemplate(const char* programFolder) {
  // The subject carries the placeholder that BuildSignalLevelCommandLine looks for; if the user
  // removes it, no signal level mail is built.
  return MailerStart(programFolder) + " -from <FROM> -to <TO> -sub " +
         Quoted(std::string("ID signal level: ") + SIGNAL_LEVEL_PLACEHOLDER) + AccountPart() +
         " -test";
}

double ParseSignalLevel(const char* levelText) {
  float level = 0.0f;
  // A leading number is enough, so "-31.5 dB" gives -31.5. Missing or unreadable text gives -200,
  // which falls below any ordinary threshold and so reads as no signal.
  if (!levelText || std::sscanf(levelText, "%f", &level) != 1) return -200.0;
  return level;
}

bool BuildSignalLevelCommandLine(const char* setting, const char* levelText, float lowThreshold,
                                 float noSignalThreshold, std::string* line) {
  const char* placeholder = std::strstr(setting, SIGNAL_LEVEL_PLACEHOLDER);
  if (!placeholder) return false;
  const double level = ParseSignalLevel(levelText);
  // Only the first placeholder is replaced; the text before and after it is kept as it stands.
  std::string text(setting, placeholder);
  text += levelText ? levelText : "";
  text += " dBFS";
  // With thresholds -60 and -80, a level of -65 adds the low signal text and -90 the no signal
  // text, while exactly -60 adds neither.
  if (level < lowThreshold) text += level < noSignalThreshold ? " - NO SIGNAL!!!" : " - low signal!";
  text += placeholder + std::strlen(SIGNAL_LEVEL_PLACEHOLDER);
  *line = text;
  return true;
}
