#include "ui/display_drawing.h"

#include <cstdio>
#include <cstring>

#include "settings/configuration.h"
#include "settings/folders.h"
#include "ui/shared_gdi.h"

int LoadContrastFile(const char* file) {
  char path[PATH_TEXT_SIZE + 40];
  GetProgramFolder(path, PATH_TEXT_SIZE);
  const size_t used = strlen(path);
  snprintf(path + used, sizeof path - used, "%s", file ? file : "");
  return ReadContrastFile(path, GetContrastFactor(gConfig.DispSpectrogramContrast));
}

HFONT SelectMainFont(HDC dc) { return gMainFont ? static_cast<HFONT>(SelectObject(dc, gMainFont)) : nullptr; }
