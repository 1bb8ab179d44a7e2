// Resource numbers of the dXML record window (1894) and the dXML settings dialog (1695).
#pragma once

#define IDD_DXML_RECORD 1894
#define IDM_DXML_RECORD 172
#define IDC_DR_NAME 1812      // + row: field name
#define IDC_DR_ENTRY 1828     // + row: entry list
#define IDC_DR_CHECK 1844     // + row: box of a bool field
#define IDC_DR_TYPE 1860      // + row: type text
#define IDC_DR_MARKER 1876    // + row: validation marker
#define IDC_DR_SIZE 1896      // + row: field size (hidden)
#define IDC_DR_NEXT 1690
#define IDC_DR_PREVIOUS 1691
#define IDC_DR_LIST 1692
#define IDC_DR_CHANNEL 1693
#define IDM_DR_TEXT_MODULE 1893  // + module
#define IDM_DR_SETUP 106
#define IDM_DR_RESET 108
#define IDM_DR_SAVE 109
#define IDM_DR_HELP 9

#define IDD_DXML_SETTINGS 1695
#define IDC_DS_NAME 1700        // + row
#define IDC_DS_TYPE 1716        // + row
#define IDC_DS_SIZE 1732        // + row
#define IDC_DS_PICK_LIST 1748   // + row
#define IDC_DS_VALIDATION 1764  // + row
#define IDC_DS_SELECT 1780      // + row
#define IDC_DS_IMPORT 1796      // + row
#define IDC_DS_LOCK 1812        // + row
#define IDC_DS_ENABLE 1683
#define IDC_DS_PER_CHANNEL 1684
#define IDC_DS_OK 1685
#define IDC_DS_HISTORY 1686
#define IDC_DS_HISTORY_RESET 1687
#define IDC_DS_UP 1688
#define IDC_DS_DOWN 1689
#define IDC_DS_RESET_AFTER_SAVE 1690
#define IDC_DS_SAVE_ON_CLICK 1691
#define IDC_DS_SIDECAR 1692
#define IDC_DS_WAIT 1693
#define IDC_DS_ADD 1680
#define IDC_DS_REMOVE 1681
#define IDC_DS_PATH 1682
#define IDC_DS_OPEN 1696
#define IDC_DS_RESET 1697
#define IDC_DS_SAVE_AS 1698
#define IDC_DS_HELP 9
