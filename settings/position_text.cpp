// Position text of LOG lines and recording names.
#include <cstdio>

#include "settings/field_records.h"

// Three "%f" floats with their labels stay far below this.
constexpr size_t POSITION_TEXT_MAX = 192;

void FormatGpsPositionText(char* text) {
  if ((static_cast<uint32_t>(gGpsSettings.SetupFlags) & GpsSetupFlags::ENABLED) == 0) return;
  const char* mark = gGpsState.FixValid ? "" : "?";
  snprintf(text, POSITION_TEXT_MAX, " lat=%f%s lon=%f%s ele=%f%s", gGpsState.Latitude, mark,
           gGpsState.Longitude, mark, gGpsState.Elevation, mark);
}
