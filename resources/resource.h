// Resource numbers of tolvane32 that the code names (shared by the .rc file and C++).
#pragma once

#define IDI_PROGRAM 102

// Cursors over the live display.
#define IDC_STRIP_CURSOR 11337
#define IDC_STRIP_CURSOR_DARK 11338
#define IDC_PROGRAM_CURSOR3 11339
#define IDC_PROGRAM_CURSOR4 11340

// Dialogs opened at start-up.
#define IDD_PLAYLIST 143
#define IDD_CONFIGURATION_PRESETS 1898
#define IDC_PRESET_LIST 1598  // drop-down list of dialog 1898
#define IDD_TOUCH_PANEL_PLAYLIST 1899

// Dialogs of the preset flow.
#define IDD_CONFIGURATION 125
#define IDD_DAILY_ALARM_ACTIONS 163
#define IDD_BAT_CALL_TRIGGER_FILTER 173
#define IDD_CALL_MEASUREMENT_SETTINGS 180

// Menu commands that start-up and shut-down touch.
#define IDM_PAUSE 101
#define IDM_PRESET_BAT_HIGH_SPEED 227
#define IDM_PRESET_BAT_HIGH_SPEED_FILTER 1914
#define IDM_PRESET_WEA_MONITORING 239
#define IDM_BAT_CALL_PLAYBACK 182
#define IDM_BAT_CALL_PLAYBACK_VISUAL 260
#define IDM_PLAYBACK_PLAYER 268
#define IDM_SAVE_AUTOMATICALLY 253
#define IDM_SAVE_PROMPT 254
#define IDM_EXIT 258
#define IDM_PLAYLIST_ENTRY_FIRST 300

// Strings.
#define IDS_OUT_OF_MEMORY 8
#define IDS_MAKER_FOLDER 11289
#define IDS_SHORTCUT_KEY_FIRST 11197  // key number n is string 11197 + n
#define IDS_SHORTCUT_CTRL 11280
#define IDS_SHORTCUT_SHIFT 11281
#define IDS_SHORTCUT_ALT 11282
#define IDS_MENU_PATH_SEPARATOR 11283
