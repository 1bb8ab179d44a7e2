// A stand-in for the location service program in tests. Copied under the program's name, it
// appends its command line to "<its own path>.log", then follows "<its own path>.script", one
// command a line:
//   file PATH                  the exchange file (needed first)
//   tick                       [State] tickcount: the program runs (written again, with every
//                              key it set, whenever the file has lost it)
//   set SECTION KEY VALUE...   a key of the exchange file (the value is the rest of the line)
//   remove SECTION KEY         a key taken out
//   wait MS                    a pause
// After the script it waits. [State] exit=1 in the file ends it at any time: it takes its
// tick count out, logs "exit" and ends; after 120 s it ends by itself ("lifetime").
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr DWORD LIFETIME_MS = 120000;
constexpr DWORD LOOK_MS = 50;

std::string gSelf, gExchange;
ULONGLONG gStarted;
bool gTicking;
// What it wrote, in order, to write again into a file someone deleted.
std::vector<std::pair<std::string, std::string>> gWritten;  // "section\x01key", value

void Log(const std::string& line) {
  if (FILE* log = std::fopen((gSelf + ".log").c_str(), "ab")) {
    std::fprintf(log, "%s\n", line.c_str());
    std::fclose(log);
  }
}

bool AskedToEnd() {
  if (gExchange.empty()) return false;
  char value[16] = "";
  GetPrivateProfileStringA("State", "exit", "", value, sizeof value, gExchange.c_str());
  return std::strcmp(value, "1") == 0;
}

[[noreturn]] void End(const char* why) {
  if (!gExchange.empty()) WritePrivateProfileStringA("State", "tickcount", nullptr, gExchange.c_str());
  Log(why);
  std::exit(0);
}

void WriteKey(const std::string& section, const std::string& key, const char* value) {
  WritePrivateProfileStringA(section.c_str(), key.c_str(), value, gExchange.c_str());
  const std::string name = section + "\x01" + key;
  for (auto it = gWritten.begin(); it != gWritten.end(); ++it)
    if (it->first == name) {
      gWritten.erase(it);
      break;
    }
  if (value) gWritten.emplace_back(name, value);
}

void WriteTickCount() {
  WriteKey("State", "tickcount", std::to_string(GetTickCount64()).c_str());
}

// Only when the tick count is gone: fewer writes that could cross the other side's.
void KeepTicking() {
  if (!gTicking) return;
  char value[32] = "";
  GetPrivateProfileStringA("State", "tickcount", "", value, sizeof value, gExchange.c_str());
  if (value[0]) return;
  const auto written = gWritten;
  for (const auto& [name, text] : written) {
    const size_t split = name.find('\x01');
    WritePrivateProfileStringA(name.substr(0, split).c_str(), name.substr(split + 1).c_str(), text.c_str(),
                               gExchange.c_str());
  }
  WriteTickCount();
}

// Waits, looking for the request to end.
void Wait(DWORD ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  for (;;) {
    if (AskedToEnd()) End("exit");
    KeepTicking();
    if (GetTickCount64() - gStarted > LIFETIME_MS) End("lifetime");
    const ULONGLONG now = GetTickCount64();
    if (now >= end) return;
    Sleep(static_cast<DWORD>(end - now < LOOK_MS ? end - now : LOOK_MS));
  }
}

// The next blank-separated word of line at *at.
std::string Word(const std::string& line, size_t* at) {
  const size_t from = line.find_first_not_of(' ', *at);
  if (from == std::string::npos) return "";
  size_t to = line.find(' ', from);
  if (to == std::string::npos) to = line.size();
  *at = to;
  return line.substr(from, to - from);
}

void Run(const std::string& line) {
  size_t at = 0;
  const std::string command = Word(line, &at);
  if (command == "file") {
    gExchange = line.substr(line.find_first_not_of(' ', at));
  } else if (command == "tick") {
    gTicking = true;
    WriteTickCount();
  } else if (command == "set") {
    const std::string section = Word(line, &at), key = Word(line, &at);
    const size_t value = line.find_first_not_of(' ', at);
    WriteKey(section, key, value == std::string::npos ? "" : line.c_str() + value);
  } else if (command == "remove") {
    const std::string section = Word(line, &at), key = Word(line, &at);
    WriteKey(section, key, nullptr);
  } else if (command == "wait") {
    Wait(static_cast<DWORD>(std::strtoul(Word(line, &at).c_str(), nullptr, 10)));
  }
}

}  // namespace

int main() {
  gStarted = GetTickCount64();
  char path[MAX_PATH] = "";
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 1;
  gSelf = path;
  Log(GetCommandLineA());
  if (FILE* script = std::fopen((gSelf + ".script").c_str(), "rb")) {
    char text[4096];
    while (std::fgets(text, sizeof text, script)) {
      std::string line = text;
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      if (!line.empty()) Run(line);
      if (gExchange.empty()) break;
    }
    std::fclose(script);
  }
  if (gExchange.empty()) End("no exchange file");
  for (;;) Wait(1000);
}
