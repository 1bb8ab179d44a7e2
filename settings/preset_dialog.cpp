// The preset chooser (dialog 1898): lists the main presets by their menu texts and ends with
// the chosen command id, or 0 when closed.
#include "common/help_pages.h"
#include "common/text.h"
#include "resources/resource.h"
#include "settings/defaults.h"

namespace {

// In the order the list shows them.
constexpr UINT PRESET_ITEMS[] = {PRESET_BASIC_RECORDING, PRESET_BIRD_SONG,
                                 PRESET_RODENT_USVS,     PRESET_RING_BUFFER_ITEM,
                                 PRESET_BAT_MONITORING,  PRESET_BAT_CALL_FILTER,
                                 PRESET_WEA_OFFLINE_ANALYSIS, PRESET_BAT_FILTER_ON_FOLDER};

// The texts come from the owner's menu, so the list shows the menu's wording.
void FillPresetList(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_PRESET_LIST);
  SendMessageA(list, CB_RESETCONTENT, 0, 0);
  HWND owner = GetWindow(dialog, GW_OWNER);
  HMENU menu = owner ? GetMenu(owner) : nullptr;
  for (UINT id : PRESET_ITEMS) {
    char text[256] = "";
    if (menu) GetMenuStringA(menu, id, text, sizeof text, MF_BYCOMMAND);
    CutAtTab(text);  // without a shortcut key text
    const LRESULT index = SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendMessageA(list, CB_SETITEMDATA, index, id);
  }
  SendMessageA(list, CB_SETCURSEL, 0, 0);
}

INT_PTR EndWithSelectedPreset(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_PRESET_LIST);
  const LRESULT index = SendMessageA(list, CB_GETCURSEL, 0, 0);
  const LRESULT id = index == CB_ERR ? 0 : SendMessageA(list, CB_GETITEMDATA, index, 0);
  EndDialog(dialog, id == CB_ERR ? 0 : id);
  return TRUE;
}

INT_PTR HandlePresetDialogCommand(HWND dialog, WORD control) {
  switch (control) {
    case IDOK:
      return EndWithSelectedPreset(dialog);
    case IDCANCEL:
      EndDialog(dialog, 0);
      return TRUE;
    case IDHELP:
      OpenHelpTopic(dialog, "configuration_management");
      return TRUE;
  }
  return FALSE;
}

}  // namespace

INT_PTR CALLBACK ConfigurationPresetDlgProc(HWND dialog, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      FillPresetList(dialog);
      return TRUE;
    case WM_COMMAND:
      return HandlePresetDialogCommand(dialog, LOWORD(wParam));
  }
  return FALSE;
}
