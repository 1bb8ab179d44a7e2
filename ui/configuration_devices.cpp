/*
 * Fills the device page of a settings dialog from the working copy gEditConfig and reads it back.
 * BuildDeviceLists builds gDeviceList and puts the same entries into two combo boxes, so a combo
 * index also serves as entry index and as slot in the per-slot arrays. FillRateAndFormatLists then
 * chooses the rate and format lists by the device type packed into the selected entry's data, and
 * ReadInputDeviceControls stores the controls into that slot. The list must be built before the
 * page is filled or read. Filling can change the working copy too, because formats and filter
 * switches are corrected on the way.
 */
#include "ui/configuration_devices.h"

#include <mmreg.h>
#include <mmsystem.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/help_pages.h"
#include "common/number_text.h"
#include "common/text.h"
#include "drivers/nidaqmx.h"
#include "engine/channel_state.h"
#include "engine/digital_io.h"
#include "engine/monitoring_state.h"
#include "resources/configuration_ids.h"
#include "settings/configuration.h"
#include "settings/device_list.h"
#include "settings/file_name_combo.h"
#include "settings/folders.h"
#include "settings/settings_blocks.h"
#include "ui/startup.h"

namespace {

// The PCM sub-format of the extensible wave format.
constexpr GUID PCM_SUBFORMAT = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// The result of the last BuildDeviceLists. Size bounds the combo entries and the slot indexes,
// while GetDeviceEntryCount reports Count, which can be smaller.
DeviceList gDeviceList;

LRESULT SendItem(HWND dialog, int control, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendDlgItemMessageA(dialog, control, message, wParam, lParam);
}

void AddComboText(HWND dialog, int control, const char* text) {
  SendItem(dialog, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

// Selects the entry with exactly this text; -1 when there is none.
int SelectComboText(HWND dialog, int control, const char* text) {
  // The exact search matters for numbers: a prefix search for "8" would also accept "80". Start
  // index -1 searches the whole list.
  const LRESULT index = SendItem(dialog, control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                 reinterpret_cast<LPARAM>(text));
  if (index == CB_ERR) return -1;
  SendItem(dialog, control, CB_SETCURSEL, index);
  return static_cast<int>(index);
}

void ShowItem(HWND dialog, int control, bool show) {
  if (HWND item = GetDlgItem(dialog, control)) ShowWindow(item, show ? SW_SHOW : SW_HIDE);
}

void EnableItem(HWND dialog, int control, bool enable) {
  if (HWND item = GetDlgItem(dialog, control)) EnableWindow(item, enable);
}

// The lists the monitoring lock disables stay disabled while monitoring runs.
void EnableDeviceItem(HWND dialog, int control, bool enable) {
  EnableItem(dialog, control, enable && !gMonitoring);
}

void GetNiDaqmxName(char* text, size_t size) {
  // LoadStringA returns 0 for a string that is not there, and an empty string counts the same, so
  // the caller gets a name in either case.
  if (!LoadStringA(gInstance, IDS_NIDAQMX_NAME, text, static_cast<int>(size)) || !text[0])
    std::snprintf(text, size, "NI-DAQmx");
}

bool GetSoundCardCaps(int id, char* name, size_t size, uint32_t* version) {
  WAVEINCAPSA caps;
  if (waveInGetDevCapsA(static_cast<UINT_PTR>(id), &caps, sizeof caps) != MMSYSERR_NOERROR) return false;
  // The precision caps the copy at the size of the fixed name field, so the print cannot run past
  // it.
  std::snprintf(name, size, "%.*s", static_cast<int>(sizeof caps.szPname), caps.szPname);
  *version = caps.vDriverVersion;
  return true;
}

// Tests board k by adding its first analogue input, "Dev1/ai0" for k = 1, to a temporary task. No
// sample is read; the status of creating the channel is the answer.
bool BoardResponds(int k) {
  TaskHandle task = nullptr;
  if (gNiDaqmx.DAQmxCreateTask("", &task) != 0) return false;
  char channel[32];
  std::snprintf(channel, sizeof channel, "Dev%d/ai0", k);
  const int32_t status = gNiDaqmx.DAQmxCreateAIVoltageChan(task, channel, "", DAQMX_TERMINAL_DEFAULT,
                                                           -10.0, 10.0, DAQMX_UNITS_VOLTS, nullptr);
  // The task is cleared before the status is judged, so that a refused channel does not leave a
  // task behind.
  gNiDaqmx.DAQmxClearTask(task);
  return status == 0;
}

// waveInOpen's format query (no handle, no callback) for a device number.
bool QueryWaveInFormat(UINT device, const ProbeFormat& f) {
  WAVEFORMATEXTENSIBLE format;
  BuildProbeWaveFormat(f, &format);
  return waveInOpen(nullptr, device, &format.Format, 0, 0, WAVE_FORMAT_QUERY) == MMSYSERR_NOERROR;
}

void FillNumberList(HWND dialog, int control, const char* const* texts, int count) {
  SendItem(dialog, control, CB_RESETCONTENT);
  for (int i = 0; i < count; ++i) AddComboText(dialog, control, texts[i]);
}

// Selects the slot's rate by its text, adding it when the list lacks it.
void SelectRate(HWND dialog, int32_t rate) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(rate));
  if (SelectComboText(dialog, IDC_CF_RATE, text) >= 0) return;
  // Adding a text does not select it, and a sorted combo may insert it anywhere, hence the second
  // search instead of an assumed index.
  AddComboText(dialog, IDC_CF_RATE, text);
  SelectComboText(dialog, IDC_CF_RATE, text);
}

void FillSoundCardLists(HWND dialog, int slot, int deviceNumber) {
  Configuration& c = gEditConfig;
  SoundCardProbe probe;
  const UINT device = static_cast<UINT>(deviceNumber);
  // The lambda binds the wave-in number, so the probe only has to hand over candidate formats. It
  // starts from the stored rate and format and returns the lists together with the entries to
  // select.
  ProbeSoundCard([device](const ProbeFormat& f) { return QueryWaveInFormat(device, f); },
                 CountSlotChannels(slot), gNoWaveFormatExtensible, c.SampleRate[slot], c.SampleFormat[slot],
                 &probe);
  // The probe's format goes back into the slot before FillDevicePageRest runs, because that
  // function decides from SampleFormat whether the filters are allowed.
  c.SampleFormat[slot] = probe.SampleFormat;
  SendItem(dialog, IDC_CF_RATE, CB_RESETCONTENT);
  char text[16];
  for (int i = 0; i < probe.RateCount; ++i) {
    std::snprintf(text, sizeof text, "%d", static_cast<int>(probe.Rates[i]));
    AddComboText(dialog, IDC_CF_RATE, text);
  }
  SendItem(dialog, IDC_CF_RATE, CB_SETCURSEL, probe.SelectedRate);
  SendItem(dialog, IDC_CF_FORMAT, CB_RESETCONTENT);
  for (int i = 0; i < probe.BitsCount; ++i) {
    std::snprintf(text, sizeof text, "%d bit", probe.Bits[i]);
    AddComboText(dialog, IDC_CF_FORMAT, text);
  }
  SendItem(dialog, IDC_CF_FORMAT, CB_SETCURSEL, static_cast<WPARAM>(probe.SelectedBits));
  EnableDeviceItem(dialog, IDC_CF_RATE, true);
  EnableItem(dialog, IDC_CF_FORMAT, true);
}

void FillBoardLists(HWND dialog, int slot) {
  FillNumberList(dialog, IDC_CF_RATE, BOARD_RATE_TEXTS, BOARD_RATE_COUNT);
  SelectRate(dialog, gEditConfig.SampleRate[slot]);
  FillNumberList(dialog, IDC_CF_FORMAT, BOARD_FORMAT_TEXTS, BOARD_FORMAT_COUNT);
  // For boards the list index is the format code itself, and ReadInputDeviceControls stores the
  // index unchanged, so the order of BOARD_FORMAT_TEXTS must follow the codes.
  SendItem(dialog, IDC_CF_FORMAT, CB_SETCURSEL, gEditConfig.SampleFormat[slot]);
  EnableDeviceItem(dialog, IDC_CF_RATE, true);
  EnableItem(dialog, IDC_CF_FORMAT, true);
}

void FillDecimatedLists(HWND dialog, int slot) {
  Configuration& c = gEditConfig;
  SendItem(dialog, IDC_CF_FORMAT, CB_RESETCONTENT);
  AddComboText(dialog, IDC_CF_FORMAT, "8 bit");
  AddComboText(dialog, IDC_CF_FORMAT, "16 bit");
  // A decimated device is fixed to format 1, the "16 bit" entry. The working copy is set to match
  // and the list is disabled, so the choice cannot drift from it.
  c.SampleFormat[slot] = 1;
  SendItem(dialog, IDC_CF_FORMAT, CB_SETCURSEL, 1);
  EnableItem(dialog, IDC_CF_FORMAT, false);

  FillNumberList(dialog, IDC_CF_DECIMATION_GAIN, DECIMATION_GAIN_TEXTS, DECIMATION_GAIN_COUNT);
  // The gain shift is one value for the whole configuration, not one per slot, so changing it here
  // shows up for another decimated slot as well.
  SendItem(dialog, IDC_CF_DECIMATION_GAIN, CB_SETCURSEL, c.DecimationGainShift);
  SetDlgItemTextA(dialog, IDC_CF_DECIMATION_GAIN_LABEL, "Gain:");

  int32_t rates[DECIMATED_RATE_COUNT];
  // A decimated entry takes its rates from the slot just before it: slot 3 uses the rate of slot
  // 2. Slot 0 has no predecessor and passes 0.
  ListDecimatedRates(slot > 0 ? c.SampleRate[slot - 1] : 0, rates);
  SendItem(dialog, IDC_CF_RATE, CB_RESETCONTENT);
  char text[16];
  for (int32_t rate : rates) {
    std::snprintf(text, sizeof text, "%d", static_cast<int>(rate));
    AddComboText(dialog, IDC_CF_RATE, text);
  }
  SendItem(dialog, IDC_CF_RATE, CB_SETCURSEL, SelectDecimatedRate(rates, c.SampleRate[slot]));
  EnableDeviceItem(dialog, IDC_CF_RATE, true);
}

void SetCheck(HWND dialog, int control, bool on) {
  CheckDlgButton(dialog, control, on ? BST_CHECKED : BST_UNCHECKED);
}

bool IsChecked(HWND dialog, int control) { return IsDlgButtonChecked(dialog, control) == BST_CHECKED; }

void FillCustomFilterList(HWND dialog, int slot) {
  char folder[PATH_TEXT_SIZE];
  char pattern[PATH_TEXT_SIZE + 8];
  // Both folder texts are joined directly to "*.flf", so they have to end in a backslash. The
  // second call passes a dot, matching the leading dot DropFilterFile writes before the name of a
  // file from the program folder.
  GetUserDataFolder(folder, sizeof folder, 1);
  std::snprintf(pattern, sizeof pattern, "%s*.flf", folder);
  FillComboWithFileNames(dialog, IDC_CF_CUSTOM_FILTER_FILE, pattern, nullptr);
  GetProgramFolder(folder, sizeof folder);
  std::snprintf(pattern, sizeof pattern, "%s*.flf", folder);
  FillComboWithFileNames(dialog, IDC_CF_CUSTOM_FILTER_FILE, pattern, ".");
  SelectComboText(dialog, IDC_CF_CUSTOM_FILTER_FILE, gEditConfig.CustomFilterFile[slot]);
}

// Buffers, filters and hidden hardware flags of the slot.
void FillDevicePageRest(HWND dialog, int slot, uint8_t type) {
  Configuration& c = gEditConfig;
  const uint16_t flags = c.WlzhFlags[slot];
  // These boxes are hidden but still set below, because ReadInputDeviceControls reads them back;
  // left unset, they would alter the flag bits on the next read.
  for (int control : {IDC_CF_SLAVE, IDC_CF_BANDPASS, IDC_CF_HW_SETTINGS, IDC_CF_KEEP_DI})
    ShowItem(dialog, control, false);
  // Bit 0x2 works inverted: the box is on while the bit is clear, and slot 0 always shows it off.
  // In slot 1, flags 0x8 tick both this box and the band-pass box, while 0xA ticks the band-pass
  // box alone.
  SetCheck(dialog, IDC_CF_SLAVE, slot != 0 && !(flags & 0x2));
  SetCheck(dialog, IDC_CF_BANDPASS, flags & 0x8);
  SetCheck(dialog, IDC_CF_KEEP_DI, flags & 0x200);

  for (int control : {IDC_CF_BUFFER_LABEL, IDC_CF_BUFFER, IDC_CF_BUFFER_UNIT, IDC_CF_BUFFER_COUNT_LABEL,
                      IDC_CF_BUFFER_COUNT})
    ShowItem(dialog, control, type != DECIMATED);
  FillNumberList(dialog, IDC_CF_BUFFER, BUFFER_LENGTH_TEXTS, BUFFER_LENGTH_COUNT);
  SendItem(dialog, IDC_CF_BUFFER, CB_SETCURSEL, SelectBufferLength(c.BufferLength[slot]));
  FillNumberList(dialog, IDC_CF_BUFFER_COUNT, BUFFER_COUNT_TEXTS, BUFFER_COUNT_COUNT);
  char text[64];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(c.BufferCount[slot]));
  SelectComboText(dialog, IDC_CF_BUFFER_COUNT, text);

  // Only format codes 0 and 1 may use the filters. For a higher code both switches are cleared in
  // the working copy too, not just greyed on the page.
  const bool filtersAllowed = c.SampleFormat[slot] < 2;
  if (!filtersAllowed) c.HighPass[slot] = c.CustomFilter[slot] = 0;
  EnableItem(dialog, IDC_CF_HIGH_PASS, filtersAllowed);
  EnableItem(dialog, IDC_CF_CUSTOM_FILTER, filtersAllowed);
  SetCheck(dialog, IDC_CF_HIGH_PASS, c.HighPass[slot]);
  SetCheck(dialog, IDC_CF_CUSTOM_FILTER, c.CustomFilter[slot]);

  FillCustomFilterList(dialog, slot);
  FillNumberList(dialog, IDC_CF_FIR_GAIN, FIR_GAIN_TEXTS, FIR_GAIN_COUNT);
  // A gain below 1 is shown as "A". Reading the page turns "A" into -1, so a stored 0 comes back
  // as -1.
  if (c.FirGain[slot] < 1) {
    SelectComboText(dialog, IDC_CF_FIR_GAIN, "A");
  } else {
    std::snprintf(text, sizeof text, "%d", static_cast<int>(c.FirGain[slot]));
    SelectComboText(dialog, IDC_CF_FIR_GAIN, text);
  }
  std::snprintf(text, sizeof text, "%5.3f", c.HighPassCutoff[slot]);
  TrimBlanks(text);
  TrimTrailingZeros(text);
  SetDlgItemTextA(dialog, IDC_CF_HIGH_PASS_CUTOFF, text);
  FillNumberList(dialog, IDC_CF_TAPS, FIR_TAP_TEXTS, FIR_TAP_COUNT);
  std::snprintf(text, sizeof text, "%d", static_cast<int>(c.FirTaps[slot]));
  SelectComboText(dialog, IDC_CF_TAPS, text);

  // The custom filter takes precedence over the high-pass: the cutoff shows for the high-pass
  // alone, the file and gain for the custom filter, and the taps and channel button for either.
  const bool highPass = c.HighPass[slot] != 0;
  const bool custom = c.CustomFilter[slot] != 0;
  ShowItem(dialog, IDC_CF_HIGH_PASS_CUTOFF, highPass && !custom);
  ShowItem(dialog, IDC_CF_HIGH_PASS_UNIT, highPass && !custom);
  ShowItem(dialog, IDC_CF_TAPS_LABEL, highPass || custom);
  ShowItem(dialog, IDC_CF_TAPS, highPass || custom);
  ShowItem(dialog, IDC_CF_CUSTOM_FILTER_FILE, custom);
  ShowItem(dialog, IDC_CF_FIR_GAIN_LABEL, custom);
  ShowItem(dialog, IDC_CF_FIR_GAIN, custom);
  ShowItem(dialog, IDC_CF_FILTER_CHANNELS, highPass || custom);

  EnableItem(dialog, IDC_CF_NIDAQ_DI_TEXT, IsChecked(dialog, IDC_CF_NIDAQ_DI));
}

// The number typed or chosen in a combo box or field.
bool ReadItemNumber(HWND dialog, int control, double* value) {
  char text[64];
  // For a combo box this returns the text of its edit or selection field, so typed and chosen
  // numbers are read the same way.
  GetDlgItemTextA(dialog, control, text, sizeof text);
  return ReadTypedNumber(text, value);
}

// Entry data of the device selected in 1038; false when nothing is selected.
bool SelectedEntry(HWND dialog, int* slot, uint32_t* data) {
  const LRESULT index = SendItem(dialog, IDC_CF_SLOT, CB_GETCURSEL);
  if (index == CB_ERR || index < 0 || index >= gDeviceList.Size) return false;
  *slot = static_cast<int>(index);
  *data = static_cast<uint32_t>(SendItem(dialog, IDC_CF_SLOT, CB_GETITEMDATA, index));
  return true;
}

void SetFilterChannelBoxes(HWND dialog, int slot) {
  // Bit i of the mask belongs to box i: mask 5 ticks boxes 0 and 2. Boxes from 8 on are hidden but
  // keep their bits, so OK writes them back unchanged. Slot -1 clears all boxes.
  const int32_t mask = slot >= 0 ? gEditConfig.FilterChannelMask[slot] : 0;
  for (int i = 0; i < IDC_FC_COUNT; ++i) {
    SetCheck(dialog, IDC_FC_FIRST + i, (mask >> i) & 1);
    if (i >= 8) ShowItem(dialog, IDC_FC_FIRST + i, false);
  }
}

}  // namespace

int BuildDeviceChannelLists(int channel) {
  int32_t used[CHANNEL_COUNT];
  // The grouping works on plain arrays, so the trigger-source marks are copied out of the channel
  // states first; the groups land in gDeviceGroups.
  for (int c = 0; c < CHANNEL_COUNT; ++c) used[c] = gChannelStates[c].UsedAsTriggerSource;
  return GroupChannelsByDevice(gEditConfig, used, channel, &gDeviceGroups);
}

int CountSlotChannels(int slot) {
  int32_t used[CHANNEL_COUNT];
  for (int c = 0; c < CHANNEL_COUNT; ++c) used[c] = gChannelStates[c].UsedAsTriggerSource;
  return CountSlotChannelsOf(gEditConfig, used, slot);
}

void BuildProbeWaveFormat(const ProbeFormat& f, WAVEFORMATEXTENSIBLE* format) {
  std::memset(format, 0, sizeof *format);
  WAVEFORMATEX& w = format->Format;
  w.wFormatTag = f.Extensible ? WAVE_FORMAT_EXTENSIBLE : WAVE_FORMAT_PCM;
  w.nChannels = static_cast<WORD>(f.Channels);
  w.nSamplesPerSec = static_cast<DWORD>(f.Rate);
  w.wBitsPerSample = static_cast<WORD>(f.Bits);
  // The byte rate on the next line needs this value first. Two channels of 16 bit give 4 bytes per
  // frame, and at 48000 Hz 192000 bytes per second.
  w.nBlockAlign = static_cast<WORD>(f.Bits / 8 * f.Channels);
  w.nAvgBytesPerSec = w.nSamplesPerSec * w.nBlockAlign;
  // The extra size is 22 bytes for the extensible record and 0 for plain PCM. With 0 the fields
  // filled in below are not part of the format, so they can be written in both cases.
  w.cbSize = f.Extensible ? sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX) : 0;
  format->Samples.wValidBitsPerSample = static_cast<WORD>(f.Bits);
  format->dwChannelMask = 0;
  format->SubFormat = PCM_SUBFORMAT;
}

void BuildDeviceLists(HWND dialog) {
  char niName[64];
  GetNiDaqmxName(niName, sizeof niName);
  DeviceListSources sources;
  sources.SoundCardCount = gEnableSoundcards ? static_cast<int>(waveInGetNumDevs()) : 0;
  sources.SoundCardCaps = GetSoundCardCaps;
  sources.BoardResponds = BoardResponds;
  gDioDevice = 0;
  gDioDevice = BuildDeviceList(&gDeviceList, sources, gEnableSoundcards, gEnableDecimation, niName);

  for (int control : {IDC_CF_DEVICE, IDC_CF_SLOT}) {
    SendItem(dialog, control, CB_RESETCONTENT);
    for (int i = 0; i < gDeviceList.Size; ++i) {
      const LRESULT index = SendItem(dialog, control, CB_ADDSTRING, 0,
                                     reinterpret_cast<LPARAM>(gDeviceList.Entries[i].Text));
      // The data word goes to the index the combo returned, which keeps it attached to its own
      // text.
      SendItem(dialog, control, CB_SETITEMDATA, index, gDeviceList.Entries[i].Data);
    }
  }

  Configuration& c = gEditConfig;
  const int ch = gDialogChannel < CHANNEL_COUNT ? gDialogChannel : 0;
  // The placeholder is resolved before ResolveChannelSlot overwrites the stored slot; afterwards
  // its original value would be gone.
  const int placeholder = ResolvePlaceholderSlot(c.DeviceSlot[ch], gDeviceList.Count);
  if (placeholder >= 0) gSelectedDeviceSlot = static_cast<uint8_t>(placeholder);
  c.DeviceSlot[ch] = ResolveChannelSlot(c.DeviceSlot[ch], gDeviceList);
  // A rebuilt list may be shorter than the last one, so a selection past its end falls back to
  // slot 0.
  if (gSelectedDeviceSlot >= gDeviceList.Size) gSelectedDeviceSlot = 0;
  SendItem(dialog, IDC_CF_DEVICE, CB_SETCURSEL, c.DeviceSlot[ch]);
  SendItem(dialog, IDC_CF_SLOT, CB_SETCURSEL, gSelectedDeviceSlot);
  // With an empty list no entry describes the channel, so its stored type and number stay as they
  // are.
  if (c.DeviceSlot[ch] < gDeviceList.Size) {
    const uint32_t data = gDeviceList.Entries[c.DeviceSlot[ch]].Data;
    c.DeviceType[ch] = EntryDeviceType(data);
    c.DeviceNumber[ch] = EntryDeviceNumber(data);
  }

  SendItem(dialog, IDC_CF_DEVICE_CHANNEL, CB_RESETCONTENT);
  for (char text[2] = "1"; text[0] <= '8'; ++text[0]) AddComboText(dialog, IDC_CF_DEVICE_CHANNEL, text);
  // DeviceChannel counts from 0 while the list shows 1 to 8: a stored 3 selects "4". A value above
  // 7 shows the first entry.
  SendItem(dialog, IDC_CF_DEVICE_CHANNEL, CB_SETCURSEL, c.DeviceChannel[ch] > 7 ? 0 : c.DeviceChannel[ch]);
}

int GetDeviceEntryCount() { return gDeviceList.Count; }

const DeviceList& GetDeviceList() { return gDeviceList; }

void FillRateAndFormatLists(HWND dialog) {
  int slot = 0;
  uint32_t data = DEVICE_NONE;
  const bool listed = SelectedEntry(dialog, &slot, &data);
  for (int control : {IDC_CF_RATE_LABEL, IDC_CF_RATE, IDC_CF_RATE_UNIT, IDC_CF_FORMAT_LABEL,
                      IDC_CF_FORMAT})
    ShowItem(dialog, control, listed);
  ShowItem(dialog, IDC_CF_NO_DEVICES, !listed);
  if (!listed) {
    // Nothing listed: empty lists, and the page still shows slot 0's buffers and filters.
    slot = 0;
    SendItem(dialog, IDC_CF_RATE, CB_RESETCONTENT);
    SendItem(dialog, IDC_CF_FORMAT, CB_RESETCONTENT);
  }
  // Set before the lists are filled and also when nothing is listed, so later reads of the global
  // find the slot the page shows.
  gSelectedDeviceSlot = static_cast<uint8_t>(slot);
  const uint8_t type = EntryDeviceType(data);
  switch (type) {
    case SOUND_CARD: FillSoundCardLists(dialog, slot, EntryDeviceNumber(data)); break;
    case NI_DAQMX: FillBoardLists(dialog, slot); break;
    case DECIMATED: FillDecimatedLists(dialog, slot); break;
    default: break;
  }
  ShowItem(dialog, IDC_CF_DIFFERENTIAL, type == NI_DAQMX || type == 5);
  SetCheck(dialog, IDC_CF_DIFFERENTIAL, gEditConfig.Differential[slot]);
  ShowItem(dialog, IDC_CF_DECIMATION_GAIN, type == DECIMATED);
  ShowItem(dialog, IDC_CF_DECIMATION_GAIN_LABEL, type == DECIMATED);
  // This comes last because the fills above may change the slot's format, on which the filter
  // controls depend.
  FillDevicePageRest(dialog, slot, type);
}

void ReadInputDeviceControls(HWND dialog) {
  int slot = 0;
  uint32_t data = 0;
  // With no device selected, nothing on the page belongs to a slot, so the working copy stays
  // untouched.
  if (!SelectedEntry(dialog, &slot, &data)) return;
  gSelectedDeviceSlot = static_cast<uint8_t>(slot);
  Configuration& c = gEditConfig;
  const uint8_t type = EntryDeviceType(data);
  double value = 0;
  // Typed numbers outside what the devices can use keep the slot's value.
  if (ReadItemNumber(dialog, IDC_CF_RATE, &value) && value >= 1 && value <= MAX_TYPED_SAMPLE_RATE)
    c.SampleRate[slot] = static_cast<int32_t>(value);

  const LRESULT format = SendItem(dialog, IDC_CF_FORMAT, CB_GETCURSEL);
  if (format != CB_ERR) {
    if (type == SOUND_CARD) {
      char text[32] = "";
      // CB_GETLBTEXT takes no buffer size, so the length is checked first. The sound-card list
      // holds only the depths the probe found, so its index is not the format code and the text
      // has to be translated.
      if (SendItem(dialog, IDC_CF_FORMAT, CB_GETLBTEXTLEN, format) < static_cast<LRESULT>(sizeof text))
        SendItem(dialog, IDC_CF_FORMAT, CB_GETLBTEXT, format, reinterpret_cast<LPARAM>(text));
      const int code = SoundCardFormatFromText(text);
      if (code >= 0) c.SampleFormat[slot] = static_cast<uint8_t>(code);
    } else {
      c.SampleFormat[slot] = static_cast<uint8_t>(format);
    }
  }
  if (type == DECIMATED) {
    const LRESULT gain = SendItem(dialog, IDC_CF_DECIMATION_GAIN, CB_GETCURSEL);
    if (gain != CB_ERR) c.DecimationGainShift = static_cast<uint8_t>(gain);
  }
  c.HighPass[slot] = IsChecked(dialog, IDC_CF_HIGH_PASS);
  c.CustomFilter[slot] = IsChecked(dialog, IDC_CF_CUSTOM_FILTER);
  // An empty filter list (no .flf file found) keeps the stored name.
  char file[sizeof c.CustomFilterFile[slot]] = "";
  GetDlgItemTextA(dialog, IDC_CF_CUSTOM_FILTER_FILE, file, sizeof file);
  if (file[0]) std::snprintf(c.CustomFilterFile[slot], sizeof c.CustomFilterFile[slot], "%s", file);
  c.WlzhFlags[slot] = static_cast<uint16_t>((c.WlzhFlags[slot] & ~0x200u) |
                                            (IsChecked(dialog, IDC_CF_KEEP_DI) ? 0x200u : 0u));
  char gain[16] = "";
  GetDlgItemTextA(dialog, IDC_CF_FIR_GAIN, gain, sizeof gain);
  if (std::strcmp(gain, "A") == 0) {
    c.FirGain[slot] = -1;
  } else if (ReadTypedNumber(gain, &value) && value >= 1 && value <= 1000) {
    c.FirGain[slot] = static_cast<int32_t>(value);
  }
  if (ReadItemNumber(dialog, IDC_CF_HIGH_PASS_CUTOFF, &value) && value > 0 && value < 1e6)
    c.HighPassCutoff[slot] = static_cast<float>(value);
  if (ReadItemNumber(dialog, IDC_CF_TAPS, &value) && value >= MIN_FIR_TAPS && value <= MAX_FIR_TAPS)
    c.FirTaps[slot] = static_cast<int32_t>(value);
  if (ReadItemNumber(dialog, IDC_CF_BUFFER_COUNT, &value) && value >= MIN_BUFFER_COUNT &&
      value <= MAX_BUFFER_COUNT)
    c.BufferCount[slot] = static_cast<int32_t>(value);
  // A length below the minimum is raised to it, while 10000 or more is ignored and keeps the
  // stored length.
  if (ReadItemNumber(dialog, IDC_CF_BUFFER, &value) && value < 1e4)
    c.BufferLength[slot] = value < MIN_BUFFER_LENGTH ? MIN_BUFFER_LENGTH : static_cast<float>(value);
  c.Differential[slot] = IsChecked(dialog, IDC_CF_DIFFERENTIAL);
  // Both bits are cleared and set anew; 0x2 is set when its box is off, the inverse of 0x8. The
  // other flags survive.
  c.WlzhFlags[slot] = static_cast<uint16_t>((c.WlzhFlags[slot] & ~0xAu) |
                                            (IsChecked(dialog, IDC_CF_SLAVE) ? 0u : 0x2u) |
                                            (IsChecked(dialog, IDC_CF_BANDPASS) ? 0x8u : 0u));
  // The copy has to follow the last field, or the other slots would miss what is stored after it.
  if (gDeviceUniform) CopyDeviceSettingsToAllSlots(&c, slot);
}

void SwitchInputFilter(HWND dialog, int control) {
  ReadInputDeviceControls(dialog);
  const int slot = gSelectedDeviceSlot;
  Configuration& c = gEditConfig;
  if (control == IDC_CF_HIGH_PASS && c.HighPass[slot]) c.CustomFilter[slot] = 0;
  if (control == IDC_CF_CUSTOM_FILTER && c.CustomFilter[slot]) c.HighPass[slot] = 0;
  // ReadInputDeviceControls already copied the slot, but before the other filter was switched off,
  // so uniform slots need the corrected state again.
  if (gDeviceUniform) CopyDeviceSettingsToAllSlots(&c, slot);
  FillRateAndFormatLists(dialog);
}

void FormatChannelDeviceText(int channel, char* text, size_t size) {
  char niName[64];
  GetNiDaqmxName(niName, sizeof niName);
  char card[DEVICE_TEXT_SIZE];
  uint32_t version = 0;
  // The card name is passed on only if sound cards are enabled and the query succeeds; otherwise
  // the formatter receives a null name.
  const bool named = gEnableSoundcards && GetSoundCardCaps(gEditConfig.DeviceNumber[channel], card, sizeof card, &version);
  FormatChannelDeviceTextOf(gEditConfig, channel, named ? card : nullptr, niName, text, size);
}

INT_PTR CALLBACK FilterChannelSelectionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      HWND configuration = reinterpret_cast<HWND>(lParam);
      const LRESULT slot = SendDlgItemMessageA(configuration, IDC_CF_SLOT, CB_GETCURSEL, 0, 0);
      const int s = slot >= 0 && slot < PLAYBACK_SLOT ? static_cast<int>(slot) : -1;
      // The slot is kept in the dialog's user data between messages. It is -1 when no slot is
      // selected or the index reaches PLAYBACK_SLOT, and OK then stores nothing.
      SetWindowLongPtrA(dialog, DWLP_USER, s);
      SetFilterChannelBoxes(dialog, s);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: {
          const LONG_PTR slot = GetWindowLongPtrA(dialog, DWLP_USER);
          if (slot >= 0) {
            int32_t mask = 0;
            for (int i = 0; i < IDC_FC_COUNT; ++i)
              if (IsChecked(dialog, IDC_FC_FIRST + i)) mask |= 1 << i;
            gEditConfig.FilterChannelMask[slot] = mask;
          }
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case IDHELP:
          OpenHelpTopic(dialog, "filtermask");
          return TRUE;
      }
      break;
  }
  return FALSE;
}
