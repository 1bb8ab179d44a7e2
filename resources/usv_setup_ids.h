// Dialog 160 "USV Real-Time Monitoring Setup" and dialog 162, the rodent-call setup wizard.
#pragma once

#define IDD_USV_MONITORING_SETUP 160
#define IDD_USV_WIZARD 162

// Dialog 160.
#define IDC_US_ENABLE 1230
#define IDC_US_MAX_CHANGE 1231
#define IDC_US_LIMIT_PEAK_SEARCH 1232
#define IDC_US_FREQ_LOW 1233
#define IDC_US_FREQ_HIGH 1234
#define IDC_US_MIN_DUR 1235
#define IDC_US_HOLD_TIME 1236
#define IDC_US_MIN_DUR_TOTAL 1237
#define IDC_US_FREQUENCY_STEP 1238
#define IDC_US_TIME_BINS 1239
#define IDC_US_MONOTONIC 1596
#define IDC_US_DEFAULT 1255
#define IDC_US_HELP 1256
// The report boxes, one per UsvReportFlags bit from 0x1 to 0x1000 in bit order.
#define IDC_US_REPORT_FIRST 1260
#define IDC_US_REPORT_COUNT 13

// Dialog 162.
#define IDC_UW_DETECTION_SETUP 1240
#define IDC_UW_DEVICE_SETUP 1241
#define IDC_UW_DURATION 1242
#define IDC_UW_CHANNELS 1243
#define IDC_UW_BATCH_MODE 1244
#define IDC_UW_FROM_FILE 1245
#define IDC_UW_DEFAULT 1246
#define IDC_UW_HELP 1247
