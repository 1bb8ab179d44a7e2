/*
 * Checks the two validators that accept or refuse settings before processing:
 * CheckProcessingSettings for the configuration and CheckDeviceProcessingValues for one device's
 * run values. Both tables work alike: each case starts from values that pass, changes as little as
 * needed, and names a fragment of the expected refusal, or null for acceptance. The validators
 * also read global state, gTriggerLogicSettings and gDeviceStates, so the loops rebuild it before
 * each case and zero it at the end.
 */
#include "engine/processing_checks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/device_state.h"
#include "settings/settings_blocks.h"

namespace {

// Only channel 0 is active. It uses slot 2, so SampleRate[2] is the one rate that has to be valid;
// the zeroed rates of the other slots are accepted because no active channel uses them.
Configuration MakeGoodConfiguration() {
  Configuration c;
  std::memset(&c, 0, sizeof c);
  c.FftLength = 256;
  c.Overlap = 4;
  c.Enlarge = 1;
  c.Active[0] = 1;
  c.DeviceSlot[0] = 2;
  c.SampleRate[2] = 48000;
  return c;
}

struct ConfigCase {
  const char* Name;
  // Edits the case's own copy of the configuration; the gate cases ignore it and set
  // gTriggerLogicSettings instead.
  std::function<void(Configuration&)> Change;
  const char* Refusal;  // part of the message; null: accepted
};

TEST(ProcessingChecks, ConfigurationValues) {
  // The FFT cases bracket the accepted range from both sides: 64 and 4096 pass, while 32 and 8192
  // are powers of two and still refused. Slot 11 equals SLOT_COUNT, the first index past the
  // table.
  const std::vector<ConfigCase> cases = {
      {"good", [](Configuration&) {}, nullptr},
      {"smallest FFT", [](Configuration& c) { c.FftLength = 64; }, nullptr},
      {"largest FFT", [](Configuration& c) { c.FftLength = 4096; }, nullptr},
      {"FFT not a power of two", [](Configuration& c) { c.FftLength = 300; }, "FFT size 300"},
      {"FFT too small", [](Configuration& c) { c.FftLength = 32; }, "FFT size 32"},
      {"FFT too large", [](Configuration& c) { c.FftLength = 8192; }, "FFT size 8192"},
      {"FFT zero", [](Configuration& c) { c.FftLength = 0; }, "FFT size 0"},
      {"FFT negative", [](Configuration& c) { c.FftLength = -256; }, "FFT size -256"},
      {"overlap 8", [](Configuration& c) { c.Overlap = 8; }, nullptr},
      {"overlap 0", [](Configuration& c) { c.Overlap = 0; }, "overlap code 0"},
      {"overlap 3", [](Configuration& c) { c.Overlap = 3; }, "overlap code 3"},
      {"overlap 16", [](Configuration& c) { c.Overlap = 16; }, "overlap code 16"},
      {"enlarge 0", [](Configuration& c) { c.Enlarge = 0; }, "enlargement 0"},
      {"zero rate of the active channel's slot", [](Configuration& c) { c.SampleRate[2] = 0; }, "sample rate 0"},
      {"negative rate", [](Configuration& c) { c.SampleRate[2] = -22050; }, "sample rate -22050"},
      {"zero rate of an unused slot", [](Configuration& c) { c.SampleRate[3] = 0; }, nullptr},
      {"placeholder slot", [](Configuration& c) { c.DeviceSlot[0] = DEVICE_SLOT_LAST; }, "device slot 252"},
      {"slot beyond the table", [](Configuration& c) { c.DeviceSlot[0] = SLOT_COUNT; }, "device slot 11"},
      {"inactive channel with a bad slot", [](Configuration& c) { c.DeviceSlot[5] = 255; }, nullptr},
      {"source channel of an active channel has a bad slot",
       [](Configuration& c) {
         // Sources count channels from 1, so 6 means index 5, whose slot the next line breaks.
         // Channel index 5 is itself inactive, and the case above accepts it with the same bad
         // slot, so only its use as a source causes the refusal.
         c.TriggerSource[0] = 6;  // "level of" channel 6
         c.DeviceSlot[5] = 255;
       },
       "Channel 6 has no input device"},
      {"unknown trigger source", [](Configuration& c) { c.TriggerSource[0] = 66; }, "trigger source 66"},
      {"last trigger source", [](Configuration& c) { c.TriggerSource[0] = 65; }, nullptr},
      {"unknown gate source", [](Configuration&) { gTriggerLogicSettings.triggerand2 = 70; }, "AND gate"},
      {"negative gate source", [](Configuration&) { gTriggerLogicSettings.triggerand = -1; }, "AND gate"},
  };
  for (const ConfigCase& t : cases) {
    SCOPED_TRACE(t.Name);
    // Must come before Change, which may set these globals; otherwise one gate case would leak
    // into the next.
    gTriggerLogicSettings.triggerand = 0;
    gTriggerLogicSettings.triggerand2 = 0;
    Configuration c = MakeGoodConfiguration();
    t.Change(c);
    // Old text in the buffer shows that acceptance really empties the message.
    char message[256] = "stale";
    int ok = CheckProcessingSettings(c, message, sizeof message);
    if (t.Refusal) {
      EXPECT_EQ(ok, 0);
      EXPECT_NE(std::string(message).find(t.Refusal), std::string::npos) << message;
    } else {
      EXPECT_EQ(ok, 1);
      EXPECT_STREQ(message, "");
    }
  }
  gTriggerLogicSettings.triggerand = 0;
  gTriggerLogicSettings.triggerand2 = 0;
}

// The size passed is 8 although the array has 12 bytes: seven characters and the terminator fill
// indexes 0 to 7, and index 8 must keep its 'x'.
TEST(ProcessingChecks, MessageIsCutToItsBuffer) {
  Configuration c = MakeGoodConfiguration();
  c.FftLength = 300;
  char message[12];
  std::memset(message, 'x', sizeof message);
  EXPECT_EQ(CheckProcessingSettings(c, message, 8), 0);
  EXPECT_EQ(std::strlen(message), 7u);
  EXPECT_EQ(message[8], 'x');
}

struct DeviceCase {
  const char* Name;
  // Takes both objects because the check compares the device's values with the channels' inputs in
  // the configuration.
  std::function<void(DeviceState&, Configuration&)> Change;
  const char* Refusal;
};

TEST(ProcessingChecks, DeviceRunValues) {
  static uint8_t ring[4 * 256 * 4];
  const std::vector<DeviceCase> cases = {
      {"good", [](DeviceState&, Configuration&) {}, nullptr},
      {"zero bytes per sample", [](DeviceState& d, Configuration&) { d.BytesPerSample = 0; }, "0 bytes per sample"},
      {"five bytes per sample", [](DeviceState& d, Configuration&) { d.BytesPerSample = 5; }, "5 bytes per sample"},
      {"no channels", [](DeviceState& d, Configuration&) { d.ChannelCount = 0; }, "no channels"},
      {"no assigned channel", [](DeviceState& d, Configuration&) { d.AssignedCount = 0; }, "serves 0 channels"},
      {"too many assigned", [](DeviceState& d, Configuration&) { d.AssignedCount = 9; }, "serves 9 channels"},
      {"unknown listed channel", [](DeviceState& d, Configuration&) { d.ChannelList[1] = 8; }, "unknown channel 9"},
      {"input beyond the device", [](DeviceState&, Configuration& c) { c.DeviceChannel[1] = 2; }, "input 3 of device 4"},
      // A board's task holds its inputs in list order, whatever their numbers.
      {"board channel on ai3 alone", [](DeviceState& d, Configuration& c) {
         // Input number 3 exceeds the channel count of 1, yet passes: for a board the input's
         // place in the list matters, not its number. The case before this one has input index 2
         // refused on a device of the default type with two channels.
         d.DeviceType = NI_DAQMX;
         d.ChannelCount = 1;
         d.AssignedCount = 1;
         c.DeviceChannel[0] = 3;
       }, nullptr},
      {"board ai0 with ai3", [](DeviceState& d, Configuration& c) {
         d.DeviceType = NI_DAQMX;
         c.DeviceChannel[1] = 3;
       }, nullptr},
      {"two board channels on one input", [](DeviceState& d, Configuration& c) {
         // Both channels read input 0, so a single device channel is enough for two assigned ones.
         d.DeviceType = NI_DAQMX;
         d.ChannelCount = 1;
         c.DeviceChannel[1] = 0;
       }, nullptr},
      {"board input left out of the task", [](DeviceState& d, Configuration& c) {
         // The list now reads inputs 0, 0 and 3 while ChannelCount stays 2. The first two entries
         // both name input 0, and ai3 comes third.
         d.DeviceType = NI_DAQMX;
         d.AssignedCount = 3;
         d.ChannelList[2] = 2;
         c.DeviceChannel[1] = 0;
         c.DeviceChannel[2] = 3;
       }, "input ai3"},
      {"zero step", [](DeviceState& d, Configuration&) { d.StepBytes = 0; }, "step of 0 bytes"},
      {"step not whole frames", [](DeviceState& d, Configuration&) { d.StepBytes = 258; }, "step of 258 bytes"},
      {"zero block size", [](DeviceState& d, Configuration&) { d.BufferBytes = 0; }, "block size of 0"},
      {"no ring", [](DeviceState& d, Configuration&) { d.RingStart = nullptr; }, "ring"},
      {"ring size disagrees", [](DeviceState& d, Configuration&) { d.RingBytes -= 4; }, "ring"},
      {"ring not whole frames", [](DeviceState& d, Configuration&) {
         // End and size shrink together so that they still agree and only the frame check can
         // refuse: 4094 bytes do not divide by the 4-byte frame.
         d.RingEnd -= 2;
         d.RingBytes -= 2;
       }, "not a whole number of frames"},
      {"ring shorter than a frame: read wrapped, not refused", [](DeviceState&, Configuration& c) { c.FftLength = 4096; },
       nullptr},
      {"no step time", [](DeviceState& d, Configuration&) { d.AvailableTimeMs = 0.0f; }, "lasts no time"},
      {"no such device", [](DeviceState&, Configuration&) {}, "does not exist"},
  };
  for (const DeviceCase& t : cases) {
    SCOPED_TRACE(t.Name);
    Configuration c = MakeGoodConfiguration();
    c.Active[1] = 1;
    c.DeviceSlot[1] = 2;
    c.DeviceChannel[1] = 1;
    // Messages count devices from 1, so index 3 appears as "device 4".
    DeviceState& d = gDeviceStates[3];
    std::memset(&d, 0, sizeof d);
    d.RingStart = ring;
    d.RingEnd = ring + sizeof ring;
    d.RingBytes = sizeof ring;
    // These values fit together: two channels of 2 bytes make a 4-byte frame, the 4096-byte ring
    // holds 1024 frames, and a step of 256 bytes is 64 frames, about 1.3 ms at 48000 Hz.
    d.BytesPerSample = 2;
    d.ChannelCount = 2;
    d.AssignedCount = 2;
    d.ChannelList[0] = 0;
    d.ChannelList[1] = 1;
    d.StepBytes = 256;
    d.BufferBytes = 1024;
    d.AvailableTimeMs = 1.3f;
    t.Change(d, c);
    // This case is picked by its name, as its Change does nothing; renaming it in the table alone
    // would test device 3 and get no refusal. DEVICE_STATE_COUNT is the first index past the
    // states.
    int device = std::string(t.Name) == "no such device" ? DEVICE_STATE_COUNT : 3;
    char message[256] = "stale";
    int ok = CheckDeviceProcessingValues(device, c, message, sizeof message);
    if (t.Refusal) {
      EXPECT_EQ(ok, 0);
      EXPECT_NE(std::string(message).find(t.Refusal), std::string::npos) << message;
    } else {
      EXPECT_EQ(ok, 1) << message;
    }
  }
  // Drops the pointers into the local ring and leaves the shared state zeroed for later tests.
  std::memset(&gDeviceStates[3], 0, sizeof gDeviceStates[3]);
}

}  // namespace
