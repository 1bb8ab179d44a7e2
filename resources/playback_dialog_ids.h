// Control numbers of the output device settings (140) and the playlist window (143); shared by
// the .rc file and C++. The playlist controls that the visibility rules touch are in
// ctrl_out_playlist_shutdown_ids.h.
#pragma once
#include "ctrl_out_playlist_shutdown_ids.h"

// Dialog 140 "Output Device Settings for Playback".
#define IDD_OUTPUT_DEVICE_SETTINGS 140
#define IDC_OD_DEVICE 1124
#define IDC_OD_HEADER_RATE_TEXT 1125
#define IDC_OD_FILE_BUTTON 1127
#define IDC_OD_FILE_TEXT 1128
#define IDC_OD_HEADER_RATE 1129
#define IDC_OD_OTHER_RATE 1130
#define IDC_OD_FORMAT 1132
#define IDC_OD_ACTUAL_RATE 1133
#define IDC_OD_RATE 1216
#define IDC_OD_POWER_OFF 1217
#define IDC_OD_RESAMPLE_RATE 1218
#define IDC_OD_TAPS 1219
#define IDC_OD_OVERSAMPLING 1245
#define IDC_OD_RESAMPLE_LABEL 1246
#define IDC_OD_TAPS_LABEL 1247
#define IDC_OD_IGNORE_OVERLAPPED 1319
#define IDC_OD_BIAS_VOLTAGE 1320
#define IDC_OD_REJECT_BLINKING 1321
#define IDC_OD_RESAMPLE_GROUP 1348
#define IDS_NI_DAQ 211

// Dialog 143, the playlist window.
#define IDC_PL_OPEN 3
#define IDC_PL_SAVE 4
#define IDC_PL_APPEND 5
#define IDC_PL_DELETE 6
#define IDC_PL_INSERT 7
#define IDC_PL_DELETE_ALL 8
#define IDC_PL_LOG_FILE 11
#define IDC_PL_UP 12
#define IDC_PL_DOWN 13
#define IDC_PL_SAVE_AS 14
#define IDC_PL_GATE_EDIT 133
#define IDC_PL_START 1135
#define IDC_PL_STOP 1136
#define IDC_PL_VOLUME 1137
#define IDC_PL_FILE_TEXT 1141
#define IDC_PL_PLAYING 1142
#define IDC_PL_TIMETABLE 1145
#define IDC_PL_GATE_INVERT 1110
#define IDC_PL_GATE 1039
#define IDC_PL_COUNTDOWN 1252
#define IDC_PL_LIST 1607
#define IDS_PLAYLIST_FILTER 11307
