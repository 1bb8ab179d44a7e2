// Run-time state of the alarm service, and the weather values reset.
#include "field/field_services.h"

int32_t gAlarmRunRequested;
int32_t& gAlarmActionsPending = gAlarmRunRequested;

void ResetWeatherValues() {
  ClearWeatherValues();
  // A file source notes what it holds now, so that it is not taken as a new reading.
  if (gWeatherSettings.Model == GENERIC_LOG_FILE) {
    ReadGenericWeatherLogFile(1);
  } else if (gWeatherSettings.Model == HEAVY_WEATHER_FILE) {
    ReadWeatherIniFile(1);
  }
}
