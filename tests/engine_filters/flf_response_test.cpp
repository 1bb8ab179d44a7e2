#include "engine/flf_response.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Parsed {
  int pairs;
  std::unique_ptr<FlfResponse> r;
};

Parsed Parse(const std::string& text, double rate = 48000) {
  Parsed p{0, std::make_unique<FlfResponse>()};
  p.pairs = ParseFlfResponse(text.data(), text.size(), rate, p.r.get());
  return p;
}

std::string Pairs(int count, const char* gain = "1") {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::to_string(10 + i * 40) + " " + gain + "\n";
  return text;
}

TEST(FlfResponse, PairsScaleAndWarning) {
  struct Case {
    const char* name;
    std::string text;
    int pairs, decibels, truncated, code;
    double peak, minimum;
  } cases[] = {
      {"factors", "1000 1\n10000 2\n20000 4\n", 3, 0, 0, 40, 4, 1},
      {"tabs and commas", "1000\t1,0\r\n10000\t2,0\r\n20000\t4,0\r\n", 3, 0, 0, 40, 4, 1},
      {"one zero gain makes dB", "1000 0\n10000 6\n20000 12\n", 3, 1, 0, 39, std::pow(10, 0.6), 1},
      {"a negative gain makes dB", "1000 -20\n10000 0\n20000 3\n", 3, 1, 0, 141, std::pow(10, 0.15), 0.1},
      {"pairs above the Nyquist frequency do not count", "1000 1\n10000 2\n30000 100\n", 3, 0, 0, 20, 2, 1},
      {"ratio of 40 or more gives code 1", "1000 1\n20000 40\n", 2, 0, 0, 1, 40, 1},
      {"a frequency without its gain is dropped", "1000 1\n2000 3\n5000", 2, 0, 0, 30, 3, 1},
      {"trailing blanks", "1000 1\n2000 3\n \t\r\n", 2, 0, 0, 30, 3, 1},
      {"a header word drops its pair", "Hz gain\n1000 1\n2000 2\n", 2, 0, 0, 20, 2, 1},
      {"exactly 512 pairs", Pairs(512), 512, 0, 0, 10, 1, 1},
      {"513 pairs", Pairs(513), 512, 0, 1, 10, 1, 1},
      {"all in dB below zero", Pairs(4, "-6"), 4, 1, 0, 10, std::pow(10, -0.3), std::pow(10, -0.3)},
  };
  for (const Case& c : cases) {
    Parsed p = Parse(c.text);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(p.pairs, c.pairs);
    EXPECT_EQ(p.r->PairCount, c.pairs);
    EXPECT_EQ(p.r->PointCount, c.pairs + 3);
    EXPECT_EQ(p.r->Decibels, c.decibels);
    EXPECT_EQ(p.r->Truncated, c.truncated);
    EXPECT_EQ(p.r->GainCode, c.code);
    EXPECT_NEAR(p.r->Peak, c.peak, 1e-5);
    EXPECT_NEAR(p.r->Minimum, c.minimum, 1e-5);
  }
}

TEST(FlfResponse, TabsAndDecimalCommasReadAsBlanksAndPoints) {
  Parsed a = Parse("1000.5 0.25\n2000.75 1.5\n");
  Parsed b = Parse("1000,5\t0,25\r\n2000,75\t1,5");
  ASSERT_EQ(a.pairs, 2);
  ASSERT_EQ(b.pairs, 2);
  for (int i = 0; i < a.r->PointCount; ++i) {
    EXPECT_EQ(a.r->Frequency[i], b.r->Frequency[i]) << i;
    EXPECT_EQ(a.r->Gain[i], b.r->Gain[i]) << i;
  }
  EXPECT_FLOAT_EQ(a.r->Frequency[2], 1000.5f);
  EXPECT_FLOAT_EQ(a.r->Gain[3], 1.5f);
}

TEST(FlfResponse, LeadingAndClosingPoints) {
  struct Case {
    std::string text;
    float zero;
  } cases[] = {{"500 1\n2000 2\n", 0.0f}, {"500 -3\n2000 0\n", -200.0f}};
  for (const Case& c : cases) {
    Parsed p = Parse(c.text, 96000);
    ASSERT_EQ(p.pairs, 2);
    EXPECT_EQ(p.r->Frequency[0], 0.0f);
    EXPECT_EQ(p.r->Gain[0], c.zero);
    EXPECT_FLOAT_EQ(p.r->Frequency[1], 499.99f);
    EXPECT_EQ(p.r->Gain[1], c.zero);
    EXPECT_EQ(p.r->Frequency[4], 48000.0f);
    EXPECT_EQ(p.r->Gain[4], c.zero);
  }
}

TEST(FlfResponse, BadTextGivesNoTableAndReadsNoFurtherThanItsBytes) {
  struct Case {
    const char* name;
    std::string text;
    int pairs, truncated;
  } cases[] = {
      {"empty", "", 0, 0},
      {"blanks", " \r\n\t ", 0, 0},
      {"garbage", "abc def ghi jkl", 0, 0},
      {"binary", std::string("\x01\xff\xfe\x80\x7f", 5), 0, 0},
      {"not finite", "inf 1\nnan 2\n1e999 3\n", 0, 0},
      {"a frequency alone", "1000", 0, 0},
      // Longer than the read: only the first 8192 bytes count, and the warning is due.
      {"oversized", std::string(8000, ' ') + "1000 1\n2000 2\n" + std::string(500, ' ') + "3000 3\n", 2, 1},
      {"exactly the read", std::string(8192 - 11, ' ') + "1000 1\n2 2\n", 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Parsed p = Parse(c.text);
    EXPECT_EQ(p.pairs, c.pairs);
    EXPECT_EQ(p.r->Truncated, c.truncated);
  }
  // The text is not read past its length even without a terminator.
  std::vector<char> cut = {'1', '0', '0', '0', ' ', '5'};
  auto r = std::make_unique<FlfResponse>();
  EXPECT_EQ(ParseFlfResponse(cut.data(), 5, 48000, r.get()), 0);
  EXPECT_EQ(ParseFlfResponse(cut.data(), 6, 48000, r.get()), 1);
}

TEST(FlfResponse, BinGainsInterpolateAndScaleByThePeak) {
  // Factors: 0 at 0 Hz up to 1000 Hz, then 2 rising to 4 from 1 kHz to 3 kHz at 8 kHz / 16 bins.
  Parsed p = Parse("1000 2\n3000 4\n", 8000);
  std::vector<float> g(16, -1.0f);
  FillFlfBinGains(*p.r, 16, 8000, g.data());
  // Bin i is i x 500 Hz; point 1 sits at 999.99 Hz with gain 0, point 4 at 4000 Hz with gain 0.
  // Divided by the peak of 4.
  EXPECT_NEAR(g[1], 0.0, 1e-4);                  // 500 Hz, between 0 and 999.99 Hz at 0
  EXPECT_NEAR(g[2], 0.5, 1e-4);                  // 1000 Hz: 2 / 4
  EXPECT_NEAR(g[4], 0.75, 1e-4);                 // 2000 Hz: 3 / 4
  EXPECT_NEAR(g[6], 1.0, 1e-4);                  // 3000 Hz
  EXPECT_NEAR(g[7], 0.5, 1e-4);                  // 3500 Hz: halfway to 0 at 4000 Hz
  EXPECT_NEAR(g[8], g[7], 1e-6);                 // n/2 takes the last bin
  for (int i = 1; i < 8; ++i) EXPECT_EQ(g[i], g[16 - i]) << i;
  EXPECT_EQ(g[0], 0.0f);                         // bin 1 lay after point 0: DC is point 0's zero

  // dB: 0 dB everywhere; DC takes the point before the one bin 1 found, converted.
  Parsed d = Parse("10 0\n4000 0\n", 8000);
  FillFlfBinGains(*d.r, 16, 8000, g.data());
  EXPECT_EQ(d.r->Decibels, 1);
  for (int i = 1; i < 8; ++i) EXPECT_NEAR(g[i], 1.0, 1e-4) << i;
  EXPECT_NEAR(g[0], 1.0, 1e-4);
}

}  // namespace
