/*
 * Edits the output of one device slot in gEditConfig, with the dialog controls as a view of it. A
 * change in a control is stored in gEditConfig at once and the controls are then filled again from
 * there, so what shows follows what is stored. gSelectedDeviceSlot and gEditConfig must be set
 * before the dialog runs. The dialog never writes to gConfig: its result tells the caller whether
 * to copy the edited fields back.
 */
#include "legacy/playback/output_device_dialog.h"

#include <mmsystem.h>

#include <initializer_list>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "legacy/common/file_dialogs.h"
#include "legacy/common/program_windows.h"
#include "legacy/common/text_utils.h"
#include "legacy/engine/wav_format.h"
#include "legacy/settings/configuration.h"
#include "resources/ines/resource.h"

namespace {

constexpr int HELP_CONTEXT_OUTPUT_DEVICE = 9004;
constexpr unsigned MAX_LISTED_OUTPUTS = 10;
constexpr char NO_OUTPUT_TEXT[] = "no output - process as fast as possible";

int gAllowNoOutput;
// True while the code itself writes to the controls. Setting an edit text sends a change message
// just as typing does, and without this flag the handler would store half-filled controls and
// start another fill inside the first.
bool gFilling;

void ShowItem(HWND dialog, int id, bool on) { ShowWindow(GetDlgItem(dialog, id), on ? SW_SHOW : SW_HIDE); }
// The remainder keeps a slot number of SLOT_COUNT or more inside the per-slot arrays.
int Slot() { return gSelectedDeviceSlot % SLOT_COUNT; }

// Rebuilds the device list, then the rate and format controls, from gEditConfig without storing
// anything. If no row matches the stored output, row 0 is selected. With no sound card and no "no
// output" row the list stays empty and nothing is selected.
void FillOutputDeviceList(HWND dialog, int allowNoOutput) {
  gFilling = true;
  const int s = Slot();
  HWND list = GetDlgItem(dialog, IDC_OUT_DEVICES);
  SendMessageA(list, CB_RESETCONTENT, 0, 0);
  int selected = 0;
  const UINT outputs = waveOutGetNumDevs();
  for (UINT i = 0; i < outputs && i < MAX_LISTED_OUTPUTS; ++i) {
    WAVEOUTCAPSA caps{};
    waveOutGetDevCapsA(i, &caps, sizeof caps);
    char text[128];
    std::snprintf(text, sizeof text, "%i %s %i.%i", static_cast<int>(i), caps.szPname,
                  static_cast<int>(HIBYTE(caps.vDriverVersion)), static_cast<int>(LOBYTE(caps.vDriverVersion)));
    const int index = static_cast<int>(SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
    // The row carries its meaning in two bytes: the low one is the output type, the next the
    // device number. Output 3 gives 768, which StoreSelectedDevice splits into type 0 and number
    // 3.
    SendMessageA(list, CB_SETITEMDATA, index, static_cast<LPARAM>(i * 256));
    if (gEditConfig.OutType[s] == SOUND_CARD && gEditConfig.OutDeviceNumber[s] == i) selected = index;
  }
  if (allowNoOutput) {
    const int index = static_cast<int>(SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(NO_OUTPUT_TEXT)));
    // Only the type byte is used here, so the device number is stored as 0.
    SendMessageA(list, CB_SETITEMDATA, index, NO_OUTPUT);
    if (gEditConfig.OutType[s] == NO_OUTPUT) selected = index;
  }
  SendMessageA(list, CB_SETCURSEL, selected, 0);
  SetDlgItemTextA(dialog, IDC_OUT_PATH, gEditConfig.WavSourcePath[s]);
  // Without an output there is no playing rate or format to choose, so those controls are hidden
  // and the file header is not read.
  const bool none = gEditConfig.OutType[s] == NO_OUTPUT;
  for (int id : {IDC_OUT_RATE_GROUP, IDC_OUT_FROM_HEADER, IDC_OUT_OTHER_RATE, IDC_OUT_FILE_RATE, IDC_OUT_RATE,
                 IDC_OUT_RATE_HZ_1, IDC_OUT_RATE_HZ_2, IDC_OUT_FORMAT_LABEL, IDC_OUT_FORMAT, IDC_OUT_ACTUAL_RATE})
    ShowItem(dialog, id, !none);
  if (!none) {
    int32_t rate = 0, bytesPerSample = 2, channels = 0;
    if (ReadWavFormatInfo(gEditConfig.WavSourcePath[s], &rate, &bytesPerSample, &channels)) {
      char text[32];
      std::snprintf(text, sizeof text, "%li", static_cast<long>(rate));
      SetDlgItemTextA(dialog, IDC_OUT_FILE_RATE, text);
    } else {
      // The failed read may have changed the value, so it goes back to 2 and the format row reads
      // "16 bit" (8 * 2).
      bytesPerSample = 2;
    }
    if (gEditConfig.OutType[s] == SOUND_CARD) {
      SendDlgItemMessageA(dialog, IDC_OUT_FORMAT, CB_RESETCONTENT, 0, 0);
      char text[32];
      std::snprintf(text, sizeof text, "%i bit", static_cast<int>(8 * bytesPerSample));
      SendDlgItemMessageA(dialog, IDC_OUT_FORMAT, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
      SendDlgItemMessageA(dialog, IDC_OUT_FORMAT, CB_SETCURSEL, 0, 0);
      // The sample width is that of the file, so the one entry is shown but cannot be changed.
      EnableWindow(GetDlgItem(dialog, IDC_OUT_FORMAT), FALSE);
      ShowItem(dialog, IDC_OUT_ACTUAL_RATE, false);
    }
  }
  // Also ends the guard that WM_INITDIALOG raises before its own writes.
  gFilling = false;
}

void StoreSelectedDevice(HWND dialog) {
  const int index = static_cast<int>(SendDlgItemMessageA(dialog, IDC_OUT_DEVICES, CB_GETCURSEL, 0, 0));
  // CB_GETCURSEL gives -1 when no row is selected; the stored output then stays as it was.
  if (index < 0) return;
  const LRESULT data = SendDlgItemMessageA(dialog, IDC_OUT_DEVICES, CB_GETITEMDATA, index, 0);
  gEditConfig.OutType[Slot()] = static_cast<uint8_t>(data & 0xFF);
  gEditConfig.OutDeviceNumber[Slot()] = static_cast<uint8_t>((data >> 8) & 0xFF);
}

// Stores two controls in one number: the size is the typed rate, a minus sign means that the rate
// comes from the file header. 44100 with the header button checked is stored as -44100, and the
// dialog opens again with 44100 in the field and that button checked. Text that does not start
// with a number counts as 0.
void StoreRate(HWND dialog) {
  char text[32] = "";
  GetDlgItemTextA(dialog, IDC_OUT_RATE, text, sizeof text);
  long rate = 0;
  if (std::sscanf(text, "%li", &rate) != 1) rate = 0;
  if (IsDlgButtonChecked(dialog, IDC_OUT_FROM_HEADER) == BST_CHECKED) rate = -rate;
  gEditConfig.OutSampleRate[Slot()] = static_cast<int32_t>(rate);
}

}  // namespace

INT_PTR CALLBACK OutputDeviceSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // Kept because the later refills need it too, and lParam brings it only with this message.
      gAllowNoOutput = static_cast<int>(lParam);
      const int32_t rate = gEditConfig.OutSampleRate[Slot()];
      // Must come before the rate text is set, since that already sends a message for
      // IDC_OUT_RATE.
      gFilling = true;
      CheckRadioButton(dialog, IDC_OUT_FROM_HEADER, IDC_OUT_OTHER_RATE, rate < 0 ? IDC_OUT_FROM_HEADER : IDC_OUT_OTHER_RATE);
      char text[32];
      std::snprintf(text, sizeof text, "%li", static_cast<long>(std::labs(rate)));
      SetDlgItemTextA(dialog, IDC_OUT_RATE, text);
      FillOutputDeviceList(dialog, gAllowNoOutput);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_OUT_DEVICES:
          if (HIWORD(wParam) == CBN_SELCHANGE && !gFilling) {
            StoreSelectedDevice(dialog);
            FillOutputDeviceList(dialog, gAllowNoOutput);
          }
          return TRUE;
        case IDC_OUT_RATE:
        case IDC_OUT_FROM_HEADER:
        case IDC_OUT_OTHER_RATE:
          if (!gFilling) {
            StoreRate(dialog);
            FillOutputDeviceList(dialog, gAllowNoOutput);
          }
          return TRUE;
        case IDC_OUT_FILE:
          // The chosen path goes straight into gEditConfig, and the refill then reads the rate and
          // sample width of the new file.
          BrowseForOpenFile(dialog, gEditConfig.WavSourcePath[Slot()], sizeof gEditConfig.WavSourcePath[Slot()]);
          FillOutputDeviceList(dialog, gAllowNoOutput);
          return TRUE;
        case IDOK:
          // Stored once more because the list may show row 0 selected only for want of a match;
          // without a selection change that row has not been stored yet.
          StoreSelectedDevice(dialog);
          StoreRate(dialog);
          EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
          // The edits stay in gEditConfig; dropping them is up to the caller.
          EndDialog(dialog, 0);
          return TRUE;
        case IDC_HELP_BUTTON:
          OpenHelpContext(dialog, HELP_CONTEXT_OUTPUT_DEVICE);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

int RunOutputDeviceDialog(HWND owner, int allowNoOutput) {
  return static_cast<int>(DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_OUTPUT_DEVICE), owner,
                                          OutputDeviceSettingsDlgProc, allowNoOutput));
}

int ShowPlaybackOutputDeviceDialog(HWND owner) {
  gSelectedDeviceSlot = PLAYBACK_SLOT;
  // Set in gConfig itself, before the copy is taken, so it holds after Cancel as well.
  gConfig.DeviceType[PLAYBACK_SLOT] = WAV_FILE;
  gEditConfig = gConfig;
  const int result = RunOutputDeviceDialog(owner, 0);
  if (result) {
    // Only the slot's output: recordings may have advanced file numbers meanwhile.
    gConfig.OutType[PLAYBACK_SLOT] = gEditConfig.OutType[PLAYBACK_SLOT];
    gConfig.OutDeviceNumber[PLAYBACK_SLOT] = gEditConfig.OutDeviceNumber[PLAYBACK_SLOT];
    gConfig.OutSampleRate[PLAYBACK_SLOT] = gEditConfig.OutSampleRate[PLAYBACK_SLOT];
    CopyText(gConfig.WavSourcePath[PLAYBACK_SLOT], sizeof gConfig.WavSourcePath[PLAYBACK_SLOT],
             gEditConfig.WavSourcePath[PLAYBACK_SLOT]);
  }
  return result;
}
