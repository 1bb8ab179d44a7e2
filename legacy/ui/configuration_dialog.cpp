/*
 * Runs the modal configuration dialog on gEditConfig, a working copy of gConfig.
 * FillConfigurationDialog and FillRateAndFormatLists carry the copy into the controls, while
 * ReadChannelControls and ReadInputDeviceControls carry typed values back, checking many of them
 * against the configuration key rules. Channel settings belong to gDialogChannel, and sampling
 * settings to the device slot chosen in the input device box, so a page has to be read back before
 * either moves on. CommitPage is the step that brings the copy into gConfig, on OK, Save and Save
 * as. Some globals outside the copy, such as gTriggerLogic and the interval timer, are changed
 * directly by the read-back and are not restored by Cancel.
 */
#include "legacy/ui/configuration_dialog.h"

#include <mmsystem.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <cstring>
#include <string>
#include <vector>

#include "legacy/common/file_dialogs.h"
#include "legacy/common/number_text.h"
#include "legacy/common/program_windows.h"
#include "legacy/common/text_utils.h"
#include "legacy/drivers/ines_driver.h"
#include "legacy/engine/channel_state.h"
#include "legacy/engine/input_devices.h"
#include "legacy/engine/monitoring_state.h"
#include "legacy/engine/wav_format.h"
#include "legacy/playback/pending.h"
#include "legacy/settings/config_file_windows.h"
#include "legacy/settings/config_keys.h"
#include "legacy/settings/configuration_merge.h"
#include "legacy/settings/defaults.h"
#include "legacy/settings/configuration.h"
#include "legacy/settings/name_rules.h"
#include "legacy/settings/time_program_dialog.h"
#include "legacy/ui/file_name_dialogs.h"
#include "legacy/ui/monitor_settings_dialog.h"
#include "resources/ines/resource.h"

namespace {

constexpr int HELP_CONTEXT_CONFIGURATION = 9001;
// With the board and the file entry added, the device lists hold at most 12 entries.
constexpr int MAX_SOUND_CARDS = 10;
// These are counts, not highest codes: with a joystick the trigger codes run from 0 to 58, without
// one from 0 to 50.
constexpr int TRIGGER_CODES_WITH_JOYSTICK = 59;
constexpr int TRIGGER_CODES_WITHOUT_JOYSTICK = 51;
// The gate list starts with "nothing" at position 0 and this code at position 1, so position and
// code differ by 25.
constexpr int GATE_FIRST_CODE = 26;
constexpr int ROW_DEVICE_CHARS = 24;

// Ascending, because the rate list shows accepted rates in this order and QueryWaveInFormat stops
// at the first one that works.
constexpr int32_t PROBE_RATES[] = {4000,   5500,   6000,   8000,   11025,  12000,  16000,  22050,  24000,
                                   32000,  44100,  48000,  50000,  62500,  64000,  75000,  88200,  96000,
                                   100000, 125000, 150000, 166666, 176400, 187500, 192000, 200000, 214285,
                                   250000, 300000, 375000, 384000, 500000, 750000};
constexpr const char* INES_RATES[] = {"100",    "200",    "500",    "1000",   "2000",   "4000",   "5000",
                                      "6000",   "8000",   "10000",  "11025",  "12000",  "16000",  "20000",
                                      "22050",  "24000",  "32000",  "40000",  "44100",  "48000",  "50000",
                                      "64000",  "80000",  "88200",  "96000",  "100000", "150000", "160000",
                                      "192000", "200000", "250000", "300000", "333333", "400000", "500000"};
// The position in this table is what SampleFormat stores for a board, so entries may not be moved
// without changing the meaning of saved settings.
constexpr const char* INES_FORMATS[] = {"16 bit int", "16 bit offs", "12 bit int", "12 bit offs", "24 bit int",
                                        "32 bit int"};
// Volts as text. Gain keeps the same range in thousandths, so "9.375" is stored as 9375 and the
// largest, 10000, still fits 16 bits.
constexpr const char* INES_RANGES[] = {"10.0", "9.375", "8.75", "8.125", "7.5",   "6.875", "6.25",  "5.625",
                                       "5.0",  "4.375", "3.75", "3.125", "2.5",   "1.875", "1.25",  "0.625"};
// Three decimals throughout, because FillBufferLists finds the current length by comparing text
// formatted with "%5.3f".
constexpr const char* BUFFER_LENGTHS[] = {"0.001", "0.002", "0.005", "0.010", "0.020",
                                          "0.050", "0.100", "0.200", "0.500", "1.000"};
constexpr const char* BUFFER_COUNTS[] = {"2", "4", "8", "16", "32", "64", "128"};
constexpr const char* FFT_LENGTHS[] = {"64", "128", "256", "512", "1024"};
constexpr const char* INTERVAL_UNITS[] = {"sec", "min", "h"};
// Seconds in one unit of INTERVAL_UNITS. Both tables are indexed by gIntervalTimerUnit and must
// keep the same order.
constexpr int64_t INTERVAL_FACTORS[] = {1, 60, 3600};
// One stop for each of the eight tabs that ChannelRow writes. A new column needs a new stop here.
constexpr int TAB_STOPS[] = {92, 100, 135, 155, 180, 235, 261, 283};

// The controls shown only for the first channel of a device in multichannel-file mode.
constexpr int CHANNEL_TRIGGER_CONTROLS[] = {IDC_CFG_PRETRIGGER, IDC_CFG_HOLD,      IDC_CFG_DURATION,
                                            IDC_CFG_SYLLABLE,   IDC_CFG_FILE_NUMBER, IDC_CFG_INCREMENT,
                                            IDC_CFG_TRIGGER,    IDC_CFG_AUTOTRANSFER, IDC_CFG_LEVEL,
                                            IDC_CFG_ENERGY,     IDC_CFG_FREQ_RANGE, IDC_CFG_FREQ_LOW,
                                            IDC_CFG_FREQ_HIGH,  IDC_CFG_ENTROPY_ENABLE, IDC_CFG_ENTROPY};
// Controls that must stay fixed during a run. The fills enable several of them again, so
// DisableDeviceControlsWhileMonitoring works through this list afterwards.
constexpr int MONITORING_LOCKED_CONTROLS[] = {IDC_CFG_DEVICE,   IDC_CFG_DEVICE_CHANNEL, IDC_CFG_ACTIVE,
                                              IDC_CFG_NAME,     IDC_CFG_DURATION,       IDC_CFG_PRETRIGGER,
                                              IDC_CFG_RATE,     IDC_CFG_FFT,            IDC_CFG_BUFFER_COUNT,
                                              IDC_CFG_BASE_DIRECTORY, IDC_CFG_BUFFER,   IDC_CFG_FILE_NUMBER,
                                              IDC_CFG_MONITOR};

// One selectable input device. Its position in gDeviceEntries is the device slot number that the
// configuration stores.
struct DeviceEntry {
  std::string Text;     // the entry of the device lists
  std::string RowText;  // the device as the channel list names it
  // The type sits in the low byte: sound card 2 gives SOUND_CARD + 512, which is taken apart again
  // with & 0xFF and >> 8.
  LPARAM Data;          // type code + 256 x device number
};

// Rebuilt at each fill of the channel page, so an index kept from before may point past the end or
// at a different device.
std::vector<DeviceEntry> gDeviceEntries;
// The baseline that CommitPage hands to KeepRunningValues together with the current gConfig.
Configuration gConfigAtOpen;  // gConfig as the dialog found it, or as it last saved it
// ConfigurationDlgProc drops WM_COMMAND while this is set. It is a flag and not a counter: the end
// of an inner fill would clear it for an outer one too, so fills must not be nested.
bool gFilling;                // the dialog sets its own controls: their notices are no input

// --- control helpers ---------------------------------------------------------------------

HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }
void ShowItem(HWND dialog, int id, bool on) { ShowWindow(Item(dialog, id), on ? SW_SHOW : SW_HIDE); }
void EnableItem(HWND dialog, int id, bool on) { EnableWindow(Item(dialog, id), on ? TRUE : FALSE); }
void Tick(HWND dialog, int id, int32_t on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
bool Ticked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// Returns the position the box gave the entry and attaches the data there, so the two stay
// together even if the box sorts its list.
int AddEntry(HWND dialog, int id, const char* text, LPARAM data = 0) {
  const int index = static_cast<int>(SendDlgItemMessageA(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
  SendDlgItemMessageA(dialog, id, CB_SETITEMDATA, index, data);
  return index;
}
void ClearEntries(HWND dialog, int id) { SendDlgItemMessageA(dialog, id, CB_RESETCONTENT, 0, 0); }
int Selection(HWND dialog, int id) { return static_cast<int>(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0)); }
void Select(HWND dialog, int id, int index) { SendDlgItemMessageA(dialog, id, CB_SETCURSEL, index, 0); }
LPARAM EntryData(HWND dialog, int id, int index) {
  return SendDlgItemMessageA(dialog, id, CB_GETITEMDATA, index, 0);
}
// Gives an empty string for an index the box does not have, including the -1 that Selection
// returns when nothing is chosen.
std::string EntryText(HWND dialog, int id, int index) {
  const LRESULT length = SendDlgItemMessageA(dialog, id, CB_GETLBTEXTLEN, index, 0);
  if (length < 0) return "";
  // One character more for the terminator that CB_GETLBTEXT writes. The resize below then cuts to
  // the real text, as the reported length may be larger than that.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  text.resize(std::strlen(text.c_str()));
  return text;
}
// Selects the entry with exactly this text, added at the end when missing.
void SelectText(HWND dialog, int id, const char* text, bool addWhenMissing) {
  // Starting at -1 searches the whole list from the top. The comparison covers the full text but
  // ignores case.
  LRESULT index = SendDlgItemMessageA(dialog, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
  if (index == CB_ERR && addWhenMissing) index = AddEntry(dialog, id, text);
  // Selecting -1 leaves the box without a choice. The read-back tests for that and keeps the
  // stored value.
  Select(dialog, id, index == CB_ERR ? -1 : static_cast<int>(index));
}
// Reads the control's own text, which for an editable box may be something that is not in its
// list.
std::string ItemText(HWND dialog, int id) {
  const int length = GetWindowTextLengthA(Item(dialog, id));
  std::string text(static_cast<size_t>(length) + 1, '\0');
  GetDlgItemTextA(dialog, id, text.data(), length + 1);
  text.resize(std::strlen(text.c_str()));
  return text;
}
void SetItemText(HWND dialog, int id, const std::string& text) { SetDlgItemTextA(dialog, id, text.c_str()); }

// printf of one number, its blanks and trailing zeros removed.
std::string NumberText(const char* format, double value) {
  // The formats in use pad with blanks on the left: "%6.3f" turns 2.5 into " 2.500", and the blank
  // has to go as well as the zeros.
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  TrimTrailingZeros(text);
  std::string trimmed = text;
  trimmed.erase(0, trimmed.find_first_not_of(' '));
  // If nothing but blanks were left, find_last_not_of would return npos, and npos + 1 is 0, so the
  // erase is still valid and gives an empty string.
  trimmed.erase(trimmed.find_last_not_of(' ') + 1);
  return trimmed;
}
std::string LongText(long value) {
  char text[32];
  std::snprintf(text, sizeof text, "%li", value);
  return text;
}

std::string LoadText(int id, const char* fallback) {
  char text[256];
  // A missing string resource yields the fallback, so a list keeps its number of entries and the
  // positions that stand for codes.
  if (LoadStringA(gInstance, static_cast<UINT>(id), text, sizeof text) <= 0) return fallback;
  return text;
}

// --- read-back with the loader's rules -----------------------------------------------------

// The first value typed into the dialog that breaks its key's rule; the field keeps its value.
struct RefusedValues {
  // Empty means that nothing was refused so far. Callers test this instead of a separate flag.
  std::string Message;
  // Later refusals are dropped, so the user sees one message for the first bad field in reading
  // order.
  void Note(const char* label, const std::string& text) {
    if (Message.empty()) Message = std::string("\"") + label + "\": the value " + text + " is out of range.";
  }
};

// Parses a typed number. With a key, a number that breaks the key's rule (after the dialog's
// own scaling) is noted and not given back. False: nothing to store.
bool ReadNumber(HWND dialog, int id, const char* section, const char* key, double scale, const char* label,
                RefusedValues* refused, double* value, const std::string* textIn = nullptr) {
  // A caller that already holds the text passes it in, as the rate box needs while its selection
  // is changing.
  const std::string text = textIn ? *textIn : ItemText(dialog, id);
  double number;
  // An empty or unreadable field is no error: the caller's value stays as it was and nothing is
  // noted.
  if (!ParseFloatText(text.c_str(), &number)) return false;
  // The rule is meant for the stored unit, so scaling comes first: 2.5 typed as kHz is checked as
  // 2500.
  number *= scale;
  if (key) {
    const ConfigKey* rule = FindConfigKey(section, key);
    // A key without a rule lets the number pass. With refused null the bad number is dropped
    // silently, which suits reads made while the user is still editing.
    if (rule && !IsConfigValueAllowed(*rule, number)) {
      if (refused) refused->Note(label, text);
      return false;
    }
  }
  *value = number;
  return true;
}
// Works as ReadNumber does but without scaling, for settings kept as whole numbers.
bool ReadInteger(HWND dialog, int id, const char* section, const char* key, const char* label, RefusedValues* refused,
                 int32_t* value, const std::string* textIn = nullptr) {
  const std::string text = textIn ? *textIn : ItemText(dialog, id);
  int32_t number;
  if (!ParseIntegerText(text.c_str(), &number)) return false;
  if (key) {
    const ConfigKey* rule = FindConfigKey(section, key);
    if (rule && !IsConfigValueAllowed(*rule, number)) {
      if (refused) refused->Note(label, text);
      return false;
    }
  }
  *value = number;
  return true;
}

// --- devices --------------------------------------------------------------------------------

std::string DriverVersionText(MMVERSION version) {
  char text[16];
  // The major number is in the second byte and the minor in the lowest: 0x0501 becomes "5.1".
  std::snprintf(text, sizeof text, "%u.%u", (version >> 8) & 0xFF, version & 0xFF);
  return text;
}

// The order of cards, then board, then file defines the slot numbers. Adding a card therefore
// moves the board and the file up by one slot.
void BuildDeviceEntries() {
  gDeviceEntries.clear();
  const UINT cards = std::min<UINT>(waveInGetNumDevs(), MAX_SOUND_CARDS);
  for (UINT d = 0; d < cards; ++d) {
    WAVEINCAPSA caps{};
    // A card that does not answer still gets an entry, without a name and with version 0.0, so the
    // slots of the cards after it do not shift.
    if (waveInGetDevCapsA(d, &caps, sizeof caps) != MMSYSERR_NOERROR) caps.szPname[0] = 0;
    gDeviceEntries.push_back({std::to_string(d) + " " + caps.szPname + " " + DriverVersionText(caps.vDriverVersion),
                              caps.szPname, static_cast<LPARAM>(SOUND_CARD + 256 * d)});
  }
  std::string board;
  // The name is asked for only after the driver check has succeeded. If either fails there is no
  // board entry, and the file takes its slot.
  if (CheckInesDriver() && QueryInesBoardName(&board)) {
    const std::string name = "ines DAQ " + board;
    // Numbering continues after the cards: with two cards the board is listed as number 2.
    gDeviceEntries.push_back({std::to_string(gDeviceEntries.size()) + " " + name, name, INES_BOARD});
  }
  // The file entry names the file of its own slot.
  const size_t slot = gDeviceEntries.size();
  // With two cards and a board the file entry is slot 3 and shows WavSourcePath[3]. The check
  // keeps the index inside the array.
  const char* path = slot < SLOT_COUNT ? gEditConfig.WavSourcePath[slot] : "";
  const std::string text = path[0] ? std::string("File : ") + (path + GetFileNameOffset(path)) : "WAV File";
  gDeviceEntries.push_back({text, text, WAV_FILE});
  gDioDevice = 0;
}

// Looks at the run's channel record only while monitoring, as the flag counts for nothing
// otherwise.
bool IsRunningTriggerSource(int channel) { return gMonitoring && gChannels[channel].UsedAsTriggerSource; }

// Number of channels the device must deliver: the highest device channel in use plus one, not how
// many are used. Channels 0 and 3 need 4. A slot nobody uses still gives 1, so that format queries
// have a valid count.
int GetDeviceChannelCount(int slot) {
  int highest = -1;
  for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
    if (gEditConfig.DeviceSlot[ch] == slot && (gEditConfig.Active[ch] || IsRunningTriggerSource(ch)))
      highest = std::max<int>(highest, gEditConfig.DeviceChannel[ch]);
  return highest + 1 > 0 ? highest + 1 : 1;
}

// Whether the channel is the first one of its slot among the channels that take part. The
// run's own device records are not touched: monitoring may be using them.
bool IsFirstChannelOfDevice(int channel) {
  // One earlier channel on the same slot is enough to lose first place. Channels that neither are
  // active nor feed a running trigger are passed over.
  for (int ch = 0; ch < channel; ++ch)
    if ((gEditConfig.Active[ch] || IsRunningTriggerSource(ch)) &&
        gEditConfig.DeviceSlot[ch] == gEditConfig.DeviceSlot[channel])
      return false;
  // A channel that takes no part itself is never the first, even when no other channel uses its
  // slot.
  return gEditConfig.Active[channel] || IsRunningTriggerSource(channel);
}

// --- channel page ---------------------------------------------------------------------------

int TriggerCodeCount() { return gJoystickCount > 0 ? TRIGGER_CODES_WITH_JOYSTICK : TRIGGER_CODES_WITHOUT_JOYSTICK; }

// Codes from 1 to CHANNEL_COUNT stand for the level of a channel, so code 3 shows the name at
// index 2. The others come from consecutive string resources, which must stay in code order.
std::string TriggerLabel(int code) {
  if (code >= 1 && code <= CHANNEL_COUNT) return std::string("level of ") + gEditConfig.Name[code - 1];
  return LoadText(IDS_TRIGGER_SOURCE_FIRST + code, "?");
}

// Sorts the trigger codes by what they need. Codes below 10 use duration and syllable, 25 uses the
// interval, 26 to 33 use a time program, and 24 has neither pre-trigger nor hold time.
void ShowTriggerSourceControls(HWND dialog, int source) {
  const bool level = source < 10;
  for (int id : {IDC_CFG_DURATION, IDC_CFG_SYLLABLE, IDC_CFG_DURATION_LABEL, IDC_CFG_SYLLABLE_LABEL,
                 IDC_CFG_DURATION_UNIT, IDC_CFG_SYLLABLE_UNIT})
    ShowItem(dialog, id, level);
  // Leaves the toggle box for codes 10 to 18 and from 34 upwards.
  ShowItem(dialog, IDC_CFG_TOGGLE, !level && !(source >= 19 && source <= 33));
  ShowItem(dialog, IDC_CFG_EDIT_PROGRAM, source >= 26 && source <= 33);
  ShowItem(dialog, IDC_CFG_INTERVAL, source == 25);
  ShowItem(dialog, IDC_CFG_INTERVAL_UNIT, source == 25);
  for (int id : {IDC_CFG_PRETRIGGER, IDC_CFG_HOLD, IDC_CFG_PRETRIGGER_LABEL, IDC_CFG_PRETRIGGER_UNIT,
                 IDC_CFG_HOLD_LABEL, IDC_CFG_HOLD_UNIT})
    ShowItem(dialog, id, source != 24);
}

// Tells whether the level settings of a channel have any effect: through its own source code 0 or
// 9, or because an active channel uses it as trigger.
bool LevelTakesPart(int channel) {
  const int source = gEditConfig.TriggerSource[channel];
  // The value is a trigger code and the loop below compares with channel + 1: the channel at index
  // 2 is named by code 3.
  if (source == 0 || source == 9) return true;
  for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
    if (gEditConfig.Active[ch] && gEditConfig.TriggerSource[ch] == channel + 1) return true;
  return false;
}

// Works from gEditConfig and not from the tick boxes, so changes have to be read back before this
// call. The frequency fields need both the level and their own tick box.
void UpdateLevelTriggerControls(HWND dialog, int channel) {
  const bool on = LevelTakesPart(channel);
  const bool range = gEditConfig.FreqRange[channel] != 0;
  EnableItem(dialog, IDC_CFG_LEVEL, on);
  EnableItem(dialog, IDC_CFG_FREQ_RANGE, on);
  EnableItem(dialog, IDC_CFG_ENTROPY_ENABLE, on);
  EnableItem(dialog, IDC_CFG_ENERGY, on && range);
  EnableItem(dialog, IDC_CFG_FREQ_LOW, on && range);
  EnableItem(dialog, IDC_CFG_FREQ_HIGH, on && range);
  EnableItem(dialog, IDC_CFG_ENTROPY, on && gEditConfig.EntropyEnable[channel] != 0);
}

// Outside multichannel-file mode the controls are shown for any channel. In that mode channels on
// one device share a file, and its first channel carries the settings.
void UpdateChannelTriggerControls(HWND dialog, int channel) {
  const bool shown = IsFirstChannelOfDevice(channel) || !gMultichannelFile;
  for (int id : CHANNEL_TRIGGER_CONTROLS) ShowItem(dialog, id, shown);
}

// Only ever disables. A fill sets the enabled state from the configuration alone, so a lock put on
// before a fill would be lost.
void DisableDeviceControlsWhileMonitoring(HWND dialog) {
  if (!gMonitoring) return;
  for (int id : MONITORING_LOCKED_CONTROLS) EnableItem(dialog, id, false);
}

// Builds one line of the channel list with its columns separated by tabs. Eight tabs are written
// in each case, so the columns line up with TAB_STOPS.
std::string ChannelRow(int ch) {
  const Configuration& c = gEditConfig;
  std::string device = "?";
  // The stored slot may come from a machine with more devices. Such a channel shows "?" instead of
  // reading past the list.
  if (c.DeviceSlot[ch] < gDeviceEntries.size()) device = gDeviceEntries[c.DeviceSlot[ch]].RowText;
  // KeepTextTail shortens the text in place, so it gets a writable copy with its own terminator.
  std::vector<char> text(device.begin(), device.end());
  text.push_back(0);
  KeepTextTail(text.data(), ROW_DEVICE_CHARS);
  std::string row = text.data();
  row += '\t';
  row += std::to_string(c.DeviceChannel[ch] + 1);
  row += '\t';
  row += c.Name[ch];
  row += '\t';
  // The state column reads "X" for active, "Xm" for active with a monitor mode set, and "-" for
  // inactive.
  if (c.Active[ch]) {
    row += "X";
    if (gMonitorSettings[ch].Mode) row += "m";
  } else {
    row += "-";
  }
  if (IsFirstChannelOfDevice(ch) || !gMultichannelFile)
    row += (c.AutoTransfer == ch + 1 || gAutoTransferAllChannels) ? " >" : "  ";
  char numbers[160];
  // Frequencies are kept in Hz and shown in kHz: 2500 appears as " 2.500".
  std::snprintf(numbers, sizeof numbers, "\t%4.1f\t%6.3f-%6.3f\t%4.1f\t%4.1f\t%4.1f", c.TriggerLevel[ch],
                c.TriggerFreqLow[ch] / 1000, c.TriggerFreqHigh[ch] / 1000, c.Pretrigger[ch], c.MinDuration[ch],
                c.HoldTime[ch]);
  return row + numbers;
}

void FillChannelRows(HWND dialog) {
  HWND list = Item(dialog, IDC_CFG_CHANNELS);
  // Taken before the list is emptied, since LB_RESETCONTENT also loses the scroll position.
  const LRESULT top = SendMessageA(list, LB_GETTOPINDEX, 0, 0);
  // Drawing stays off until the rows are complete, otherwise the list would flicker with each
  // added row.
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ChannelRow(ch).c_str()));
  SendMessageA(list, LB_SETCURSEL, gDialogChannel, 0);
  // Has to follow LB_SETCURSEL, which may scroll the list to bring the selected row into view.
  SendMessageA(list, LB_SETTOPINDEX, top, 0);
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

// Shows the range box that fits the display mode. They share one unit label, which reads kHz for
// the spectrogram and % for the rest.
void ShowDisplayRanges(HWND dialog, int mode) {
  ShowItem(dialog, IDC_CFG_WAVEFORM_RANGE, mode == DISPLAY_WAVEFORM);
  ShowItem(dialog, IDC_CFG_SPECTROGRAM_RANGE, mode == DISPLAY_SPECTROGRAM);
  ShowItem(dialog, IDC_CFG_AMPLITUDE_RANGE, mode == DISPLAY_ENERGY);
  ShowItem(dialog, IDC_CFG_CONTRAST, mode == DISPLAY_SPECTROGRAM);
  ShowItem(dialog, IDC_CFG_CONTRAST_UNIT, mode == DISPLAY_SPECTROGRAM);
  ShowItem(dialog, IDC_CFG_RANGE_UNIT, mode != DISPLAY_NONE);
  SetItemText(dialog, IDC_CFG_RANGE_UNIT, mode == DISPLAY_SPECTROGRAM ? "kHz" : "%");
}

void ShowResolution(HWND dialog) {
  // Uses the slot of the channel being edited, which may differ from the one chosen in the input
  // device box.
  const int32_t rate = gEditConfig.SampleRate[gEditConfig.DeviceSlot[gDialogChannel] % SLOT_COUNT];
  // Keeps the division below valid if a configuration brings a length of zero or less.
  const int fft = gEditConfig.FftLength > 0 ? gEditConfig.FftLength : 1;
  char text[32];
  // Width of one spectral line in whole Hz: 22050 with a length of 256 gives 86.
  std::snprintf(text, sizeof text, "%i", static_cast<int>(rate / fft));
  SetItemText(dialog, IDC_CFG_RESOLUTION, text);
}

// Redraws the channel page from gEditConfig and moves gDialogChannel to the row selected in the
// list. Values typed but not yet read back are overwritten. Settings that no longer fit the
// present devices or joystick are corrected in gEditConfig on the way.
void FillConfigurationDialog(HWND dialog) {
  gFilling = true;
  Configuration& c = gEditConfig;
  const LRESULT row = SendDlgItemMessageA(dialog, IDC_CFG_CHANNELS, LB_GETCURSEL, 0, 0);
  // With no row selected LB_GETCURSEL returns -1 and the previous channel stays.
  if (row >= 0 && row < CHANNEL_COUNT) gDialogChannel = static_cast<uint8_t>(row);
  const int ch = gDialogChannel % CHANNEL_COUNT;

  // Trigger source and its interval timer.
  const int codes = TriggerCodeCount();
  // A code from the joystick range falls back to 0 once the joystick is gone: without one, code 55
  // lies beyond the 51 entries.
  if (c.TriggerSource[ch] >= codes) c.TriggerSource[ch] = 0;
  ClearEntries(dialog, IDC_CFG_TRIGGER);
  for (int code = 0; code < codes; ++code) AddEntry(dialog, IDC_CFG_TRIGGER, TriggerLabel(code).c_str());
  Select(dialog, IDC_CFG_TRIGGER, c.TriggerSource[ch]);
  const int unit = gIntervalTimerUnit % 3;
  // The period is kept in seconds and shown in the chosen unit: 5400 with the unit h is shown as
  // 1.5.
  SetItemText(dialog, IDC_CFG_INTERVAL,
              NumberText("%f", static_cast<double>(gIntervalTimerPeriod) / INTERVAL_FACTORS[unit]));
  ClearEntries(dialog, IDC_CFG_INTERVAL_UNIT);
  for (const char* name : INTERVAL_UNITS) AddEntry(dialog, IDC_CFG_INTERVAL_UNIT, name);
  Select(dialog, IDC_CFG_INTERVAL_UNIT, unit);

  // Devices.
  BuildDeviceEntries();
  const int entries = static_cast<int>(gDeviceEntries.size());
  // A slot beyond the present devices falls back to the first entry. This is done for the shown
  // channel, while the loop below leaves other such channels alone.
  if (c.DeviceSlot[ch] >= entries) c.DeviceSlot[ch] = 0;
  if (gSelectedDeviceSlot >= entries) gSelectedDeviceSlot = 0;
  for (int id : {IDC_CFG_DEVICE, IDC_CFG_INPUT_DEVICE}) {
    ClearEntries(dialog, id);
    for (const DeviceEntry& entry : gDeviceEntries) AddEntry(dialog, id, entry.Text.c_str(), entry.Data);
  }
  Select(dialog, IDC_CFG_DEVICE, c.DeviceSlot[ch]);
  Select(dialog, IDC_CFG_INPUT_DEVICE, gSelectedDeviceSlot);
  // The same slot can now mean another device, so type and number are derived again from the fresh
  // list for each channel whose slot exists.
  for (int other = 0; other < CHANNEL_COUNT; ++other) {
    if (c.DeviceSlot[other] >= entries) continue;
    const LPARAM data = gDeviceEntries[c.DeviceSlot[other]].Data;
    c.DeviceType[other] = static_cast<uint8_t>(data & 0xFF);
    c.DeviceNumber[other] = static_cast<uint8_t>(data >> 8);
  }

  // Channel of the device.
  const int n = gMultichannelSoundcardChannels ? gMultichannelSoundcardChannels : 2;
  ClearEntries(dialog, IDC_CFG_DEVICE_CHANNEL);
  if (n == 1) {
    AddEntry(dialog, IDC_CFG_DEVICE_CHANNEL, "1");
  } else if (n == 2) {
    AddEntry(dialog, IDC_CFG_DEVICE_CHANNEL, "left");
    AddEntry(dialog, IDC_CFG_DEVICE_CHANNEL, "right");
  } else {
    for (int i = 1; i <= n; ++i) AddEntry(dialog, IDC_CFG_DEVICE_CHANNEL, std::to_string(i).c_str());
  }
  // A stored device channel beyond the list is shown as the first one. gEditConfig changes only
  // when the page is read back.
  Select(dialog, IDC_CFG_DEVICE_CHANNEL, c.DeviceChannel[ch] < n ? c.DeviceChannel[ch] : 0);

  // Tick boxes and what they enable.
  Tick(dialog, IDC_CFG_TOGGLE, c.Toggle[ch]);
  Tick(dialog, IDC_CFG_ACTIVE, c.Active[ch]);
  Tick(dialog, IDC_CFG_ENERGY, c.Energy[ch]);
  Tick(dialog, IDC_CFG_INCREMENT, c.Increment[ch]);
  Tick(dialog, IDC_CFG_FREQ_RANGE, c.FreqRange[ch]);
  Tick(dialog, IDC_CFG_ENTROPY_ENABLE, c.EntropyEnable[ch]);
  const bool active = c.Active[ch] != 0;
  const bool track = gFileNameSettings.Track != 0;
  // The file number can be edited only while tracking is on and the channel is active.
  EnableItem(dialog, IDC_CFG_FILE_NUMBER, active && track);
  for (int id : {IDC_CFG_PRETRIGGER, IDC_CFG_HOLD, IDC_CFG_DURATION, IDC_CFG_SYLLABLE, IDC_CFG_TRIGGER, IDC_CFG_TOGGLE})
    EnableItem(dialog, id, active);
  EnableItem(dialog, IDC_CFG_INCREMENT, track);
  SetItemText(dialog, IDC_CFG_FILE_NUMBER, LongText(c.FileNumber[ch]));
  SetItemText(dialog, IDC_CFG_NAME, c.Name[ch]);

  // Gain: the input ranges of an INES board.
  const int type = c.DeviceType[ch];
  // Types 1 to 7 have a gain or range control, apart from the file source.
  const bool gain = type >= 1 && type <= 7 && type != WAV_FILE;
  for (int id : {IDC_CFG_GAIN, IDC_CFG_GAIN_LABEL, IDC_CFG_GAIN_UNIT}) ShowItem(dialog, id, gain);
  ClearEntries(dialog, IDC_CFG_GAIN);
  if (type == INES_BOARD) {
    SetItemText(dialog, IDC_CFG_GAIN_LABEL, "Range:");
    for (const char* range : INES_RANGES) AddEntry(dialog, IDC_CFG_GAIN, range);
    // Gain 9375 becomes 9.375 volts. Both sides are compared as text in one format, so "10.0" in
    // the table matches 10000 without an exact floating-point comparison.
    const double volts = c.Gain[ch] / 1000.0;
    int chosen = -1;
    for (int i = 0; i < static_cast<int>(std::size(INES_RANGES)); ++i)
      if (NumberText("%f", std::atof(INES_RANGES[i])) == NumberText("%f", volts)) chosen = i;
    Select(dialog, IDC_CFG_GAIN, chosen);
  }

  // Numbers.
  SetItemText(dialog, IDC_CFG_LEVEL, NumberText("%4.1f", c.TriggerLevel[ch]));
  SetItemText(dialog, IDC_CFG_FREQ_LOW, NumberText("%6.3f", c.TriggerFreqLow[ch] / 1000));
  SetItemText(dialog, IDC_CFG_FREQ_HIGH, NumberText("%6.3f", c.TriggerFreqHigh[ch] / 1000));
  SetItemText(dialog, IDC_CFG_ENTROPY, NumberText("%3.f", c.EntropyLimit[ch] * 100));
  SetItemText(dialog, IDC_CFG_HOLD, NumberText("%6.3f", c.HoldTime[ch]));
  SetItemText(dialog, IDC_CFG_DURATION, NumberText("%6.3f", c.MinDuration[ch]));
  SetItemText(dialog, IDC_CFG_SYLLABLE, NumberText("%6.3f", c.MinSyllable[ch]));
  SetItemText(dialog, IDC_CFG_PRETRIGGER, NumberText("%6.3f", c.Pretrigger[ch]));

  // Comes after the corrections above, so the rows show the repaired slots and device types.
  FillChannelRows(dialog);

  // Display.
  ClearEntries(dialog, IDC_CFG_DISPLAY);
  const char* displayNames[] = {"no display", "waveform", "spectrogram", "energy in f-range"};
  for (int i = 0; i < 4; ++i) AddEntry(dialog, IDC_CFG_DISPLAY, LoadText(IDS_DISPLAY_NONE + i, displayNames[i]).c_str());
  Select(dialog, IDC_CFG_DISPLAY, c.Display);
  ShowDisplayRanges(dialog, c.Display);
  SetItemText(dialog, IDC_CFG_WAVEFORM_RANGE, NumberText("%3.1f", c.DispRangeWaveform));
  SetItemText(dialog, IDC_CFG_AMPLITUDE_RANGE, NumberText("%3.1f", c.DispRangeAmplitude));
  SetItemText(dialog, IDC_CFG_SPECTROGRAM_RANGE, NumberText("%3.1f", c.DispRangeSpectrogram));
  SetItemText(dialog, IDC_CFG_CONTRAST, NumberText("%3.1f", c.DispSpectrogramContrast));

  // AutoTransfer holds the channel index plus one, and zero means no channel.
  Tick(dialog, IDC_CFG_AUTOTRANSFER, c.AutoTransfer == ch + 1);
  Tick(dialog, IDC_CFG_AUTOTRANSFER_WAIT, c.AutoTransferWait);
  Tick(dialog, IDC_CFG_MULTICHANNEL_FILE, gMultichannelFile);
  Tick(dialog, IDC_CFG_GATE_INVERT, gTriggerLogic.GateInvert);
  SetItemText(dialog, IDC_CFG_MAX_FILE_MINUTES, NumberText("%f", gMaxFileMinutes));
  // A length that is not in the list leaves the box without a selection.
  SelectText(dialog, IDC_CFG_FFT, std::to_string(c.FftLength).c_str(), false);
  // The list holds 1 to 4 at positions 0 to 3.
  Select(dialog, IDC_CFG_ENLARGE, c.Enlarge - 1);
  ShowResolution(dialog);
  // Must come before ShowTriggerSourceControls, because both handle the duration field: for a
  // first channel with source 12 this call shows it and the later one hides it again.
  UpdateChannelTriggerControls(dialog, ch);
  UpdateLevelTriggerControls(dialog, ch);
  ShowTriggerSourceControls(dialog, c.TriggerSource[ch]);

  // Gate.
  if (gTriggerLogic.GateSource != 0 &&
      (gTriggerLogic.GateSource < GATE_FIRST_CODE || gTriggerLogic.GateSource >= codes))
    gTriggerLogic.GateSource = 0;
  ClearEntries(dialog, IDC_CFG_GATE);
  AddEntry(dialog, IDC_CFG_GATE, "nothing");
  // Code 42 is kept as a "-" entry, because leaving it out would shift the later codes and break
  // the fixed offset of 25.
  for (int code = GATE_FIRST_CODE; code < codes; ++code)
    AddEntry(dialog, IDC_CFG_GATE, code == 42 ? "-" : TriggerLabel(code).c_str());
  // Gate code 30 is at position 5. ReadChannelControls adds the 25 again.
  Select(dialog, IDC_CFG_GATE, gTriggerLogic.GateSource ? gTriggerLogic.GateSource - 25 : 0);
  ShowItem(dialog, IDC_CFG_GATE_INTERVALS, gTriggerLogic.GateSource >= 26 && gTriggerLogic.GateSource <= 33);
  gFilling = false;
}

// --- input device settings ------------------------------------------------------------------

void FillBufferLists(HWND dialog, int slot) {
  ClearEntries(dialog, IDC_CFG_BUFFER);
  for (const char* length : BUFFER_LENGTHS) AddEntry(dialog, IDC_CFG_BUFFER, length);
  char text[32];
  // Formatted exactly like the table: a length of 0.01 becomes "0.010" and is found in the list.
  std::snprintf(text, sizeof text, "%5.3f", gEditConfig.BufferLength[slot]);
  std::string shown = text;
  shown.erase(0, shown.find_first_not_of(' '));
  // A length outside the table is not added. The box then has no selection, and
  // ReadInputDeviceControls leaves the stored length alone.
  SelectText(dialog, IDC_CFG_BUFFER, shown.c_str(), false);
  ClearEntries(dialog, IDC_CFG_BUFFER_COUNT);
  for (const char* count : BUFFER_COUNTS) AddEntry(dialog, IDC_CFG_BUFFER_COUNT, count);
  std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(gEditConfig.BufferCount[slot]));
  SelectText(dialog, IDC_CFG_BUFFER_COUNT, text, false);
}

// Offers what the sound card accepts for the number of channels in use on this slot. If the stored
// bit depth works at none of the probed rates, gEditConfig is changed to a smaller one.
void FillSoundCardLists(HWND dialog, int slot, int device) {
  Configuration& c = gEditConfig;
  // Sound card formats 0, 1 and 2 stand for 8, 16 and 24 bits. A larger value can be left over
  // from a board, whose table is longer.
  if (c.SampleFormat[slot] > 2) c.SampleFormat[slot] = 2;
  const int channels = GetDeviceChannelCount(slot);
  ClearEntries(dialog, IDC_CFG_RATE);
  // Each round tries one bit depth and steps down if no rate was accepted, for example from 24 to
  // 16 bits. The list needs no clearing between rounds, as a new round starts only when nothing
  // was added.
  for (int probe = 0; probe < 5; ++probe) {
    const int bits = (c.SampleFormat[slot] + 1) * 8;
    int listed = 0;
    for (int32_t rate : PROBE_RATES)
      if (IsWaveInFormatAccepted(device, channels, rate, bits)) {
        AddEntry(dialog, IDC_CFG_RATE, LongText(rate).c_str());
        ++listed;
      }
    // Stops at 8 bits even with an empty list, so the format does not drop below zero.
    if (listed || c.SampleFormat[slot] == 0) break;
    --c.SampleFormat[slot];
  }
  // The configured rate is added even if the card refused it or it is not a probed one, so a rate
  // typed by hand survives a refill.
  SelectText(dialog, IDC_CFG_RATE, LongText(c.SampleRate[slot]).c_str(), true);
  ClearEntries(dialog, IDC_CFG_FORMAT);
  // Bit depths are tested at the configured rate, so a change of rate can change this list.
  for (int bits = 8; bits <= 24; bits += 8)
    if (IsWaveInFormatAccepted(device, channels, c.SampleRate[slot], bits))
      AddEntry(dialog, IDC_CFG_FORMAT, (std::to_string(bits) + " bit").c_str());
  SelectText(dialog, IDC_CFG_FORMAT, (std::to_string((c.SampleFormat[slot] + 1) * 8) + " bit").c_str(), false);
  EnableItem(dialog, IDC_CFG_RATE, true);
  EnableItem(dialog, IDC_CFG_FORMAT, true);
}

// A file fixes its own rate and format, so they are shown for information and both boxes are
// locked.
void FillWavFileLists(HWND dialog, int slot) {
  ClearEntries(dialog, IDC_CFG_RATE);
  ClearEntries(dialog, IDC_CFG_FORMAT);
  SetItemText(dialog, IDC_CFG_RATE, "");
  int32_t rate = 0, bytes = 0, channels = 0;
  // If the file cannot be read, both lists stay empty.
  if (ReadWavFormatInfo(gEditConfig.WavSourcePath[slot], &rate, &bytes, &channels)) {
    AddEntry(dialog, IDC_CFG_FORMAT, (std::to_string(8 * bytes) + " bit").c_str());
    // A negative output rate stands for the rate of the file itself.
    const int32_t shown = gEditConfig.OutSampleRate[slot] < 0 ? rate : gEditConfig.OutSampleRate[slot];
    AddEntry(dialog, IDC_CFG_RATE, LongText(shown).c_str());
    Select(dialog, IDC_CFG_FORMAT, 0);
    Select(dialog, IDC_CFG_RATE, 0);
  }
  EnableItem(dialog, IDC_CFG_RATE, false);
  EnableItem(dialog, IDC_CFG_FORMAT, false);
}

void FillInesLists(HWND dialog, int slot) {
  ClearEntries(dialog, IDC_CFG_RATE);
  for (const char* rate : INES_RATES) AddEntry(dialog, IDC_CFG_RATE, rate);
  // Adds a rate that is not in the table, so that a typed value stays visible.
  SelectText(dialog, IDC_CFG_RATE, LongText(gEditConfig.SampleRate[slot]).c_str(), true);
  ClearEntries(dialog, IDC_CFG_FORMAT);
  for (const char* format : INES_FORMATS) AddEntry(dialog, IDC_CFG_FORMAT, format);
  Select(dialog, IDC_CFG_FORMAT, gEditConfig.SampleFormat[slot]);
  EnableItem(dialog, IDC_CFG_RATE, true);
  EnableItem(dialog, IDC_CFG_FORMAT, true);
}

// Refills the sampling settings for the slot chosen in the input device box. Callers that want
// another slot must select it there first, since the slot is not passed in.
void FillRateAndFormatLists(HWND dialog) {
  gFilling = true;
  int slot = Selection(dialog, IDC_CFG_INPUT_DEVICE);
  // No selection falls back to the first slot. The last slot cannot be chosen in this dialog.
  if (slot < 0 || slot >= SLOT_COUNT - 1) slot = 0;
  const LPARAM data = EntryData(dialog, IDC_CFG_INPUT_DEVICE, slot);
  const int type = static_cast<int>(data & 0xFF);
  if (type == SOUND_CARD)
    FillSoundCardLists(dialog, slot, static_cast<int>(data >> 8));
  else if (type == WAV_FILE)
    FillWavFileLists(dialog, slot);
  else
    FillInesLists(dialog, slot);
  ShowItem(dialog, IDC_CFG_DIFFERENTIAL, type == 2 || type == 4 || type == 5);
  Tick(dialog, IDC_CFG_DIFFERENTIAL, gEditConfig.Differential[slot]);
  ShowItem(dialog, IDC_CFG_WAV_FILE, type == WAV_FILE);
  ShowItem(dialog, IDC_CFG_OUT_DEVICE, type == WAV_FILE);
  FillBufferLists(dialog, slot);
  // Must be last, since the fill functions above enable the rate box without regard to a run.
  DisableDeviceControlsWhileMonitoring(dialog);
  gFilling = false;
}

// --- read-back ------------------------------------------------------------------------------

void ReadChannelControls(HWND dialog, RefusedValues* refused) {
  Configuration& c = gEditConfig;
  // Still the channel whose values are on the page, even when the list already shows a new row.
  // That is why this read has to come before FillConfigurationDialog.
  const int ch = gDialogChannel % CHANNEL_COUNT;
  const int device = Selection(dialog, IDC_CFG_DEVICE);
  if (device >= 0 && device < SLOT_COUNT - 1) {
    c.DeviceSlot[ch] = static_cast<uint8_t>(device);
    // Slot, type and number are stored together, as the gain handling below depends on the type
    // matching the slot.
    const LPARAM data = EntryData(dialog, IDC_CFG_DEVICE, device);
    c.DeviceType[ch] = static_cast<uint8_t>(data & 0xFF);
    c.DeviceNumber[ch] = static_cast<uint8_t>(data >> 8);
  }
  const int deviceChannel = Selection(dialog, IDC_CFG_DEVICE_CHANNEL);
  if (deviceChannel >= 0) c.DeviceChannel[ch] = static_cast<uint8_t>(deviceChannel);
  const int source = Selection(dialog, IDC_CFG_TRIGGER);
  if (source >= 0) c.TriggerSource[ch] = static_cast<uint8_t>(source);
  c.Active[ch] = Ticked(dialog, IDC_CFG_ACTIVE);
  c.Toggle[ch] = Ticked(dialog, IDC_CFG_TOGGLE);

  // One number serves all channels. Ticking the box takes the role from another channel, while an
  // empty box clears it only if this channel held it.
  if (Ticked(dialog, IDC_CFG_AUTOTRANSFER))
    c.AutoTransfer = ch + 1;
  else if (c.AutoTransfer == ch + 1)
    c.AutoTransfer = 0;
  c.AutoTransferWait = Ticked(dialog, IDC_CFG_AUTOTRANSFER_WAIT);
  // This setting, the gate, the interval and the file size limit are not part of gEditConfig. They
  // change at once, without waiting for CommitPage.
  gMultichannelFile = Ticked(dialog, IDC_CFG_MULTICHANNEL_FILE);
  gTriggerLogic.GateInvert = Ticked(dialog, IDC_CFG_GATE_INVERT);
  const int gate = Selection(dialog, IDC_CFG_GATE);
  // Position 0 is "nothing" and position 5 is code 30, the reverse of the step in
  // FillConfigurationDialog.
  if (gate >= 0) gTriggerLogic.GateSource = static_cast<uint8_t>(gate == 0 ? 0 : gate + 25);

  CopyText(c.Name[ch], sizeof c.Name[ch], ItemText(dialog, IDC_CFG_NAME).c_str());
  c.Energy[ch] = Ticked(dialog, IDC_CFG_ENERGY);
  c.FreqRange[ch] = Ticked(dialog, IDC_CFG_FREQ_RANGE);
  c.EntropyEnable[ch] = Ticked(dialog, IDC_CFG_ENTROPY_ENABLE);
  c.Increment[ch] = Ticked(dialog, IDC_CFG_INCREMENT);
  double value;
  if (ReadNumber(dialog, IDC_CFG_LEVEL, "Configuration", "fpegel", 1, "Level:", refused, &value))
    c.TriggerLevel[ch] = static_cast<float>(value);

  if (c.DeviceType[ch] == INES_BOARD) {
    // The range is chosen in volts and stored in thousandths: 1.25 becomes 1250. No key is given,
    // so no rule is applied.
    if (ReadNumber(dialog, IDC_CFG_GAIN, nullptr, nullptr, 1000, "Range:", refused, &value))
      c.Gain[ch] = static_cast<int16_t>(value);
  } else if (c.DeviceType[ch] >= 3 && c.DeviceType[ch] <= 5) {
    int32_t gain;
    if (ReadInteger(dialog, IDC_CFG_GAIN, nullptr, nullptr, "Gain:", refused, &gain)) c.Gain[ch] = static_cast<int16_t>(gain);
  } else if (c.DeviceType[ch] == 1 && Selection(dialog, IDC_CFG_GAIN) >= 0) {
    c.Gain[ch] = static_cast<int16_t>(Selection(dialog, IDC_CFG_GAIN));
  }

  // The factor turns kHz into the stored Hz before the rule is checked.
  if (ReadNumber(dialog, IDC_CFG_FREQ_LOW, "Configuration", "fu", 1000, "Range: (from, kHz)", refused, &value))
    c.TriggerFreqLow[ch] = static_cast<float>(value);
  if (ReadNumber(dialog, IDC_CFG_FREQ_HIGH, "Configuration", "fo", 1000, "Range: (to, kHz)", refused, &value))
    c.TriggerFreqHigh[ch] = static_cast<float>(value);
  // Typed in per cent: 35 is checked and stored as 0.35.
  if (ReadNumber(dialog, IDC_CFG_ENTROPY, "Configuration", "entropy", 0.01, "Entropy <", refused, &value))
    c.EntropyLimit[ch] = static_cast<float>(value);
  if (ReadNumber(dialog, IDC_CFG_HOLD, "Configuration", "fhold", 1, "Hold time:", refused, &value))
    c.HoldTime[ch] = static_cast<float>(value);
  if (ReadNumber(dialog, IDC_CFG_DURATION, "Configuration", "mint", 1, "Duration >", refused, &value))
    c.MinDuration[ch] = static_cast<float>(value);
  if (ReadNumber(dialog, IDC_CFG_SYLLABLE, "Configuration", "minst", 1, "Syllable >", refused, &value))
    c.MinSyllable[ch] = static_cast<float>(value);
  // A pre-trigger longer than a minute is cut to one; a negative one is refused.
  double pretrigger;
  if (ParseFloatText(ItemText(dialog, IDC_CFG_PRETRIGGER).c_str(), &pretrigger) && pretrigger > 60) {
    c.Pretrigger[ch] = 60;
  } else if (ReadNumber(dialog, IDC_CFG_PRETRIGGER, "Configuration", "pretrigger", 1, "Pre-trigger:", refused, &value)) {
    c.Pretrigger[ch] = static_cast<float>(value);
  }

  int32_t number;
  if (ReadInteger(dialog, IDC_CFG_FILE_NUMBER, "Configuration", "filenumber", "Current file number:", refused, &number))
    c.FileNumber[ch] = number;
  // Zero or unreadable text keeps the old length.
  if (ParseIntegerText(ItemText(dialog, IDC_CFG_FFT).c_str(), &number) && number != 0) c.FftLength = static_cast<int16_t>(number);
  const int slot = gSelectedDeviceSlot % SLOT_COUNT;
  if (c.BufferLength[slot] < 0.001f) c.BufferLength[slot] = 0.001f;
  if (ReadNumber(dialog, IDC_CFG_WAVEFORM_RANGE, "Configuration", "disprangewaveform", 1, "Range: (waveform)", refused, &value))
    c.DispRangeWaveform = static_cast<float>(value);
  if (ReadNumber(dialog, IDC_CFG_AMPLITUDE_RANGE, "Configuration", "disprangeamplitude", 1, "Range: (energy)", refused, &value))
    c.DispRangeAmplitude = static_cast<float>(value);
  if (ReadNumber(dialog, IDC_CFG_SPECTROGRAM_RANGE, "Configuration", "disprangespectrogram", 1, "Range: (spectrogram)", refused, &value))
    c.DispRangeSpectrogram = static_cast<float>(value);
  if (ReadNumber(dialog, IDC_CFG_CONTRAST, "Configuration", "dispspectrogramcontrast", 1, "Contrast", refused, &value))
    c.DispSpectrogramContrast = static_cast<float>(value);
  const int display = Selection(dialog, IDC_CFG_DISPLAY);
  if (display >= 0) c.Display = static_cast<uint8_t>(display);
  // Must follow the minimum set above. Eight buffers of 0.050 seconds give 0.4 seconds.
  c.BufferedTime[slot] = static_cast<float>(c.BufferCount[slot] * c.BufferLength[slot]);

  // Cut two characters short of the buffer size, which leaves room for a final backslash and the
  // terminator.
  std::string folder = ItemText(dialog, IDC_CFG_BASE_DIRECTORY).substr(0, PATH_SIZE - 2);
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  CopyText(c.BaseDirectory, sizeof c.BaseDirectory, folder.c_str());

  const int unit = gIntervalTimerUnit % 3;
  // Read without a key, because the result must also fit the limit below. With the unit h, 1.5
  // becomes 5400 seconds.
  if (ReadNumber(dialog, IDC_CFG_INTERVAL, nullptr, nullptr, static_cast<double>(INTERVAL_FACTORS[unit]), "Interval timer",
                 refused, &value)) {
    const ConfigKey* timer = FindConfigKey("Configuration", "timer");
    // The upper limit is the largest signed 32-bit number. The rule of the key is applied in
    // addition, if there is one.
    if (value < 0 || value > 2147483647.0 || (timer && !IsConfigValueAllowed(*timer, value))) {
      if (refused) refused->Note("Interval timer", ItemText(dialog, IDC_CFG_INTERVAL));
    } else {
      gIntervalTimerPeriod = static_cast<int64_t>(value);
    }
  }
  if (ReadNumber(dialog, IDC_CFG_MAX_FILE_MINUTES, "MaxFileSize", "minutes", 1, "Maximum file size:", refused, &value))
    gMaxFileMinutes = static_cast<float>(value);
}

// The rate text of the rate box: while its list changes the selection, the edit still shows
// the old text.
std::string RateText(HWND dialog, bool fromSelection) {
  const int index = Selection(dialog, IDC_CFG_RATE);
  if (fromSelection && index >= 0) return EntryText(dialog, IDC_CFG_RATE, index);
  return ItemText(dialog, IDC_CFG_RATE);
}

// Stores the sampling settings into the slot chosen in the input device box and makes it the
// selected slot. Without a valid choice it returns with nothing changed.
void ReadInputDeviceControls(HWND dialog, RefusedValues* refused, bool rateFromSelection = false) {
  Configuration& c = gEditConfig;
  const int slot = Selection(dialog, IDC_CFG_INPUT_DEVICE);
  if (slot < 0 || slot >= SLOT_COUNT - 1) return;
  gSelectedDeviceSlot = static_cast<uint8_t>(slot);
  const int type = static_cast<int>(EntryData(dialog, IDC_CFG_INPUT_DEVICE, slot) & 0xFF);
  const std::string rateText = RateText(dialog, rateFromSelection);
  int32_t number;
  if (ReadInteger(dialog, IDC_CFG_RATE, "Configuration", "fAbtast", "Sampling rate:", refused, &number, &rateText))
    c.SampleRate[slot] = number;
  const int format = Selection(dialog, IDC_CFG_FORMAT);
  if (format >= 0) {
    if (type == SOUND_CARD || type == WAV_FILE) {
      // The text "24 bit" gives 24 and so format 2. Numbers below 8 are ignored, as they would
      // give -1 and wrap around in the unsigned byte.
      if (ParseIntegerText(EntryText(dialog, IDC_CFG_FORMAT, format).c_str(), &number) && number >= 8)
        c.SampleFormat[slot] = static_cast<uint8_t>(number / 8 - 1);
    } else {
      // For a board the position in INES_FORMATS is the stored value.
      c.SampleFormat[slot] = static_cast<uint8_t>(format);
    }
  }
  // The text of the chosen entry is used, because the edit part can still show the old one while
  // the selection changes.
  if (Selection(dialog, IDC_CFG_BUFFER_COUNT) >= 0 &&
      ParseIntegerText(EntryText(dialog, IDC_CFG_BUFFER_COUNT, Selection(dialog, IDC_CFG_BUFFER_COUNT)).c_str(), &number))
    c.BufferCount[slot] = number;
  double length;
  if (Selection(dialog, IDC_CFG_BUFFER) >= 0 &&
      ParseFloatText(EntryText(dialog, IDC_CFG_BUFFER, Selection(dialog, IDC_CFG_BUFFER)).c_str(), &length))
    c.BufferLength[slot] = static_cast<float>(length);
  c.Differential[slot] = Ticked(dialog, IDC_CFG_DIFFERENTIAL);
}

// --- commands -------------------------------------------------------------------------------

void SelectChannel(HWND dialog) {
  // The first fill takes the channel from the list row. The input device box then follows that
  // channel, and only after this can the rate and format lists be filled for the right slot.
  FillConfigurationDialog(dialog);
  DisableDeviceControlsWhileMonitoring(dialog);
  gSelectedDeviceSlot = gEditConfig.DeviceSlot[gDialogChannel % CHANNEL_COUNT];
  Select(dialog, IDC_CFG_INPUT_DEVICE, gSelectedDeviceSlot);
  FillRateAndFormatLists(dialog);
}

// Unlike SelectChannel, this leaves the input device box on gSelectedDeviceSlot and does not move
// it to the device of the channel.
void Refill(HWND dialog) {
  FillConfigurationDialog(dialog);
  FillRateAndFormatLists(dialog);
}

void ShowMessage(HWND dialog, const std::string& text) {
  MessageBoxA(gMainWindow ? gMainWindow : dialog, text.c_str(), MESSAGE_CAPTION, MB_OK);
}

// Reads every control; false after the message on a refused value or channel name.
bool ReadWholePage(HWND dialog, bool checkNames) {
  // Accepted values go into gEditConfig even if another one is refused. gConfig is not touched
  // here, so a failed read commits nothing from the copy.
  RefusedValues refused;
  ReadChannelControls(dialog, &refused);
  ReadInputDeviceControls(dialog, &refused);
  if (!refused.Message.empty()) {
    ShowMessage(dialog, refused.Message);
    return false;
  }
  if (!checkNames) return true;
  // Compares each pair once, inactive channels included. Two empty names count as equal, and upper
  // and lower case differ.
  for (int a = 0; a < CHANNEL_COUNT; ++a)
    for (int b = a + 1; b < CHANNEL_COUNT; ++b)
      if (std::strcmp(gEditConfig.Name[a], gEditConfig.Name[b]) == 0) {
        ShowMessage(dialog, LoadText(IDS_UNIQUE_CHANNEL_NAMES, "Use unique channel names!"));
        return false;
      }
  // Gives the index of the first name that breaks the naming rules, or a negative number if there
  // is none.
  const int bad = FindRefusedChannelName(gEditConfig);
  if (bad >= 0) {
    ShowMessage(dialog, ChannelNameRefusedText(bad, gEditConfig.Name[bad]));
    return false;
  }
  return true;
}

// gConfig takes the page; what the engine changed meanwhile stays where the page did not.
void CommitPage() {
  // Needs the old baseline, so gConfigAtOpen may be replaced only after this call.
  KeepRunningValues(&gEditConfig, gConfigAtOpen, gConfig);
  gConfig = gEditConfig;
  // A new baseline, so that a second save compares with what was just committed and not with the
  // state at opening.
  gConfigAtOpen = gConfig;
}

void CopyToActiveChannels(HWND dialog) {
  // The page is read first, so the copies include values typed a moment ago. A refused value stops
  // the copying before any channel is changed.
  RefusedValues refused;
  ReadChannelControls(dialog, &refused);
  ReadInputDeviceControls(dialog, &refused);
  if (!refused.Message.empty()) {
    ShowMessage(dialog, refused.Message);
    return;
  }
  Configuration& c = gEditConfig;
  const int from = gDialogChannel % CHANNEL_COUNT;
  const MonitorSettings& monitor = gMonitorSettings[from];
  for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
    // Inactive channels stay as they are. Names, devices and file numbers are not copied to the
    // others, since these tell the channels apart.
    if (!c.Active[ch] || ch == from) continue;
    c.TriggerLevel[ch] = c.TriggerLevel[from];
    c.TriggerFreqLow[ch] = c.TriggerFreqLow[from];
    c.TriggerFreqHigh[ch] = c.TriggerFreqHigh[from];
    c.Pretrigger[ch] = c.Pretrigger[from];
    c.MinDuration[ch] = c.MinDuration[from];
    c.MinSyllable[ch] = c.MinSyllable[from];
    c.HoldTime[ch] = c.HoldTime[from];
    c.TriggerSource[ch] = c.TriggerSource[from];
    c.Toggle[ch] = c.Toggle[from];
    c.Energy[ch] = c.Energy[from];
    c.FreqRange[ch] = c.FreqRange[from];
    c.Increment[ch] = c.Increment[from];
    c.Gain[ch] = c.Gain[from];
    c.EntropyLimit[ch] = c.EntropyLimit[from];
    c.EntropyEnable[ch] = c.EntropyEnable[from];
    // Monitor settings lie outside gEditConfig, so this copy takes effect at once and Cancel does
    // not undo it.
    MonitorSettings& target = gMonitorSettings[ch];
    target.Mode = monitor.Mode;
    target.OutputDevice = monitor.OutputDevice;
    target.OutputChannel = monitor.OutputChannel;
    target.Decimation = monitor.Decimation;
    target.Bandwidth = monitor.Bandwidth;
    target.Centre = monitor.Centre;
    target.Delay = monitor.Delay;
    target.SayOverload = monitor.SayOverload;
    target.SayFrequency = monitor.SayFrequency;
    target.SayStartStop = monitor.SayStartStop;
  }
  const int slot = gSelectedDeviceSlot % SLOT_COUNT;
  // The sampling settings go to each slot below the playback slot, whether or not an active
  // channel uses it. The sample format is not copied.
  for (int other = 0; other < PLAYBACK_SLOT; ++other) {
    c.SampleRate[other] = c.SampleRate[slot];
    c.BufferLength[other] = c.BufferLength[slot];
    c.BufferCount[other] = c.BufferCount[slot];
    c.BufferedTime[other] = c.BufferedTime[slot];
  }
  Refill(dialog);
}

void ChangeIntervalUnit(HWND dialog) {
  // The box already shows the new unit, but the typed number still belongs to the old one held in
  // gIntervalTimerUnit.
  const int old = gIntervalTimerUnit % 3;
  const int next = Selection(dialog, IDC_CFG_INTERVAL_UNIT);
  if (next < 0 || next > 2) return;
  double value;
  // Changing the unit keeps the period: 90 with min is stored as 5400 seconds and then shown as
  // 1.5 with h. A number that is negative or too large leaves the stored period unchanged.
  if (ParseFloatText(ItemText(dialog, IDC_CFG_INTERVAL).c_str(), &value) && value >= 0 && value * INTERVAL_FACTORS[old] < 2147483647.0)
    gIntervalTimerPeriod = static_cast<int64_t>(value * INTERVAL_FACTORS[old] + 0.5);
  gIntervalTimerUnit = static_cast<uint8_t>(next);
  gFilling = true;
  SetItemText(dialog, IDC_CFG_INTERVAL, NumberText("%f", static_cast<double>(gIntervalTimerPeriod) / INTERVAL_FACTORS[next]));
  gFilling = false;
}

void BrowseBaseDirectory(HWND dialog) {
  std::string folder = ItemText(dialog, IDC_CFG_BASE_DIRECTORY).substr(0, PATH_SIZE - 2);
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  // The typed folder is stored first, so the browser starts there and the comparison below can
  // tell whether a different one was chosen.
  CopyText(gEditConfig.BaseDirectory, sizeof gEditConfig.BaseDirectory, folder.c_str());
  char chosen[PATH_SIZE];
  CopyText(chosen, sizeof chosen, gEditConfig.BaseDirectory);
  // One character is held back for the backslash that may be appended below.
  BrowseForFolder(dialog, chosen, sizeof chosen - 1);
  if (std::strcmp(chosen, gEditConfig.BaseDirectory) != 0) {
    CopyText(gEditConfig.BaseDirectory, sizeof gEditConfig.BaseDirectory, chosen);
    const size_t length = std::strlen(gEditConfig.BaseDirectory);
    if (length == 0 || gEditConfig.BaseDirectory[length - 1] != '\\')
      AppendText(gEditConfig.BaseDirectory, sizeof gEditConfig.BaseDirectory, "\\");
  }
  SetItemText(dialog, IDC_CFG_BASE_DIRECTORY, gEditConfig.BaseDirectory);
}

// Handed to OpenConfiguration as a callback without arguments, which is why the target is fixed
// here.
void DefaultsBeforeOpening() { ApplyConfigurationDefaults(&gEditConfig); }

void OnInitConfiguration(HWND dialog) {
  // Runs before the two copies are taken, so a change it makes to gConfig is in both.
  EnsureActiveChannel();
  gEditConfig = gConfig;
  gConfigAtOpen = gConfig;
  gFilling = true;
  // The enlarge and FFT lists never change and are filled once here. The other lists are rebuilt
  // at each fill.
  for (int i = 1; i <= 4; ++i) AddEntry(dialog, IDC_CFG_ENLARGE, std::to_string(i).c_str());
  for (const char* length : FFT_LENGTHS) AddEntry(dialog, IDC_CFG_FFT, length);
  SetItemText(dialog, IDC_CFG_BASE_DIRECTORY, gEditConfig.BaseDirectory);
  // Leaves room for the terminator in the fixed-size name.
  SendDlgItemMessageA(dialog, IDC_CFG_NAME, EM_LIMITTEXT, CHANNEL_NAME_SIZE - 1, 0);
  SendDlgItemMessageA(dialog, IDC_CFG_BASE_DIRECTORY, EM_LIMITTEXT, 128, 0);
  SendDlgItemMessageA(dialog, IDC_CFG_MAX_FILE_MINUTES, EM_LIMITTEXT, 4, 0);
  SendDlgItemMessageA(dialog, IDC_CFG_CHANNELS, LB_SETTABSTOPS, std::size(TAB_STOPS),
                      reinterpret_cast<LPARAM>(TAB_STOPS));
  // The empty rows give LB_SETCURSEL something to select. FillConfigurationDialog then reads the
  // channel from the selected row and writes the real text.
  for (int ch = 0; ch < CHANNEL_COUNT; ++ch) SendDlgItemMessageA(dialog, IDC_CFG_CHANNELS, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(""));
  SendDlgItemMessageA(dialog, IDC_CFG_CHANNELS, LB_SETCURSEL, gDialogChannel % CHANNEL_COUNT, 0);
  // The control output settings come with their own dialog.
  EnableItem(dialog, IDC_CFG_CTRL_OUT, false);
  gFilling = false;
  SelectChannel(dialog);
}

// Handles the notices of the controls and returns false for ids it does not know. Reads with a
// null second argument drop bad values silently, while those with RefusedValues report them and
// stop the action.
bool OnConfigurationCommand(HWND dialog, int id, int code) {
  switch (id) {
    case IDC_CFG_CHANNELS:
      if (code == LBN_SELCHANGE) {
        RefusedValues refused;
        // The list already shows the new row, but gDialogChannel is still the old one, so the page
        // is stored to the channel it belongs to.
        ReadChannelControls(dialog, &refused);
        if (!refused.Message.empty()) {
          // The page stays on the channel whose value was refused.
          SendDlgItemMessageA(dialog, IDC_CFG_CHANNELS, LB_SETCURSEL, gDialogChannel, 0);
          ShowMessage(dialog, refused.Message);
          return true;
        }
        SelectChannel(dialog);
      }
      return true;
    case IDC_CFG_DEVICE:
    case IDC_CFG_DEVICE_CHANNEL:
    case IDC_CFG_DISPLAY:
      // Combo boxes also send notices for opening, closing and focus, which must not cause a
      // refill. The tick boxes that follow enter below this check.
      if (code != CBN_SELCHANGE) return true;
      [[fallthrough]];
    case IDC_CFG_ACTIVE:
    case IDC_CFG_FREQ_RANGE:
    case IDC_CFG_ENTROPY_ENABLE:
    case IDC_CFG_AUTOTRANSFER:
      ReadChannelControls(dialog, nullptr);
      SelectChannel(dialog);
      return true;
    case IDC_CFG_RATE:
      if (code == CBN_SELCHANGE || code == CBN_KILLFOCUS || code == CBN_EDITCHANGE) {
        // On a new selection the edit part still holds the old text, so the rate is then taken
        // from the list entry.
        ReadInputDeviceControls(dialog, nullptr, code == CBN_SELCHANGE);
        FillConfigurationDialog(dialog);
      }
      return true;
    case IDC_CFG_FFT:
      if (code == CBN_SELCHANGE) {
        int32_t length;
        const int index = Selection(dialog, IDC_CFG_FFT);
        if (index >= 0 && ParseIntegerText(EntryText(dialog, IDC_CFG_FFT, index).c_str(), &length) && length != 0) {
          gEditConfig.FftLength = static_cast<int16_t>(length);
          ShowResolution(dialog);
        }
      }
      return true;
    case IDC_CFG_BUFFER:
    case IDC_CFG_BUFFER_COUNT:
      if (code == CBN_SELCHANGE) ReadInputDeviceControls(dialog, nullptr);
      return true;
    case IDC_CFG_DIFFERENTIAL:
      ReadInputDeviceControls(dialog, nullptr);
      return true;
    case IDC_CFG_FORMAT:
      if (code == CBN_SELCHANGE) {
        ReadInputDeviceControls(dialog, nullptr);
        // The bit depth decides which rates the card accepts, so both lists are built again.
        Refill(dialog);
      }
      return true;
    case IDC_CFG_ENLARGE:
      if (code == CBN_SELCHANGE) {
        int32_t enlarge;
        const int index = Selection(dialog, IDC_CFG_ENLARGE);
        if (index >= 0 && ParseIntegerText(EntryText(dialog, IDC_CFG_ENLARGE, index).c_str(), &enlarge))
          gEditConfig.Enlarge = static_cast<int16_t>(enlarge);
      }
      return true;
    case IDC_CFG_TRIGGER:
      if (code == CBN_SELCHANGE) {
        const int ch = gDialogChannel % CHANNEL_COUNT;
        const int source = Selection(dialog, IDC_CFG_TRIGGER);
        // Only the source is stored before the controls are updated. The other fields stay on the
        // page as typed, as no refill happens.
        if (source >= 0) gEditConfig.TriggerSource[ch] = static_cast<uint8_t>(source);
        ShowTriggerSourceControls(dialog, gEditConfig.TriggerSource[ch]);
        UpdateLevelTriggerControls(dialog, ch);
        DisableDeviceControlsWhileMonitoring(dialog);
      }
      return true;
    case IDC_CFG_INPUT_DEVICE:
      // Shows the settings of the newly chosen slot. Nothing is read first, because changes to the
      // old slot were taken when its own controls sent their notices.
      if (code == CBN_SELCHANGE) FillRateAndFormatLists(dialog);
      return true;
    case IDC_CFG_GATE:
      if (code == CBN_SELCHANGE) {
        const int gate = Selection(dialog, IDC_CFG_GATE);
        // Positions 1 to 8 are the codes 26 to 33, the ones that use a time program.
        ShowItem(dialog, IDC_CFG_GATE_INTERVALS, gate >= 1 && gate <= 8);
      }
      return true;
    case IDC_CFG_INTERVAL_UNIT:
      if (code == CBN_SELCHANGE) ChangeIntervalUnit(dialog);
      return true;
    case IDC_CFG_BROWSE_FOLDER:
      BrowseBaseDirectory(dialog);
      return true;
    case IDC_CFG_MULTICHANNEL_FILE:
      ReadChannelControls(dialog, nullptr);
      FillConfigurationDialog(dialog);
      return true;
    case IDC_CFG_EDIT_PROGRAM: {
      // Source 26 opens program 0 and source 33 opens program 7. No selection gives a negative
      // number and opens nothing.
      const int program = Selection(dialog, IDC_CFG_TRIGGER) - 26;
      if (program >= 0 && program < 8) EditTimeProgram(dialog, program);
      return true;
    }
    case IDC_CFG_GATE_INTERVALS: {
      // The gate list has "nothing" at position 0, so here the offset is 1 and not 26.
      const int program = Selection(dialog, IDC_CFG_GATE) - 1;
      if (program >= 0 && program < 8) EditTimeProgram(dialog, program);
      return true;
    }
    case IDC_CFG_COPY:
      CopyToActiveChannels(dialog);
      return true;
    case IDC_CFG_DEFAULT:
      // Resets only the working copy. Cancel still leaves gConfig as it was.
      ApplyConfigurationDefaults(&gEditConfig);
      SendDlgItemMessageA(dialog, IDC_CFG_CHANNELS, LB_SETCURSEL, gDialogChannel, 0);
      SetItemText(dialog, IDC_CFG_BASE_DIRECTORY, gEditConfig.BaseDirectory);
      Refill(dialog);
      return true;
    case IDC_CFG_OPEN:
      if (OpenConfiguration(dialog, DefaultsBeforeOpening)) {
        // The opened file is now in gConfig. Both copies are renewed, or the next commit would
        // bring back values from the old page.
        gEditConfig = gConfig;
        gConfigAtOpen = gConfig;
        SendDlgItemMessageA(dialog, IDC_CFG_CHANNELS, LB_SETCURSEL, gDialogChannel % CHANNEL_COUNT, 0);
        SetItemText(dialog, IDC_CFG_BASE_DIRECTORY, gEditConfig.BaseDirectory);
        FillConfigurationDialog(dialog);
        gSelectedDeviceSlot = gEditConfig.DeviceSlot[0];
        Select(dialog, IDC_CFG_INPUT_DEVICE, gSelectedDeviceSlot);
        FillRateAndFormatLists(dialog);
      }
      return true;
    case IDC_CFG_SAVE:
      if (ReadWholePage(dialog, true)) {
        // The page enters gConfig before the save, and a refused value or name stops both.
        CommitPage();
        SaveConfiguration(gMainWindow ? gMainWindow : dialog);
        Refill(dialog);
      }
      return true;
    case IDC_CFG_SAVE_AS:
      if (ReadWholePage(dialog, true)) {
        CommitPage();
        if (SaveConfigurationAs(dialog) && gMainWindow) SetConfigurationCaption(gMainWindow);
        Refill(dialog);
      }
      return true;
    case IDC_CFG_WAV_FILE: {
      const int slot = Selection(dialog, IDC_CFG_INPUT_DEVICE);
      if (slot >= 0 && slot < SLOT_COUNT - 1) {
        gSelectedDeviceSlot = static_cast<uint8_t>(slot);
        BrowseForOpenFile(dialog, gEditConfig.WavSourcePath[slot], sizeof gEditConfig.WavSourcePath[slot]);
      }
      // The name of the file is part of its device entry and its header sets rate and format, so
      // both fills are needed.
      FillConfigurationDialog(dialog);
      FillRateAndFormatLists(dialog);
      return true;
    }
    case IDC_CFG_OUT_DEVICE: {
      const int slot = Selection(dialog, IDC_CFG_INPUT_DEVICE);
      if (slot >= 0 && slot < SLOT_COUNT - 1) gSelectedDeviceSlot = static_cast<uint8_t>(slot);
      ShowPlaybackOutputDeviceDialog(dialog);
      Refill(dialog);
      return true;
    }
    case IDC_CFG_MONITOR:
    case IDC_CFG_FILE_NAMES: {
      RefusedValues refused;
      // Stores the page before another dialog opens, because the fill afterwards would overwrite
      // typed values with those in gEditConfig.
      ReadChannelControls(dialog, &refused);
      if (!refused.Message.empty()) {
        ShowMessage(dialog, refused.Message);
        return true;
      }
      if (id == IDC_CFG_MONITOR)
        ShowMonitorSettingsDialog(dialog, gDialogChannel % CHANNEL_COUNT, gSelectedDeviceSlot % SLOT_COUNT);
      else
        ShowFileNameOptionsDialog(dialog, &gEditConfig);
      FillConfigurationDialog(dialog);
      return true;
    }
    case IDC_HELP_BUTTON:
      OpenHelpContext(dialog, HELP_CONTEXT_CONFIGURATION);
      return true;
    case IDOK:
      if (ReadWholePage(dialog, true)) {
        CommitPage();
        EndDialog(dialog, IDOK);
      }
      return true;
    case IDCANCEL:
      // Drops the working copy. What an earlier Save in the same session committed stays in
      // gConfig.
      EndDialog(dialog, IDCANCEL);
      return true;
  }
  return false;
}

}  // namespace

// Asks the driver whether it would record in this format. WAVE_FORMAT_QUERY opens no device, so
// there is no handle to close.
bool IsWaveInFormatAccepted(int device, int channels, int rate, int bitsPerSample) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Both header kinds are tried, the preferred one first: extensible then plain, or the other
    // way round when gNoWaveFormatExtensible is set. Some drivers accept only one of them.
    const bool extensible = (attempt == 0) != (gNoWaveFormatExtensible != 0);
    WAVEFORMATEXTENSIBLE format = MakeDeviceFormat(channels, rate, bitsPerSample / 8, extensible);
    if (waveInOpen(nullptr, static_cast<UINT>(device), &format.Format, 0, 0, WAVE_FORMAT_QUERY) == MMSYSERR_NOERROR)
      return true;
  }
  return false;
}

// Returns the highest channel count from 8 downwards that works at one or more of the probed
// rates, or 0 if none does. With 33 rates and two header kinds, a device that refuses everything
// costs 528 queries.
uint8_t QueryWaveInFormat(int device, int bitsPerSample) {
  for (int channels = 8; channels >= 1; --channels)
    for (int32_t rate : PROBE_RATES)
      if (IsWaveInFormatAccepted(device, channels, rate, bitsPerSample)) return static_cast<uint8_t>(channels);
  return 0;
}

INT_PTR CALLBACK ConfigurationDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitConfiguration(dialog);
      // TRUE lets the system put the focus on the first control.
      return TRUE;
    case WM_COMMAND:
      // Filling a control sends notices just as typing does. Taking them as input would read
      // half-filled pages back into gEditConfig.
      if (gFilling) return TRUE;
      return OnConfigurationCommand(dialog, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
  }
  return FALSE;
}

// Returns after the dialog has closed. The result is not needed, as OK commits the page before it
// ends the dialog.
void ShowConfigurationDialog(HWND window) {
  DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_CONFIGURATION), window, ConfigurationDlgProc, 0);
}
