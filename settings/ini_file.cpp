#include "settings/ini_file.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <system_error>

#if defined(_WIN32)
// The one Windows call of this file, declared here: the core does not include windows.h.
extern "C" __declspec(dllimport) int __stdcall MoveFileExA(const char* from, const char* to,
                                                           unsigned long flags);
constexpr unsigned long MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr unsigned long MOVEFILE_WRITE_THROUGH = 0x8;
#endif

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string TrimmedCopy(const char* begin, const char* end) {
  while (begin < end && IsBlank(*begin)) ++begin;
  while (end > begin && IsBlank(end[-1])) --end;
  return std::string(begin, end);
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

std::string_view TrimmedName(std::string_view name) {
  while (!name.empty() && IsBlank(name.front())) name.remove_prefix(1);
  while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
  return name;
}

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

// As the profile functions match names: without regard to case or to the blanks around them.
bool SameName(std::string_view a, std::string_view b) {
  return SameLetters(TrimmedName(a), TrimmedName(b));
}

const IniLine* FindKey(const IniSection& section, const char* key) {
  for (const IniLine& line : section.Lines)
    if (line.HasValue && SameName(line.Key, key)) return &line;
  return nullptr;
}

// Several sections of one name (left by writers that spelled it differently) read as one:
// the first that holds the key gives its value, as the merge of a save keeps it.
const IniLine* FindKey(const IniDocument& document, const char* section, const char* key) {
  for (const IniSection& s : document.Sections)
    if (SameName(s.Name, section))
      if (const IniLine* line = FindKey(s, key)) return line;
  return nullptr;
}

bool IsNamed(const IniSection& section) { return !TrimmedName(section.Name).empty(); }

// Later sections of the name move into the first one: their keys that it lacks, and their
// other lines, are appended to it. Returns the first one, or null.
IniSection* MergeSectionCopies(IniDocument& document, std::string_view section) {
  auto& sections = document.Sections;
  IniSection* first = nullptr;
  for (size_t i = 0; i < sections.size();) {
    if (!IsNamed(sections[i]) || !SameName(sections[i].Name, section)) {
      ++i;
      continue;
    }
    if (!first) {
      first = &sections[i++];
      continue;
    }
    for (IniLine& line : sections[i].Lines)
      if (!line.HasValue || !FindKey(*first, line.Key.c_str())) first->Lines.push_back(std::move(line));
    // Only the sections behind this one move: the first one stays where it is.
    sections.erase(sections.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return first;
}

// The value as the private-profile reader returns it: trimmed, one pair of quotes removed.
std::string CleanValue(const std::string& raw) {
  std::string value = TrimmedCopy(raw.data(), raw.data() + raw.size());
  if (value.size() > 1 && value.front() == '"' && value.back() == '"')
    value = value.substr(1, value.size() - 2);
  return value;
}

// Puts the file from in place of the file to, in one step.
bool ReplaceFile(const char* from, const char* to) {
#if defined(_WIN32)
  // The names are in the ANSI code page, as fopen takes them (std::filesystem would read them
  // as UTF-8 and miss a folder such as "Nächte").
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
  std::error_code error;
  std::filesystem::rename(from, to, error);
  return !error;
#endif
}

}  // namespace

bool ReadIniString(const IniDocument& document, const char* section, const char* key,
                   std::string* value) {
  value->clear();
  const IniLine* line = FindKey(document, section, key);
  if (!line) return false;
  *value = CleanValue(line->Value);
  return !value->empty();
}

bool ReadIniValue(const IniDocument& document, const char* section, const char* key,
                  char* buffer, size_t size) {
  if (size == 0) return false;
  buffer[0] = 0;
  std::string value;
  if (!ReadIniString(document, section, key, &value)) return false;
  const size_t n = value.size() < size - 1 ? value.size() : size - 1;
  std::memcpy(buffer, value.data(), n);
  buffer[n] = 0;
  return n > 0;
}

bool HasIniSection(const IniDocument& document, const char* section) {
  for (const IniSection& s : document.Sections)
    if (SameName(s.Name, section)) return true;
  return false;
}

bool SameIniName(std::string_view a, std::string_view b) { return SameName(a, b); }

void MergeDuplicateSections(IniDocument& document) {
  for (size_t i = 0; i < document.Sections.size(); ++i)
    if (IsNamed(document.Sections[i])) {
      const std::string name = document.Sections[i].Name;
      MergeSectionCopies(document, name);
    }
}

void WriteIniValue(IniDocument& document, const char* section, const char* key,
                   const char* value) {
  IniSection* s = MergeSectionCopies(document, section);
  if (!s) {
    document.Sections.push_back(IniSection{section, {}});
    s = &document.Sections.back();
  } else if (!SameLetters(s->Name, section)) {
    s->Name = section;  // the name as the writer spells it, blanks included
  }
  for (IniLine& line : s->Lines)
    if (line.HasValue && SameName(line.Key, key)) {
      line.Value = value;
      return;
    }
  s->Lines.push_back(IniLine{key, value, true});
}

bool ParseIniText(const char* text, size_t length, IniDocument* document, std::string* error) {
  document->Sections.clear();
  document->EndsInsideLine = length > 0 && text[length - 1] != '\n';
  error->clear();
  // An editor's UTF-8 byte-order mark is not part of the first line.
  if (length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
    text += 3;
    length -= 3;
  }
  IniSection* current = nullptr;
  const char* end = text + length;
  for (const char* line = text; line < end;) {
    const char* lineEnd = static_cast<const char*>(std::memchr(line, '\n', end - line));
    const char* next = lineEnd ? lineEnd + 1 : end;
    if (!lineEnd) lineEnd = end;
    if (lineEnd > line && lineEnd[-1] == '\r') --lineEnd;
    const char* start = line;
    while (start < lineEnd && IsBlank(*start)) ++start;
    line = next;
    if (start == lineEnd) continue;  // blank lines are not kept
    if (*start == '[') {
      const char* close = lineEnd;
      while (close > start && close[-1] != ']') --close;
      const char* nameEnd = close > start + 1 ? close - 1 : lineEnd;
      document->Sections.push_back(IniSection{std::string(start + 1, nameEnd), {}});
      current = &document->Sections.back();
      continue;
    }
    if (!current) {
      document->Sections.push_back(IniSection{"", {}});
      current = &document->Sections.back();
    }
    const char* equals = static_cast<const char*>(std::memchr(start, '=', lineEnd - start));
    if (!equals) {
      current->Lines.push_back(IniLine{std::string(start, lineEnd), "", false});
      continue;
    }
    current->Lines.push_back(
        IniLine{TrimmedCopy(start, equals), std::string(equals + 1, lineEnd), true});
  }
  return true;
}

std::string FormatIniText(const IniDocument& document) {
  std::string text;
  for (size_t i = 0; i < document.Sections.size(); ++i) {
    const IniSection& s = document.Sections[i];
    if (i > 0 || !s.Name.empty()) text += "[" + s.Name + "]\r\n";
    for (const IniLine& line : s.Lines) {
      text += line.Key;
      if (line.HasValue) text += "=" + line.Value;
      text += "\r\n";
    }
  }
  return text;
}

IniFileResult LoadIniFile(const char* path, IniDocument* document, std::string* error) {
  document->Sections.clear();
  document->EndsInsideLine = false;
  error->clear();
  FILE* file = std::fopen(path, "rb");
  if (!file) return INI_FILE_MISSING;
  std::string text;
  char chunk[65536];
  size_t n;
  bool tooLarge = false;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    if (text.size() + n > INI_FILE_SIZE_LIMIT) {
      tooLarge = true;
      break;
    }
    text.append(chunk, n);
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  std::string reason;
  if (tooLarge) {
    char limit[96];
    std::snprintf(limit, sizeof limit, "it is larger than %zu bytes", INI_FILE_SIZE_LIMIT);
    reason = limit;
  } else if (failed) {
    reason = "it could not be read";
  } else if (ParseIniText(text.data(), text.size(), document, &reason)) {
    return INI_FILE_OK;
  }
  document->Sections.clear();
  *error = std::string("The file ") + path + " was not read: " + reason + ".";
  return INI_FILE_REFUSED;
}

int64_t gIniFileSizeLimit = -1;

bool SaveIniFile(const char* path, const IniDocument& document, std::string* error) {
  const std::string text = FormatIniText(document);
  // The old file stays whole until the new one is complete beside it.
  const std::string temporary = std::string(path) + ".tmp";
  FILE* file = std::fopen(temporary.c_str(), "wb");
  size_t size = text.size();
  if (gIniFileSizeLimit >= 0 && size > static_cast<uint64_t>(gIniFileSizeLimit))
    size = static_cast<size_t>(gIniFileSizeLimit);
  bool ok = file && std::fwrite(text.data(), 1, size, file) == text.size();
  if (file && std::fflush(file) != 0) ok = false;
  if (file && std::fclose(file) != 0) ok = false;
  if (ok) ok = ReplaceFile(temporary.c_str(), path);
  if (!ok) {
    std::remove(temporary.c_str());
    *error = std::string("The file ") + path + " could not be written" +
             (file ? " (the disk may be full); the old file is unchanged." : ".");
    return false;
  }
  return true;
}

bool WriteIniFileValue(const char* path, const char* section, const char* key, const char* value,
                       std::string* error) {
  // One writer at a time, so that two keys written at once both reach the file.
  static std::mutex writing;
  std::lock_guard<std::mutex> lock(writing);
  std::string reason;
  IniDocument document;
  if (LoadIniFile(path, &document, &reason) == INI_FILE_REFUSED) {
    if (error) *error = reason;
    return false;
  }
  // The same value again (the subfolder number comes with every name built) leaves the file.
  const IniLine* line = FindKey(document, section, key);
  if (line && line->Value == value) return true;
  WriteIniValue(document, section, key, value);
  if (!SaveIniFile(path, document, &reason)) {
    if (error) *error = reason;
    return false;
  }
  return true;
}
