#include "field/field_hooks_install.h"

#include "field/field_windows.h"
#include "settings/file_naming.h"

void InstallFieldHooks() {
  // The weather values of the station in recording names.
  gWeatherTextSource = FormatWeatherValuesText;
}
