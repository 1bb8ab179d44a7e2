// Control numbers of the Control Output settings (150), playlist (143) and Shut Down / Sleep
// Time (152) dialogs that their visibility rules touch; shared by .rc files and C++.
#pragma once

// Dialog 150 "Control Output settings".
#define IDD_CONTROL_OUTPUT 150
#define IDC_CO_TIME_PROGRAM_EDIT 3
#define IDC_CO_START_FILE 11
#define IDC_CO_END_FILE 12
#define IDC_CO_ACTION 1192
#define IDC_CO_START_LABEL 1193
#define IDC_CO_END_LABEL 1194
#define IDC_CO_APPEND_FILE_NAME 1195
#define IDC_CO_APPEND_CHANNEL 1196
#define IDC_CO_START_DDE_HINT 1197
#define IDC_CO_END_DDE_HINT 1198
#define IDC_CO_ANY_TRIGGER 1200
#define IDC_CO_TRIGGER_OUT 1289

// Dialog 143, the playlist window.
#define IDC_PL_NEXT_BUTTON 10
#define IDC_PL_STOP_AFTER_EACH 1138
#define IDC_PL_LOOP 1139
#define IDC_PL_RANDOMIZE 1143
#define IDC_PL_DELAY 1144
#define IDC_PL_HH_MM_SS 1146
#define IDC_PL_START_BASE 1147
#define IDC_PL_DELAY_TEXT 1175
#define IDC_PL_START_TEXT 1253
#define IDC_PL_START_TIME 1304
#define IDC_PL_START_TIME_LABEL 1305
#define IDC_PL_NEXT_TEXT 1306
#define IDC_PL_OFFSET1 1311
#define IDC_PL_OFFSET2 1312

// Dialog 152 "Shut Down / Sleep Time".
#define IDD_SHUTDOWN_TIME 152
#define IDC_SD_TIME_PROGRAM_EDIT 10
#define IDC_SD_FROM_HOUR 1207
#define IDC_SD_FROM_MINUTE 1208
#define IDC_SD_UNTIL_HOUR 1209
#define IDC_SD_UNTIL_MINUTE 1210
#define IDC_SD_ADVANCED 1211
#define IDC_SD_FROM_HOUR_SPIN 1346
#define IDC_SD_FROM_MINUTE_SPIN 1347
#define IDC_SD_UNTIL_HOUR_SPIN 1348
#define IDC_SD_UNTIL_MINUTE_SPIN 1349
#define IDC_SD_MODE 1599
#define IDC_SD_FROM_LABEL 1600
#define IDC_SD_UNTIL_LABEL 1601
#define IDC_SD_UNTIL_COLON 1602
#define IDC_SD_TIME_PROGRAM 1603
#define IDC_SD_FROM_COLON 1604
#define IDC_SD_HH 1605
#define IDC_SD_MM 1606
