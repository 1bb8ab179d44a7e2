// The texts and numbers of the rat/mice batch: preview lines, typed rat IDs and batch numbers,
// the stored prefix and the first rat ID of the next start.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "analysis/rat_batch.h"

namespace {

TEST(RatBatchNames, PreviewLine) {
  struct Case {
    const char* prefix;
    long long id;
    const char* name;
    const char* line;
  } cases[] = {
      {"Rat ", 5, "cage A", "Rat 5.wav (cage A)"},
      {"Rat ", 6, "", "Rat 6.wav"},
      {"", 17, nullptr, "17.wav"},
      {"T", 0, "x", "T0.wav (x)"},
      {"B7-", MAX_RAT_ID + 7LL, "ch 8", "B7-1000000006.wav (ch 8)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RatBatchFileNameLine(c.prefix, c.id, c.name), c.line) << c.prefix << c.id;
}

TEST(RatBatchNames, TypedRatIdAndBatchNumber) {
  struct Case {
    const char* text;
    int ratOk;
    int32_t rat;
    int batchOk;
    int32_t batch;
  } cases[] = {
      {"12", 1, 12, 1, 12},
      {" 40 ", 1, 40, 1, 40},
      {"0", 1, 0, 1, 0},
      {"999999999", 1, 999999999, 1, 999999999},
      {"1000000000", 0, 0, 1, 1000000000},
      {"2147483647", 0, 0, 1, INT32_MAX},
      {"2147483648", 0, 0, 0, 0},
      {"99999999999999999999", 0, 0, 0, 0},
      {"-3", 0, 0, 1, -3},
      {"4x", 0, 0, 0, 0},
      {"", 0, 0, 0, 0},
      {"abc", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    int32_t rat = -77, batch = -77;
    EXPECT_EQ(ParseRatId(c.text, &rat), c.ratOk) << c.text;
    EXPECT_EQ(rat, c.ratOk ? c.rat : -77) << c.text;  // a refused text keeps the old value
    EXPECT_EQ(ParseBatchNumber(c.text, &batch), c.batchOk) << c.text;
    EXPECT_EQ(batch, c.batchOk ? c.batch : -77) << c.text;
  }
}

TEST(RatBatchNames, NextFirstRatId) {
  struct Case {
    int32_t old;
    int active;
    int32_t next;
  } cases[] = {
      {0, 4, 1},  // the first start of the program
      {1, 4, 5},  // 4 animals with IDs 1..4 before: 5..8 now
      {5, 4, 9},
      {3, 1, 4},
      {MAX_RAT_ID - 8, 8, MAX_RAT_ID},
      {MAX_RAT_ID - 7, 8, 1},  // past the largest ID the IDs start again
      {MAX_RAT_ID, 1, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(NextFirstRatId(c.old, c.active), c.next) << c.old << "+" << c.active;
}

TEST(RatBatchNames, StoredPrefix) {
  struct Case {
    const char* typed;
    int withSpace;
    const char* stored;
  } cases[] = {
      {"  Rat A  ", 1, "Rat A "},
      {"  Rat A  ", 0, "Rat A"},
      {"Mouse", 1, "Mouse "},
      {"   ", 1, " "},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    char prefix[64];
    std::memset(prefix, 'z', sizeof prefix);
    StoreRatBatchPrefix(c.typed, c.withSpace, prefix, sizeof prefix);
    EXPECT_STREQ(prefix, c.stored) << "'" << c.typed << "'";
  }
  // A full field still ends in the blank and fits the 64 bytes.
  const std::string full(63, 'p');
  char prefix[64];
  StoreRatBatchPrefix(full.c_str(), 1, prefix, sizeof prefix);
  EXPECT_EQ(std::string(prefix), std::string(62, 'p') + " ");
  StoreRatBatchPrefix(full.c_str(), 0, prefix, sizeof prefix);
  EXPECT_EQ(std::string(prefix), full);
}

}  // namespace
