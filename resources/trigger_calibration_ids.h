// Control ids of the trigger level calibration dialog (183). Row r's control of a column is
// the column's first id + r.
#pragma once

#define IDD_TRIGGER_CALIBRATION 183
#define TC_ROW_COUNT 12

#define IDC_TC_NAME_FIRST 2300
#define IDC_TC_REF_PERCENT_FIRST 2312
#define IDC_TC_REF_DBFS_FIRST 2324
#define IDC_TC_TEMP_SPL_FIRST 2336
#define IDC_TC_CLEAR_FIRST 2348
#define IDC_TC_COPY_FIRST 2360
#define IDC_TC_SPL_EDIT_FIRST 2372
#define IDC_TC_TRG_PERCENT_FIRST 2384
#define IDC_TC_TRG_DBFS_FIRST 2396
#define IDC_TC_CALIBRATE_FIRST 2408

#define IDC_TC_MODE 2420
#define IDC_TC_LEVEL 2421
#define IDC_TC_UNIT 2422
#define IDC_TC_REFERENCE 2423
#define IDC_TC_X10 2424
#define IDC_TC_TAKE_MAX 2425
#define IDC_TC_INC 2426
#define IDC_TC_DEC 2427
#define IDC_TC_TOGGLE_BUTTON1 2428
#define IDC_TC_DISPLAY_GROUP 2429

// Layout in dialog units: rows start at TC_FIRST_ROW_Y, TC_ROW_STEP apart, TC_ROW_HEIGHT high.
#define TC_FIRST_ROW_Y 100
#define TC_ROW_STEP 15
#define TC_ROW_HEIGHT 12
