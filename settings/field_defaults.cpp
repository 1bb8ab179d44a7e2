// Defaults of the GPS, weather, daily alarm and digital-input label settings.
#include <cstdlib>
#include <cstring>

#include "settings/field_records.h"
#include "common/folder_paths.h"

namespace {

// Copies at most size - 1 characters and then terminates, so longer text is cut. size must be at
// least 1, because size - 1 would wrap around at 0.
void CopyText(char* destination, size_t size, const char* text) {
  size_t length = strnlen(text, size - 1);
  memcpy(destination, text, length);
  destination[length] = '\0';
}

// Limiting first to size - 1 characters leaves CopyText at least one byte. With size 10 and a
// first of 12 characters, used is 9 and CopyText gets size 1, so it writes just the terminator.
void JoinText(char* destination, size_t size, const char* first, const char* second) {
  size_t used = strnlen(first, size - 1);
  memcpy(destination, first, used);
  CopyText(destination + used, size - used, second);
}

}  // namespace

void SetGpsDefaults() {
  GpsSettings& s = gGpsSettings;
  s.ComPort = 1;
  s.BaudRate = 4800;
  s.SetupFlags = GpsSetupFlags::WAV_POSITION;
  s.RecordingsLogFormat = GPX;
  s.RouteLogFormat = GPX;
  s.TrackDistance = 20;
  s.TrackLogResolution = 20;
  s.WaypointInterval = 30;
  CopyText(s.RecordingsLogName, sizeof s.RecordingsLogName, "recordings");
  CopyText(s.RouteLogName, sizeof s.RouteLogName, "route");
  s.AlternatePath[0] = '\0';

  GpsState& g = gGpsState;
  g.ReaderRunning = 0;
  // free accepts null, so this also works before any point was stored. Pointer and count are reset
  // together, so that the next growth by realloc starts from an empty list and not from released
  // memory.
  free(g.TrackPoints);
  g.TrackPoints = nullptr;
  g.TrackPointCount = 0;
  memset(g.ReceiveBuffer, 0, sizeof g.ReceiveBuffer);
  g.ReceiveCount = 0;
  g.FixTime = 0;
  g.Latitude = 0.0f;
  g.Longitude = 0.0f;
  g.Elevation = 0.0f;
  g.ChunkLatitude[0] = '\0';
  g.ChunkLongitude[0] = '\0';
  g.ChunkElevation[0] = '\0';
  g.ChunkTime[0] = '\0';
  g.LastDataTick = 0;
}

// Empties each text through its first byte. The port, the receive buffer and the tick fields are
// left alone, which is why SetWeatherDefaults clears the receive buffer itself.
void ClearWeatherValues() {
  WeatherValues& v = gWeatherValues;
  for (char* value : v.Value) value[0] = '\0';
  v.ValuesTime[0] = '\0';
  v.LoggedTime[0] = '\0';
  v.SourceStamp[0] = '\0';
  v.Valid = 0;
}

void SetWeatherDefaults() {
  WeatherSettings& s = gWeatherSettings;
  s.ComPort = 1;
  s.BaudRate = 9600;
  s.Model = KESTREL;
  s.Station = 1;  // Station2 keeps its value
  s.SetupFlags = 514;
  s.LogFileFormat = 0;
  s.SampleInterval = 60.0f;
  s.Timeout = 3.0f;
  s.InputLogFile[0] = '\0';
  CopyText(s.Delimiter, sizeof s.Delimiter, ",");
  // The loop has to run before the two assignments below it, or it would wipe them.
  for (int32_t& index : s.FieldIndex) index = 0;
  s.FieldIndex[0] = 1;
  s.FieldIndex[1] = 3;
  memset(gWeatherValues.Receive, 0, sizeof gWeatherValues.Receive);
  gWeatherValues.ReceiveCount = 0;
  ClearWeatherValues();  // the default model has no file source to prime
}

// The command lines of the daily program, the error report and the signal level e-mail, the
// error report's switch and a run already asked for are not touched: "Default!" of the daily
// alarm dialog calls it too.
void SetDailyAlarmDefaults() {
  DailyAlarmSettings& a = gDailyAlarm;
  a.TestSignal_direct = 0;
  a.TestSignal_enable = 0;
  a.TestSignal_button1 = 0;
  a.TestSignal_refsignallevel = 0;
  a.TestSignal_autorun = 0;
  a.TestSignal_refsignalcalibratetrigger = 0;
  a.TestSignal_duration = 60;
  a.TestSignal_loops = 1;
  a.TestSignal_refleveldelta = 3.0f;
  a.TestSignal_refoffdayslimit = 3;
  a.TestSignal_hour = 6;
  a.TestSignal_min = 0;
  a.TestSignal_device = 0;
  // JoinText adds no separator, so gProgramFolderPath has to end in a backslash; a path too long
  // for the field is cut.
  JoinText(a.TestSignal_filename, sizeof a.TestSignal_filename, gProgramFolderPath,
           "messages\\testsignal20kHz.wav");
  CopyText(a.MoveFiles_path, sizeof a.MoveFiles_path, "D:");
  a.LogFile_reset = 0;
  a.LogFile_keepoldfiles = 1;
  a.LogFile_runprogram = 0;
  a.MoveFiles = 0;
  a.MoveFiles_delete = 1;
  a.MoveFiles_USBpower = 0;
  a.bDeleteOldFiles = 0;
  a.ideleteoldfilesdays = 7;
  a.EmailSPL = 0;
  gAlarmDoneThisMinute = 0;
}

void SetDiLabelDefaults() {
  gDiLabels.enable = 0;
  gDiLabels.di = 0;
  // Needs its own assignment, since a zeroed record would mean RISING.
  gDiLabels.eventtype = FALLING;
}
