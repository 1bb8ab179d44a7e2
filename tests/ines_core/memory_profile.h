// A configuration file in memory with what the tests need of the Windows profile functions:
// names compared without case, a missing or empty value read as length 0, values cut to the
// reader's buffer, and every write remembered in order.
#pragma once
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "legacy/settings/config_file.h"

struct MemoryProfile {
  struct Entry {
    std::string Section;
    std::string Key;
    std::string Value;
  };
  std::vector<Entry> Entries;                              // first write of each key, in order
  std::vector<std::pair<std::string, std::string>> Writes;  // section and key of every write

  static bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
        return false;
    return true;
  }
  Entry* Find(const std::string& section, const std::string& key) {
    for (Entry& entry : Entries)
      if (SameName(entry.Section, section) && SameName(entry.Key, key)) return &entry;
    return nullptr;
  }
  void Set(const std::string& section, const std::string& key, const std::string& value) {
    if (Entry* entry = Find(section, key))
      entry->Value = value;
    else
      Entries.push_back({section, key, value});
  }
  // The value of a key, "<missing>" when there is none.
  std::string Get(const std::string& section, const std::string& key) {
    Entry* entry = Find(section, key);
    return entry ? entry->Value : "<missing>";
  }

  static int Read(void* file, const char* section, const char* key, char* buffer, int size) {
    Entry* entry = static_cast<MemoryProfile*>(file)->Find(section, key);
    buffer[0] = 0;
    if (!entry || entry->Value.empty() || size < 1) return 0;
    const size_t length = std::min(entry->Value.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, entry->Value.data(), length);
    buffer[length] = 0;
    return static_cast<int>(length);
  }
  static void Write(void* file, const char* section, const char* key, const char* value) {
    auto* profile = static_cast<MemoryProfile*>(file);
    profile->Set(section, key, value);
    profile->Writes.emplace_back(section, key);
  }
  ProfileAccess Access() { return ProfileAccess{Read, Write, this}; }
};
