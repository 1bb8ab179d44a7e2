// Control numbers of the "Time Interval Definition" dialog (107); shared by .rc files and C++.
#pragma once

#define IDD_TIME_INTERVAL 107
// Row r (0..6) has the edits IDC_TI_FIRST_FIELD + 6r .. + 5: day, hour, minute from, then to.
#define IDC_TI_FIRST_FIELD 1054
#define IDC_TI_LONGITUDE 1096
#define IDC_TI_LATITUDE 1097
#define IDC_TI_CLEAR 1106
// Row r's enable box is IDC_TI_FIRST_ENABLE + r.
#define IDC_TI_FIRST_ENABLE 1107
#define IDC_TI_UPDATE 1114
#define IDC_TI_START_FORMAT 1225
#define IDC_TI_END_FORMAT 1226
#define IDC_TI_START_SUN 1303
#define IDC_TI_END_SUN 1304
