/*
 * Composes the caption from the current title and configuration path, so a change to either shows
 * only after another call.
 */
#include "settings/program_title.h"

#include <windows.h>

#include "common/main_window_handle.h"
#include "common/program_names.h"
#include "settings/config_paths.h"

char gProgramTitle[128];

void SetMainWindowTitle(const char* text) {
  char caption[PATH_TEXT_SIZE + 256];
  BuildMainWindowCaption(gProgramTitle, gConfigPath, text, caption, sizeof caption);
  SetWindowTextA(gMainWindow, caption);
}
