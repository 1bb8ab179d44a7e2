// The device list of the Configuration dialog, its slots, the probing loops, the channel row
// texts, the grouping and the device notes, against fake machines.
#include "engine/device_notes.h"
#include "settings/device_list.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/device_state.h"
#include "settings/settings_blocks.h"

namespace {

// Hand-made inputs go into the settings and engine functions, and whole results are compared. The
// listing and probing code reaches the hardware through callables, so a test hands in lambdas that
// answer for cards and boards and record the questions, which are checked along with the answers.
// Channel and settings tests work on a Configuration of their own, zeroed before use. The device
// notes and sample counts read globals, so those tests save the globals first and put them back at
// the end.
struct ListCase {
  const char* Name;
  int SoundCardsOn;
  int Decimation;
  int Cards;
  std::set<int> Boards;
  std::vector<std::string> Texts;
  // A card's value is its id times 256, a board's is its number times 256 plus 4, so Dev3 gives 3
  // * 256 + 4 = 772. A decimated entry has 201 whatever device stands before it.
  std::vector<uint32_t> Data;
  // All entries less the decimated ones of sound cards; decimated board entries do count. In the
  // first case six entries minus one give 5, in the last ten minus four give 6.
  int Count;
  // The highest board number that responded, or 0 when none did. In the last case Dev1 gets no
  // entry, yet the result is 1.
  int DioDevice;
};

TEST(DeviceList, EntriesNumbersDataAndCount) {
  const ListCase cases[] = {
      {"one card, Dev0 and Dev1, decimation on", 1, 1, 1, {0, 1},
       {"1 Card A 5.10", "1 Card A 5.10 decimated", "2 NI-DAQmx Dev0", "2 NI-DAQmx Dev0 decimated",
        "4 NI-DAQmx Dev1", "4 NI-DAQmx Dev1 decimated"},
       {0, 201, 4, 201, 260, 201}, 5, 1},
      {"sound cards off: the first board is number 1", 0, 0, 2, {3, 6},
       {"1 NI-DAQmx Dev3", "2 NI-DAQmx Dev6"}, {772, 1540}, 2, 6},
      {"two cards, no board", 1, 0, 2, {},
       {"1 Card A 5.10", "2 Card B 0.3"}, {0, 256}, 2, 0},
      {"decimated card entries are not counted", 1, 1, 2, {7},
       {"1 Card A 5.10", "1 Card A 5.10 decimated", "2 Card B 0.3", "2 Card B 0.3 decimated",
        "3 NI-DAQmx Dev7", "3 NI-DAQmx Dev7 decimated"},
       {0, 201, 256, 201, 1796, 201}, 4, 7},
      // Positions are device slots; slot 10 is the playback output, so the list ends at 10.
      {"no more entries than input slots", 1, 1, 4, {0, 1},
       {"1 Card A 5.10", "1 Card A 5.10 decimated", "2 Card B 0.3", "2 Card B 0.3 decimated",
        "3 Card C 0.3", "3 Card C 0.3 decimated", "4 Card D 0.3", "4 Card D 0.3 decimated",
        "5 NI-DAQmx Dev0", "5 NI-DAQmx Dev0 decimated"},
       {0, 201, 256, 201, 512, 201, 768, 201, 4, 201}, 6, 1},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.Name);
    DeviceListSources sources;
    sources.SoundCardCount = c.Cards;
    sources.SoundCardCaps = [](int id, char* name, size_t size, uint32_t* version) {
      // The version holds two numbers, one in the high and one in the low byte, each shown in
      // decimal: 0x050A reads 5.10 and 0x0003 reads 0.3.
      std::snprintf(name, size, "Card %c", 'A' + id);
      *version = id == 0 ? 0x050A : 0x0003;
      return true;
    };
    std::vector<int> tried;
    sources.BoardResponds = [&](int k) {
      // Recorded before it is answered, so refusals are seen too. All eight boards are asked even
      // when the list is already full, as in the last case.
      tried.push_back(k);
      return c.Boards.count(k) > 0;
    };
    DeviceList list;
    const int dio = BuildDeviceList(&list, sources, c.SoundCardsOn, c.Decimation, "NI-DAQmx");
    EXPECT_EQ(dio, c.DioDevice);
    EXPECT_EQ(list.Count, c.Count);
    EXPECT_EQ(tried, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7})) << "every refill tries Dev0..Dev7";
    ASSERT_EQ(list.Size, static_cast<int>(c.Texts.size()));
    for (int i = 0; i < list.Size; ++i) {
      EXPECT_EQ(list.Entries[i].Text, c.Texts[i]) << "entry " << i;
      EXPECT_EQ(list.Entries[i].Data, c.Data[i]) << "entry " << i;
    }
  }
}

TEST(DeviceList, TenSoundCardsAtMost) {
  DeviceListSources sources;
  // Neither callable is set here, so the text has an empty name between two spaces and version
  // 0.0. Of the fourteen cards, card 9 is the last one listed.
  sources.SoundCardCount = 14;
  DeviceList list;
  BuildDeviceList(&list, sources, 1, 0, "NI-DAQmx");
  ASSERT_EQ(list.Size, 10);
  EXPECT_STREQ(list.Entries[9].Text, "10  0.0");
  EXPECT_EQ(list.Entries[9].Data, 9u << 8);
}

TEST(DeviceList, ChannelSlotsAgainstTheList) {
  // Slots 252 to 255 are counted back from the entry count: 252 is count - 1, 253 count - 2, 255
  // count - 3 and 254 count - 4, but not below 0. With five entries they give 4, 3, 2 and 1. For
  // an ordinary slot ResolvePlaceholderSlot gives -1, and the channel keeps the slot while it is
  // less than Size, else it gets 0.
  struct SlotCase {
    uint8_t Slot;
    int Count;
    int Size;
    int Placeholder;  // ResolvePlaceholderSlot
    int Shown;        // ResolveChannelSlot
  } cases[] = {
      {253, 3, 3, 1, 1},  // a preset slot 253 with three entries
      {252, 5, 6, 4, 4}, {253, 5, 6, 3, 3}, {255, 5, 6, 2, 2}, {254, 5, 6, 1, 1},
      {254, 2, 2, 0, 0},  // counted back past the start: the first entry
      {252, 0, 0, 0, 0},  // nothing listed
      {3, 5, 6, -1, 3},   {6, 5, 6, -1, 0},  {9, 2, 2, -1, 0},
      // The last entry of the list lies at the entry count when a decimated card is listed:
      // the channel keeps it.
      {5, 5, 6, -1, 5},
  };
  for (const SlotCase& c : cases) {
    SCOPED_TRACE("slot " + std::to_string(c.Slot) + " count " + std::to_string(c.Count));
    DeviceList list;
    ClearDeviceList(&list);
    list.Count = c.Count;
    list.Size = c.Size;
    EXPECT_EQ(ResolvePlaceholderSlot(c.Slot, c.Count), c.Placeholder);
    EXPECT_EQ(ResolveChannelSlot(c.Slot, list), c.Shown);
  }
}

class ChannelsOnDevices : public ::testing::Test {
 protected:
  // config_ has no initialiser. Zeroed, the channels that a test does not Put are inactive and
  // stay out of the counts.
  void SetUp() override { std::memset(&config_, 0, sizeof config_); }
  void Put(int channel, int active, uint8_t slot, uint8_t deviceChannel) {
    config_.Active[channel] = active;
    config_.DeviceSlot[channel] = slot;
    config_.DeviceChannel[channel] = deviceChannel;
  }
  Configuration config_;
  // Non-zero marks a channel that another one uses as trigger source; it then takes part although
  // it is inactive.
  int32_t used_[CHANNEL_COUNT] = {};
};

TEST_F(ChannelsOnDevices, QueryChannelsOfASlot) {
  Put(0, 1, 0, 0);
  Put(1, 1, 0, 3);
  Put(2, 0, 0, 6);  // inactive and no trigger source: left out
  Put(3, 1, 2, 1);
  Put(4, 0, 2, 4);
  // The result is the highest device channel in use plus one, not the number of channels: device
  // channels 0 and 3 need four, which covers 1 and 2 between them.
  EXPECT_EQ(CountSlotChannelsOf(config_, used_, 0), 4);
  EXPECT_EQ(CountSlotChannelsOf(config_, used_, 2), 2);
  used_[4] = 1;  // the trigger source of another channel
  EXPECT_EQ(CountSlotChannelsOf(config_, used_, 2), 5);
  EXPECT_EQ(CountSlotChannelsOf(config_, used_, 5), 1) << "no channel on the slot";
  Put(5, 1, 5, 200);  // a nonsense channel number asks for no more than eight
  EXPECT_EQ(CountSlotChannelsOf(config_, used_, 5), 8);
}

TEST_F(ChannelsOnDevices, FirstChannelOfEachDeviceGroup) {
  Put(0, 0, 0, 0);  // not taking part: first of nothing
  Put(1, 1, 2, 0);
  Put(2, 1, 0, 1);
  Put(3, 1, 2, 1);
  Put(4, 0, 0, 2);
  Put(5, 0, 3, 0);
  Put(6, 1, 0, 3);
  Put(7, 1, 7, 0);
  used_[5] = 1;
  // 1 where the channel is the first taking part on its slot. Channel 3 shares slot 2 with channel
  // 1 and gives 0; channel 5 is inactive but marked in used_, so it opens slot 3.
  const int expectedFirst[CHANNEL_COUNT] = {0, 1, 1, 0, 0, 1, 0, 1};
  DeviceGroups groups;
  for (int c = 0; c < CHANNEL_COUNT; ++c)
    EXPECT_EQ(GroupChannelsByDevice(config_, used_, c, &groups), expectedFirst[c]) << "channel " << c;
  ASSERT_EQ(groups.Count, 4);
  // Groups stand in the order of their first channel, not by slot number: channel 1 puts slot 2
  // before slot 0.
  const uint8_t slots[] = {2, 0, 3, 7};
  const std::vector<std::vector<int>> members = {{1, 3}, {2, 6}, {5}, {7}};
  for (int g = 0; g < groups.Count; ++g) {
    EXPECT_EQ(groups.Groups[g].Slot, slots[g]);
    EXPECT_EQ(std::vector<int>(groups.Groups[g].Channels, groups.Groups[g].Channels + groups.Groups[g].ChannelCount),
              members[g]);
  }
}

TEST(ChannelDeviceText, ByDeviceType) {
  // Texts of 24 characters or more are cut to three dots and their last 21 characters. The prefix
  // counts: a_rather_long_name.wav has 22 characters and would fit alone, but with "File : " it
  // has 29. A folder path whose last part contains a dot loses that part, as night.1 shows.
  struct TextCase {
    uint8_t Type;
    uint8_t Slot;
    const char* Path;
    const char* Card;
    const char* Expected;
  } cases[] = {
      {SOUND_CARD, 0, "", "PulseAudio", "PulseAudio"},
      {SOUND_CARD, 0, "", nullptr, "-"},
      {SOUND_CARD, 0, "", "Monitor of Null Output Sink", "...r of Null Output Sink"},
      {SOUND_CARD, 0, "", "ABCDEFGHIJKLMNOPQRSTUVWX", "...DEFGHIJKLMNOPQRSTUVWX"},  // 24: shortened
      {SOUND_CARD, 0, "", "ABCDEFGHIJKLMNOPQRSTUVW", "ABCDEFGHIJKLMNOPQRSTUVW"},    // 23: whole
      {WAV_FILE_FOLDER, 2, "", nullptr, "WAV File Folder"},
      {WAV_FILE_FOLDER, 2, "D:\\bats", nullptr, "Folder : D:\\bats"},
      {WAV_FILE_FOLDER, 2, "D:\\x\\night.1", nullptr, "Folder : D:\\x\\"},
      {WAV_FILE_FOLDER, 2, "C:\\recordings\\site A\\night", nullptr, "...cordings\\site A\\night"},
      {NI_DAQMX, 0, "", nullptr, "NI-DAQmx Dev3"},
      {WAV_FILE, 4, "C:\\calls\\bat.wav", nullptr, "File : bat.wav"},
      {WAV_FILE, 4, "", nullptr, "WAV File"},
      {WAV_FILE, 4, "C:\\calls\\a_rather_long_name.wav", nullptr, "..._rather_long_name.wav"},
      {WAV_FILE, 10, "C:\\calls\\bat.wav", nullptr, "WAV File"},   // the playback slot
      {WAV_FILE, 253, "", nullptr, "WAV File"},                  // a placeholder
      {PLAYBACK, 0, "", nullptr, "Playback"},
      {DEVICE_NONE, 0, "", nullptr, "none"},
      {DECIMATED, 1, "", nullptr, "Decimated device"},
      {5, 0, "", nullptr, "?"},
  };
  static Configuration config;
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.Expected);
    std::memset(&config, 0, sizeof config);
    config.DeviceType[2] = c.Type;
    config.DeviceSlot[2] = c.Slot;
    config.DeviceNumber[2] = 3;
    // Slot 253 lies outside the path table, so its row writes the empty path to slot 0 instead.
    // Slot 10 is inside, and its path must still not show.
    std::strcpy(config.WavSourcePath[c.Slot < SLOT_COUNT ? c.Slot : 0], c.Path);
    char text[64];
    FormatChannelDeviceTextOf(config, 2, c.Card, "NI-DAQmx", text, sizeof text);
    EXPECT_STREQ(text, c.Expected);
  }
}

// A sound card of the probing tests: the widths, rates and channel counts it takes.
struct FakeCard {
  std::set<int> Bits{8, 16, 24};
  int32_t MaxRate = 384000;
  int MaxChannels = 8;
  bool ExtensibleOnly = false;
  bool PlainOnly = false;
  std::vector<ProbeFormat> Asked;
  FormatQuery Query() {
    // The lambda holds a pointer to the card, so the card must outlive the query.
    return [this](const ProbeFormat& f) {
      Asked.push_back(f);
      if (ExtensibleOnly && !f.Extensible) return false;
      if (PlainOnly && f.Extensible) return false;
      return Bits.count(f.Bits) > 0 && f.Rate <= MaxRate && f.Channels <= MaxChannels;
    };
  }
};

std::vector<int32_t> RatesOf(const SoundCardProbe& p) { return {p.Rates, p.Rates + p.RateCount}; }
std::vector<int> BitsOf(const SoundCardProbe& p) { return {p.Bits, p.Bits + p.BitsCount}; }

TEST(SoundCardProbing, TwentyFourBitRefusedLowersTheFormatInTheSecondPass) {
  FakeCard card;
  card.Bits = {8, 16};
  card.MaxRate = 96000;
  SoundCardProbe p;
  // Sample formats 0, 1 and 2 stand for 8, 16 and 24 bits. Starting at 2 the probe finds no rate;
  // at 1 the card takes the 16 rates up to 96000.
  ProbeSoundCard(card.Query(), 2, 0, 48000, 2, &p);
  EXPECT_EQ(p.SampleFormat, 1);
  EXPECT_EQ(RatesOf(p), (std::vector<int32_t>{2000, 4000, 5500, 6000, 8000, 11025, 12000, 16000,
                                              22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000}));
  EXPECT_EQ(p.Rates[p.SelectedRate], 48000);
  EXPECT_EQ(BitsOf(p), (std::vector<int>{8, 16}));
  ASSERT_GE(p.SelectedBits, 0);
  EXPECT_EQ(p.Bits[p.SelectedBits], 16);
  EXPECT_EQ(p.Channels, 2);
  // First pass: every rate at 24 bits, extensible then plain; second pass at 16 bits.
  ASSERT_GE(card.Asked.size(), 44u + 16u);
  for (int i = 0; i < 44; ++i) {
    EXPECT_EQ(card.Asked[i].Bits, 24);
    EXPECT_EQ(card.Asked[i].Extensible, i % 2 == 0);
    EXPECT_EQ(card.Asked[i].Rate, SOUND_CARD_RATES[i / 2]);
  }
  EXPECT_EQ(card.Asked[44].Bits, 16);
}

TEST(SoundCardProbing, PassesEndWithOneChannel) {
  FakeCard card;
  card.Bits = {8};
  card.MaxChannels = 1;
  SoundCardProbe p;
  ProbeSoundCard(card.Query(), 2, 0, 44100, 2, &p);
  // 24, 16, 8, 8 bits with two channels fail; the fifth pass asks one channel.
  EXPECT_EQ(p.RateCount, SOUND_CARD_RATE_COUNT);
  EXPECT_EQ(p.SampleFormat, 0);
  EXPECT_EQ(p.Channels, 1);
  // Each failed pass asks 22 rates in two forms, 44 queries. In the fifth pass the first form is
  // accepted at once, 22 queries. Of the widths, 8 takes one query, while 16 and 24 are refused in
  // both forms and take two each: 176 + 22 + 1 + 4 = 203.
  EXPECT_EQ(card.Asked.size(), 4u * 44u + 22u + 1u + 2u * 2u) << "the format queries use one channel";
  EXPECT_EQ(BitsOf(p), std::vector<int>{8});
  EXPECT_EQ(p.Bits[p.SelectedBits], 8);
}

TEST(SoundCardProbing, NothingAcceptedLeavesTheSlotRateAlone) {
  FakeCard card;
  card.Bits = {};
  SoundCardProbe p;
  ProbeSoundCard(card.Query(), 3, 0, 12345, 5, &p);
  // With no rate accepted, the rate passed in becomes the only entry, so the list is not empty and
  // index 0 is valid.
  EXPECT_EQ(RatesOf(p), std::vector<int32_t>{12345});
  EXPECT_EQ(p.SelectedRate, 0);
  EXPECT_EQ(p.BitsCount, 0);
  EXPECT_EQ(p.SelectedBits, -1) << "no width offered, none selected";
  EXPECT_EQ(p.SampleFormat, 0);
  EXPECT_EQ(p.Channels, 1);
  // The probe gives up after five passes of 44 queries, then asks three widths in two forms: 220 +
  // 6 = 226.
  EXPECT_EQ(card.Asked.size(), 5u * 44u + 6u);
}

TEST(SoundCardProbing, QueryVariants) {
  {
    SCOPED_TRACE("a card that knows only plain PCM");
    FakeCard card;
    card.PlainOnly = true;
    SoundCardProbe p;
    ProbeSoundCard(card.Query(), 1, 0, 96000, 1, &p);
    EXPECT_EQ(p.RateCount, SOUND_CARD_RATE_COUNT);
    EXPECT_EQ(p.Rates[p.SelectedRate], 96000);
    EXPECT_EQ(BitsOf(p), (std::vector<int>{8, 16, 24}));
    EXPECT_EQ(p.Bits[p.SelectedBits], 16);
  }
  {
    SCOPED_TRACE("[NOWaveformatExtensible]: plain PCM is asked first");
    FakeCard card;
    card.ExtensibleOnly = true;
    SoundCardProbe p;
    ProbeSoundCard(card.Query(), 1, 1, 48000, 1, &p);
    // The 1 as third argument rules the extensible form out altogether, so a card that takes
    // nothing else accepts no rate.
    for (const ProbeFormat& f : card.Asked) EXPECT_FALSE(f.Extensible);
    EXPECT_EQ(RatesOf(p), std::vector<int32_t>{48000}) << "only the slot's own rate";
  }
  {
    SCOPED_TRACE("a rate outside the table is added and selected; channels 0 asks one");
    FakeCard card;
    card.MaxRate = 48000;
    SoundCardProbe p;
    ProbeSoundCard(card.Query(), 0, 0, 50000, 0, &p);
    // The card takes the 13 table rates up to 48000. The slot's 50000 follows at index 13 and
    // stays there although the card refuses it.
    EXPECT_EQ(p.RateCount, 14);
    EXPECT_EQ(p.Rates[13], 50000);
    EXPECT_EQ(p.SelectedRate, 13);
    EXPECT_EQ(card.Asked.front().Channels, 1);
    EXPECT_EQ(card.Asked.front().Bits, 8);
    EXPECT_EQ(BitsOf(p), std::vector<int>{}) << "the formats are asked at the slot's 50000 Hz";
  }
}

TEST(DecimatedDevice, RatesBehindA250kHzBoard) {
  int32_t rates[DECIMATED_RATE_COUNT];
  ListDecimatedRates(250000, rates);
  // Entry i is the board rate divided by 20 - i, cut to whole hertz: entry 0 is 250000 / 20 =
  // 12500, entry 1 is 250000 / 19 = 13157 and entry 18 is 250000 / 2 = 125000.
  EXPECT_EQ(std::vector<int32_t>(rates, rates + DECIMATED_RATE_COUNT),
            (std::vector<int32_t>{12500, 13157, 13888, 14705, 15625, 16666, 17857, 19230, 20833, 22727,
                                  25000, 27777, 31250, 35714, 41666, 50000, 62500, 83333, 125000}));
  struct { int32_t Rate; int Entry; } cases[] = {
      {25000, 10}, {125000, 18}, {12500, 0}, {30000, 12}, {1000, 0}, {200000, 10}, {0, 0}};
  // 30000 lies between two entries and takes 31250, the next one up. 200000 is above the whole
  // list and goes to entry 10, which is 25000, not to the last.
  for (auto c : cases) EXPECT_EQ(SelectDecimatedRate(rates, c.Rate), c.Entry) << c.Rate;
}

TEST(DevicePageLists, BufferLengthAndTypedNumbers) {
  struct { float Seconds; const char* Text; } cases[] = {
      {0.0125f, "0.020"}, {0.05f, "0.050"}, {1.0f, "1.000"}, {0.001f, "0.001"}, {7.0f, "0.020"}};
  // 7.0 is above the listed 1.000 and still leads to 0.020, so a length without an entry does not
  // take the nearest one.
  for (auto c : cases) EXPECT_STREQ(BUFFER_LENGTH_TEXTS[SelectBufferLength(c.Seconds)], c.Text) << c.Seconds;
  double v = 0;
  EXPECT_TRUE(ReadTypedNumber("2,5", &v));
  EXPECT_DOUBLE_EQ(v, 2.5);
  EXPECT_TRUE(ReadTypedNumber(" 0.0125", &v));
  EXPECT_DOUBLE_EQ(v, 0.0125);
  EXPECT_FALSE(ReadTypedNumber("fast", &v));
  EXPECT_FALSE(ReadTypedNumber("", &v));
  EXPECT_EQ(SoundCardFormatFromText("24 bit"), 2);
  EXPECT_EQ(SoundCardFormatFromText("8 bit"), 0);
  EXPECT_EQ(SoundCardFormatFromText(""), -1);
}

TEST(DevicePageLists, UniformSettingsReachAllElevenSlots) {
  static Configuration config;
  std::memset(&config, 0, sizeof config);
  // Each slot gets its own filter file, gain and mask, and odd slots get flag 0x2. These must
  // survive the copy, and values that differ by slot show a field copied by mistake.
  for (int s = 0; s < SLOT_COUNT; ++s) {
    std::snprintf(config.CustomFilterFile[s], 64, "f%d.flf", s);
    config.FirGain[s] = s;
    config.FilterChannelMask[s] = 0x100 + s;
    config.WlzhFlags[s] = s % 2 ? 0x2 : 0;
  }
  config.SampleRate[3] = 96000;
  config.SampleFormat[3] = 1;
  config.BufferLength[3] = 0.05f;
  config.BufferCount[3] = 16;
  config.Differential[3] = 1;
  config.WlzhFlags[3] = 0x208 | 0x2;
  config.HighPass[3] = 1;
  config.HighPassCutoff[3] = 2.5f;
  config.FirTaps[3] = 64;
  CopyDeviceSettingsToAllSlots(&config, 3);
  for (int s = 0; s < SLOT_COUNT; ++s) {
    SCOPED_TRACE("slot " + std::to_string(s));
    EXPECT_EQ(config.SampleRate[s], 96000);
    EXPECT_EQ(config.SampleFormat[s], 1);
    EXPECT_FLOAT_EQ(config.BufferLength[s], 0.05f);
    EXPECT_EQ(config.BufferCount[s], 16);
    EXPECT_EQ(config.Differential[s], 1);
    EXPECT_EQ(config.HighPass[s], 1);
    EXPECT_FLOAT_EQ(config.HighPassCutoff[s], 2.5f);
    EXPECT_EQ(config.FirTaps[s], 64);
    // The flags other than 0x2 come from slot 3. Even slots had 0x2 clear and end with 0x208, odd
    // slots had it set and end with 0x20A; a plain copy would give 0x20A throughout.
    EXPECT_EQ(config.WlzhFlags[s], s == 3 ? 0x20A : 0x208 | (s % 2 ? 0x2 : 0)) << "own 'not slave' bit";
    EXPECT_EQ(config.CustomFilterFile[s], "f" + std::to_string(s) + ".flf");
    EXPECT_EQ(config.FirGain[s], s);
    EXPECT_EQ(config.FilterChannelMask[s], 0x100 + s);
  }
}

class DeviceNotes : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = gDeviceStates[1];
    savedMultichannel_ = gMultichannelFile;
    std::memset(&gDeviceStates[1], 0, sizeof gDeviceStates[1]);
    savedCutoff_ = gConfig.HighPassCutoff[4];
    std::memcpy(savedFile_, gConfig.CustomFilterFile[4], sizeof savedFile_);
    savedShift_ = gConfig.DecimationGainShift;
    // Device 1 takes its settings from slot 4. The two numbers differ, so a note that mixed them
    // up would show.
    gDeviceStates[1].ConfigSlot = 4;
    gDeviceStates[1].ChannelCount = 4;
    gDeviceStates[1].FilterMask = 0x0007;
    gDeviceStates[1].FirTaps = 64;
  }
  void TearDown() override {
    gDeviceStates[1] = saved_;
    gMultichannelFile = savedMultichannel_;
    gConfig.HighPassCutoff[4] = savedCutoff_;
    std::memcpy(gConfig.CustomFilterFile[4], savedFile_, sizeof savedFile_);
    gConfig.DecimationGainShift = savedShift_;
  }
  std::string Filter(int deviceChannel) {
    char text[DEVICE_NOTE_SIZE];
    // Filled with x, so that a note written without its terminator fails the comparison.
    std::memset(text, 'x', sizeof text);
    FormatInputFilterNote(1, deviceChannel, text);
    return text;
  }
  DeviceState saved_;
  int32_t savedMultichannel_;
  float savedCutoff_;
  char savedFile_[64];
  uint8_t savedShift_;
};

TEST_F(DeviceNotes, DecimationGain) {
  char text[DEVICE_NOTE_SIZE] = "old";
  gConfig.DecimationGainShift = 2;
  FormatDecimationNote(1, text);
  EXPECT_STREQ(text, "") << "not a decimated device";
  gDeviceStates[1].DeviceType = DECIMATED;
  FormatDecimationNote(1, text);
  // The gain is 1 shifted left by DecimationGainShift: 2 gives 4 and 0 gives 1.
  EXPECT_STREQ(text, "decimated;gain:4;");
  gConfig.DecimationGainShift = 0;
  FormatDecimationNote(1, text);
  EXPECT_STREQ(text, "decimated;gain:1;");
}

TEST_F(DeviceNotes, InputFilter) {
  gDeviceStates[1].HighPassOn = 1;
  gConfig.HighPassCutoff[4] = 2.5f;
  gMultichannelFile = 0;
  EXPECT_EQ(Filter(3), "channel_deselected_from_filtering;");
  EXPECT_EQ(Filter(2), "2500Hz;taps:64;") << "a filtered channel in separate files";
  gMultichannelFile = 1;
  // In a multichannel file the filter data stays and the channels with a clear mask bit are
  // listed, counted from 1. All 16 bits are gone through, also those beyond the device's four
  // channels, so 0x0007 gives 4 to 16.
  EXPECT_EQ(Filter(3), "2500Hz;taps:64;channels_deselected:4,5,6,7,8,9,10,11,12,13,14,15,16;");
  gDeviceStates[1].FilterMask = 0xFFFF;
  EXPECT_EQ(Filter(3), "2500Hz;taps:64;");
  // The cut-off is rounded to whole hertz: 0.7 and 0.251 kHz are a little less as floats.
  gConfig.HighPassCutoff[4] = 0.251f;
  EXPECT_EQ(Filter(0), "251Hz;taps:64;");
  gConfig.HighPassCutoff[4] = 0.7f;
  EXPECT_EQ(Filter(0), "700Hz;taps:64;");

  gMultichannelFile = 0;
  gDeviceStates[1].ChannelCount = 1;
  gDeviceStates[1].FilterMask = 0xFFFE;
  EXPECT_EQ(Filter(0), "700Hz;taps:64;") << "one channel is never deselected";

  gDeviceStates[1].HighPassOn = 0;
  gDeviceStates[1].CustomFilterOn = 1;
  gDeviceStates[1].FirTaps = 128;
  std::strcpy(gConfig.CustomFilterFile[4], ".MEMS.flf");
  gDeviceStates[1].FilterGain = 2.0f;
  EXPECT_EQ(Filter(0), ".MEMS.flf;gain:2;taps:128;");
  // A negative gain is written as A: and its amount, with one decimal: -1.54 gives A:1.5, while
  // 2.0 gives a plain 2.
  gDeviceStates[1].FilterGain = -1.54f;
  EXPECT_EQ(Filter(0), ".MEMS.flf;gain:A:1.5;taps:128;");
}

TEST(DeviceSampleCounts, EqualOnTheLow32Bits) {
  const DeviceState saved0 = gDeviceStates[0], saved1 = gDeviceStates[1], saved2 = gDeviceStates[2];
  const int32_t savedCount = gInputDeviceCount;
  // Only the first Devices counts are compared, so the 0 behind two devices in the last row plays
  // no part, and fewer than two devices are equal whatever they hold. 0x100000005 and 5 differ by
  // 2 to the power of 32 and pass as equal.
  struct { int Devices; uint64_t Counts[3]; int Equal; } cases[] = {
      {0, {1, 2, 3}, 1},
      {1, {1, 2, 3}, 1},
      {3, {7, 7, 7}, 1},
      {3, {7, 7, 8}, 0},
      {2, {7, 8, 9}, 0},
      {2, {0x100000005ull, 5, 0}, 1},
  };
  for (auto c : cases) {
    gInputDeviceCount = c.Devices;
    for (int d = 0; d < 3; ++d) gDeviceStates[d].SampleCount = c.Counts[d];
    EXPECT_EQ(AreDeviceSampleCountsEqual(), c.Equal) << c.Devices << " devices";
  }
  gDeviceStates[0] = saved0;
  gDeviceStates[1] = saved1;
  gDeviceStates[2] = saved2;
  gInputDeviceCount = savedCount;
}

}  // namespace
