// An INI document in memory with the rules of the Windows private-profile functions, so that
// configuration files can be read, checked and written without them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct IniLine {
  std::string Key;    // the whole line when HasValue is false (comments, stray text)
  std::string Value;  // as written after the '='
  bool HasValue;
};

struct IniSection {
  std::string Name;  // exactly as between the brackets, blanks included
  std::vector<IniLine> Lines;
};

struct IniDocument {
  std::vector<IniSection> Sections;  // a nameless first section holds lines before any header
  bool EndsInsideLine = false;       // the parsed text did not end with a line end
};

// Files beyond this size are refused rather than read into memory.
constexpr size_t INI_FILE_SIZE_LIMIT = 4 * 1024 * 1024;

enum IniFileResult { INI_FILE_OK = 0, INI_FILE_MISSING = 1, INI_FILE_REFUSED = 2 };

// Section and key names are compared without regard to case and to the blanks around them.
// When a name has several sections, the first one that holds the key gives its value. The
// value loses the blanks around it and one pair of enclosing double quotes; an empty value
// counts as missing. The value is cut to size - 1 characters. Returns false, with an empty
// buffer, when missing.
bool ReadIniValue(const IniDocument& document, const char* section, const char* key,
                  char* buffer, size_t size);
// The same without a length limit.
bool ReadIniString(const IniDocument& document, const char* section, const char* key,
                   std::string* value);
bool HasIniSection(const IniDocument& document, const char* section);
// Whether two section or key names are the same name under the rules above.
bool SameIniName(std::string_view a, std::string_view b);

// Replaces the value of an existing key in place, else appends the key to its section, else
// appends a new section at the end. Further sections of the name are merged into the first
// one first (MergeDuplicateSections), which takes the name as spelled here, blanks included.
void WriteIniValue(IniDocument& document, const char* section, const char* key,
                   const char* value);
// Every name that has several sections keeps only its first one, in its place; the keys of
// the later ones that it lacks, and their other lines, are appended to it.
void MergeDuplicateSections(IniDocument& document);

// Parses text as the private-profile functions read it: a UTF-8 byte-order mark at the start is
// skipped, control characters are text, the last line needs no line end. Always true.
bool ParseIniText(const char* text, size_t length, IniDocument* document, std::string* error);
// The document as file text with CR LF line ends.
std::string FormatIniText(const IniDocument& document);

// A missing file gives an empty document and INI_FILE_MISSING. Binary, huge or unreadable files
// give INI_FILE_REFUSED with a reason that names the file.
IniFileResult LoadIniFile(const char* path, IniDocument* document, std::string* error);
// Writes the whole document into path + ".tmp" and then puts it in place of the file; false
// with a reason when that fails, and the old file is left as it was.
bool SaveIniFile(const char* path, const IniDocument& document, std::string* error);
// One key written into the file at once, the rest of the file kept as it is: loads the file
// (a missing one is made), writes the key and saves the whole file, unless the key already
// holds that value. Unlike the Windows profile
// writer it keeps the section names as written, blanks included. False, with a reason when
// error is not null, when the file was refused or could not be written; it is then unchanged.
bool WriteIniFileValue(const char* path, const char* section, const char* key, const char* value,
                       std::string* error = nullptr);
// Test hook that stands for a full disk: a saved file holds at most this many bytes, and the
// save fails; -1 (the default) = no limit.
extern int64_t gIniFileSizeLimit;
