// What the weather station settings dialog stores on OK, its number texts and its presets.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "field/weather_station.h"

namespace {

// The number at the start of text; false when it holds none.
bool ReadNumber(const char* text, double* value) {
  // Takes the leading number only, so "20 s" gives 20. On false the caller's value is untouched,
  // which lets callers keep the old setting.
  char* end = nullptr;
  const double number = std::strtod(text, &end);
  if (end == text) return false;
  *value = number;
  return true;
}

}  // namespace

// A delimiter is kept in token form, as DecodeDelimiterTokens expects it. The last entry of a row
// is a bit mask starting at bit 9: 0x7F << 9 is 0xFE00, seven neighbouring bits.
const WeatherFilePreset kWeatherFilePresets[4] = {
    {6, "20", "<SP>,", "C:\\Hid TEMPer\\HidTEMPer_*.csv", {1, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0}, 0x200},
    {7, "60", ";", "%DOCS%\\WxLog*.csv", {2, 15, 17, 3, 9, 7, 8, 11, 0, 0, 0}, 0x7F << 9},
    {8, "60", ";", "C:\\Cumulus\\data\\*log.txt", {2, 3, 4, 11, 9, 6, 8, 18, 19, 0, 0}, 0xFF << 9},
    {12, "60", ",", "C:\\wdisplay\\logfiles\\*lgcsv.csv", {5, 6, 7, 9, 13, 10, 12, 0, 0, 0, 0}, 0x3F << 9},
};

// Six decimals are written and the zeros at the end removed: 1.5 goes from "1.500000" to "1.5",
// and 60 from "60.000000" to "60".
void FormatWeatherListNumber(double value, char* text, size_t size) {
  std::snprintf(text, size, "%f", value);
  // Without a point the zeros belong to the number; "100" would shrink to "1".
  if (!std::strchr(text, '.')) return;
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == '0') text[--n] = '\0';
  if (n > 0 && text[n - 1] == '.') text[--n] = '\0';
}

// A list without a selection (negative index) and a number text without a number leave the stored
// setting as it is. The columns are the exception: there an unreadable text becomes 0.
void ApplyWeatherDialogControls(const WeatherDialogControls& c, WeatherSettings& s, int32_t& gpsFlags) {
  // The first entry of the list, index 0, is COM1.
  if (c.PortIndex >= 0) s.ComPort = c.PortIndex + 1;
  double number = 0;
  if (ReadNumber(c.BaudText, &number)) s.BaudRate = static_cast<int32_t>(number);
  if (c.Station >= 0) s.Station = static_cast<uint32_t>(c.Station);
  if (c.Station2 >= 0) s.Station2 = static_cast<uint32_t>(c.Station2);
  if (c.Model >= 0) s.Model = c.Model;
  if (c.LogFormat >= 0) s.LogFileFormat = static_cast<uint32_t>(c.LogFormat);

  // An empty delimiter is not taken over, as no field could be found with it. An empty file name
  // is stored, and the file readers then find no input.
  if (c.Delimiter[0]) std::snprintf(s.Delimiter, sizeof s.Delimiter, "%s", c.Delimiter);
  std::snprintf(s.InputLogFile, sizeof s.InputLogFile, "%s", c.LogFile);
  for (int i = 0; i < WEATHER_FIELD_INDEX_COUNT; ++i)
    s.FieldIndex[i] = ReadNumber(c.Columns[i], &number) ? static_cast<int32_t>(number) : 0;

  // In seconds; CheckWeatherTimeout multiplies by 1000.
  if (ReadNumber(c.TimeoutText, &number)) s.Timeout = static_cast<float>(number);
  // A copy, as the controls are const. Either decimal sign works: "2,5" minutes is stored as 150
  // seconds.
  char minutes[sizeof c.SampleMinutesText];
  std::snprintf(minutes, sizeof minutes, "%s", c.SampleMinutesText);
  for (char* p = minutes; *p; ++p)
    if (*p == ',') *p = '.';
  if (ReadNumber(minutes, &number)) s.SampleInterval = static_cast<float>(number * 60.0);

  // Built from nothing, so a flag without a control here is dropped on OK.
  uint32_t flags = 0;
  if (c.TemperatureUnit == 1) flags |= WeatherSetupFlags::FAHRENHEIT;
  if (c.WindUnit == 1) flags |= WeatherSetupFlags::MPH;
  if (c.PressureUnit == 1) flags |= WeatherSetupFlags::INHG;
  if (c.RainUnit == 1) flags |= WeatherSetupFlags::INCH;
  if (c.Enabled) flags |= WeatherSetupFlags::ENABLED;
  for (int k = 0; k < WEATHER_FIELD_COUNT; ++k)
    if (c.Field[k]) flags |= WeatherFieldBit(k);
  if (c.LaunchDxml) flags |= WeatherSetupFlags::LAUNCH_DXML_SETUP;
  if (c.LogFileBox) flags |= WeatherSetupFlags::LOG_FILE;
  if (c.DailyLog) flags |= WeatherSetupFlags::DAILY_LOG_FILE;
  // Stored in one assignment, as a running reader tests these flags in every cycle.
  s.SetupFlags = static_cast<int32_t>(flags);
  // One source of weather values: the station takes over from the GPS receiver's sentences.
  if (flags & WeatherSetupFlags::ENABLED) gpsFlags &= 0x7BFF;
}
