// Controls of dialog 168, the rat/mice batch start.
#pragma once

#define IDD_RAT_MICE_BATCH 168
#define IDC_RB_START 1
#define IDC_RB_RESET_BATCH_NUMBER 2
#define IDC_RB_RESET_RAT_ID 3
#define IDC_RB_CANCEL 4
#define IDC_RB_BATCH_NUMBER 1032
#define IDC_RB_FIRST_RAT_ID 1033
#define IDC_RB_INCREMENT 1245
#define IDC_RB_BATCH_NAME 1276
#define IDC_RB_PREFIX 1277
#define IDC_RB_FILE_NAME_1 1280  // ... 1287: one preview line per active channel
#define IDC_RB_BATCH_MODE 1288
