// Run-time records of the call analysis and small queries over them.
#include "analysis/call_services.h"

#include <cstring>

int32_t gRunTriggered;
int32_t gDetectedCallsReady;

int GetCurrentFileColumn() {
  const bool groups = (static_cast<uint32_t>(gCallSettings.Flags) & CallFlags::GROUPS) != 0;
  const bool recent = gLogResetEnabled != 0;
  // Counts the columns in front: 2 without options, 3 with recent counts, 4 with groups and 6 with
  // both, as groups then have a recent column too.
  int column = 2;
  if (recent) column += 1;
  if (groups) column += 2;
  if (recent && groups) column += 1;
  return column;
}

int IsWavFileName(const char* name) {
  const char* begin = name;
  while (*begin == ' ') ++begin;
  const char* end = begin + strlen(begin);
  while (end > begin && end[-1] == ' ') --end;
  // A bare ".wav" passes; mixed case such as ".Wav" does not.
  if (end - begin < 4) return 0;
  const char* extension = end - 4;
  return (memcmp(extension, ".wav", 4) == 0 || memcmp(extension, ".WAV", 4) == 0) ? 1 : 0;
}
