// Platform-free rules of the "Monitor" dialog: the delay choices, the decimated rate it shows
// as the output rate, and the texts of its number fields.
#pragma once
#include <cstddef>
#include <cstdint>

// The delay list: entry 0 is the shortest delay the ring allows (no extra delay, stored as 0),
// then the fixed choices above it, then "5.0" and "10.0".
constexpr int MONITOR_DELAY_LIMIT = 8;
struct MonitorDelayList {
  int Count;
  char Text[MONITOR_DELAY_LIMIT][24];
  double Value[MONITOR_DELAY_LIMIT];
};
void BuildMonitorDelayList(float bufferSeconds, MonitorDelayList* list);
// The entry whose value equals the stored delay; 0 when none does.
int FindMonitorDelayEntry(const MonitorDelayList* list, float delay);
// The delay stored for a chosen entry: 0 for the first entry and for no valid choice.
float MonitorDelayOfEntry(const MonitorDelayList* list, int entry);

// Decimation list texts and what each stands for (-1 "auto").
constexpr int MONITOR_DECIMATION_COUNT = 7;
extern const char* const MONITOR_DECIMATIONS[MONITOR_DECIMATION_COUNT];
extern const int MONITOR_DECIMATION_VALUES[MONITOR_DECIMATION_COUNT];
// Division ratios (the entry stores half of its ratio) and half bandwidths in kHz.
constexpr int MONITOR_DIVISION_COUNT = 7;
extern const char* const MONITOR_DIVISIONS[MONITOR_DIVISION_COUNT];
constexpr int MONITOR_BANDWIDTH_COUNT = 7;
extern const char* const MONITOR_BANDWIDTHS[MONITOR_BANDWIDTH_COUNT];
constexpr int MONITOR_GAIN_COUNT = 8;
extern const char* const MONITOR_GAINS[MONITOR_GAIN_COUNT];
// The list entry showing a value, -1 when the list has none.
int FindMonitorListEntry(const char* const* texts, int count, int value);

// The input rate after the monitor's decimation for a mode; 0 when there is none (mode 0,
// unknown modes, a rate or ratio that leaves nothing). decimation -1 is automatic.
int32_t MonitorOutputRate(int mode, int32_t rate, int decimation, int bandwidthKhz,
                          int divisionRatio);
// "<rate> Hz", or "-" for 0.
void FormatMonitorRate(char* text, size_t size, int32_t rate);

// Milliseconds shown for a time constant in seconds ("%.3f", trailing zeros and point dropped).
void FormatTimeConstantText(char* text, size_t size, float seconds);
// The typed milliseconds as seconds. 0 and the value left alone when the text is no positive
// number; tiny values become the smallest one shown (0.001 ms), huge ones 1000 s.
int ReadTimeConstantText(const char* text, float* seconds);
// A typed centre frequency in Hz: 0 and the value left alone unless it is a number from 0 up.
int ReadCenterFrequencyText(const char* text, int32_t* hertz);

// One line of the output device list: number from 1, name, driver version major.minor.
void FormatOutputDeviceEntry(char* text, size_t size, int index, const char* name,
                             unsigned version);
