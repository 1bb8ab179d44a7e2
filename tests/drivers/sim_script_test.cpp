/*
 * Checks that script text becomes the intended devices, signals and forced errors, and that
 * mistakes are refused with a usable message. The first test looks at the built-in script; the
 * others hand text to ParseSimScript, which fills a SimScript and, on failure, an error string
 * that is matched by substring. Devices and error lists are tested for size with ASSERT before
 * they are indexed, so a wrong count ends the test instead of reading past the vector.
 */
#include "tools/nicaiu_sim/sim_script.h"

#include <gtest/gtest.h>

TEST(SimScript, DefaultIsOneDeviceWithEightInputsAndLines) {
  SimScript script = MakeDefaultSimScript();
  ASSERT_EQ(script.Devices.size(), 1u);
  const SimDeviceConfig& dev1 = script.Devices[0];
  EXPECT_EQ(dev1.AiCount, 8);
  EXPECT_EQ(dev1.DiLines, 8);
  EXPECT_EQ(dev1.DoLines, 8);
  EXPECT_EQ(dev1.Signals.size(), 8u);
  EXPECT_EQ(dev1.DiState, 0xFFu);  // inputs are active low: all inactive
  EXPECT_LT(dev1.StallStart, 0);
}

TEST(SimScript, ReadsDevicesSignalsStallsAndErrors) {
  const char* text =
      "; two boards\n"
      "[Devices]\n"
      "count=2\n"
      "[dev2/AI3]            ; channel section before its device's keys\n"
      "signal=burst\n"
      "frequency=40000\n"
      "amplitude=0.8\n"
      "length=0.005\n"
      "interval=0.25\n"
      "start=0.1\n"
      "[Dev2]\n"
      "ai = 4\n"
      "category=14644\n"
      "maxrate=250000\n"
      "dilines=4\n"
      "di=0x0E\n"
      "stall=1.5 2\n"
      "overflow=4.25\n"
      "aocapture=C:\\out\\ao.raw\n"
      "aibuffer=2500\n"
      "[Dev1/ai0]\n"
      "signal=sine\n"
      "noise=0.01\n"
      "[Errors]\n"
      "ReadBinaryI16=-209100 5 1\n"
      "DAQmxStartTask=-50103\n";
  SimScript script;
  std::string error;
  ASSERT_TRUE(ParseSimScript(text, &script, &error)) << error;
  ASSERT_EQ(script.Devices.size(), 2u);

  // The [dev2/AI3] section precedes ai=4, so setting the channel count must keep the burst already
  // stored at index 3. Section names match in any case: [dev2/AI3] and [Dev2] reach the same
  // device.
  const SimDeviceConfig& dev2 = script.Devices[1];
  EXPECT_EQ(dev2.AiCount, 4);
  EXPECT_EQ(dev2.Signals.size(), 4u);
  EXPECT_EQ(dev2.ProductCategory, 14644);
  EXPECT_DOUBLE_EQ(dev2.MaxRate, 250000.0);
  EXPECT_EQ(dev2.DiState, 0x0Eu);
  // One stall value carries two numbers, start then length; a lone number is refused in the last
  // test.
  EXPECT_DOUBLE_EQ(dev2.StallStart, 1.5);
  EXPECT_DOUBLE_EQ(dev2.StallLength, 2.0);
  EXPECT_DOUBLE_EQ(dev2.OverflowAt, 4.25);
  EXPECT_LT(script.Devices[0].OverflowAt, 0);  // none
  EXPECT_EQ(dev2.AoCaptureFile, "C:\\out\\ao.raw");
  EXPECT_EQ(dev2.AiBufferScans, 2500u);
  EXPECT_EQ(script.Devices[0].AiBufferScans, 0u);  // none: the task's own count
  const SimSignal& burst = dev2.Signals[3];
  EXPECT_EQ(burst.Kind, SIM_SIGNAL_BURST);
  EXPECT_DOUBLE_EQ(burst.Frequency, 40000.0);
  EXPECT_DOUBLE_EQ(burst.Amplitude, 0.8);
  EXPECT_DOUBLE_EQ(burst.BurstLength, 0.005);
  EXPECT_DOUBLE_EQ(burst.BurstInterval, 0.25);
  EXPECT_DOUBLE_EQ(burst.BurstStart, 0.1);

  const SimSignal& sine = script.Devices[0].Signals[0];
  EXPECT_EQ(sine.Kind, SIM_SIGNAL_SINE);
  EXPECT_DOUBLE_EQ(sine.Frequency, 1000.0);  // defaults fill what the script leaves out
  EXPECT_DOUBLE_EQ(sine.Noise, 0.01);

  ASSERT_EQ(script.Errors.size(), 2u);
  // Function names may be written with or without the DAQmx prefix; both are stored with it.
  EXPECT_EQ(script.Errors[0].Function, "DAQmxReadBinaryI16");
  EXPECT_EQ(script.Errors[0].Code, -209100);
  EXPECT_EQ(script.Errors[0].FirstCall, 5u);
  EXPECT_EQ(script.Errors[0].CallCount, 1u);
  EXPECT_EQ(script.Errors[1].Function, "DAQmxStartTask");
  // Only the code was given here, so the first call falls back to 1 and the call count to 0.
  EXPECT_EQ(script.Errors[1].FirstCall, 1u);
  EXPECT_EQ(script.Errors[1].CallCount, 0u);
}

TEST(SimScript, DeviceCountFollowsSectionsWithoutACountKey) {
  SimScript script;
  std::string error;
  // The highest device number sets the count: [Dev3] alone also creates devices 1 and 2.
  ASSERT_TRUE(ParseSimScript("[Dev3]\nai=2\n", &script, &error)) << error;
  EXPECT_EQ(script.Devices.size(), 3u);
  // The same script object is parsed into again, so the three earlier devices must be replaced,
  // not added to.
  ASSERT_TRUE(ParseSimScript("", &script, &error));
  EXPECT_EQ(script.Devices.size(), 1u);
  // An explicit zero is kept, unlike a missing count, which gives one device.
  ASSERT_TRUE(ParseSimScript("[Devices]\ncount=0\n", &script, &error));
  EXPECT_TRUE(script.Devices.empty());
}

TEST(SimScript, RejectsMistakesWithTheirLine) {
  struct Case {
    const char* Text;
    const char* Message;
  };
  const Case cases[] = {
      {"[Dev1]\nrate=5\n", "line 2: unknown key"},
      {"[Dev1]\nai=many\n", "line 2: bad channel count"},
      {"[Devices]\ncount=1\n[Dev2]\nai=1\n", "line 4: [dev2] is beyond the device count"},
      {"[Dev1]\nai=2\n[Dev1/ai2]\nsignal=sine\n", "line 4: [dev1/ai2] is beyond the device's inputs"},
      {"[Dev1/ai0]\nsignal=square\n", "line 2: unknown signal"},
      {"[Dev1/ai0]\ninterval=0\n", "line 2: bad interval"},
      {"[Dev1/ai0]\nsignal=wav\n", "signal=wav needs file="},
      {"[Dev1]\nstall=1\n", "line 2: stall needs"},
      {"[Dev1]\noverflow=-1\n", "line 2: overflow needs a time"},
      {"[Dev1]\noverflow=soon\n", "line 2: overflow needs a time"},
      {"[Dev1]\naibuffer=0\n", "line 2: bad input buffer size"},
      {"[Errors]\nReadRaw=-1\n", "line 2: unknown function"},
      {"[Errors]\nStartTask=5\n", "line 2: expected a negative code"},
      {"[Network]\nhost=x\n", "line 2: unknown section"},
      {"ai=8\n", "line 1: expected key=value in a section"},
      {"[Dev1\n", "line 1: bad section"},
  };
  for (const Case& c : cases) {
    SimScript script;
    std::string error;
    EXPECT_FALSE(ParseSimScript(c.Text, &script, &error)) << c.Text;
    EXPECT_NE(error.find(c.Message), std::string::npos) << c.Text << " gave: " << error;
  }
}
