#include "engine/levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/channel_state.h"
#include "engine/device_state.h"
#include "engine/digital_io.h"
#include "engine/labels.h"
#include "settings/trigger_flags.h"
#include "field/field_services.h"
#include "settings/configuration.h"
#include "settings/device_list.h"
#include "settings/settings_blocks.h"

namespace {

struct Scan {
  int16_t Min = 0, Max = 0, Rms = 0;
  int32_t Peak = 0, Marked = -1;
  uint8_t AnyMark = 9;
  uint8_t* FirstMark = nullptr;
  double Envelope = 0;
  int Overload = -1;
};

Scan Scan16(const std::vector<int16_t>& s, int invert = 0, const ScanRingPosition* ring = nullptr) {
  Scan r;
  r.Overload = ScanLevels16(s.data(), static_cast<int>(s.size()), &r.Min, &r.Max, &r.Peak, &r.Marked, &r.AnyMark,
                            ring, &r.FirstMark, invert, &r.Envelope, &r.Rms);
  return r;
}

Scan Scan8(const std::vector<uint8_t>& s) {
  Scan r;
  r.Overload = ScanLevels8(s.data(), static_cast<int>(s.size()), &r.Min, &r.Max, &r.Peak, &r.Envelope, &r.Rms);
  return r;
}

// Samples of `bytes` bytes (little-endian) whose top 16 bits are v; the lower bytes carry noise
// that must not show.
std::vector<uint8_t> Encode(const std::vector<int16_t>& v, int bytes) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < v.size(); ++i) {
    for (int b = 0; b < bytes - 2; ++b) out.push_back(static_cast<uint8_t>(0x5A + 37 * i + b));
    out.push_back(static_cast<uint8_t>(v[i] & 0xFF));
    out.push_back(static_cast<uint8_t>((v[i] >> 8) & 0xFF));
  }
  return out;
}

std::vector<int16_t> Decode(const std::vector<uint8_t>& bytes, int width) {
  std::vector<int16_t> out;
  for (size_t i = 0; i + width <= bytes.size(); i += width) out.push_back(ReadSample16(&bytes[i], width));
  return out;
}

}  // namespace

// One signal as 8-, 16-, 24- and 32-bit samples gives the same 16-bit figures (8-bit RMS is
// truncated in 8-bit units, so it may lie up to 255 below).
TEST(ScanLevels, SameSignalGivesSameFiguresAtEverySampleWidth) {
  std::vector<int16_t> signal;
  for (int i = 0; i < 200; ++i) signal.push_back(static_cast<int16_t>(256 * std::lround(100 * std::sin(i * 0.21))));
  signal[77] = -125 * 256;  // the extreme lies on the negative side
  Scan ref = Scan16(signal);
  EXPECT_EQ(ref.Min, -32000);
  EXPECT_EQ(ref.Max, 100 * 256);
  EXPECT_EQ(ref.Peak, 32000);
  EXPECT_EQ(ref.Overload, 0);
  for (int width : {2, 3, 4}) {
    SCOPED_TRACE(width);
    Scan r = Scan16(Decode(Encode(signal, width), width));
    EXPECT_EQ(r.Min, ref.Min);
    EXPECT_EQ(r.Max, ref.Max);
    EXPECT_EQ(r.Peak, ref.Peak);
    EXPECT_EQ(r.Rms, ref.Rms);
    EXPECT_EQ(r.Overload, ref.Overload);
  }
  std::vector<uint8_t> bytes8;
  for (int16_t v : signal) bytes8.push_back(static_cast<uint8_t>(v / 256 + 128));
  Scan r8 = Scan8(bytes8);
  EXPECT_EQ(r8.Min, ref.Min);
  EXPECT_EQ(r8.Max, ref.Max);
  EXPECT_EQ(r8.Peak, ref.Peak);
  EXPECT_EQ(r8.Overload, ref.Overload);
  EXPECT_LE(r8.Rms, ref.Rms);
  EXPECT_GT(r8.Rms, ref.Rms - 256);
  EXPECT_EQ(r8.Rms % 256, 0);
}

TEST(ScanLevels, OverloadStartsBeyond32000AtEitherEdge) {
  const struct {
    int16_t a, b;
    int overload;
  } cases16[] = {{0, 32000, 0}, {0, 32001, 1}, {-32000, 0, 0}, {-32001, 0, 1}, {-32768, 32767, 1}};
  for (const auto& c : cases16) EXPECT_EQ(Scan16({c.a, c.b}).Overload, c.overload) << c.a << " " << c.b;
  const struct {
    uint8_t v;
    int16_t level;
    int overload;
  } cases8[] = {{255, 32512, 1}, {254, 32256, 1}, {253, 32000, 0}, {3, -32000, 0}, {2, -32256, 1}, {0, -32768, 1}};
  for (const auto& c : cases8) {
    Scan r = Scan8(std::vector<uint8_t>(8, c.v));
    EXPECT_EQ(r.Overload, c.overload) << int(c.v);
    EXPECT_EQ(c.level > 0 ? r.Max : r.Min, c.level) << int(c.v);
  }
}

TEST(ScanLevels, PeakHoldsTheLargerOfItsInputAndTheFrame) {
  std::vector<int16_t> frame = {-300, 200};
  int16_t min, max, rms;
  int32_t marked;
  uint8_t any;
  double env = 0;
  int32_t peak = 1000;
  ScanLevels16(frame.data(), 2, &min, &max, &peak, &marked, &any, nullptr, nullptr, 0, &env, nullptr);
  EXPECT_EQ(peak, 1000);
  peak = 10;
  ScanLevels16(frame.data(), 2, &min, &max, &peak, &marked, &any, nullptr, nullptr, 0, &env, &rms);
  EXPECT_EQ(peak, 300);
  EXPECT_EQ(rms, 254);  // sqrt((90000 + 40000) / 2) = 254.95
}

// The RMS of a frame at the negative limit is 32768, one beyond the 16-bit range: it reads 32767.
TEST(ScanLevels, RmsAtTheNegativeLimitStaysInRange) {
  EXPECT_EQ(Scan16(std::vector<int16_t>(16, -32768)).Rms, 32767);
  EXPECT_EQ(Scan8(std::vector<uint8_t>(16, 0)).Rms, 32767);
  Scan empty = Scan16({});
  EXPECT_EQ(empty.Rms, 0);
  EXPECT_EQ(empty.Overload, 0);
  EXPECT_EQ(empty.Marked, 0);
}

TEST(ScanLevels, MarkedNeedsMoreThanFiveOrMoreThanAnEighth) {
  const struct {
    int count, marks, invert;
    int32_t marked;
    uint8_t any;
  } cases[] = {
      {16, 3, 0, 1, 1}, {16, 2, 0, 0, 1},  {40, 5, 0, 0, 1},    {40, 6, 0, 1, 1},
      {8, 1, 0, 0, 1},  {100, 0, 0, 0, 0}, {100, 100, 1, 1, 1}, {1, 1, 1, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " samples, " << c.marks << " marked, invert " << c.invert);
    // Unmarked samples carry the other bit value; the marked ones are spread over the frame.
    int unmarked = c.invert ? 0 : 1, mark = c.invert ? 1 : 0;
    std::vector<int16_t> s(c.count);
    for (int j = 0; j < c.count; ++j) s[j] = static_cast<int16_t>(200 * j - 3000) | unmarked;
    for (int k = 0; k < c.marks; ++k) {
      int j = k * c.count / std::max(c.marks, 1);
      s[j] = static_cast<int16_t>((s[j] & ~1) | mark);
    }
    Scan r = Scan16(s, c.invert);
    EXPECT_EQ(r.Marked, c.marked);
    EXPECT_EQ(r.AnyMark, c.any);
  }
  // A frame whose samples all end in 1 carries no mark; inverted, every sample is marked.
  std::vector<int16_t> odd(24, 1235);
  EXPECT_EQ(Scan16(odd).AnyMark, 0);
  EXPECT_EQ(Scan16(odd).Marked, 0);
  EXPECT_EQ(Scan16(odd, 1).Marked, 1);
}

TEST(ScanLevels, FirstMarkIsTheRingAddressOfTheFirstMarkedFrameAndIsKept) {
  uint8_t ring[256];
  std::vector<int16_t> s(20, 1);
  s[7] = 2;
  s[12] = 4;
  // Frames of four 16-bit channels, of three 24-bit channels and of two 32-bit channels.
  for (int frameBytes : {8, 9, 8 * 4}) {
    const ScanRingPosition at{ring + 10, frameBytes, ring, ring + sizeof ring};
    Scan r = Scan16(s, 0, &at);
    EXPECT_EQ(r.FirstMark, ring + (10 + frameBytes * 7) % sizeof ring) << frameBytes;
  }
  // A scan that starts near the ring's end goes on at its start.
  const ScanRingPosition nearEnd{ring + 240, 12, ring, ring + 252};
  EXPECT_EQ(Scan16(s, 0, &nearEnd).FirstMark, ring + (240 + 12 * 7 - 252));

  const ScanRingPosition at{ring, 8, ring, ring + sizeof ring};
  int16_t min, max;
  int32_t peak = 0, marked;
  uint8_t any;
  double env = 0;
  uint8_t* first = ring + 1;  // already set in this block
  ScanLevels16(s.data(), 20, &min, &max, &peak, &marked, &any, &at, &first, 0, &env, nullptr);
  EXPECT_EQ(first, ring + 1);
  // Without a first-mark output the scan still counts marks.
  ScanLevels16(s.data(), 20, &min, &max, &peak, &marked, &any, &at, nullptr, 0, &env, nullptr);
  EXPECT_EQ(any, 1);
}

TEST(ScanLevels, EnvelopeFollowsPowerFor16BitAndMagnitudeFor8Bit) {
  double saved = gEnvelopeSmoothing;
  gEnvelopeSmoothing = 0.0;
  Scan off = Scan16({1000, 1000});
  EXPECT_EQ(off.Envelope, 0.0);
  gEnvelopeSmoothing = 0.5;
  EXPECT_DOUBLE_EQ(Scan16({1000, 1000}).Envelope, 1000000.0 * 0.75);
  EXPECT_DOUBLE_EQ(Scan8({28, 28}).Envelope, 100.0 * 0.75);  // |28 - 128| = 100
  gEnvelopeSmoothing = saved;
}

TEST(LevelToDbfs, ZeroCountsAsAThousandth) {
  EXPECT_NEAR(LevelToDbfs(0), -150.3, 0.05);
  EXPECT_FLOAT_EQ(LevelToDbfs(32768), 0.0f);
  EXPECT_NEAR(LevelToDbfs(16384), -6.02, 0.01);
}

TEST(SortFloatsAscending, SortsLikeTheLibrary) {
  std::vector<float> v = {3.5f, -1.0f, 7.25f, 0.0f, 3.5f, -20.0f, 1e6f, 2.0f};
  std::vector<float> want = v;
  std::sort(want.begin(), want.end());
  SortFloatsAscending(v.data(), static_cast<int>(v.size()));
  EXPECT_EQ(v, want);
  SortFloatsAscending(v.data(), 0);
  SortFloatsAscending(nullptr, 0);
}

TEST(MergeChannelTriggerFlags, AnyChannelIsTheOrOfTheEight) {
  int32_t* table = gTriggerFlags + 152;
  for (int c = 0; c < 9; ++c) table[c] = 0;
  table[8] = 7;
  MergeChannelTriggerFlags();
  EXPECT_EQ(table[8], 0);
  table[2] = 2;
  table[7] = 4;
  MergeChannelTriggerFlags();
  EXPECT_EQ(table[8], 6);
  for (int c = 0; c < 9; ++c) table[c] = 0;
}

// Interval events note every channel's SamplesWritten at the opening change and clear the note
// once the closing change has labelled the recordings.
TEST(AddDigitalInputLabels, IntervalStartIsNotedAndClearedPerInput) {
  DiLabelSettings saved = gDiLabels;
  int32_t* current = gTriggerFlags + 152 + 34;
  int32_t* previous = gTriggerFlags + 80 + 34;
  gDiLabels = {1, 8, 2};
  for (int c = 0; c < CHANNEL_COUNT; ++c) gChannelStates[c].SamplesWritten = 1000 * (c + 1);
  current[3] = 1;
  previous[3] = 0;
  AddDigitalInputLabels();
  for (int c = 0; c < CHANNEL_COUNT; ++c) EXPECT_EQ(gDiLabelStarts[3][c], 1000 * (c + 1));
  EXPECT_EQ(gDiLabelStarts[2][0], 0);
  current[3] = 0;
  previous[3] = 1;
  AddDigitalInputLabels();
  for (int c = 0; c < CHANNEL_COUNT; ++c) EXPECT_EQ(gDiLabelStarts[3][c], 0);

  // Event type 3 opens on the falling change; only the selected input is looked at.
  gDiLabels = {1, 5, 3};
  current[3] = 0;
  previous[3] = 1;
  current[5] = 0;
  previous[5] = 1;
  AddDigitalInputLabels();
  EXPECT_EQ(gDiLabelStarts[3][0], 0);
  EXPECT_EQ(gDiLabelStarts[5][0], 1000);
  current[5] = 1;
  previous[5] = 0;
  AddDigitalInputLabels();
  EXPECT_EQ(gDiLabelStarts[5][0], 0);

  for (int n = 0; n < 8; ++n) current[n] = previous[n] = 0;
  for (int c = 0; c < CHANNEL_COUNT; ++c) gChannelStates[c].SamplesWritten = 0;
  gDiLabels = saved;
}

namespace {

// Digital-input changes label the open recordings of the active channels: point labels ('F')
// at the channel's written seconds, sections ('M') from the noted start to now.
struct Label {
  std::string start, end, text;
  char kind;
  bool operator==(const Label&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Label& l) {
  return out << "{" << l.start << ", " << l.end << ", \"" << l.text << "\", " << l.kind << "}";
}

class DigitalInputLabels : public ::testing::Test {
 protected:
  void SetUp() override {
    savedLabels_ = gDiLabels;
    savedConfig_ = new Configuration(gConfig);
    std::memcpy(savedStates_, gChannelStates, sizeof savedStates_);
    savedDevice_ = gDeviceStates[0];
    savedMultichannel_ = gMultichannelFile;
    std::memset(&gConfig, 0, sizeof gConfig);
    for (ChannelState& c : gChannelStates) std::memset(&c, 0, sizeof c);
    std::memset(gDiLabelStarts, 0, sizeof gDiLabelStarts);
    gMultichannelFile = 0;
    gDeviceStates[0].AssignedCount = 2;
    gConfig.SampleRate[0] = 48000;
    gConfig.SampleRate[1] = 250000;
    gConfig.ActualSampleRate[1] = 200000;  // the run rate counts where it is known
    // Channel 0 (slot 0) and channel 5 (slot 1) record; channel 2 is active but not
    // recording; channel 3 has a recording but is not active.
    for (int c : {0, 2, 5}) gConfig.Active[c] = 1;
    gConfig.DeviceSlot[5] = 1;
    for (int c : {0, 3, 5}) gChannelStates[c].RecordingOpen = 1;
    Written(48000, 100000);
  }
  void TearDown() override {
    for (int c = 0; c < CHANNEL_COUNT; ++c) FreeChannelLabels(c);
    for (int n = 0; n < 8; ++n) Current()[n] = Previous()[n] = 0;
    std::memcpy(gChannelStates, savedStates_, sizeof savedStates_);
    gConfig = *savedConfig_;
    delete savedConfig_;
    savedConfig_ = nullptr;
    gDeviceStates[0] = savedDevice_;
    gMultichannelFile = savedMultichannel_;
    gDiLabels = savedLabels_;
    std::memset(gDiLabelStarts, 0, sizeof gDiLabelStarts);
  }

  static int32_t* Current() { return gTriggerFlags + 152 + 34; }
  static int32_t* Previous() { return gTriggerFlags + 80 + 34; }
  static void Written(int32_t channel0, int32_t channel5) {
    gChannelStates[0].SamplesWritten = channel0;
    gChannelStates[3].SamplesWritten = channel0;
    gChannelStates[5].SamplesWritten = channel5;
  }
  // Input n goes from `from` to `to`, then the labels are added.
  static void Change(int n, int from, int to) {
    Previous()[n] = from;
    Current()[n] = to;
    AddDigitalInputLabels();
  }
  static std::string Field(const char* at, size_t size) {
    std::string text(at, size);
    const size_t end = text.find_last_not_of(std::string("\0 ", 2));
    return end == std::string::npos ? "" : text.substr(0, end + 1);
  }
  static std::vector<Label> Labels(int channel) {
    std::vector<Label> labels;
    const ChannelState& s = gChannelStates[channel];
    for (int i = 1; s.LabelBuffer && i <= s.LabelCount; ++i) {
      const char* line = static_cast<const char*>(s.LabelBuffer) + i * LABEL_LINE_SIZE;
      labels.push_back({Field(line, LABEL_TIME_FIELD), Field(line + 15, LABEL_TIME_FIELD),
                        Field(line + LABEL_TEXT_OFFSET, LABEL_TEXT_SIZE), line[LABEL_KIND_OFFSET]});
    }
    return labels;
  }
  static std::string Seconds(double t) {
    char text[32];
    std::snprintf(text, sizeof text, "%e", t);
    return text;
  }

  DiLabelSettings savedLabels_{};
  Configuration* savedConfig_ = nullptr;
  ChannelState savedStates_[CHANNEL_COUNT];
  DeviceState savedDevice_{};
  int32_t savedMultichannel_ = 0;
};

TEST_F(DigitalInputLabels, PointEventsOnTheirEdge) {
  struct Case {
    const char* what;
    int di, eventType;
    int input, from, to;
    const char* text;  // nullptr: no label
  } cases[] = {
      {"falling edge, type 0", 3, 0, 3, 1, 0, "DI"},
      {"rising edge, type 0", 3, 0, 3, 0, 1, nullptr},
      {"rising edge, type 1", 6, 1, 6, 0, 1, "DI"},
      {"falling edge, type 1", 6, 1, 6, 1, 0, nullptr},
      {"all inputs name the input", 8, 1, 6, 0, 1, "DI6"},
      {"all inputs, input 0", 9, 0, 0, 1, 0, "DI0"},
      {"another input than the selected one", 2, 1, 6, 0, 1, nullptr},
      {"no change", 3, 1, 3, 1, 1, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TearDown();
    SetUp();
    gDiLabels = {1, k.di, k.eventType};
    Change(k.input, k.from, k.to);
    if (!k.text) {
      for (int c = 0; c < CHANNEL_COUNT; ++c) EXPECT_TRUE(Labels(c).empty()) << c;
      continue;
    }
    EXPECT_EQ(Labels(0), (std::vector<Label>{{Seconds(1.0), Seconds(-1.0), k.text, 'F'}}));
    EXPECT_EQ(Labels(5), (std::vector<Label>{{Seconds(0.5), Seconds(-1.0), k.text, 'F'}}));
    EXPECT_TRUE(Labels(2).empty()) << "active, not recording";
    EXPECT_TRUE(Labels(3).empty()) << "recording, not active";
  }
}

TEST_F(DigitalInputLabels, SectionsRunFromTheNotedStart) {
  struct Case {
    const char* what;
    int eventType;
    int opening, closing;  // the state before the opening change and after the closing one
  } cases[] = {
      {"type 2: rise opens, fall closes", 2, 0, 0},
      {"type 3: fall opens, rise closes", 3, 1, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TearDown();
    SetUp();
    gDiLabels = {1, 4, k.eventType};
    Change(4, k.opening, !k.opening);  // noted at 1 s and 0.5 s
    EXPECT_TRUE(Labels(0).empty());
    Written(120000, 300000);
    Change(4, !k.closing, k.closing);
    EXPECT_EQ(Labels(0), (std::vector<Label>{{Seconds(1.0), Seconds(2.5), "DI", 'M'}}));
    EXPECT_EQ(Labels(5), (std::vector<Label>{{Seconds(0.5), Seconds(1.5), "DI", 'M'}}));
    EXPECT_EQ(gDiLabelStarts[4][0], 0);
    // A closing change without a noted start begins the section at 0 s.
    Written(144000, 300000);
    Change(4, !k.closing, k.closing);
    ASSERT_EQ(Labels(0).size(), 2u);
    EXPECT_EQ(Labels(0).back(), (Label{Seconds(0.0), Seconds(3.0), "DI", 'M'}));
  }
}

TEST_F(DigitalInputLabels, MultichannelFileCountsFramesOfTheDevice) {
  // One file holds the device's two channels: SamplesWritten counts both.
  gMultichannelFile = 1;
  gDiLabels = {1, 1, 1};
  Change(1, 0, 1);
  EXPECT_EQ(Labels(0), (std::vector<Label>{{Seconds(0.5), Seconds(-1.0), "DI", 'F'}}));
}

}  // namespace
