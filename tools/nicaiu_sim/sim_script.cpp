// Script format. Section names and keys ignore case; ';' or '#' starts a comment.
//
//   [Devices]
//   count=2                ; devices Dev1..Dev2 (default: the highest DevK section, else 1)
//
//   [Dev1]
//   category=14644         ; answer of DAQmxGetDevProductCategory (default 0)
//   ai=8                   ; analog inputs ai0.. (default 8)
//   ao=2                   ; analog outputs ao0.. (default 2)
//   maxrate=500000         ; highest sample clock rate in Hz (default 2000000)
//   aibits=24              ; resolution of the 32-bit reads, 16..32 bits (default 16)
//   dilines=8              ; input lines of port0 (default 8)
//   dolines=8              ; output lines of port0 (default 8)
//   di=0xFE                ; input port state; re-read from the file on every digital read
//                          ; (default: all lines high, i.e. inactive)
//   stall=1.5 2.0          ; analog inputs deliver nothing from 1.5 s after the device's
//                          ; first start for 2.0 s
//   overflow=3.0           ; once, 3.0 s after the device's first analog input start, the
//                          ; input buffer of the running task overflows as if it had not been
//                          ; read in time: its reads fail until it is started again
//   aocapture=C:\ao.raw    ; every sample written to analog outputs is appended here
//                          ; (16-bit, interleaved by scan)
//   aibuffer=2000          ; input buffer of an analog input task in scans, whatever the
//                          ; task asked for (default: DAQmxCfgInputBuffer's size, else the
//                          ; sample clock's count, at least the rate-based minimum of
//                          ; SimInputBufferScans)
//
//   [Dev1/ai0]
//   signal=sine            ; none (default), sine, burst or wav
//   frequency=1000         ; Hz (sine, burst)
//   amplitude=5.0          ; volts (sine, burst); codes are volts / range x 32767
//   noise=0.01             ; volts of uniform white noise added
//   length=0.01            ; burst length, s
//   interval=0.1           ; burst period, s
//   start=0                ; first burst, s
//   file=C:\calls.wav      ; wav: a 16-bit PCM file, delivered sample by sample, looped
//   channel=0              ; wav: channel of the file
//
//   [Errors]
//   ReadBinaryI16=-209100 5 1   ; code, first failing call (1-based, default 1),
//                               ; number of failing calls (default 0 = all from then on)
#include "tools/nicaiu_sim/sim_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

#include "tools/nicaiu_sim/sim_signal.h"

namespace {

const char* const SIM_FUNCTION_NAMES[] = {
    "DAQmxCreateTask",         "DAQmxStartTask",           "DAQmxStopTask",
    "DAQmxClearTask",          "DAQmxCreateAIVoltageChan", "DAQmxCreateAOVoltageChan",
    "DAQmxCreateDIChan",       "DAQmxCreateDOChan",        "DAQmxCfgSampClkTiming",
    "DAQmxCfgInputBuffer",
    "DAQmxSetWriteRegenMode",  "DAQmxReadBinaryI16",       "DAQmxReadBinaryI32",
    "DAQmxReadDigitalU32",
    "DAQmxWriteBinaryI16",     "DAQmxWriteAnalogF64",      "DAQmxWriteDigitalU32",
    "DAQmxGetDevProductCategory", "DAQmxGetErrorString",
};

struct ScriptEntry {
  std::string Section;  // lower case
  std::string Key;      // lower case, as written for [Errors]
  std::string Value;
  int Line;
};

std::string TrimText(const std::string& text) {
  size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::string LowerText(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t start = text.find_first_not_of(" \t,", pos);
    if (start == std::string::npos) break;
    size_t end = text.find_first_of(" \t,", start);
    if (end == std::string::npos) end = text.size();
    words.push_back(text.substr(start, end - start));
    pos = end;
  }
  return words;
}

bool ParseNumber(const std::string& text, double* value) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  auto result = std::from_chars(first, last, *value);
  return result.ec == std::errc() && result.ptr == last && first != last;
}

bool ParseInteger(const std::string& text, long long* value) {
  const char* first = text.data();
  const char* last = first + text.size();
  bool negative = false;
  if (first != last && (*first == '-' || *first == '+')) negative = *first++ == '-';
  int base = 10;
  if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
    first += 2;
    base = 16;
  }
  unsigned long long magnitude = 0;
  auto result = std::from_chars(first, last, magnitude, base);
  if (result.ec != std::errc() || result.ptr != last || first == last) return false;
  *value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
  return true;
}

// "devK" or "devK/aiN": returns K (0 when the name is not of that form) and N (-1 without).
int ParseDeviceSection(const std::string& section, int* aiChannel) {
  *aiChannel = -1;
  if (section.compare(0, 3, "dev") != 0) return 0;
  size_t slash = section.find('/');
  long long device = 0;
  if (!ParseInteger(section.substr(3, slash == std::string::npos ? std::string::npos : slash - 3),
                    &device) ||
      device < 1 || device > 255)
    return 0;
  if (slash != std::string::npos) {
    std::string rest = section.substr(slash + 1);
    long long channel = 0;
    if (rest.compare(0, 2, "ai") != 0 || !ParseInteger(rest.substr(2), &channel) || channel < 0 ||
        channel > 255)
      return 0;
    *aiChannel = static_cast<int>(channel);
  }
  return static_cast<int>(device);
}

std::string LineError(const ScriptEntry& entry, const std::string& what) {
  return "line " + std::to_string(entry.Line) + ": " + what;
}

bool ApplyDeviceKey(const ScriptEntry& entry, SimDeviceConfig* device, std::string* error) {
  const std::string& key = entry.Key;
  long long integer = 0;
  double number = 0;
  auto integerIn = [&](long long low, long long high) {
    return ParseInteger(entry.Value, &integer) && integer >= low && integer <= high;
  };
  if (key == "category") {
    if (!integerIn(INT32_MIN, INT32_MAX)) return *error = LineError(entry, "bad category"), false;
    device->ProductCategory = static_cast<int32_t>(integer);
  } else if (key == "ai" || key == "ao") {
    if (!integerIn(0, 256)) return *error = LineError(entry, "bad channel count"), false;
    (key == "ai" ? device->AiCount : device->AoCount) = static_cast<int>(integer);
  } else if (key == "dilines" || key == "dolines") {
    if (!integerIn(0, 32)) return *error = LineError(entry, "bad line count"), false;
    (key == "dilines" ? device->DiLines : device->DoLines) = static_cast<int>(integer);
  } else if (key == "maxrate") {
    if (!ParseNumber(entry.Value, &number) || number <= 0)
      return *error = LineError(entry, "bad rate"), false;
    device->MaxRate = number;
  } else if (key == "aibits") {
    if (!integerIn(16, 32)) return *error = LineError(entry, "bad resolution"), false;
    device->AiBits = static_cast<int>(integer);
  } else if (key == "di") {
    if (!integerIn(0, UINT32_MAX)) return *error = LineError(entry, "bad port state"), false;
    device->DiState = static_cast<uint32_t>(integer);
    device->DiStateGiven = true;
  } else if (key == "stall") {
    std::vector<std::string> words = SplitWords(entry.Value);
    double start = 0, length = 0;
    if (words.size() != 2 || !ParseNumber(words[0], &start) || !ParseNumber(words[1], &length) ||
        start < 0 || length < 0)
      return *error = LineError(entry, "stall needs a start and a length in seconds"), false;
    device->StallStart = start;
    device->StallLength = length;
  } else if (key == "overflow") {
    if (!ParseNumber(entry.Value, &number) || number < 0)
      return *error = LineError(entry, "overflow needs a time in seconds"), false;
    device->OverflowAt = number;
  } else if (key == "aocapture") {
    device->AoCaptureFile = entry.Value;
  } else if (key == "aibuffer") {
    if (!integerIn(1, INT32_MAX)) return *error = LineError(entry, "bad input buffer size"), false;
    device->AiBufferScans = static_cast<uint64_t>(integer);
  } else {
    return *error = LineError(entry, "unknown key \"" + key + "\""), false;
  }
  return true;
}

bool ApplySignalKey(const ScriptEntry& entry, SimSignal* signal, std::string* error) {
  const std::string& key = entry.Key;
  double number = 0;
  if (key == "signal") {
    std::string kind = LowerText(entry.Value);
    if (kind == "none") signal->Kind = SIM_SIGNAL_NONE;
    else if (kind == "sine") signal->Kind = SIM_SIGNAL_SINE;
    else if (kind == "burst") signal->Kind = SIM_SIGNAL_BURST;
    else if (kind == "wav") signal->Kind = SIM_SIGNAL_WAV;
    else return *error = LineError(entry, "unknown signal \"" + entry.Value + "\""), false;
    return true;
  }
  if (key == "file") {
    signal->WavFile = entry.Value;
    return true;
  }
  if (key == "channel") {
    long long channel = 0;
    if (!ParseInteger(entry.Value, &channel) || channel < 0 || channel > 255)
      return *error = LineError(entry, "bad channel"), false;
    signal->WavChannel = static_cast<int>(channel);
    return true;
  }
  struct NumberKey {
    const char* Name;
    double SimSignal::*Field;
    bool MustBePositive;
  };
  static const NumberKey NUMBER_KEYS[] = {
      {"frequency", &SimSignal::Frequency, false}, {"amplitude", &SimSignal::Amplitude, false},
      {"noise", &SimSignal::Noise, false},         {"length", &SimSignal::BurstLength, false},
      {"interval", &SimSignal::BurstInterval, true}, {"start", &SimSignal::BurstStart, false},
  };
  for (const NumberKey& numberKey : NUMBER_KEYS) {
    if (key != numberKey.Name) continue;
    if (!ParseNumber(entry.Value, &number) || number < 0 ||
        (numberKey.MustBePositive && number <= 0))
      return *error = LineError(entry, "bad " + key), false;
    signal->*numberKey.Field = number;
    return true;
  }
  return *error = LineError(entry, "unknown key \"" + key + "\""), false;
}

bool ApplyErrorEntry(const ScriptEntry& entry, SimScript* script, std::string* error) {
  std::string name = entry.Key;
  if (LowerText(name).compare(0, 5, "daqmx") != 0) name = "DAQmx" + name;
  auto known = std::find_if(std::begin(SIM_FUNCTION_NAMES), std::end(SIM_FUNCTION_NAMES),
                            [&](const char* n) { return LowerText(n) == LowerText(name); });
  if (known == std::end(SIM_FUNCTION_NAMES))
    return *error = LineError(entry, "unknown function \"" + entry.Key + "\""), false;

  std::vector<std::string> words = SplitWords(entry.Value);
  long long code = 0, first = 1, count = 0;
  bool ok = !words.empty() && words.size() <= 3 && ParseInteger(words[0], &code) && code < 0 &&
            code >= INT32_MIN;
  if (ok && words.size() >= 2) ok = ParseInteger(words[1], &first) && first >= 1;
  if (ok && words.size() == 3) ok = ParseInteger(words[2], &count) && count >= 0;
  if (!ok)
    return *error = LineError(entry, "expected a negative code, first call and call count"), false;

  SimErrorInjection injection;
  injection.Function = *known;
  injection.Code = static_cast<int32_t>(code);
  injection.FirstCall = static_cast<uint64_t>(first);
  injection.CallCount = static_cast<uint64_t>(count);
  script->Errors.push_back(injection);
  return true;
}

bool ReadScriptEntries(const std::string& text, std::vector<ScriptEntry>* entries,
                       std::string* error) {
  std::string section;
  int lineNumber = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    size_t comment = line.find_first_of(";#");
    if (comment != std::string::npos) line.erase(comment);
    line = TrimText(line);
    if (line.empty()) continue;
    if (line.front() == '[') {
      if (line.back() != ']') return *error = "line " + std::to_string(lineNumber) + ": bad section", false;
      section = LowerText(TrimText(line.substr(1, line.size() - 2)));
      continue;
    }
    size_t equals = line.find('=');
    if (equals == std::string::npos || section.empty())
      return *error = "line " + std::to_string(lineNumber) + ": expected key=value in a section",
             false;
    ScriptEntry entry;
    entry.Section = section;
    entry.Key = TrimText(line.substr(0, equals));
    if (section != "errors") entry.Key = LowerText(entry.Key);
    entry.Value = TrimText(line.substr(equals + 1));
    entry.Line = lineNumber;
    entries->push_back(entry);
  }
  return true;
}

}  // namespace

bool IsSimFunctionName(const std::string& name) {
  return std::any_of(std::begin(SIM_FUNCTION_NAMES), std::end(SIM_FUNCTION_NAMES),
                     [&](const char* n) { return name == n; });
}

SimScript MakeDefaultSimScript() {
  SimScript script;
  script.Devices.resize(1);
  script.Devices[0].Signals.resize(script.Devices[0].AiCount);
  return script;
}

bool ParseSimScript(const std::string& text, SimScript* script, std::string* error) {
  std::vector<ScriptEntry> entries;
  if (!ReadScriptEntries(text, &entries, error)) return false;

  // The device count first, so that every device section can be checked against it.
  int count = 0, highest = 0;
  for (const ScriptEntry& entry : entries) {
    int channel = 0;
    highest = std::max(highest, ParseDeviceSection(entry.Section, &channel));
    if (entry.Section == "devices") {
      long long value = 0;
      if (entry.Key != "count") return *error = LineError(entry, "unknown key \"" + entry.Key + "\""), false;
      if (!ParseInteger(entry.Value, &value) || value < 0 || value > 255)
        return *error = LineError(entry, "bad device count"), false;
      count = static_cast<int>(value);
    }
  }
  bool countGiven = std::any_of(entries.begin(), entries.end(),
                                [](const ScriptEntry& e) { return e.Section == "devices"; });
  if (!countGiven) count = std::max(highest, 1);

  SimScript result;
  result.Devices.resize(count);
  // Device keys before channel keys: a channel section may come before its device's "ai".
  for (int pass = 0; pass < 2; ++pass) {
    for (const ScriptEntry& entry : entries) {
      if (entry.Section == "devices") continue;
      if (entry.Section == "errors") {
        if (pass == 0 && !ApplyErrorEntry(entry, &result, error)) return false;
        continue;
      }
      int channel = 0;
      int device = ParseDeviceSection(entry.Section, &channel);
      if (device == 0) return *error = LineError(entry, "unknown section [" + entry.Section + "]"), false;
      if (device > count)
        return *error = LineError(entry, "[" + entry.Section + "] is beyond the device count"), false;
      SimDeviceConfig& config = result.Devices[device - 1];
      if (pass == 0 && channel < 0 && !ApplyDeviceKey(entry, &config, error)) return false;
      if (pass == 1 && channel >= 0) {
        if (channel >= config.AiCount)
          return *error = LineError(entry, "[" + entry.Section + "] is beyond the device's inputs"), false;
        if (!ApplySignalKey(entry, &config.Signals[channel], error)) return false;
      }
    }
    if (pass == 0) {
      for (SimDeviceConfig& config : result.Devices) {
        config.Signals.resize(config.AiCount);
        uint32_t allLines = config.DiLines >= 32 ? 0xFFFFFFFFu : (1u << config.DiLines) - 1;
        if (!config.DiStateGiven) config.DiState = allLines;
      }
    }
  }
  for (size_t d = 0; d < result.Devices.size(); ++d)
    for (size_t c = 0; c < result.Devices[d].Signals.size(); ++c)
      if (result.Devices[d].Signals[c].Kind == SIM_SIGNAL_WAV &&
          result.Devices[d].Signals[c].WavFile.empty())
        return *error = "[dev" + std::to_string(d + 1) + "/ai" + std::to_string(c) +
                        "]: signal=wav needs file=", false;
  *script = std::move(result);
  return true;
}

bool ReadSimTextFile(const char* path, std::string* text) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  text->clear();
  char chunk[4096];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text->append(chunk, got);
  std::fclose(file);
  return true;
}

bool LoadSimScriptFile(const char* path, SimScript* script, std::string* error) {
  std::string text;
  if (!ReadSimTextFile(path, &text)) return *error = std::string("cannot open ") + path, false;

  SimScript parsed;
  if (!ParseSimScript(text, &parsed, error)) return false;
  for (SimDeviceConfig& device : parsed.Devices)
    for (SimSignal& signal : device.Signals)
      if (signal.Kind == SIM_SIGNAL_WAV &&
          !LoadWavChannel(signal.WavFile.c_str(), signal.WavChannel, &signal.WavSamples, error))
        return false;
  *script = std::move(parsed);
  return true;
}
