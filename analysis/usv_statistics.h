// Value texts of the rodent call (USV) statistics rows; platform-free.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The bits 0x1 .. 0x800 of UsvReportFlags (analysis/call_services.h) are the rows of the
// window, in this order.
#include "analysis/call_services.h"

constexpr int USV_ROW_BIT_COUNT = 12;      // bits 0x1 .. 0x800
constexpr int32_t USV_ROW_BITS = 0xfff;

// A channel's event counters; durations in analysis steps.
struct UsvCounters {
  int32_t EventCount;
  int32_t Longest;
  int32_t Shortest;
  int32_t Sum;
  double SumSquares;
  int32_t Elapsed;
};

struct UsvRowInput {
  UsvCounters Counters;
  double StepSeconds;       // duration of one analysis step
  int32_t Flags;            // gUsvReportFlags
  const char* StartText;    // the recording start, MM/DD/YY hh:mm:ss...
  const char* FileText;     // the file (trial) number row's text, already chosen
  uint8_t DateFormat;       // DateFormat of the LOG
};

// Seconds of one analysis step: FFT length / (sample rate x overlap code). An overlap code
// below 1 counts as 1, as block processing does; 0 without a positive length and rate.
double UsvStepSeconds(int fftLength, int overlap, int32_t sampleRate);

// One text per set row bit, in bit order. An empty text leaves its cell as it is: the
// statistics rows (EVENT_COUNT on) without events, the variance of a single event, the
// relative on-time without elapsed steps, a date or time missing from the start text.
std::vector<std::string> BuildUsvValueTexts(const UsvRowInput& input);

// 1 for the rows whose texts are numbers (they take the decimal separator).
int IsUsvNumberRow(int32_t bit);

// The sample variance of the durations in ms^2 and their population standard deviation in
// ms; never below 0. The variance needs two events (0 is returned for fewer).
double UsvDurationVarianceMs2(const UsvCounters& counters, double stepSeconds);
double UsvDurationStdDevMs(const UsvCounters& counters, double stepSeconds);

// The file (trial) number row: the file name of a file input (behind its last "\" or "/"),
// else in rat batch mode the prefix (at most 64 characters) and firstRatId + channel, else
// the channel's file number.
std::string FormatUsvFileText(const char* sourcePath, int ratBatchMode, const char* prefix,
                              int32_t firstRatId, int channel, int32_t fileNumber);

// The folder holding the file of a path (the name before the last "\" or "/"); empty when
// there is none.
std::string ParentFolderName(const char* path);
