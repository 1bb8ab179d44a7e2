/*
 * Turns a channel's on/off edge into a command text and later carries it out as a hidden program
 * or a DDE command. RunControlOutputAction builds the text from gCtrlOutSettings and puts it in
 * gQueue; the message it posts asks the main window to have RunQueuedControlOutputs empty that
 * queue. The queue has no lock, so both have to run on the same thread. The dialog procedure edits
 * the same gCtrlOutSettings, which affects later edges but not entries already queued.
 */
#include "legacy/ui/control_outputs_windows.h"

#include <initializer_list>
#include <deque>
#include <string>

#include "legacy/common/file_dialogs.h"
#include "legacy/common/program_windows.h"
#include "legacy/common/text_utils.h"
#include "legacy/engine/channel_state.h"
#include "legacy/engine/control_outputs.h"
#include "legacy/engine/road_hooks.h"
#include "legacy/settings/configuration.h"
#include "legacy/settings/defaults.h"
#include "legacy/ui/dde_client.h"
#include "resources/ines/resource.h"

namespace {

constexpr int HELP_CONTEXT_CONTROL_OUTPUT = 9011;
// The position here is the combo box index and is stored unchanged as the Action number, so the
// order must match the CTRL_OUT_ values and the 0..3 range checks.
constexpr const char* ACTION_NAMES[] = {"none", "run .exe", "DDE XTYPE_POKE", "DDE XTYPE_EXECUTE"};

struct QueuedAction {
  int32_t Action;
  std::string Text;
};
std::deque<QueuedAction> gQueue;

// Returns as soon as the process is created, without waiting for it to end. With no separate
// application name, Windows takes the program from the front of the line, so a path with spaces
// needs quotes.
bool StartHiddenProgram(const char* commandLine) {
  std::string line = commandLine;  // CreateProcess may write into its command line
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  // Without this flag wShowWindow is ignored; SW_HIDE covers a windowed program, CREATE_NO_WINDOW
  // a console one.
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                      &startup, &process))
    return false;
  // Closing the handles does not stop the program; keeping them would leak two per action.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

void Tick(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
bool Ticked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void ShowItem(HWND dialog, int id, bool on) { ShowWindow(GetDlgItem(dialog, id), on ? SW_SHOW : SW_HIDE); }

void UpdateCtrlOutActionControls(HWND dialog) {
  const int action = static_cast<int>(SendDlgItemMessageA(dialog, IDC_CTRL_ACTION, CB_GETCURSEL, 0, 0));
  // With nothing selected CB_GETCURSEL gives -1, and the controls stay as they are.
  if (action < 0 || action > 3) return;
  const bool any = action != CTRL_OUT_NONE;
  const bool program = action == CTRL_OUT_RUN_EXE;
  for (int id : {IDC_CTRL_START, IDC_CTRL_END, IDC_CTRL_APPEND_FILE, IDC_CTRL_APPEND_CHANNEL}) ShowItem(dialog, id, any);
  for (int id : {IDC_CTRL_SELECT_START, IDC_CTRL_SELECT_END}) ShowItem(dialog, id, program);
  for (int id : {IDC_CTRL_START_FORM, IDC_CTRL_END_FORM}) ShowItem(dialog, id, any && !program);
}

void FillControlOutputDialog(HWND dialog) {
  // The Default button fills the dialog again, so the old entries must go first or the list would
  // double.
  SendDlgItemMessageA(dialog, IDC_CTRL_ACTION, CB_RESETCONTENT, 0, 0);
  for (const char* name : ACTION_NAMES)
    SendDlgItemMessageA(dialog, IDC_CTRL_ACTION, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  SendDlgItemMessageA(dialog, IDC_CTRL_ACTION, CB_SETCURSEL, gCtrlOutSettings.Action, 0);
  SetDlgItemTextA(dialog, IDC_CTRL_START, gCtrlOutSettings.Start);
  SetDlgItemTextA(dialog, IDC_CTRL_END, gCtrlOutSettings.End);
  const int32_t flags = gCtrlOutSettings.Flags;
  Tick(dialog, IDC_CTRL_DIO_OUT, flags & 1);
  const bool trigger = flags & TRIGGER_STATE_FLAG;
  Tick(dialog, IDC_CTRL_TRIGGER_STATE, trigger);
  Tick(dialog, IDC_CTRL_FILE_STATE, !trigger);
  Tick(dialog, IDC_CTRL_APPEND_FILE, flags & CTRL_OUT_APPEND_FILE_NAME);
  Tick(dialog, IDC_CTRL_APPEND_CHANNEL, flags & CTRL_OUT_APPEND_CHANNEL);
  // The hidden box still carries bit 0 of the flags, so StoreControlOutputDialog reads it back and
  // OK preserves it.
  ShowItem(dialog, IDC_CTRL_DIO_OUT, false);
  // CB_SETCURSEL sends no selection notification, so the visibility has to be updated by hand.
  UpdateCtrlOutActionControls(dialog);
}

void SelectProgram(HWND dialog, int edit) {
  char path[PATH_SIZE] = "*.exe";
  if (BrowseForFileWithFilter(dialog, gInstance, path, sizeof path, IDS_EXECUTABLE_FILTER))
    SetDlgItemTextA(dialog, edit, path);
}

void StoreControlOutputDialog(HWND dialog) {
  const int action = static_cast<int>(SendDlgItemMessageA(dialog, IDC_CTRL_ACTION, CB_GETCURSEL, 0, 0));
  gCtrlOutSettings.Action = action >= 0 && action <= 3 ? action : CTRL_OUT_NONE;
  // The flags are rebuilt from zero, so a bit without a box here is dropped on OK.
  int32_t flags = Ticked(dialog, IDC_CTRL_TRIGGER_STATE) ? TRIGGER_STATE_FLAG : 0;
  if (Ticked(dialog, IDC_CTRL_APPEND_FILE)) flags += CTRL_OUT_APPEND_FILE_NAME;
  if (Ticked(dialog, IDC_CTRL_APPEND_CHANNEL)) flags += CTRL_OUT_APPEND_CHANNEL;
  if (Ticked(dialog, IDC_CTRL_DIO_OUT)) flags += 1;
  gCtrlOutSettings.Flags = flags;
  GetDlgItemTextA(dialog, IDC_CTRL_START, gCtrlOutSettings.Start, sizeof gCtrlOutSettings.Start);
  GetDlgItemTextA(dialog, IDC_CTRL_END, gCtrlOutSettings.End, sizeof gCtrlOutSettings.End);
}

}  // namespace

bool (*gStartControlProgram)(const char* commandLine) = StartHiddenProgram;

void RunControlOutputAction(int channel, int on) {
  if (channel < 0 || channel >= CHANNEL_COUNT) return;
  // The state moves on before the text is built; a refused or empty text does not take that step
  // back.
  const ControlOutputDue due = StepControlOutputState(channel, on);
  if (due == CONTROL_NOTHING_DUE) return;
  char text[CONTROL_COMMAND_SIZE];
  if (!BuildControlOutputText(gCtrlOutSettings, due, gChannels[channel].FilePath, channel, text, sizeof text)) {
    PostRoadReport(REPORT_COMMAND_TOO_LONG);
    return;
  }
  if (!text[0]) return;
  // Read before the push: only the first entry posts a message, since one run drains everything.
  // Three edges before the message arrives give three entries and one post.
  const bool wasEmpty = gQueue.empty();
  gQueue.push_back({gCtrlOutSettings.Action, text});
  if (wasEmpty && gMainWindow) PostMessageA(gMainWindow, WM_RUN_CONTROL_OUTPUTS, 0, 0);
}

void RunQueuedControlOutputs(HWND window) {
  while (!gQueue.empty()) {
    // Copied and removed before it runs, so if an action dispatches messages and this function is
    // entered again, the same entry cannot run twice.
    const QueuedAction action = gQueue.front();
    gQueue.pop_front();
    switch (action.Action) {
      case CTRL_OUT_RUN_EXE:
        gStartControlProgram(action.Text.c_str());  // a program that can't start is not reported
        break;
      case CTRL_OUT_DDE_POKE:
        SendDdeCommand(window, action.Text.c_str(), 1);
        break;
      case CTRL_OUT_DDE_EXECUTE:
        SendDdeCommand(window, action.Text.c_str(), 0);
        break;
    }
  }
}

INT_PTR CALLBACK ControlOutputSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      // One less than the buffer size leaves room for the terminating zero.
      SendDlgItemMessageA(dialog, IDC_CTRL_START, EM_LIMITTEXT, PATH_SIZE - 1, 0);
      SendDlgItemMessageA(dialog, IDC_CTRL_END, EM_LIMITTEXT, PATH_SIZE - 1, 0);
      FillControlOutputDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_CTRL_ACTION:
          UpdateCtrlOutActionControls(dialog);
          return TRUE;
        case IDC_CTRL_SELECT_START:
          SelectProgram(dialog, IDC_CTRL_START);
          return TRUE;
        case IDC_CTRL_SELECT_END:
          SelectProgram(dialog, IDC_CTRL_END);
          return TRUE;
        case IDC_CTRL_DEFAULT:
          // The defaults go straight into the shared settings, so a later Cancel keeps them.
          ResetControlOutputSettings();
          FillControlOutputDialog(dialog);
          return TRUE;
        case IDOK:
          StoreControlOutputDialog(dialog);
          EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        case IDC_HELP_BUTTON:
          OpenHelpContext(dialog, HELP_CONTEXT_CONTROL_OUTPUT);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

INT_PTR ShowControlOutputDialog(HWND owner) {
  // Gives 1 after OK and 0 after Cancel; -1 means the dialog could not be created.
  return DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_CONTROL_OUTPUT), owner, ControlOutputSettingsDlgProc, 0);
}
