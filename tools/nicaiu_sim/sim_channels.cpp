/*
 * Turns a comma-separated text of channel names into SimPhysicalChannel entries.
 * ParsePhysicalChannels cuts the text at commas, trims each piece and hands it to ParseItem, which
 * walks it once with a pointer that the Read helpers move forward. Entries collect in a local
 * vector and reach the caller only when every item has parsed, so a failure leaves the caller's
 * list as it was.
 */
#include "tools/nicaiu_sim/sim_channels.h"

#include <cctype>
#include <cstring>
#include <utility>

namespace {

// Reads a decimal number at *p (at most 255), advancing p.
bool ReadSmallNumber(const char** p, int* value) {
  if (!std::isdigit(static_cast<unsigned char>(**p))) return false;
  int number = 0;
  while (std::isdigit(static_cast<unsigned char>(**p))) {
    number = number * 10 + (*(*p)++ - '0');
    // Tested after every digit, so a long run of digits fails here before it can overflow the int.
    if (number > 255) return false;
  }
  *value = number;
  return true;
}

bool ReadWord(const char** p, const char* word) {
  size_t length = std::strlen(word);
  // Only the text is lowered, so word must be given in lower case. The terminating zero of a short
  // text counts as a mismatch, which ends the loop before it reads past the end.
  for (size_t i = 0; i < length; ++i)
    if (std::tolower(static_cast<unsigned char>((*p)[i])) != word[i]) return false;
  *p += length;
  return true;
}

// "N" or "N:M" (either order).
bool ReadRange(const char** p, int* first, int* last) {
  if (!ReadSmallNumber(p, first)) return false;
  *last = *first;
  if (**p == ':') {
    ++*p;
    if (!ReadSmallNumber(p, last)) return false;
  }
  return true;
}

bool ParseItem(const std::string& item, std::vector<SimPhysicalChannel>* channels) {
  const char* p = item.c_str();
  SimPhysicalChannel channel;
  if (!ReadWord(&p, "dev") || !ReadSmallNumber(&p, &channel.Device) || *p++ != '/') return false;

  int first = 0, last = 0;
  if (ReadWord(&p, "port")) {
    channel.Kind = SIM_CHANNEL_PORT;
    if (!ReadSmallNumber(&p, &channel.Index)) return false;
    channel.LineMask = 0xFFFFFFFFu;
    if (*p == '/') {
      ++p;
      if (!ReadWord(&p, "line") || !ReadRange(&p, &first, &last)) return false;
      if (first > last) std::swap(first, last);
      // Checked before the shifts below, since shifting a 32-bit value by 32 or more is undefined.
      // "line5:2" is swapped to 2..5 and gives the mask 0x3C.
      if (last > 31) return false;
      channel.LineMask = 0;
      for (int line = first; line <= last; ++line) channel.LineMask |= 1u << line;
    }
    if (*p) return false;
    channels->push_back(channel);
    return true;
  }
  if (ReadWord(&p, "ai")) channel.Kind = SIM_CHANNEL_AI;
  else if (ReadWord(&p, "ao")) channel.Kind = SIM_CHANNEL_AO;
  else return false;
  if (!ReadRange(&p, &first, &last) || *p) return false;
  int step = first <= last ? 1 : -1;
  // The end test follows the push, so both ends are included in either direction: "ai3:1" gives 3,
  // 2, 1.
  for (int index = first;; index += step) {
    channel.Index = index;
    channels->push_back(channel);
    if (index == last) break;
  }
  return true;
}

}  // namespace

bool ParsePhysicalChannels(const char* text, std::vector<SimPhysicalChannel>* channels) {
  if (!text) return false;
  std::vector<SimPhysicalChannel> parsed;
  std::string rest = text;
  size_t pos = 0;
  while (true) {
    size_t comma = rest.find(',', pos);
    std::string item = rest.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    size_t start = item.find_first_not_of(" \t");
    size_t end = item.find_last_not_of(" \t");
    // A piece that is empty or all blanks fails the whole text, so "Dev1/ai0," is refused.
    if (start == std::string::npos || !ParseItem(item.substr(start, end - start + 1), &parsed))
      return false;
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  *channels = std::move(parsed);
  return true;
}
