/*
 * Builds the list of recording devices and turns stored settings into list positions and texts.
 * BuildDeviceList fills the entries, and a channel's slot is an index into them; placeholder slots
 * are resolved against that list once it exists. Two further functions work out which channels
 * share a device, and the probing and lookup functions pick the sample rates, formats and buffer
 * lengths to show. Sound cards and boards are asked through callbacks handed in by the caller, so
 * nothing here calls a driver directly.
 */
#include "settings/device_list.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "settings/settings_blocks.h"

const int32_t SOUND_CARD_RATES[SOUND_CARD_RATE_COUNT] = {
    2000,  4000,  5500,  6000,  8000,  11025,  12000,  16000,  22050,  24000,  32000,
    44100, 48000, 64000, 88200, 96000, 176400, 192000, 200000, 250000, 256000, 384000};

const char* const BOARD_RATE_TEXTS[BOARD_RATE_COUNT] = {
    "100",    "200",    "500",    "1000",   "2000",   "4000",    "5000",    "6000",    "8000",
    "10000",  "11025",  "12000",  "16000",  "20000",  "22050",   "24000",   "32000",   "40000",
    "44100",  "48000",  "50000",  "64000",  "80000",  "88200",   "96000",   "100000",  "150000",
    "160000", "192000", "200000", "250000", "300000", "333333",  "400000",  "500000",  "600000",
    "750000", "1000000", "1250000", "1500000", "2000000"};

const char* const BOARD_FORMAT_TEXTS[BOARD_FORMAT_COUNT] = {
    "16 bit int", "16 bit offs", "12 bit int", "12 bit offs", "24 bit int", "32 bit int"};

// Three decimals in each text, because SelectBufferLength prints with %5.3f and looks for an exact
// match.
const char* const BUFFER_LENGTH_TEXTS[BUFFER_LENGTH_COUNT] = {
    "0.001", "0.002", "0.005", "0.010", "0.020", "0.050", "0.100", "0.200", "0.500", "1.000"};
const char* const BUFFER_COUNT_TEXTS[BUFFER_COUNT_COUNT] = {"2", "4", "8", "16", "32", "64", "128"};
const char* const FIR_TAP_TEXTS[FIR_TAP_COUNT] = {"16", "32", "64", "128", "256", "512"};
const char* const FIR_GAIN_TEXTS[FIR_GAIN_COUNT] = {"1", "2", "4", "8", "A"};
const char* const DECIMATION_GAIN_TEXTS[DECIMATION_GAIN_COUNT] = {"1", "2", "4", "8", "16"};

DeviceGroups gDeviceGroups;

namespace {

bool AddEntry(DeviceList* list, const char* text, uint32_t data) {
  if (list->Size >= DEVICE_LIST_MAX) return false;
  DeviceListEntry& e = list->Entries[list->Size++];
  std::snprintf(e.Text, sizeof e.Text, "%s", text);
  e.Data = data;
  return true;
}

bool AddDecimatedEntry(DeviceList* list, const char* text) {
  char decimated[DEVICE_TEXT_SIZE + 16];
  std::snprintf(decimated, sizeof decimated, "%s decimated", text);
  return AddEntry(list, decimated, DECIMATED_ENTRY_DATA);
}

bool TakesPart(const Configuration& config, const int32_t* usedAsTriggerSource, int channel) {
  return config.Active[channel] || (usedAsTriggerSource && usedAsTriggerSource[channel]);
}

}  // namespace

void ClearDeviceList(DeviceList* list) { std::memset(list, 0, sizeof *list); }

// The number shown counts from 1, while Data holds the id from 0 above an empty low byte. The
// version is two bytes: 0x050A shows as 5.10. Count goes up once, not for the decimated entry.
void AddSoundCardEntry(DeviceList* list, int id, const char* productName, uint32_t driverVersion,
                       int decimation) {
  char text[DEVICE_TEXT_SIZE];
  std::snprintf(text, sizeof text, "%d %s %u.%u", id + 1, productName,
                static_cast<unsigned>((driverVersion >> 8) & 0xFF),
                static_cast<unsigned>(driverVersion & 0xFF));
  if (!AddEntry(list, text, static_cast<uint32_t>(id) << 8)) return;
  ++list->Count;
  if (decimation) AddDecimatedEntry(list, text);
}

// Numbering goes on from Count, so the boards follow the sound cards. Data is the type plus the
// device number shifted by 8, and here a decimated entry raises Count as well.
void AddBoardEntry(DeviceList* list, int k, const char* niName, int decimation) {
  char text[DEVICE_TEXT_SIZE];
  std::snprintf(text, sizeof text, "%d %s Dev%d", list->Count + 1, niName, k);
  if (!AddEntry(list, text, NI_DAQMX + (static_cast<uint32_t>(k) << 8))) return;
  ++list->Count;
  if (decimation && AddDecimatedEntry(list, text)) ++list->Count;
}

// A sound card whose query fails is still listed, with an empty name and version 0.0, so the
// entries after it keep their places. The result is the highest board number that responded, and 0
// also when none did.
int BuildDeviceList(DeviceList* list, const DeviceListSources& sources, int soundCards,
                    int decimation, const char* niName) {
  ClearDeviceList(list);
  if (soundCards) {
    for (int id = 0; id < sources.SoundCardCount && id < MAX_SOUND_CARDS; ++id) {
      char name[DEVICE_TEXT_SIZE] = "";
      uint32_t version = 0;
      if (sources.SoundCardCaps && !sources.SoundCardCaps(id, name, sizeof name, &version)) {
        name[0] = 0;
        version = 0;
      }
      AddSoundCardEntry(list, id, name, version, decimation);
    }
  }
  int lastBoard = 0;
  for (int k = 0; k < MAX_BOARDS; ++k) {
    if (!sources.BoardResponds || !sources.BoardResponds(k)) continue;
    AddBoardEntry(list, k, niName, decimation);
    lastBoard = k;
  }
  return lastBoard;
}

// Counts back from the end and stops at 0: with count 5 the third last is 2, with count 1 it is 0.
// An ordinary slot gives -1, which ResolveChannelSlot takes as no placeholder.
int ResolvePlaceholderSlot(uint8_t slot, int count) {
  int back;
  switch (slot) {
    case DEVICE_SLOT_LAST: back = 1; break;
    case DEVICE_SLOT_SECOND_LAST: back = 2; break;
    case DEVICE_SLOT_THIRD_LAST: back = 3; break;
    case DEVICE_SLOT_FOURTH_LAST: back = 4; break;
    default: return -1;
  }
  return count - back < 0 ? 0 : count - back;
}

uint8_t ResolveChannelSlot(uint8_t slot, const DeviceList& list) {
  const int resolved = ResolvePlaceholderSlot(slot, list.Count);
  const int s = resolved >= 0 ? resolved : slot;
  // Measured against the entries really listed: the count leaves out decimated sound cards,
  // and a channel on the last entry must keep it.
  return static_cast<uint8_t>(s < list.Size ? s : 0);
}

// The highest device channel in use decides, not the number of users: a single channel on device
// channel 3 gives 4. The result stays within 1..CHANNEL_COUNT, even when no channel uses the slot.
int CountSlotChannelsOf(const Configuration& config, const int32_t* usedAsTriggerSource, int slot) {
  int channels = 1;
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    if (config.DeviceSlot[c] != slot || !TakesPart(config, usedAsTriggerSource, c)) continue;
    const int wanted = config.DeviceChannel[c] + 1;
    if (wanted > channels) channels = wanted;
  }
  return channels > CHANNEL_COUNT ? CHANNEL_COUNT : channels;
}

// Groups appear in the order of their first channel, and channels inside a group ascend. Returns 1
// when the given channel opened its group, so an inactive channel gives 0 unless it serves as a
// trigger source.
int GroupChannelsByDevice(const Configuration& config, const int32_t* usedAsTriggerSource,
                          int channel, DeviceGroups* groups) {
  std::memset(groups, 0, sizeof *groups);
  int first = 0;
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    if (!TakesPart(config, usedAsTriggerSource, c)) continue;
    DeviceGroup* group = nullptr;
    for (int g = 0; g < groups->Count; ++g)
      if (groups->Groups[g].Slot == config.DeviceSlot[c]) group = &groups->Groups[g];
    if (!group) {
      group = &groups->Groups[groups->Count++];
      group->Slot = config.DeviceSlot[c];
      if (c == channel) first = 1;
    }
    group->Channels[group->ChannelCount++] = static_cast<uint8_t>(c);
  }
  return first;
}

void FormatChannelDeviceTextOf(const Configuration& config, int channel, const char* soundCardName,
                               const char* niName, char* text, size_t size) {
  if (size == 0) return;
  const uint8_t slot = config.DeviceSlot[channel];
  // The playback slot and the placeholders carry no source path of their own.
  const char* path = slot <= 9 ? config.WavSourcePath[slot] : "";
  char full[PATH_TEXT_SIZE + 64];
  switch (config.DeviceType[channel]) {
    case SOUND_CARD:
      std::snprintf(full, sizeof full, "%s", soundCardName ? soundCardName : "-");
      break;
    case WAV_FILE_FOLDER:
      if (!path[0]) {
        std::snprintf(full, sizeof full, "WAV File Folder");
      } else {
        std::snprintf(full, sizeof full, "Folder : %.*s", PATH_TEXT_SIZE - 1, path);
        char* backslash = std::strrchr(full, '\\');
        // A dot is taken as the sign of a file name, so the text is cut after the last backslash:
        // D:\rec\a.wav is shown as D:\rec\.
        if (std::strchr(full, '.') && backslash) backslash[1] = 0;
      }
      break;
    case NI_DAQMX:
      std::snprintf(full, sizeof full, "%s Dev%d", niName, config.DeviceNumber[channel]);
      break;
    case WAV_FILE:
      if (!path[0]) {
        std::snprintf(full, sizeof full, "WAV File");
      } else {
        const char* name = std::strrchr(path, '\\');
        name = name ? name + 1 : path;
        std::snprintf(full, sizeof full, "File : %.*s", PATH_TEXT_SIZE - 1, name);
      }
      break;
    case PLAYBACK: std::snprintf(full, sizeof full, "Playback"); break;
    case DEVICE_NONE: std::snprintf(full, sizeof full, "none"); break;
    case DECIMATED: std::snprintf(full, sizeof full, "Decimated device"); break;
    default: std::snprintf(full, sizeof full, "?"); break;
  }
  const size_t length = std::strlen(full);
  // Longer texts keep their end: three dots and the last 21 characters make 24.
  if (length >= 24)
    std::snprintf(text, size, "...%s", full + length - 21);
  else
    std::snprintf(text, size, "%s", full);
}

void ProbeSoundCard(const FormatQuery& query, int channels, int plainFirst, int32_t sampleRate,
                    uint8_t sampleFormat, SoundCardProbe* probe) {
  std::memset(probe, 0, sizeof *probe);
  int format = sampleFormat > 2 ? 2 : sampleFormat;
  if (channels < 1) channels = 1;
  auto accepts = [&](int32_t rate, int bits) {
    if (query({rate, bits, channels, !plainFirst})) return true;
    return query({rate, bits, channels, false});
  };
  // Tries the wanted depth, then lower ones, and mono last. From 24 bit the passes test 24, 16, 8
  // and 8 bit with the wanted channels, then 8 bit in mono. RateCount restarts with each pass, so
  // the rates found belong to one format.
  for (int pass = 1; pass <= 5; ++pass) {
    probe->RateCount = 0;
    for (int32_t rate : SOUND_CARD_RATES)
      if (accepts(rate, (format + 1) * 8)) probe->Rates[probe->RateCount++] = rate;
    if (probe->RateCount > 0) break;
    if (format > 0) --format;
    if (pass >= 4) channels = 1;
  }
  probe->SelectedRate = -1;
  for (int i = 0; i < probe->RateCount; ++i)
    if (probe->Rates[i] == sampleRate) probe->SelectedRate = i;
  if (probe->SelectedRate < 0) {
    probe->SelectedRate = probe->RateCount;
    probe->Rates[probe->RateCount++] = sampleRate;
  }
  for (int bits = 8; bits <= 24; bits += 8)
    if (accepts(sampleRate, bits)) probe->Bits[probe->BitsCount++] = bits;
  probe->SampleFormat = static_cast<uint8_t>(format);
  probe->Channels = channels;
  probe->SelectedBits = -1;
  for (int i = 0; i < probe->BitsCount; ++i)
    if (probe->Bits[i] == (format + 1) * 8) probe->SelectedBits = i;
}

// The divisor falls from 20 as i rises, so the rates ascend: 192000 gives 9600, then 10105.
void ListDecimatedRates(int32_t sourceRate, int32_t* rates) {
  for (int i = 0; i < DECIMATED_RATE_COUNT; ++i) rates[i] = sourceRate / (20 - i);
}

// Needs ascending rates: without an exact match, the count of lower rates is the index of the next
// higher one. From a 192000 source, 10000 has only 9600 below it and selects index 1. When every
// rate is lower, index 10 is used.
int SelectDecimatedRate(const int32_t* rates, int32_t sampleRate) {
  int below = 0;
  for (int i = 0; i < DECIMATED_RATE_COUNT; ++i) {
    if (rates[i] == sampleRate) return i;
    if (rates[i] < sampleRate) ++below;
  }
  return below >= DECIMATED_RATE_COUNT ? 10 : below;
}

int FindText(const char* const* texts, int count, const char* text) {
  for (int i = 0; i < count; ++i)
    if (std::strcmp(texts[i], text) == 0) return i;
  return -1;
}

// A text starting with 16 gives 16 / 8 - 1 = 1. Text without a leading number reads as 0 and gives
// -1, and anything above 24 bit counts as format 2.
int SoundCardFormatFromText(const char* text) {
  const int bits = std::atoi(text);
  if (bits < 8) return -1;
  const int format = bits / 8 - 1;
  return format > 2 ? 2 : format;
}

// 0.1 prints as 0.100 and finds index 6; a length not in the table selects index 4, 0.020.
int SelectBufferLength(float seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%5.3f", seconds);
  const int found = FindText(BUFFER_LENGTH_TEXTS, BUFFER_LENGTH_COUNT, text);
  return found >= 0 ? found : 4;
}

// Only the leading number is read and text after it is ignored; inf and nan, which sscanf accepts,
// are refused. On failure the value is untouched.
bool ReadTypedNumber(const char* text, double* value) {
  char copy[64];
  std::snprintf(copy, sizeof copy, "%s", text);
  for (char* p = copy; *p; ++p)
    if (*p == ',') *p = '.';
  double v = 0;
  if (std::sscanf(copy, "%lf", &v) != 1 || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

void CopyDeviceSettingsToAllSlots(Configuration* config, int slot) {
  Configuration& c = *config;
  for (int s = 0; s < SLOT_COUNT; ++s) {
    if (s == slot) continue;
    c.SampleRate[s] = c.SampleRate[slot];
    c.SampleFormat[s] = c.SampleFormat[slot];
    c.BufferLength[s] = c.BufferLength[slot];
    c.BufferCount[s] = c.BufferCount[slot];
    c.Differential[s] = c.Differential[slot];
    // Bit 0x2 stays with each slot and the other bits are copied: 0x146 onto a slot holding 0x344
    // gives 0x144.
    c.WlzhFlags[s] = static_cast<uint16_t>((c.WlzhFlags[slot] & ~0x2u) | (c.WlzhFlags[s] & 0x2u));
    c.HighPass[s] = c.HighPass[slot];
    c.CustomFilter[s] = c.CustomFilter[slot];
    c.HighPassCutoff[s] = c.HighPassCutoff[slot];
    c.FirTaps[s] = c.FirTaps[slot];
  }
}
