// What starting an INES board tells the driver: the analog parameter block byte by byte, the
// channel code of a scan, and the device names built from the board name.
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "legacy/drivers/ines_params.h"

namespace {

int32_t Int32At(const uint8_t* block, int offset) {
  int32_t v;
  std::memcpy(&v, block + offset, 4);
  return v;
}

double Float64At(const uint8_t* block, int offset) {
  double v;
  std::memcpy(&v, block + offset, 8);
  return v;
}

TEST(InesParams, ChannelCodeIsFirstTimesHundredPlusLast) {
  struct Case {
    int First, Count;
    int32_t Code;
  };
  const Case cases[] = {{2, 2, 304}, {0, 1, 1}, {5, 1, 6}, {0, 8, 108}, {3, 5, 408}};
  for (const Case& c : cases) EXPECT_EQ(InesChannelCode(c.First, c.Count), c.Code) << c.First << "+" << c.Count;
}

TEST(InesParams, AnalogParameterBlock) {
  struct Case {
    InesAnalogSetup Setup;
    int32_t Code;
    double Low;
    int32_t Mode;
  };
  const Case cases[] = {
      {{2, 2, 44100.0, 10000, false}, 304, -10.0, 5},
      {{0, 1, 500000.0, 625, true}, 1, -0.625, 9},
      {{1, 7, 123456.0, 2500, false}, 208, -2.5, 5},
  };
  for (const Case& c : cases) {
    uint8_t block[96];
    std::memset(block, 0xEE, sizeof block);
    FillInesAnalogParams(block, c.Setup);
    EXPECT_EQ(Int32At(block, 0), 1000);
    EXPECT_EQ(Int32At(block, 4), c.Code);
    EXPECT_EQ(Float64At(block, 8), c.Setup.SampleRate);
    EXPECT_EQ(Float64At(block, 20), c.Low) << "input range in volts, low end";
    EXPECT_EQ(Float64At(block, 28), -c.Low);
    EXPECT_EQ(Int32At(block, 36), c.Mode);
    EXPECT_EQ(Float64At(block, 48), 0.0);
    EXPECT_EQ(Float64At(block, 56), 1.0);
    EXPECT_EQ(Int32At(block, 64), 0);
    EXPECT_EQ(Float64At(block, 72), -10.0);
    EXPECT_EQ(Int32At(block, 80), 0);
    EXPECT_EQ(Int32At(block, 84), 0);
    // The gaps between the fields keep what the driver had there.
    for (int gap : {16, 17, 18, 19, 40, 41, 42, 43, 44, 45, 46, 47, 68, 69, 70, 71, 88, 95})
      EXPECT_EQ(block[gap], 0xEE) << "byte " << gap;
  }
}

TEST(InesParams, TrimBlanksAndDeviceNames) {
  struct Case {
    const char* Text;
    const char* Trimmed;
  };
  const Case cases[] = {{"  PCI516  ", "PCI516"}, {"        ", ""}, {"", ""}, {"A B", "A B"}, {"X ", "X"}, {" X", "X"}};
  for (const Case& c : cases) {
    char text[32];
    std::strcpy(text, c.Text);
    TrimBlanks(text);
    EXPECT_STREQ(text, c.Trimmed) << "'" << c.Text << "'";
  }
  EXPECT_EQ(InesDeviceName("PCI516  ", "ADC"), "PCI516 ADC");
  EXPECT_EQ(InesDeviceName(" USB16  ", "DIO"), "USB16 DIO");
  // The driver fills at most eight characters; anything behind them is not part of the name.
  EXPECT_EQ(InesDeviceName("ABCDEFGHIJ", "ADC"), "ABCDEFGH ADC");
}

}  // namespace
