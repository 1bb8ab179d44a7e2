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

// Dialog 171 "Playback Volume": per row a track bar, "-", "+" and the dB text.
#define IDD_PLAYBACK_VOLUME 171
#define IDC_PV_TRACK1 1313
#define IDC_PV_TRACK2 1314
#define IDC_PV_TRACK3 1321
#define IDC_PV_TRACK4 1322
#define IDC_PV_MINUS1 1318
#define IDC_PV_MINUS2 1319
#define IDC_PV_MINUS3 1323
#define IDC_PV_MINUS4 1324
#define IDC_PV_PLUS1 1317
#define IDC_PV_PLUS2 1320
#define IDC_PV_PLUS3 1325
#define IDC_PV_PLUS4 1326
#define IDC_PV_TEXT1 1315
#define IDC_PV_TEXT2 1316
#define IDC_PV_TEXT3 1327
#define IDC_PV_TEXT4 1328
#define IDC_PV_LAUNCH 1245
#define IDC_PV_MUTE 1246
#define IDC_PV_GANGED2 1247  // below row 2, for two channels
#define IDC_PV_GANGED4 1248  // below row 4, for four channels
#define IDC_PV_DEFAULT 10

// Dialog 145 "Playback settings".
#define IDD_PLAYBACK_SETTINGS 145
#define IDC_PS_SELECTED_FILE 1167
#define IDC_PS_LAST_RECORDED 1168
#define IDC_PS_ECHO 1169
#define IDC_PS_DISABLE_TRIGGER 1170
#define IDC_PS_CREATE_LOG 1171
#define IDC_PS_START_INVERT 1172
#define IDC_PS_SEAMLESS_LOOP 1173
#define IDC_PS_MUTE_INVERT 1174
#define IDC_PS_PAUSE_INVERT 1175
#define IDC_PS_START_INPUT 1183
#define IDC_PS_MUTE_INPUT 1184
#define IDC_PS_PAUSE_INPUT 1185
#define IDC_PS_DEFAULT 10
