// Script format. Keys and section names ignore case; ';' or '#' starts a comment.
//
//   [Board]
//   present=1        ; 0: the driver is there but finds no board
//   name=DAQ516      ; board name the driver reports (at most 8 characters are delivered;
//                    ; in double quotes it keeps blanks around it)
//   inputs=16        ; analog inputs, 1..64
//   format=0         ; delivered sample format: 0 16 bit int, 1 16 bit offs, 2 12 bit int,
//                    ; 3 12 bit offs, 4 24 bit int, 5 32 bit int
//   dio=0xFF         ; digital input word, read again from the file on every digital read
//   fifo=2.0         ; seconds of scans the board holds; more unread scans are an overflow
//
//   [Input3]         ; analog input 3 (1-based), any number of lines, summed:
//   tone=1000 2.5                ; frequency Hz, amplitude V, from the start on
//   burst=0.5 0.1 40000 5.0      ; start s, length s, frequency Hz, amplitude V
//
//   [Errors]
//   i_open=-5 2 1    ; code, first failing call (1-based, default 1), failing calls (0 = all)
//   i_ioctl3=-7      ; i_ioctl with control code 3
#include "tools/ines_sim/ines_sim_script.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Strip(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Whole-text numbers only: "12x" is not 12.
bool ToNumber(const std::string& text, double* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  return *end == 0;
}

bool ToInteger(const std::string& text, long long* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  *value = std::strtoll(text.c_str(), &end, 0);
  return *end == 0;
}

std::vector<double> Numbers(const std::string& text, bool* ok) {
  std::istringstream words(text);
  std::vector<double> values;
  std::string word;
  *ok = true;
  while (words >> word) {
    double v = 0;
    if (!ToNumber(word, &v)) *ok = false;
    values.push_back(v);
  }
  return values;
}

bool ApplyBoardKey(const std::string& key, const std::string& value, InesSimScript* script) {
  long long n = 0;
  double x = 0;
  if (key == "present") return ToInteger(value, &n) && (script->BoardPresent = n != 0, true);
  if (key == "name") {
    // Quotes keep blanks around the name.
    const bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
    script->BoardName = quoted ? value.substr(1, value.size() - 2) : value;
    return true;
  }
  if (key == "inputs")
    return ToInteger(value, &n) && n >= 1 && n <= INES_SIM_MAX_INPUTS && (script->InputCount = static_cast<int>(n), true);
  if (key == "format") return ToInteger(value, &n) && n >= 0 && n <= 5 && (script->Format = static_cast<int>(n), true);
  if (key == "dio")
    return ToInteger(value, &n) && n >= 0 && n <= 0xFFFFFFFFll && (script->DioWord = static_cast<uint32_t>(n), true);
  if (key == "fifo") return ToNumber(value, &x) && x > 0 && (script->FifoSeconds = x, true);
  return false;
}

bool ApplyInputKey(const std::string& key, const std::string& value, InesSimInput* input) {
  bool ok = false;
  const std::vector<double> v = Numbers(value, &ok);
  if (!ok) return false;
  InesSimTone tone;
  if (key == "tone" && v.size() == 2) {
    tone.Frequency = v[0];
    tone.Amplitude = v[1];
  } else if (key == "burst" && v.size() == 4 && v[0] >= 0 && v[1] >= 0) {
    tone = {v[2], v[3], v[0], v[1]};
  } else {
    return false;
  }
  input->Tones.push_back(tone);
  return true;
}

bool ApplyFaultKey(const std::string& key, const std::string& value, InesSimScript* script) {
  const bool known = key == "i_open" || key == "i_close" || key == "i_read" ||
                     (key.size() == 8 && key.compare(0, 7, "i_ioctl") == 0 && std::isdigit(static_cast<unsigned char>(key[7])));
  bool ok = false;
  const std::vector<double> v = Numbers(value, &ok);
  if (!known || !ok || v.empty() || v.size() > 3 || v[0] >= 0) return false;
  InesSimFault fault;
  fault.Code = static_cast<int32_t>(v[0]);
  if (v.size() > 1) fault.FirstCall = v[1] >= 1 ? static_cast<uint64_t>(v[1]) : 1;
  if (v.size() > 2) fault.Count = v[2] >= 0 ? static_cast<uint64_t>(v[2]) : 0;
  script->Faults[key] = fault;
  return true;
}

}  // namespace

bool ParseInesSimScript(const std::string& text, InesSimScript* script, std::string* error) {
  std::istringstream lines(text);
  std::string line, section;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    const size_t comment = line.find_first_of(";#");
    line = Strip(comment == std::string::npos ? line : line.substr(0, comment));
    if (line.empty()) continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    if (line.front() == '[') {
      if (line.back() != ']') return *error = where + "unclosed section", false;
      section = Lower(Strip(line.substr(1, line.size() - 2)));
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string::npos) return *error = where + "no '='", false;
    const std::string key = Lower(Strip(line.substr(0, equals)));
    const std::string value = Strip(line.substr(equals + 1));
    bool applied = false;
    if (section == "board") {
      applied = ApplyBoardKey(key, value, script);
    } else if (section == "errors") {
      applied = ApplyFaultKey(key, value, script);
    } else if (section.compare(0, 5, "input") == 0) {
      long long input = 0;
      if (!ToInteger(section.substr(5), &input) || input < 1 || input > INES_SIM_MAX_INPUTS)
        return *error = where + "no such input [" + section + "]", false;
      applied = ApplyInputKey(key, value, &script->Inputs[static_cast<size_t>(input - 1)]);
    } else {
      return *error = where + "unknown section [" + section + "]", false;
    }
    if (!applied) return *error = where + "bad entry \"" + key + "=" + value + "\"", false;
  }
  return true;
}

bool ReadInesSimScript(const std::string& path, InesSimScript* script, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return *error = "cannot read " + path, false;
  std::stringstream text;
  text << file.rdbuf();
  return ParseInesSimScript(text.str(), script, error);
}

bool ReadInesSimDioWord(const std::string& path, uint32_t* word) {
  InesSimScript script;
  std::string error;
  if (!ReadInesSimScript(path, &script, &error)) return false;
  *word = script.DioWord;
  return true;
}
