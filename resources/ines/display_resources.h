// Resource ids of tolvane_ines's display, buttons, status bar and shortcut dialog.
#pragma once

#define IDD_SHORTCUTS 129
#define IDC_SHORTCUT_LIST 1329
#define IDC_SHORTCUT_POPUP 1330
#define IDC_SHORTCUT_CTRL 1331
#define IDC_SHORTCUT_SHIFT 1332
#define IDC_SHORTCUT_ALT 1333
#define IDC_SHORTCUT_KEY 1334
