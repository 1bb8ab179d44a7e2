/*
 * Runs the trigger calibration dialog, either by hand or for a set number of seconds. A timer
 * turns the channels' level envelopes into texts in the dialog's cells, and those cells are the
 * working store: calibration, the maximum, the median readings and the log line read their numbers
 * back from them. A calibration turns a row's level into a trigger level and writes it to the
 * configuration, the running channel and the configuration file. A timed run ends in order:
 * median, calibration of row 0, then on a later tick the log line and the closing of the dialog.
 */
#include "ui/trigger_calibration_dialog.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/help_pages.h"
#include "common/list_views.h"
#include "common/main_window_handle.h"
#include "common/number_text.h"
#include "common/text.h"
#include "common/time_stamps.h"
#include "engine/block_processing.h"
#include "engine/channel_state.h"
#include "engine/device_state.h"
#include "engine/levels.h"
#include "engine/monitoring.h"
#include "engine/monitoring_state.h"
#include "engine/platform_hooks.h"
#include "engine/unattended_reports.h"
#include "field/field_windows.h"
#include "resources/trigger_calibration_ids.h"
#include "settings/configuration.h"
#include "settings/ini_file.h"
#include "settings/settings_blocks.h"
#include "ui/buttons.h"
#include "ui/device_grouping.h"
#include "ui/display_drawing.h"
#include "ui/display_ranges.h"
#include "ui/key_triggers.h"
#include "ui/monitor_display.h"
#include "ui/startup.h"
#include "ui/status_cells.h"
#include "ui/status_window.h"
#include "ui/trigger_calibration.h"

// A pointer, so that another function of the same form can take the place of the message box.
int (*gCalibrationMessageBox)(HWND, const char*, const char*, UINT) = MessageBoxA;

namespace {

constexpr char CAPTION[] = "Quorvel TOLVANE";
constexpr char TOO_HIGH[] = "The resulting trigger level exceeds the dynamic range. Calibration is impossible!";
constexpr char TOO_LOW[] = "The resulting trigger level is too low. Calibration is impossible!";
constexpr char CALIBRATION_ALERT[] = "TRGCAL";
constexpr char REFERENCE_FILE[] = "reference.txt";
constexpr char DAY_COUNTER_KEY[] = "TestSignal_refoffdays";
constexpr char NO_LEVEL[] = "-";
constexpr UINT_PTR TIMER_ID = 1;
constexpr UINT TIMER_MS = 200;
constexpr int MAX_READINGS = 513;
constexpr int BUTTON1_ID = 11;
constexpr int TEXT_SIZE = 64;

// The state of one open dialog, cleared when it is set up. EndTime and NextReading use 0 for
// "none", so a real time stored there must not be 0.
struct CalibrationRun {
  uint64_t EndTime;      // tick count; 0 = none, 1 = end at once
  uint64_t NextReading;  // tick count; 0 = none
  float Readings[MAX_READINGS];
  int ReadingCount;
  // Stops the live levels from overwriting the cells that the log line is about to read.
  bool ResultShown;
  // Cleared just before the final calibration, which makes the next tick go on to the log line.
  bool CalibrateAtEnd;
  // Set when the drift check lets a timed calibration through; adds a note to the row's part of
  // the log line.
  bool Adjusted[TC_ROW_COUNT];
  int32_t Rate;
  int Rows;
  // Channel number behind a dialog row; entries from Rows upwards are not valid.
  int RowChannel[TC_ROW_COUNT];
  bool Filling;  // the dialog writes its own edits: no change is taken from them
  bool Busy;     // the timer's calibration runs (it may set the display up again): ticks wait
};

CalibrationRun gRun;

// The hook, when set, replaces the system tick count, so end times and readings follow the same
// clock.
uint64_t Now() { return gPlatformHooks.TickCountMs ? gPlatformHooks.TickCountMs() : GetTickCount64(); }

void SetText(HWND dialog, int id, const char* text) { SetDlgItemTextA(dialog, id, text); }

void GetText(HWND dialog, int id, char* text, int size) {
  text[0] = '\0';
  GetDlgItemTextA(dialog, id, text, size);
}

double RowPercent(HWND dialog, int row) {
  char text[TEXT_SIZE];
  GetText(dialog, IDC_TC_REF_PERCENT_FIRST + row, text, sizeof text);
  return ReadTypedNumber(text);
}

// gRun.Rate must be set before this, as it is the divisor. At 48000, a perRate of 10 gives about
// 0.00021.
void SetSmoothing(double perRate) { gEnvelopeSmoothing = perRate / gRun.Rate; }

// Works the value out again from the meter mode instead of keeping the earlier one, so a meter
// mode changed meanwhile is followed.
void RestoreSmoothing() { gEnvelopeSmoothing = gConfig.MeterMode ? 10.0 / gRun.Rate : 0.0; }

void WriteChannelKey(const char* name, int channel, double value) {
  // Without a configuration file the value lives in memory alone.
  if (!gConfigPath[0]) return;
  char key[32], text[64];
  std::snprintf(key, sizeof key, "%s%d", name, channel);
  std::snprintf(text, sizeof text, "%f", value);
  WriteIniFileValue(gConfigPath, "Configuration", key, text);
}

// The row's full-scale SPL edit, blanks trimmed; 0 when empty.
float ReadRowFullScale(HWND dialog, int row) {
  char text[TEXT_SIZE];
  GetText(dialog, IDC_TC_SPL_EDIT_FIRST + row, text, sizeof text);
  TrimBlanks(text);
  return text[0] ? static_cast<float>(ReadTypedNumber(text)) : 0.0f;
}

// The temporary full-scale SPL goes into the row's edit when it holds a value.
void CopyTemporaryFullScale(HWND dialog, int row) {
  char text[TEXT_SIZE];
  GetText(dialog, IDC_TC_TEMP_SPL_FIRST + row, text, sizeof text);
  // "-" marks a level too low to measure; copying it would turn the full-scale value into 0.
  if (!text[0] || std::strcmp(text, NO_LEVEL) == 0) return;
  SetText(dialog, IDC_TC_SPL_EDIT_FIRST + row, text);
}

void StoreRowFullScale(HWND dialog, int row) {
  const int c = gRun.RowChannel[row];
  // An empty edit stores 0, which the dialog shows as an empty edit the next time it opens.
  gConfig.FullScaleSpl[c] = ReadRowFullScale(dialog, row);
  WriteChannelKey("fullscalespl", c, gConfig.FullScaleSpl[c]);
}

void ShowLevelEdit(HWND dialog) {
  char text[TEXT_SIZE];
  FormatTrimmedTenths(gTrgCalLevel, text, sizeof text);
  // Setting the text raises EN_CHANGE; without the flag the rounded text would be read back into
  // gTrgCalLevel.
  gRun.Filling = true;
  SetText(dialog, IDC_TC_LEVEL, text);
  gRun.Filling = false;
}

void SetUpDisplayAgain() {
  if (gMonitoring && gMainWindow) SetUpMonitorDisplay(gMainWindow, 1);
}

void SetButton1(int down) {
  // Button numbers start at 1 and both tables at 0, hence the - 1 here and below.
  TriggerSourceEntry(TRIGGER_BUTTON1 - 1) = down;
  gMainButtons[BUTTON1_ID - 1].Down = down;
  if (gMainWindow) DrawMainButton(gMainWindow, BUTTON1_ID);
}

void ToggleButton1() {
  const int down = ToggleTriggerButtonSource(BUTTON1_ID);
  gMainButtons[BUTTON1_ID - 1].Down = down;
  if (gMainWindow) DrawMainButton(gMainWindow, BUTTON1_ID);
}

// Step 4 of a row 0 calibration at the end of a timed measurement: whether the trigger is
// to be adjusted, after the day counter of the configuration file.
bool IsDriftLongEnough(int c, double level) {
  // The caller has refused levels that are too low, so the divisor is above 0. Stored 50 and
  // measured 45 give about 0.92 dB, which a delta of 1 still accepts.
  const double deviation = 20.0 * std::log10(gConfig.TriggerLevel[c] / level);
  int days = gConfigPath[0] ? static_cast<int>(GetPrivateProfileIntA("Configuration", DAY_COUNTER_KEY, 0, gConfigPath)) : 0;
  const double delta = gDailyAlarm.TestSignal_refleveldelta;
  // A stored level of 0 gives an infinite deviation: out of tolerance.
  days = std::isfinite(deviation) && std::fabs(deviation) <= delta ? 0 : days + 1;
  bool adjust = false;
  // With a limit of 3, three runs in a row out of tolerance count 1, 2, 3; the third adjusts and
  // the count starts again at 0. One run within tolerance also clears it. A limit of 0 adjusts on
  // every run.
  if (days >= gDailyAlarm.TestSignal_refoffdayslimit) {
    adjust = true;
    days = 0;
  }
  // The count must outlive the dialog, so it is kept in the file; without a file each run starts
  // from 0.
  if (gConfigPath[0]) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", days);
    WriteIniFileValue(gConfigPath, "Configuration", DAY_COUNTER_KEY, text);
  }
  return adjust;
}

// A refused calibration: a click gets the box; the end of a timed measurement (the daily alarm
// actions, often with nobody there) tells the status window and the LOG and goes on.
void RefuseCalibration(HWND dialog, const char* text, bool automatic) {
  if (automatic)
    ReportUnattendedProblem(CALIBRATION_ALERT, text);
  else
    gCalibrationMessageBox(dialog, text, CAPTION, MB_OK | MB_ICONWARNING);
}

// Takes the row's shown RMS level, not the live envelope, and checks the resulting trigger level
// before anything is stored. The automatic form, used at the end of a timed run, leaves the
// full-scale edit alone and reports refusals without a box.
void CalibrateRow(HWND dialog, int row, bool automatic) {
  // The hidden rows have no channel in RowChannel.
  if (row < 0 || row >= gRun.Rows) return;
  const int c = gRun.RowChannel[row];
  if (!automatic) CopyTemporaryFullScale(dialog, row);
  // A timed measurement that calibrates at its end owns the rows until then.
  const bool quiet = gRun.EndTime != 0 && gRun.CalibrateAtEnd;
  const double level = CalibratedTriggerLevel(RowPercent(dialog, row), gTrgCalLevel, gTrgCalRef, gTrgCalMode);
  // The limits apply to the level as the tenfold range sees it: with the range on, 15 percent
  // counts as 150 and is refused, while 0.05 counts as 0.5 and passes.
  double level10 = gConfig.FloatFft ? 10.0 * level : level;
  if (level10 > 100.0) {
    if (!quiet) RefuseCalibration(dialog, TOO_HIGH, automatic);
    return;
  }
  // A level of 0.05 is too low for the normal range, so the tenfold range is switched on and
  // level10 becomes 0.5.
  if (level < 0.1 && !gConfig.FloatFft) {
    // As a tick of the box: the other channels' thresholds follow the tenfold range too.
    gConfig.FloatFft = 1;
    CheckDlgButton(dialog, IDC_TC_X10, BST_CHECKED);
    SetUpDisplayAgain();
    level10 = 10.0 * level;
  }
  if (level10 < 0.1) {
    if (!quiet) RefuseCalibration(dialog, TOO_LOW, automatic);
    return;
  }
  // Only a timed run with both settings on goes through the drift check. Otherwise the new level
  // is taken at once.
  if (automatic && gDailyAlarm.TestSignal_refsignalcalibratetrigger && gDailyAlarm.TestSignal_refsignallevel) {
    if (!IsDriftLongEnough(c, level)) {
      // Not adjusted yet: the stored level stays and the trigger columns show it for the log line.
      ShowCalibratedTriggerLevels(dialog);
      return;
    }
    gRun.Adjusted[row] = true;
  }
  gConfig.TriggerLevel[c] = static_cast<float>(level);
  // The threshold call is given just the channel number, so the new level has to be in gConfig
  // first. This makes it take effect without a restart of monitoring.
  gChannelStates[c].TriggerThreshold = ComputeTriggerThreshold(c);
  WriteChannelKey("fpegel", c, level);
  StoreRowFullScale(dialog, row);
  ShowCalibratedTriggerLevels(dialog);
}

void AppendReferenceLine(HWND dialog) {
  char path[PATH_TEXT_SIZE + 16];
  const size_t base = std::strlen(gConfig.BaseDirectory);
  // The separator is added when the directory is not empty and does not end in one.
  const bool slash = base > 0 && gConfig.BaseDirectory[base - 1] != '\\';
  std::snprintf(path, sizeof path, "%s%s%s", gConfig.BaseDirectory, slash ? "\\" : "", REFERENCE_FILE);
  const bool withTrigger = gDailyAlarm.TestSignal_refsignalcalibratetrigger != 0;
  // Must be asked before fopen, because append mode creates the file and the heading would never
  // be written.
  const bool exists = GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
  // Binary mode, so that the written "\r\n" reaches the file unchanged.
  FILE* file = std::fopen(path, "ab");
  // If the file cannot be opened, the e-mail and the status cells are left out too.
  if (!file) return;
  if (!exists) {
    std::fputs("time stamp\tref rms level [%]\tref rms level [dBFS]", file);
    if (withTrigger) std::fputs("\ttrg peak level [%]\ttrg peak level [dBFS]", file);
    std::fputs("\r\n", file);
  }
  char stamp[TIME_STAMP_SIZE + DATE_FORMAT_GROWTH];
  FormatLocalDateTime(stamp, 1);
  ConvertDateFormat(gDateFormat, stamp);
  // The unchecked strcat calls rely on this size: a row adds at most four texts of 63 characters,
  // four tabs and the 24-character note, 280 in all, and has 384.
  char values[TC_ROW_COUNT * 6 * TEXT_SIZE] = "";
  HWND list = gStatusEnabled ? GetStatusList() : nullptr;
  for (int row = 0; row < gRun.Rows; ++row) {
    char percent[TEXT_SIZE], dbfs[TEXT_SIZE], trgPercent[TEXT_SIZE] = "", trgDbfs[TEXT_SIZE] = "";
    GetText(dialog, IDC_TC_REF_PERCENT_FIRST + row, percent, sizeof percent);
    GetText(dialog, IDC_TC_REF_DBFS_FIRST + row, dbfs, sizeof dbfs);
    std::strcat(values, percent);
    std::strcat(values, "\t");
    std::strcat(values, dbfs);
    std::strcat(values, "\t");
    if (withTrigger) {
      GetText(dialog, IDC_TC_TRG_PERCENT_FIRST + row, trgPercent, sizeof trgPercent);
      GetText(dialog, IDC_TC_TRG_DBFS_FIRST + row, trgDbfs, sizeof trgDbfs);
      std::strcat(values, trgPercent);
      std::strcat(values, "\t");
      std::strcat(values, trgDbfs);
      std::strcat(values, "\t");
      if (gRun.Adjusted[row]) std::strcat(values, "trigger level adjusted!\t");
    }
    // The e-mail carries the level of the first row alone, the one a timed run calibrates.
    if (row == 0 && gDailyAlarm.EmailSPL) SendSignalLevelEmail(dbfs);
    if (list) {
      SetListCellText(list, STATUS_ROW_REFERENCE_LEVEL, row + 1, dbfs);
      SetListCellText(list, STATUS_ROW_TRIGGER_UPDATE, row + 1, withTrigger ? trgDbfs : "");
    }
  }
  const size_t length = std::strlen(values);
  // Each cell was followed by a tab; the last one would make an empty column.
  if (length > 0 && values[length - 1] == '\t') values[length - 1] = '\0';
  // Applied to the values alone, so the points in the time stamp stay.
  ApplyDecimalSeparator(values);
  std::fprintf(file, "%s\t%s\r\n", stamp, values);
  std::fclose(file);
}

// The common way out for OK, Cancel, closing and the end of a timed run. The smoothing is a global
// setting that outlasts the dialog, so leaving by another path would keep the calibration's value
// in force.
void EndCalibration(HWND dialog, INT_PTR result) {
  KillTimer(dialog, TIMER_ID);
  RestoreSmoothing();
  gRun.EndTime = 0;
  EndDialog(dialog, result);
}

// Live level of row's channel in percent of full scale.
double LiveLevel(int c) {
  const uint8_t device = gChannelStates[c].DeviceIndex;
  // An unknown device or an unset sample width is treated as 16-bit, which selects the power
  // envelope.
  const int bytes = device < DEVICE_STATE_COUNT && gDeviceStates[device].BytesPerSample ? gDeviceStates[device].BytesPerSample : 2;
  return CalibrationLevelPercent(gChannelStates[c].LevelEnvelope, bytes);
}

void ShowLiveLevels(HWND dialog) {
  for (int row = 0; row < gRun.Rows; ++row) {
    double level = LiveLevel(gRun.RowChannel[row]);
    if (gTrgCalTakeMax) {
      // The maximum is kept in the cell itself. An emptied cell or "-" reads as 0, so the Clear
      // button starts the maximum again.
      const double shown = RowPercent(dialog, row);
      if (shown > level) level = shown;
    }
    char text[TEXT_SIZE];
    // At 0.1 percent (-60 dBFS) or less the row counts as having no signal, and its Calibrate
    // button is disabled so that "-" is not used as a level.
    if (level > 0.1) {
      FormatLevelPercent(level, text, sizeof text);
      SetText(dialog, IDC_TC_REF_PERCENT_FIRST + row, text);
      const double dbfs = PercentToDbfs(level);
      std::snprintf(text, sizeof text, "%.1f", dbfs);
      SetText(dialog, IDC_TC_REF_DBFS_FIRST + row, text);
      if (gTrgCalRef > 0.0f)
        std::snprintf(text, sizeof text, "%.1f", gTrgCalRef - dbfs);
      else
        std::snprintf(text, sizeof text, "%s", NO_LEVEL);
      SetText(dialog, IDC_TC_TEMP_SPL_FIRST + row, text);
      EnableWindow(GetDlgItem(dialog, IDC_TC_CALIBRATE_FIRST + row), TRUE);
    } else {
      SetText(dialog, IDC_TC_REF_PERCENT_FIRST + row, NO_LEVEL);
      SetText(dialog, IDC_TC_REF_DBFS_FIRST + row, NO_LEVEL);
      SetText(dialog, IDC_TC_TEMP_SPL_FIRST + row, NO_LEVEL);
      EnableWindow(GetDlgItem(dialog, IDC_TC_CALIBRATE_FIRST + row), FALSE);
    }
  }
}

void ShowMedian(HWND dialog) {
  if (gRun.ReadingCount <= 0 || gRun.Rows <= 0) return;
  // Sorts the readings in place, so their order in time is lost.
  const float median = MedianOfReadings(gRun.Readings, gRun.ReadingCount);
  char text[TEXT_SIZE];
  FormatLevelPercent(median, text, sizeof text);
  // Overwrites row 0's cells, from which the calibration and the log line then take the median.
  SetText(dialog, IDC_TC_REF_PERCENT_FIRST, text);
  std::snprintf(text, sizeof text, "%.1f", PercentToDbfs(median));
  SetText(dialog, IDC_TC_REF_DBFS_FIRST, text);
}

// First takes a due reading, then checks for the end, and only then refreshes the levels, so a
// reading is the value that an earlier tick left in the cell.
void OnTick(HWND dialog) {
  // Setting up the display may let further timer messages in; they must not start a second
  // calibration or close the dialog under the first.
  if (gRun.Busy) return;
  const uint64_t now = Now();
  // Time between readings: a duration of 11 gives 10000 ms; 1 or less gives 0, a reading on every
  // tick.
  const uint64_t step = static_cast<uint64_t>(gDailyAlarm.TestSignal_duration > 1 ? gDailyAlarm.TestSignal_duration - 1 : 0) * 1000;
  if (gRun.NextReading != 0 && now >= gRun.NextReading) {
    if (gRun.ReadingCount < MAX_READINGS) {
      gRun.Readings[gRun.ReadingCount++] = gRun.Rows > 0 ? static_cast<float>(RowPercent(dialog, 0)) : 0.0f;
      gRun.NextReading = now + step;
    } else {
      // The buffer is full: no more readings, and an end time of 1 lets the block below finish in
      // this same tick.
      gRun.NextReading = 0;
      gRun.EndTime = 1;
    }
  }
  // A dialog opened by hand has no end time and stays until it is closed.
  if (gRun.EndTime != 0 && now >= gRun.EndTime) {
    if (gDailyAlarm.TestSignal_loops > 1) ShowMedian(dialog);
    gRun.ResultShown = true;
    if (gRun.CalibrateAtEnd) {
      // Cleared before the call because CalibrateRow keeps its refusals quiet while the flag is
      // set, and this one must be reported.
      gRun.CalibrateAtEnd = false;
      gRun.Busy = true;
      CalibrateRow(dialog, 0, true);
      gRun.Busy = false;
      return;  // the log line follows on the next tick
    }
    AppendReferenceLine(dialog);
    // Lets go of button 1, whose trigger source would otherwise stay on after the run.
    SetButton1(0);
    EndCalibration(dialog, IDOK);
    return;
  }
  // A shown result stays as it is until the dialog logs it.
  if (!gRun.ResultShown) ShowLiveLevels(dialog);
}

int32_t SmoothingRate() {
  int32_t rate = 192000;
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    if (!gConfig.Active[c]) continue;
    const uint8_t slot = gConfig.DeviceSlot[c];
    // The last active channel with a valid rate decides; 192000 stays when there is none.
    if (slot < SLOT_COUNT && gConfig.SampleRate[slot] > 0) rate = gConfig.SampleRate[slot];
  }
  return rate;
}

// Lists the active channels, hides the other rows and shortens the dialog below the last row.
void LayOutRows(HWND dialog) {
  gRun.Rows = 0;
  for (int c = 0; c < CHANNEL_COUNT && gRun.Rows < TC_ROW_COUNT; ++c)
    if (gConfig.Active[c]) gRun.RowChannel[gRun.Rows++] = c;
  static const int columns[] = {IDC_TC_NAME_FIRST,       IDC_TC_REF_PERCENT_FIRST, IDC_TC_REF_DBFS_FIRST,
                                IDC_TC_TEMP_SPL_FIRST,   IDC_TC_CLEAR_FIRST,       IDC_TC_COPY_FIRST,
                                IDC_TC_SPL_EDIT_FIRST,   IDC_TC_TRG_PERCENT_FIRST, IDC_TC_TRG_DBFS_FIRST,
                                IDC_TC_CALIBRATE_FIRST};
  for (int row = gRun.Rows; row < TC_ROW_COUNT; ++row)
    for (int first : columns) ShowWindow(GetDlgItem(dialog, first + row), SW_HIDE);
  for (int row = 0; row < gRun.Rows; ++row) {
    const int c = gRun.RowChannel[row];
    SetText(dialog, IDC_TC_NAME_FIRST + row, gConfig.Name[c]);
    if (gConfig.FullScaleSpl[c] != 0.0f) {
      char text[TEXT_SIZE];
      FormatTrimmedTenths(gConfig.FullScaleSpl[c], text, sizeof text);
      SetText(dialog, IDC_TC_SPL_EDIT_FIRST + row, text);
    }
  }
  const int lastRow = gRun.Rows > 0 ? gRun.Rows - 1 : 0;
  // Counted in dialog units, which depend on the font; MapDialogRect turns them into pixels.
  RECT bottom = {0, 0, 0, TC_FIRST_ROW_Y + lastRow * TC_ROW_STEP + TC_ROW_HEIGHT + 12};
  if (gRun.Rows == 0) bottom.bottom = TC_FIRST_ROW_Y;
  MapDialogRect(dialog, &bottom);
  RECT window, client;
  GetWindowRect(dialog, &window);
  GetClientRect(dialog, &client);
  // SetWindowPos takes the outer height, so the title bar and borders are added to the wanted
  // client height.
  const int frame = (window.bottom - window.top) - (client.bottom - client.top);
  SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left, frame + bottom.bottom,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL InitCalibration(HWND dialog, LPARAM lParam) {
  gRun = CalibrationRun{};
  // Held until the end of the set-up, so that filling the edits does not change the stored level
  // and reference to their rounded texts.
  gRun.Filling = true;
  // Seconds of a timed run; 0 means opened by hand, without end time or readings.
  const int seconds = static_cast<int>(lParam);
  const uint64_t now = Now();
  if (seconds > 0) {
    gRun.EndTime = now + static_cast<uint64_t>(seconds) * 1000;
    gRun.CalibrateAtEnd = gDailyAlarm.TestSignal_refsignalcalibratetrigger != 0;
    if (gDailyAlarm.TestSignal_loops > 1) {
      const int step = gDailyAlarm.TestSignal_duration > 1 ? gDailyAlarm.TestSignal_duration - 1 : 0;
      // 0 is "no reading due": the first one may fall due at once, but never at tick 0.
      gRun.NextReading = now + static_cast<uint64_t>(step) * 1000;
      if (gRun.NextReading == 0) gRun.NextReading = 1;
    }
  }
  HWND mode = GetDlgItem(dialog, IDC_TC_MODE);
  // The order matters: the list index is used as gTrgCalMode, 0 for relative and 1 for absolute.
  SendMessageA(mode, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("relative to reference signal level"));
  SendMessageA(mode, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("absolute dB SPL"));
  SendMessageA(mode, CB_SETCURSEL, gTrgCalMode == 1 ? 1 : 0, 0);
  ShowTriggerLevelUnit(dialog);
  CheckDlgButton(dialog, IDC_TC_X10, gConfig.FloatFft ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_TC_TAKE_MAX, gTrgCalTakeMax ? BST_CHECKED : BST_UNCHECKED);
  char text[TEXT_SIZE];
  FormatTrimmedTenths(gTrgCalLevel, text, sizeof text);
  SetText(dialog, IDC_TC_LEVEL, text);
  if (gTrgCalRef > 0.0f) {
    FormatTrimmedTenths(gTrgCalRef, text, sizeof text);
    SetText(dialog, IDC_TC_REFERENCE, text);
  }
  CheckReferenceLevel(dialog);
  // Fills Rows and RowChannel, which the trigger columns and the Clear buttons below depend on.
  LayOutRows(dialog);
  ShowCalibratedTriggerLevels(dialog);
  // Must come before SetSmoothing, which divides by it.
  gRun.Rate = SmoothingRate();
  // The maximum uses a smoothing value ten times as large as the plain live display.
  SetSmoothing(gTrgCalTakeMax ? 10.0 : 1.0);
  SetTimer(dialog, TIMER_ID, TIMER_MS, nullptr);
  // Empty cells read as 0, so the maximum starts with the first level measured.
  if (gTrgCalTakeMax) ClearMeasuredLevels(dialog);
  ShowClearButtons(dialog);
  gRun.Filling = false;
  return TRUE;
}

void OnModeChange(HWND dialog) {
  const int mode = static_cast<int>(SendDlgItemMessageA(dialog, IDC_TC_MODE, CB_GETCURSEL, 0, 0)) == 1 ? 1 : 0;
  // Converts the level so that the resulting trigger level stays the same: with a reference of 94,
  // -10 relative becomes 84 absolute, and switching back subtracts 94 again.
  if (mode != gTrgCalMode) gTrgCalLevel += mode == 1 ? gTrgCalRef : -gTrgCalRef;
  gTrgCalMode = mode;
  ShowLevelEdit(dialog);
  ShowTriggerLevelUnit(dialog);
  // Absolute levels need a reference above 0; without one the choice goes back to relative.
  CheckReferenceLevel(dialog);
}

void OnDisplayStep(bool increase) {
  // The return value decides how the display follows: true needs just the contrast file loaded
  // again, false a full set-up.
  if (StepDisplayRange(&gConfig, increase)) {
    if (gMonitoring) LoadContrastFile(gConfig.ContrastFile);
  } else {
    SetUpDisplayAgain();
  }
}

BOOL OnCommand(HWND dialog, int id, int code) {
  // Row buttons are recognised by their id range, and the distance from the first id is the row.
  if (id >= IDC_TC_CALIBRATE_FIRST && id < IDC_TC_CALIBRATE_FIRST + TC_ROW_COUNT) {
    CalibrateRow(dialog, id - IDC_TC_CALIBRATE_FIRST, false);
    return TRUE;
  }
  if (id >= IDC_TC_CLEAR_FIRST && id < IDC_TC_CLEAR_FIRST + TC_ROW_COUNT) {
    const int row = id - IDC_TC_CLEAR_FIRST;
    SetText(dialog, IDC_TC_REF_PERCENT_FIRST + row, "");
    SetText(dialog, IDC_TC_REF_DBFS_FIRST + row, "");
    SetText(dialog, IDC_TC_TEMP_SPL_FIRST + row, "");
    return TRUE;
  }
  if (id >= IDC_TC_COPY_FIRST && id < IDC_TC_COPY_FIRST + TC_ROW_COUNT) {
    const int row = id - IDC_TC_COPY_FIRST;
    // RowChannel is not filled for such a row, so nothing may be stored through it.
    if (row >= gRun.Rows) return TRUE;
    CopyTemporaryFullScale(dialog, row);
    StoreRowFullScale(dialog, row);
    return TRUE;
  }
  char text[TEXT_SIZE];
  switch (id) {
    case IDC_TC_LEVEL:
      // Ignores other notifications, and the changes that the dialog makes itself while Filling is
      // set.
      if (code != EN_CHANGE || gRun.Filling) return FALSE;
      GetText(dialog, IDC_TC_LEVEL, text, sizeof text);
      gTrgCalLevel = static_cast<float>(ReadTypedNumber(text));
      return TRUE;
    case IDC_TC_REFERENCE:
      if (code != EN_CHANGE || gRun.Filling) return FALSE;
      GetText(dialog, IDC_TC_REFERENCE, text, sizeof text);
      gTrgCalRef = static_cast<float>(ReadTypedNumber(text));
      // A reference cleared to 0 while typing also switches the mode to relative.
      CheckReferenceLevel(dialog);
      ShowCalibratedTriggerLevels(dialog);
      return TRUE;
    case IDC_TC_MODE:
      if (code == CBN_SELCHANGE) OnModeChange(dialog);
      return TRUE;
    case IDC_TC_X10:
      gConfig.FloatFft = IsDlgButtonChecked(dialog, IDC_TC_X10) == BST_CHECKED ? 1 : 0;
      ShowCalibratedTriggerLevels(dialog);
      // Sets the display up again while monitoring, so that the channels' thresholds follow the
      // changed range.
      SetUpDisplayAgain();
      return TRUE;
    case IDC_TC_INC:
    case IDC_TC_DEC:
      OnDisplayStep(id == IDC_TC_INC);
      return TRUE;
    case IDC_TC_TAKE_MAX:
      gTrgCalTakeMax = IsDlgButtonChecked(dialog, IDC_TC_TAKE_MAX) == BST_CHECKED ? 1 : 0;
      SetSmoothing(gTrgCalTakeMax ? 10.0 : 1.0);
      ShowClearButtons(dialog);
      return TRUE;
    case IDC_TC_TOGGLE_BUTTON1:
      ToggleButton1();
      return TRUE;
    case IDOK:
      // OK takes the full-scale edits into the configuration in memory; the file is written by the
      // Copy and Calibrate buttons.
      for (int row = 0; row < gRun.Rows; ++row) gConfig.FullScaleSpl[gRun.RowChannel[row]] = ReadRowFullScale(dialog, row);
      EndCalibration(dialog, IDOK);
      return TRUE;
    case IDCANCEL:
      // Cancel drops the full-scale edits but does not take back trigger levels already
      // calibrated.
      EndCalibration(dialog, IDCANCEL);
      return TRUE;
    case IDHELP:
      OpenHelpTopic(dialog, "trigger_level_calibration");
      return TRUE;
  }
  return FALSE;
}

}  // namespace

void ShowTriggerLevelUnit(HWND dialog) { SetText(dialog, IDC_TC_UNIT, gTrgCalMode == 1 ? "dBSPL" : "dB"); }

void CheckReferenceLevel(HWND dialog) {
  if (gTrgCalRef > 0.0f) return;
  gTrgCalMode = 0;
  // Setting the selection from code sends no CBN_SELCHANGE, so OnModeChange does not run and the
  // level is not converted.
  SendDlgItemMessageA(dialog, IDC_TC_MODE, CB_SETCURSEL, 0, 0);
  ShowTriggerLevelUnit(dialog);
}

void ShowCalibratedTriggerLevels(HWND dialog) {
  for (int row = 0; row < gRun.Rows; ++row) {
    const double x = gConfig.TriggerLevel[gRun.RowChannel[row]];
    char text[TEXT_SIZE];
    FormatTriggerPercent(x, text, sizeof text);
    SetText(dialog, IDC_TC_TRG_PERCENT_FIRST + row, text);
    // The logarithm of 0 is minus infinity, so an unset level shows "-".
    if (x > 0.0)
      std::snprintf(text, sizeof text, "%.1f", PercentToDbfs(x));
    else
      std::snprintf(text, sizeof text, "%s", NO_LEVEL);
    SetText(dialog, IDC_TC_TRG_DBFS_FIRST + row, text);
  }
}

void ShowClearButtons(HWND dialog) {
  for (int row = 0; row < gRun.Rows; ++row)
    ShowWindow(GetDlgItem(dialog, IDC_TC_CLEAR_FIRST + row), gTrgCalTakeMax ? SW_SHOW : SW_HIDE);
}

void ClearMeasuredLevels(HWND dialog) {
  // Runs over the hidden rows as well, so it does not depend on Rows.
  for (int row = 0; row < TC_ROW_COUNT; ++row) {
    SetText(dialog, IDC_TC_REF_PERCENT_FIRST + row, "");
    SetText(dialog, IDC_TC_REF_DBFS_FIRST + row, "");
    SetText(dialog, IDC_TC_TEMP_SPL_FIRST + row, "");
  }
}

INT_PTR CALLBACK TriggerCalibrationDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return InitCalibration(dialog, lParam);
    case WM_TIMER:
      // The dialog procedure just hands messages on; the run's state is in gRun, so one dialog can
      // be open at a time.
      if (wParam == TIMER_ID) OnTick(dialog);
      return TRUE;
    case WM_COMMAND:
      return OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_CLOSE:
      EndCalibration(dialog, IDCANCEL);
      return TRUE;
  }
  return FALSE;
}

void OpenTriggerCalibration(HWND window) {
  // The levels come from the channels' envelopes, which need running monitoring.
  if (!gMonitoring) StartMonitoring(window);
  DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_TRIGGER_CALIBRATION), window, TriggerCalibrationDlgProc, 0);
}

// Returns when the dialog closes, with IDOK after a finished run or IDCANCEL when it was
// cancelled. With 0 or negative seconds there is no end time, and the call waits for a click.
INT_PTR RunTimedTriggerCalibration(HWND window, int seconds) {
  return DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_TRIGGER_CALIBRATION), window, TriggerCalibrationDlgProc,
                         seconds > 0 ? seconds : 0);
}
