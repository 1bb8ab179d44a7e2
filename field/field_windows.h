// Field data and automation routines that need Win32: serial readers and their
// threads, the GPS, weather and dXML windows and dialogs, schedules that act on
// windows or the computer, e-mail and process running, control outputs, labels
// and the hand-over to the analysis program.
#pragma once
#include <windows.h>
#include "field/field_services.h"

// GPS.
extern HWND gGpsWindow;  // GPS status window (dialog 165)
// The Win32 serial port behind the GPS input.
void InstallGpsSerialPort();
// The serial port, the GPS window and the location service program behind the GPS input
// (start-up).
void InstallGpsPlatform();
int OpenGpsPort(HWND mainWindow, int port, int baudRate, int noWindow);
void CloseGpsPort();
HANDLE StartGpsReaderThread();
void StopGpsReaderThread();

// The GPS window: modeless, made by OpenGpsPort, redrawn on the housekeeping timer.
INT_PTR CALLBACK GpsWindowDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void UpdateGpsWindow(HWND gpsWindow);
// The window's height: to the status line, or to the satellites' numbers while they show.
void FitGpsWindow(HWND gpsWindow, int showSatellites);
// Destroys the GPS window and forgets its handle.
void EndGpsWindow();

// The GPS Settings dialog (164), run modally.
INT_PTR CALLBACK GpsSettingsDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void UpdateGpsSettingsControls(HWND dialog);
// Looks for a receiver on COM1..COM255 at the rate, telling its progress in the text control;
// the port number, or 0 when none answered or the scan was cancelled.
int ScanGpsPorts(HWND owner, int baudRate, HWND progress);
// Closes the GPS input and its window, runs the settings dialog and opens the input again as
// the settings say; a receiver that is not there switches the input off with a box (boxIcon:
// MB_ICONWARNING or 0). False when the dialog could not be made.
bool RunGpsSettingsSequence(HWND owner, UINT boxIcon);

// The location service program Lokavant.exe beside the program and its exchange file
// Lokavant.ini in the data folder.
void GetLocationHelperIniPath(char* path, size_t size);
// 1 when the program runs (its tick count is in the file within 2 s), -5 when not.
int LaunchLocationHelper();
// Takes the file's status and a new location into gGpsState (every main-window timer tick).
void PollLocationHelper();
// Asks a running program to end (exit=1).
void StopLocationHelper();

// Weather (the platform-free part is in weather_station.h).
HANDLE StartWeatherReaderThread();
// Clears ENABLED and waits for the reader thread to end, dispatching messages meanwhile;
// false when it did not end in time.
bool StopWeatherReaderThread();
// The Win32 serial port, file search and alert into the weather reader.
void InstallWeatherPlatform();
int ScanWeatherPorts(HWND dialog, int baud, int statusControl);
INT_PTR CALLBACK WeatherStationSettingsDlgProc(HWND hwnd, UINT message, WPARAM wParam,
                                               LPARAM lParam);
// Posted to the main window by the weather reader: the "Weather" alert.
constexpr UINT WM_WEATHER_ALERT = WM_APP + 43;

// dXML (the rest of the record window in field/dxml_windows.h).
// While dXML input is on: the chunk holds one record (one per active channel with
// PER_CHANNEL), built anew with an open window closed when that number changed, and the
// record window is open.
void OpenDxmlRecordWindow(HWND mainWindow);
INT_PTR CALLBACK DxmlRecordDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DxmlInputSettingsDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The window's entries stored as the current record: 1, or 0 after the message that they are
// invalid. No window: 1.
int CommitDxmlRecord(HWND recordWindow);
// The record (with PER_CHANNEL the channel's) into the channel's closed recording and, with
// SIDECAR, its sidecar file; the window's title shows the result. 1 when saved or nothing is
// to be saved, 0 when the entries are invalid or the recording could not be written (it is
// then as it was).
int SaveDxmlRecord(int channel);

// Time programs and schedules.
// Dialog 107 for the time program given as its creation parameter (0..7).
INT_PTR CALLBACK TimeIntervalDefinitionDlgProc(HWND hwnd, UINT message, WPARAM wParam,
                                               LPARAM lParam);
// Stores the dialog's seven rows into the program.
void ReadTimeIntervalRows(HWND dialog, int program);
// Shows the location part while a side of the edited program is relative to the sun.
void ResizeTimeIntervalDialog(HWND dialog);
// Today's sun time of each sun-relative side in its label.
void ShowSunTimes(HWND dialog);
// Clears the eight file numbers at the first tick of the [FileNameMode] reset hour.
void CheckTrackNumberReset(HWND window);

// Daily alarm actions, shut-down and reports.
void RunDailyAlarmActions(HWND window);
INT_PTR CALLBACK DailyAlarmActionsDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The schedule on a timer tick (manual 0) or after its dialog (manual 1).
void CheckShutdownSleepTime(HWND window, int manual);
// Shuts down, sleeps or closes as ShutDown_mode says, after stopping monitoring. A refusal of
// Windows switches the schedule off, is told (a box when attended, else the status window and
// the LOG) and starts monitoring again when it ran.
void ActOnShutdownSchedule(HWND window, bool attended);
// The status window's word for what the wake-up does: its timer, the scheduled start of
// monitoring and the restart after a resume.
constexpr char WAKE_UP_ALERT[] = "WAKEUP";
// Sets the waitable timer that wakes the computer 30 s before the next scheduled start;
// nonzero when it was set. A failure is told in the status window and the LOG, without a box:
// the caller goes on to sleep.
int SetWakeUpTimer(HWND window);
// Cancels and closes the wake-up timer.
void CancelWakeUpTimer();
// The power layer of the program: the recording form when TOLVANE_POWER_LOG names a file,
// else the Win32 one.
void InstallPowerActions();
INT_PTR CALLBACK ShutdownSleepTimeDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void SendErrorReport();
INT_PTR CALLBACK EmailErrorReportDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
int SendSignalLevelEmail(const char* levelText);
// Starts the line as it stands (CreateProcess, no shell, nothing inherited); hidden creates
// no console window. With wait it pumps the thread's messages until the program ends, at
// most gRunCommandWaitLimitMs. A start that fails is not reported.
void RunCommandLine(const char* commandLine, int hidden, int wait);
extern uint32_t gRunCommandWaitLimitMs;  // 10 minutes

// Control outputs, labels and the analysis program.
INT_PTR CALLBACK ControlOutputSettingsDlgProc(HWND hwnd, UINT message, WPARAM wParam,
                                              LPARAM lParam);
INT_PTR CALLBACK DiLabelsDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DelaySettingsDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The hand-over of a recording to the analysis program. The path is poked to the running
// program; when none answers, the light edition is started and poked 500 ms later, then the
// full edition, which is poked at once and then every 500 ms for up to 10 s. The waits run on
// the main window's timer ticks, never inside a block, and a started program that never
// answers is told once in the status window and the LOG. Hand-overs run one after the other.
// OpenFileInQuibra queues the path and takes the first step now (unless a block is being
// processed); 1 when the running program took the path at once, 0 when it is still on its way
// or no analysis program answered.
int OpenFileInQuibra(HWND owner, const char* path);
// Queues the path only: safe inside block processing and under the processing lock.
void QueueAnalysisHandOver(const char* path);
// Takes the due steps of the queued hand-overs; nothing while a block is being processed.
// Called after every block road and on every timer tick.
void ServiceAnalysisHandOvers(HWND window);
// At exit: every queued path gets its last poke now (a program still to be started is started
// and poked once, without the retries); what no program took is told in the LOG.
void FinishAnalysisHandOvers(HWND window);
// Hand-overs queued or on their way.
int CountAnalysisHandOvers();
