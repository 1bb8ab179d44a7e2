#include "common/help_pages.h"

#include <shellapi.h>

#include "common/paths.h"

void OpenHelpTopic(HWND owner, const char* topic) {
  char page[2048];
  if (!topic || !BuildHelpPagePath(topic, page, sizeof page)) return;
  // The default verb, shown normally; a missing page or handler must not raise shell UI.
  SHELLEXECUTEINFOA execute = {};
  execute.cbSize = sizeof execute;
  execute.fMask = SEE_MASK_FLAG_NO_UI;
  execute.hwnd = owner;
  execute.lpFile = page;
  execute.nShow = SW_SHOWNORMAL;
  ShellExecuteExA(&execute);
}
