#include "settings/ini_file.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string TrimmedCopy(const char* begin, const char* end) {
  while (begin < end && IsBlank(*begin)) ++begin;
  while (end > begin && IsBlank(end[-1])) --end;
  return std::string(begin, end);
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool SameName(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return i == a.size() && b[i] == 0;
}

const IniSection* FindSection(const IniDocument& document, const char* section) {
  for (const IniSection& s : document.Sections)
    if (SameName(s.Name, section)) return &s;
  return nullptr;
}

IniSection* FindSection(IniDocument& document, const char* section) {
  for (IniSection& s : document.Sections)
    if (SameName(s.Name, section)) return &s;
  return nullptr;
}

const IniLine* FindKey(const IniSection& section, const char* key) {
  for (const IniLine& line : section.Lines)
    if (line.HasValue && SameName(line.Key, key)) return &line;
  return nullptr;
}

// The value as the private-profile reader returns it: trimmed, one pair of quotes removed.
std::string CleanValue(const std::string& raw) {
  std::string value = TrimmedCopy(raw.data(), raw.data() + raw.size());
  if (value.size() > 1 && value.front() == '"' && value.back() == '"')
    value = value.substr(1, value.size() - 2);
  return value;
}

}  // namespace

bool ReadIniString(const IniDocument& document, const char* section, const char* key,
                   std::string* value) {
  value->clear();
  const IniSection* s = FindSection(document, section);
  if (!s) return false;
  const IniLine* line = FindKey(*s, key);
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
  return FindSection(document, section) != nullptr;
}

void WriteIniValue(IniDocument& document, const char* section, const char* key,
                   const char* value) {
  IniSection* s = FindSection(document, section);
  if (!s) {
    document.Sections.push_back(IniSection{section, {}});
    s = &document.Sections.back();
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
  std::error_code replaced;
  if (ok) std::filesystem::rename(temporary, path, replaced);
  if (!ok || replaced) {
    std::remove(temporary.c_str());
    *error = std::string("The file ") + path + " could not be written" +
             (file ? " (the disk may be full); the old file is unchanged." : ".");
    return false;
  }
  return true;
}
