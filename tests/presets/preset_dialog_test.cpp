// The preset chooser (dialog 1898) run modally the way start-up runs it; a second thread
// reads its list and closes it with OK or Esc. Each run takes about 2 s under Wine (the
// hiding of the dialog), so the cases are few.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/resource.h"
#include "settings/defaults.h"
#include "tests/support/own_windows.h"

namespace {

constexpr char CAPTION[] = "Select one of the configuration presets below";

struct MenuItem {
  UINT Id;
  const char* Text;
};

// Deliberately not the menu's order, and one item carries a shortcut key text.
const MenuItem OWNER_MENU[] = {
    {245, "Basic (manual) Recording"},
    {178, "Bat Monitoring"},
    {214, "Bat Monitoring with bat call filter"},
    {180, "Bird Song\tCtrl+Q"},
    {181, "Rodent USVs"},
    {255, "Ring Buffer Recording"},
    {256, "Bat Call Filter on existing WAV file folder"},
    {264, "WEA Offline Analysis (RIREDEV)"},
};

struct ListEntry {
  std::string Text;
  LRESULT Data;
  bool operator==(const ListEntry&) const = default;
};

struct Visit {
  Visit(int select, bool pressOk) : Select(select), PressOk(pressOk) {}
  int Select;    // entry to choose before closing, -1 keeps the first
  bool PressOk;  // else Esc
  std::vector<ListEntry> Entries;
  LRESULT InitialSelection = CB_ERR;
  bool Found = false;
};

HWND WaitForShownDialog() {
  for (int tries = 0; tries < 1000; ++tries) {
    HWND dialog = FindOwnWindow("#32770", CAPTION);
    if (dialog && IsWindowVisible(dialog)) return dialog;
    Sleep(10);
  }
  return nullptr;
}

DWORD WINAPI VisitDialog(void* parameter) {
  auto* visit = static_cast<Visit*>(parameter);
  HWND dialog = WaitForShownDialog();
  if (!dialog) return 1;
  visit->Found = true;
  HWND list = GetDlgItem(dialog, IDC_PRESET_LIST);
  const LRESULT count = SendMessageA(list, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    char text[256] = "";
    SendMessageA(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    visit->Entries.push_back({text, SendMessageA(list, CB_GETITEMDATA, i, 0)});
  }
  visit->InitialSelection = SendMessageA(list, CB_GETCURSEL, 0, 0);
  if (visit->Select >= 0) SendMessageA(list, CB_SETCURSEL, visit->Select, 0);
  if (visit->PressOk) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  } else {
    // As typed into the focused list: the dialog's keyboard handling turns it into IDCANCEL.
    SetForegroundWindow(dialog);
    PostMessageA(list, WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessageA(list, WM_KEYUP, VK_ESCAPE, 0);
  }
  return 0;
}

class PresetDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "PresetDialogOwner";
    RegisterClassA(&windowClass);
    owner_ = CreateWindowA("PresetDialogOwner", "owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                           nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    HMENU presets = CreatePopupMenu();
    for (const MenuItem& item : OWNER_MENU) AppendMenuA(presets, MF_STRING, item.Id, item.Text);
    HMENU menu = CreateMenu();
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(presets), "Presets");
    SetMenu(owner_, menu);
  }
  void TearDown() override { DestroyWindow(owner_); }

  // The dialog's result; the visit records what the list held.
  INT_PTR RunDialog(Visit* visit) {
    HANDLE thread = CreateThread(nullptr, 0, VisitDialog, visit, 0, nullptr);
    const INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr),
                                           MAKEINTRESOURCEA(IDD_CONFIGURATION_PRESETS), owner_,
                                           ConfigurationPresetDlgProc, 0);
    WaitForSingleObject(thread, 15000);
    CloseHandle(thread);
    return result;
  }

  HWND owner_ = nullptr;
};

TEST_F(PresetDialogTest, ListsTheEightPresetsInOrderWithTheirCommandIds) {
  Visit visit{-1, true};
  EXPECT_EQ(RunDialog(&visit), 245);
  ASSERT_TRUE(visit.Found);
  const std::vector<ListEntry> expected = {
      {"Basic (manual) Recording", 245},
      {"Bird Song", 180},
      {"Rodent USVs", 181},
      {"Ring Buffer Recording", 255},
      {"Bat Monitoring", 178},
      {"Bat Monitoring with bat call filter", 214},
      {"WEA Offline Analysis (RIREDEV)", 264},
      {"Bat Call Filter on existing WAV file folder", 256},
  };
  EXPECT_EQ(visit.Entries, expected);
  EXPECT_EQ(visit.InitialSelection, 0);
}

TEST_F(PresetDialogTest, OkGivesTheChosenIdAndEscGivesZero) {
  struct Case {
    int select;
    bool pressOk;
    INT_PTR result;
  };
  const Case cases[] = {
      {3, true, 255},  // the ring buffer item; the menu handler maps it to its preset
      {7, true, 256},
      {5, false, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE("entry " + std::to_string(test.select) + (test.pressOk ? " OK" : " Esc"));
    Visit visit{test.select, test.pressOk};
    EXPECT_EQ(RunDialog(&visit), test.result);
    EXPECT_TRUE(visit.Found);
  }
}

}  // namespace
