// Dialog 161 "USV Real-Time Monitoring" and the texts of its rows.
#pragma once

#define IDD_USV_MONITORING 161
#define IDC_USV_LIST 1145
#define IDC_USV_SETUP 1240
#define IDC_USV_COPY 1241
// The setup dialog the window's "Setup..." runs.
#define IDD_USV_MONITORING_SETUP_DIALOG 160
// Row labels of the bits 0x1 .. 0x800, in bit order.
#define IDS_USV_ROW_FIRST 11373
