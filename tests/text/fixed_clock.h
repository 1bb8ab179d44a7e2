// Replaces the clock with a fixed reading for the lifetime of a test.
#pragma once
#include <gtest/gtest.h>

#include "common/clock.h"

inline ClockReading gFixedReading;

inline ClockReading ReadFixedClock() { return gFixedReading; }

class FixedClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = gClockSource;
    gClockSource = ReadFixedClock;
    SetLocal({2026, 12, 14, 6, 4, 11, 7});
  }
  void TearDown() override { gClockSource = saved_; }
  static void SetLocal(CalendarTime local) { gFixedReading = ClockReading{local, local}; }
  static void SetReading(CalendarTime local, CalendarTime utc) { gFixedReading = ClockReading{local, utc}; }

 private:
  ClockSource saved_ = nullptr;
};
