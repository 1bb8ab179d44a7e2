// Value texts of the rodent call statistics rows.
#include "analysis/usv_statistics.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/time_stamps.h"

namespace {

using namespace UsvReportFlags;

constexpr size_t DATE_LENGTH = 8;        // MM/DD/YY
constexpr size_t TIME_OFFSET = 9;        // hh:mm:ss behind the date and its blank
constexpr size_t TIME_LENGTH = 8;
constexpr size_t PREFIX_SIZE = 64;

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The date of the start text in the LOG date format. The converter wants the date and its
// blank, so both go into a buffer of their own with room for the longer formats.
std::string DateText(const char* start, uint8_t format) {
  if (!start || std::strlen(start) < DATE_LENGTH) return "";
  // A file without a time stamp has "--/--/--": shown as it is.
  for (size_t i : {0, 1, 3, 4, 6, 7})
    if (start[i] < '0' || start[i] > '9') return std::string(start, DATE_LENGTH);
  char date[DATE_LENGTH + 1 + DATE_FORMAT_GROWTH + 8] = "";
  std::memcpy(date, start, DATE_LENGTH);
  date[DATE_LENGTH] = ' ';
  date[DATE_LENGTH + 1] = 0;
  ConvertDateFormat(format, date);
  char* blank = std::strchr(date, ' ');
  if (blank) *blank = 0;
  return date;
}

std::string TimeText(const char* start) {
  if (!start || std::strlen(start) < TIME_OFFSET + TIME_LENGTH) return "";
  return std::string(start + TIME_OFFSET, TIME_LENGTH);
}

// (n sum d^2 - (sum d)^2) in steps^2, never below 0 whatever the rounding.
double SpreadSteps(const UsvCounters& c) {
  const double n = c.EventCount;
  const double sum = c.Sum;
  const double spread = n * c.SumSquares - sum * sum;
  return spread > 0.0 ? spread : 0.0;
}

std::string ValueText(int32_t bit, const UsvRowInput& in) {
  const UsvCounters& c = in.Counters;
  const double step = in.StepSeconds;
  switch (bit) {
    case DATE: return DateText(in.StartText, in.DateFormat);
    case START_TIME: return TimeText(in.StartText);
    case FILE_NUMBER: return in.FileText ? in.FileText : "";
    case ELAPSED_TIME: return Format("%.1f", c.Elapsed * step);
    default: break;
  }
  if (c.EventCount <= 0) return "";
  switch (bit) {
    case EVENT_COUNT: {
      char text[16];
      std::snprintf(text, sizeof text, "%i", static_cast<int>(c.EventCount));
      return text;
    }
    case TOTAL_DURATION: return Format("%.3f", c.Sum * step);
    case RELATIVE_ON_TIME:
      // No elapsed steps yet: nothing to relate the on-time to.
      if (c.Elapsed <= 0) return "";
      return Format("%.2f", static_cast<double>(c.Sum) / c.Elapsed * 100.0);
    case MEAN_DURATION: return Format("%.1f", c.Sum * step / c.EventCount * 1000.0);
    case MAX_DURATION: return Format("%.1f", c.Longest * step * 1000.0);
    case MIN_DURATION: return Format("%.1f", c.Shortest * step * 1000.0);
    case DURATION_VARIANCE:
      if (c.EventCount < 2) return "";
      return Format("%.4f", UsvDurationVarianceMs2(c, step));
    case DURATION_STDDEV: return Format("%.1f", UsvDurationStdDevMs(c, step));
    default: return "";
  }
}

}  // namespace

double UsvStepSeconds(int fftLength, int overlap, int32_t sampleRate) {
  if (overlap < 1) overlap = 1;
  if (fftLength <= 0 || sampleRate <= 0) return 0.0;
  return static_cast<double>(fftLength) / (static_cast<double>(sampleRate) * overlap);
}

double UsvDurationVarianceMs2(const UsvCounters& c, double step) {
  if (c.EventCount < 2) return 0.0;
  const double n = c.EventCount;
  // ((sum d^2) - (sum d)^2 / n) / (n - 1) = (n sum d^2 - (sum d)^2) / (n (n - 1)).
  const double ms = step * 1000.0;
  return SpreadSteps(c) / (n * (n - 1.0)) * ms * ms;
}

double UsvDurationStdDevMs(const UsvCounters& c, double step) {
  if (c.EventCount < 1) return 0.0;
  return std::sqrt(SpreadSteps(c)) / c.EventCount * step * 1000.0;
}

int IsUsvNumberRow(int32_t bit) {
  const uint32_t b = static_cast<uint32_t>(bit);
  return b >= ELAPSED_TIME && b <= DURATION_STDDEV;
}

std::vector<std::string> BuildUsvValueTexts(const UsvRowInput& in) {
  std::vector<std::string> texts;
  for (int i = 0; i < USV_ROW_BIT_COUNT; ++i) {
    const int32_t bit = 1 << i;
    if (in.Flags & bit) texts.push_back(ValueText(bit, in));
  }
  return texts;
}

std::string FormatUsvFileText(const char* sourcePath, int ratBatchMode, const char* prefix,
                              int32_t firstRatId, int channel, int32_t fileNumber) {
  char text[PREFIX_SIZE + 32];
  if (sourcePath) {
    const char* name = sourcePath;
    for (const char* p = sourcePath; *p; ++p)
      if (*p == '\\' || *p == '/') name = p + 1;
    return name;
  }
  if (ratBatchMode) {
    const size_t length = prefix ? strnlen(prefix, PREFIX_SIZE) : 0;
    std::snprintf(text, sizeof text, "%.*s%li", static_cast<int>(length), prefix ? prefix : "",
                  static_cast<long>(firstRatId) + channel);
    return text;
  }
  std::snprintf(text, sizeof text, "%i", static_cast<int>(fileNumber));
  return text;
}

std::string ParentFolderName(const char* path) {
  if (!path) return "";
  const char* last = nullptr;
  const char* before = nullptr;
  for (const char* p = path; *p; ++p) {
    if (*p == '\\' || *p == '/') {
      before = last;
      last = p;
    }
  }
  if (!last) return "";
  const char* start = before ? before + 1 : path;
  return std::string(start, static_cast<size_t>(last - start));
}
