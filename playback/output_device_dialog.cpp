// Dialog 140: the output of a device slot (sound card, NI-DAQmx analog output or, for file
// sources, none), its code format, its rate and its file. Works on gEditConfig.
#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "common/file_dialogs.h"
#include "common/help_pages.h"
#include "drivers/nidaqmx.h"
#include "engine/wav_reading.h"
#include "playback/playback_windows.h"
#include "resources/playback_dialog_ids.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"

namespace {

constexpr uint8_t NO_OUTPUT = 7;
constexpr int FIRST_PLAYER_TYPE = 14, LAST_PLAYER_TYPE = 18;
constexpr int MAX_LISTED_CARDS = 10, NIDAQMX_DEVICES = 10;
constexpr int PLAYER_POWER_ON = 16, PLAYER_BIAS = 4, PLAYER_REJECT_BLINKING = 2;
const char* const kRatePresets[] = {"11025", "22050", "44100", "48000", "96000", "192000"};
const char* const kFormats[] = {"16 bit int", "16 bit offs", "12 bit int", "12 bit offs"};
const char* const kTaps[] = {"8", "16", "32", "64", "128", "256"};

// Kept from the parameter of WM_INITDIALOG, because the command handlers refill the device list
// later without getting it again.
int gAllowNoOutput;

// A selected slot out of range falls back to 10, the slot that ShowPlaybackOutputDeviceDialog
// edits.
int Slot() { return gSelectedDeviceSlot < SLOT_COUNT ? gSelectedDeviceSlot : 10; }
bool IsPlayerType(int type) { return type >= FIRST_PLAYER_TYPE && type <= LAST_PLAYER_TYPE; }
LRESULT Send(HWND dialog, int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendDlgItemMessageA(dialog, id, message, wParam, lParam);
}
bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void Check(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
void Show(HWND dialog, int id, bool on) { ShowWindow(GetDlgItem(dialog, id), on ? SW_SHOW : SW_HIDE); }
void Enable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE); }

// The item data packs the device type in the low byte and its number in the next one;
// StoreSelectedDevice unpacks it. The first chosen entry wins, since *selected is written only
// while negative.
int AddDevice(HWND dialog, const char* text, int data, bool chosen, int* selected) {
  const int item = static_cast<int>(Send(dialog, IDC_OD_DEVICE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
  Send(dialog, IDC_OD_DEVICE, CB_SETITEMDATA, item, data);
  if (chosen && *selected < 0) *selected = item;
  return item;
}

// Probes by creating a channel on a scratch task: the driver refuses it when Dev k or its ao0 does
// not exist. The task is not started, and it is cleared whether or not the channel could be made.
bool HasAnalogOutput(int k) {
  TaskHandle task = nullptr;
  if (gNiDaqmx.DAQmxCreateTask("", &task) < 0 || !task) return false;
  char channel[32];
  std::snprintf(channel, sizeof channel, "Dev%d/ao0", k);
  const bool present = gNiDaqmx.DAQmxCreateAOVoltageChan(task, channel, "", -10.0, 10.0,
                                                         DAQMX_UNITS_VOLTS, nullptr) >= 0;
  gNiDaqmx.DAQmxClearTask(task);
  return present;
}

void ListDevices(HWND dialog, int allowNoOutput) {
  const int s = Slot();
  const int type = gEditConfig.OutType[s], number = gEditConfig.OutDeviceNumber[s];
  int selected = -1, n = 0;
  if (gEnableSoundcards != 0) {
    const UINT cards = waveOutGetNumDevs();
    for (UINT id = 0; id < cards && id < MAX_LISTED_CARDS; ++id) {
      WAVEOUTCAPSA caps = {};
      // A card that gives no capabilities is left out without using up a display number; the
      // stored number stays the real device id, so gaps do no harm.
      if (waveOutGetDevCapsA(id, &caps, sizeof caps) != MMSYSERR_NOERROR) continue;
      char text[MAXPNAMELEN + 32];
      std::snprintf(text, sizeof text, "%d %s %d.%d", ++n, caps.szPname,
                    HIBYTE(caps.vDriverVersion), LOBYTE(caps.vDriverVersion));
      // The low byte is 0 here, so this packing relies on SOUND_CARD being 0. Card 2 gives 512,
      // read back as type 0 and number 2.
      AddDevice(dialog, text, static_cast<int>(id) * 256, type == SOUND_CARD && number == static_cast<int>(id), &selected);
    }
  }
  char niDaq[32] = "NI-DAQ";
  LoadStringA(GetModuleHandleA(nullptr), IDS_NI_DAQ, niDaq, sizeof niDaq);
  for (int k = 0; k < NIDAQMX_DEVICES; ++k) {
    if (!HasAnalogOutput(k)) continue;
    char text[64];
    std::snprintf(text, sizeof text, "%d %s Dev%d", ++n, niDaq, k);
    AddDevice(dialog, text, NI_DAQMX + 256 * k, type == NI_DAQMX && number == k, &selected);
  }
  if (allowNoOutput)
    AddDevice(dialog, "no output - process as fast as possible", NO_OUTPUT, type == NO_OUTPUT, &selected);
  // When the configured device is not listed, the first entry is selected. SetUpDialog then stores
  // that entry.
  Send(dialog, IDC_OD_DEVICE, CB_SETCURSEL, selected < 0 ? 0 : selected);
}

void ShowFormatAndRate(HWND dialog) {
  const int s = Slot();
  const int type = gEditConfig.OutType[s];
  const bool none = type == NO_OUTPUT;
  for (int id : {IDC_OD_FORMAT, IDC_OD_HEADER_RATE, IDC_OD_HEADER_RATE_TEXT, IDC_OD_OTHER_RATE, IDC_OD_RATE})
    Show(dialog, id, !none);
  const bool player = !none && IsPlayerType(type);
  for (int id : {IDC_OD_RESAMPLE_GROUP, IDC_OD_OVERSAMPLING, IDC_OD_RESAMPLE_LABEL, IDC_OD_RESAMPLE_RATE,
                 IDC_OD_TAPS_LABEL, IDC_OD_TAPS})
    Show(dialog, id, player);
  Show(dialog, IDC_OD_ACTUAL_RATE, false);
  if (none) return;
  int32_t rate = 0, bytesPerSample = 0, channels = 0;
  // Without a readable header the dialog shows rate 0 and falls back to 2 bytes, so "16 bit".
  if (!ReadWavFormatInfo(gEditConfig.WavSourcePath[s], &rate, &bytesPerSample, &channels, nullptr)) {
    rate = 0;
    bytesPerSample = 2;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%li", static_cast<long>(rate));
  SetDlgItemTextA(dialog, IDC_OD_HEADER_RATE_TEXT, text);
  Send(dialog, IDC_OD_FORMAT, CB_RESETCONTENT);
  // For these types the sample format follows the file, so the box holds one locked line for
  // information. For the others the item index is itself the code kept in OutFormat, which ties
  // the order of kFormats to stored settings.
  if (type == SOUND_CARD || IsPlayerType(type)) {
    std::snprintf(text, sizeof text, "%d bit", bytesPerSample * 8);
    Send(dialog, IDC_OD_FORMAT, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    Send(dialog, IDC_OD_FORMAT, CB_SETCURSEL, 0);
    Enable(dialog, IDC_OD_FORMAT, false);
  } else {
    for (const char* format : kFormats) Send(dialog, IDC_OD_FORMAT, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(format));
    Send(dialog, IDC_OD_FORMAT, CB_SETCURSEL, gEditConfig.OutFormat[s]);
    Enable(dialog, IDC_OD_FORMAT, true);
  }
}

void StoreSelectedDevice(HWND dialog) {
  const LRESULT item = Send(dialog, IDC_OD_DEVICE, CB_GETCURSEL);
  // With nothing selected the configured device stays as it is.
  if (item == CB_ERR) return;
  const LRESULT data = Send(dialog, IDC_OD_DEVICE, CB_GETITEMDATA, item);
  const int s = Slot();
  gEditConfig.OutType[s] = static_cast<uint8_t>(data & 0xFF);
  gEditConfig.OutDeviceNumber[s] = static_cast<uint8_t>((data >> 8) & 0xFF);
}

// Reads the edit text, not the selected item, so typed values work too. atoi stops at the first
// character that is no digit, and an empty box gives 0.
int ComboNumber(HWND dialog, int id) {
  char text[32] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return std::atoi(text);
}

void UpdateEnabledStates(HWND dialog) {
  const bool oversampling = Checked(dialog, IDC_OD_OVERSAMPLING);
  Enable(dialog, IDC_OD_RESAMPLE_RATE, oversampling);
  Enable(dialog, IDC_OD_TAPS, oversampling);
  Enable(dialog, IDC_OD_HEADER_RATE_TEXT, Checked(dialog, IDC_OD_HEADER_RATE));
  Enable(dialog, IDC_OD_RATE, Checked(dialog, IDC_OD_OTHER_RATE));
}

// Shows the magnitude, because the sign of a stored rate carries a check box: -44100 appears as
// 44100. A value that is not among the presets is still put into the edit field, without a
// selected item.
void FillNumberCombo(HWND dialog, int id, const char* const* texts, int count, int value) {
  Send(dialog, id, CB_RESETCONTENT);
  for (int i = 0; i < count; ++i) Send(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(texts[i]));
  char text[32];
  std::snprintf(text, sizeof text, "%li", static_cast<long>(std::labs(value)));
  // The exact search keeps a value such as 96 from selecting 96000, which a prefix search would
  // do.
  const LRESULT found = Send(dialog, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
  if (found != CB_ERR) Send(dialog, id, CB_SETCURSEL, found);
  SetDlgItemTextA(dialog, id, text);
}

void SetUpDialog(HWND dialog) {
  const int s = Slot();
  // The sign says where the rate comes from: negative means the file's header, and the magnitude
  // keeps the other rate. -48000 checks the header button and still shows 48000.
  const bool headerRate = gEditConfig.OutSampleRate[s] < 0;
  Check(dialog, IDC_OD_HEADER_RATE, headerRate);
  Check(dialog, IDC_OD_OTHER_RATE, !headerRate);
  FillOutputDeviceList(dialog, gAllowNoOutput);
  // The first fill may have selected a fallback entry. Storing it brings gEditConfig in line with
  // the list, and the second fill then shows format and rate for the type now stored.
  StoreSelectedDevice(dialog);
  FillOutputDeviceList(dialog, gAllowNoOutput);
  FillNumberCombo(dialog, IDC_OD_RATE, kRatePresets, 6, gEditConfig.OutSampleRate[s]);
  const int type = gEditConfig.OutType[s];
  int32_t& resample = gEditConfig.OutOversampleRate[s];
  // The sign holds the oversampling check box and has to survive while the type dictates the
  // magnitude: for type 16, -500000 becomes -1000000 and stays switched off. Types 14 and 15 keep
  // their own value within 500000 either way.
  const int sign = resample < 0 ? -1 : 1;
  if (type == 16) resample = sign * 1000000;
  else if (type == 17) resample = sign * 2000000;
  else if (type == 18) resample = sign * 500000;
  else if (type == 14 || type == 15) resample = resample < -500000 ? -500000 : resample > 500000 ? 500000 : resample;
  char text[32];
  std::snprintf(text, sizeof text, "%li", static_cast<long>(std::labs(resample)));
  SetDlgItemTextA(dialog, IDC_OD_RESAMPLE_RATE, text);
  Check(dialog, IDC_OD_OVERSAMPLING, resample >= 0);
  FillNumberCombo(dialog, IDC_OD_TAPS, kTaps, 6, gEditConfig.OutOversampleTaps[s]);
  UpdateEnabledStates(dialog);
}

void InitDialog(HWND dialog, LPARAM allowNoOutput) {
  gAllowNoOutput = allowNoOutput ? 1 : 0;
  SetUpDialog(dialog);
}

void ReadRates(HWND dialog) {
  const int s = Slot();
  const int rate = ComboNumber(dialog, IDC_OD_RATE);
  // Writes back the sign convention that SetUpDialog reads: 44100 with the header button checked
  // is stored as -44100, so the typed rate is not lost.
  gEditConfig.OutSampleRate[s] = Checked(dialog, IDC_OD_HEADER_RATE) ? -rate : rate;
  const int resample = ComboNumber(dialog, IDC_OD_RESAMPLE_RATE);
  gEditConfig.OutOversampleRate[s] = Checked(dialog, IDC_OD_OVERSAMPLING) ? resample : -resample;
  UpdateEnabledStates(dialog);
  FillOutputDeviceList(dialog, gAllowNoOutput);
}

// A combo box's text is new only after CBN_SELCHANGE returns; the selected item is read then.
void ReadRateSelection(HWND dialog, int id) {
  const LRESULT item = Send(dialog, id, CB_GETCURSEL);
  if (item != CB_ERR) {
    char text[32] = "";
    Send(dialog, id, CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(text));
    // ReadRates takes its numbers from the edit text, so the chosen item has to be put there
    // first.
    SetDlgItemTextA(dialog, id, text);
  }
  ReadRates(dialog);
}

void BrowseSlotFile(HWND dialog) {
  const int s = Slot();
  BrowseForOpenFile(dialog, gEditConfig.WavSourcePath[s], OPEN_WAV_FILE, 0, PATH_TEXT_SIZE);
  // The refill reads the header of the file now in the slot, so its rate and bit depth are shown.
  FillOutputDeviceList(dialog, gAllowNoOutput);
}

void StoreFormat(HWND dialog) {
  const int s = Slot();
  // For a sound card the box holds the single bit depth line, whose index is no format code.
  if (gEditConfig.OutType[s] == SOUND_CARD) return;
  const LRESULT item = Send(dialog, IDC_OD_FORMAT, CB_GETCURSEL);
  if (item != CB_ERR) gEditConfig.OutFormat[s] = static_cast<uint8_t>(item);
  FillOutputDeviceList(dialog, gAllowNoOutput);
}

void AcceptDialog(HWND dialog) {
  // The flags are built from 0, and the power box is inverted: power off unchecked and bias
  // checked gives 16 + 4 = 20. Unlike the device, rates and format, the flags and the taps are
  // taken over on OK only.
  StoreSelectedDevice(dialog);
  int flags = 0;
  if (!Checked(dialog, IDC_OD_POWER_OFF)) flags += PLAYER_POWER_ON;
  if (Checked(dialog, IDC_OD_BIAS_VOLTAGE)) flags += PLAYER_BIAS;
  if (Checked(dialog, IDC_OD_REJECT_BLINKING)) flags += PLAYER_REJECT_BLINKING;
  gWlzhPlayerFlags = flags;
  gWlzhIgnoreOverlappedError = Checked(dialog, IDC_OD_IGNORE_OVERLAPPED) ? 1 : 0;
  gEditConfig.OutOversampleTaps[Slot()] = ComboNumber(dialog, IDC_OD_TAPS);
  EndDialog(dialog, 1);
}

INT_PTR HandleCommand(HWND dialog, int id, int code) {
  switch (id) {
    case IDC_OD_DEVICE:
      if (code == CBN_SELCHANGE) {
        // The choice is stored first, because SetUpDialog rebuilds the controls from gEditConfig
        // and would otherwise bring back the old device.
        StoreSelectedDevice(dialog);
        SetUpDialog(dialog);
      }
      return TRUE;
    case IDC_OD_FILE_BUTTON: BrowseSlotFile(dialog); return TRUE;
    case IDC_OD_HEADER_RATE:
    case IDC_OD_OTHER_RATE:
    case IDC_OD_OVERSAMPLING:
      if (code == BN_CLICKED) ReadRates(dialog);
      return TRUE;
    case IDC_OD_RATE:
    case IDC_OD_RESAMPLE_RATE:
      // A selection needs the item's text fetched, while after typing the edit field is already
      // current.
      if (code == CBN_SELCHANGE) ReadRateSelection(dialog, id);
      else if (code == CBN_EDITCHANGE) ReadRates(dialog);
      return TRUE;
    case IDC_OD_FORMAT:
      if (code == CBN_SELCHANGE) StoreFormat(dialog);
      return TRUE;
    case IDOK: AcceptDialog(dialog); return TRUE;
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    case IDHELP: OpenHelpTopic(dialog, "output_device_settings_for_playback"); return TRUE;
    default: return FALSE;
  }
}

// Only the fields this dialog edits go back: what a recording changed meanwhile (its file
// numbers) stays.
void CopyEditedOutputFields(int s) {
  gConfig.OutType[s] = gEditConfig.OutType[s];
  gConfig.OutDeviceNumber[s] = gEditConfig.OutDeviceNumber[s];
  gConfig.OutFormat[s] = gEditConfig.OutFormat[s];
  gConfig.OutSampleRate[s] = gEditConfig.OutSampleRate[s];
  gConfig.OutOversampleRate[s] = gEditConfig.OutOversampleRate[s];
  gConfig.OutOversampleTaps[s] = gEditConfig.OutOversampleTaps[s];
  std::memcpy(gConfig.WavSourcePath[s], gEditConfig.WavSourcePath[s], sizeof gConfig.WavSourcePath[s]);
}

}  // namespace

// Rebuilds the device, file and format controls from gEditConfig and changes no setting itself.
// Selecting an entry by CB_SETCURSEL sends no CBN_SELCHANGE, so a refill does not call itself
// through HandleCommand.
void FillOutputDeviceList(HWND dialog, int allowNoOutput) {
  Send(dialog, IDC_OD_DEVICE, CB_RESETCONTENT);
  for (int id : {IDC_OD_POWER_OFF, IDC_OD_IGNORE_OVERLAPPED, IDC_OD_BIAS_VOLTAGE, IDC_OD_REJECT_BLINKING})
    Show(dialog, id, false);
  // These boxes are hidden, yet AcceptDialog reads them. Setting them from the globals lets OK
  // write the same flags back instead of clearing them.
  Check(dialog, IDC_OD_POWER_OFF, (gWlzhPlayerFlags & PLAYER_POWER_ON) == 0);
  Check(dialog, IDC_OD_BIAS_VOLTAGE, (gWlzhPlayerFlags & PLAYER_BIAS) != 0);
  Check(dialog, IDC_OD_REJECT_BLINKING, (gWlzhPlayerFlags & PLAYER_REJECT_BLINKING) != 0);
  Check(dialog, IDC_OD_IGNORE_OVERLAPPED, gWlzhIgnoreOverlappedError != 0);
  ListDevices(dialog, allowNoOutput);
  SetDlgItemTextA(dialog, IDC_OD_FILE_TEXT, gEditConfig.WavSourcePath[Slot()]);
  ShowFormatAndRate(dialog);
}

INT_PTR CALLBACK OutputDeviceSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: InitDialog(dialog, lParam); return TRUE;
    case WM_COMMAND: return HandleCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    default: return FALSE;
  }
}

// The dialog edits a copy, so Cancel needs no undo. The result is 1 for OK and 0 for Cancel, and
// nothing is copied back unless it is 1. The parameter 0 leaves out the entry without output.
int ShowPlaybackOutputDeviceDialog(HWND window) {
  gSelectedDeviceSlot = 10;
  gEditConfig = gConfig;
  const INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_OUTPUT_DEVICE_SETTINGS),
                                         window, OutputDeviceSettingsDlgProc, 0);
  if (result == 1) CopyEditedOutputFields(10);
  return static_cast<int>(result);
}
