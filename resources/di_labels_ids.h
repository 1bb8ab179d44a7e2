// Control numbers of the dialog "Create labels from digital input events" (169).
#pragma once

#define IDD_DI_LABELS 169
#define IDC_DIL_DEFAULT 10
#define IDC_DIL_ENABLE 1291
#define IDC_DIL_LINE 1292
#define IDC_DIL_EVENT 1293
#define IDC_DIL_DI_LINES 1307
