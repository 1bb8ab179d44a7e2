/*
 * Moves settings between an INI document in memory and the fields that the key table describes.
 * Loading and saving walk that table in the same order; a load turns each text into a value and
 * checks it before the field keeps it, while a save formats the fields back. Two things pass from
 * a load to the next save through file-level state: protected command lines that could not be read
 * and sections that other code writes. Reading and writing the file itself is left to the caller.
 */
#include "settings/config_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstddef>
#include <map>

#include "settings/config_keys.h"
#include "settings/loose_settings.h"

namespace {

// Null until SetTextProtection is called. Without it a load cannot open protected command lines
// and a save does not write newly entered ones.
const TextProtection* gTextProtection;

// Sections that the window code writes after these values ([TextModules] from the menu,
// [SHORTCUTS] from the shortcut list): a save first writes back what the last load read, so
// that whatever that code cannot write (no menu) stays as the file held it.
const char* const KEPT_SECTIONS[] = {"TextModules", "SHORTCUTS"};
IniDocument gKeptSections;

// Protected command lines of the last load that this user cannot read, by key name, as the
// file held them.
std::map<std::string, std::string> gUnreadableTexts;

constexpr size_t READ_BUFFER_SIZE = 2048;

std::string KeyPlace(const ConfigKey& key, const char* name) {
  return std::string("[") + key.Section + "] " + name;
}

void Report(std::vector<std::string>* messages, const std::string& text) {
  if (messages) messages->push_back(text);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string ToHex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

// An odd length or a character that is no hex digit fails, and bytes may then hold the part
// already decoded; an empty text succeeds with no bytes.
bool FromHex(const char* hex, std::string* bytes) {
  bytes->clear();
  const size_t n = std::strlen(hex);
  if (n % 2) return false;
  for (size_t i = 0; i < n; i += 2) {
    const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    *bytes += static_cast<char>(hi * 16 + lo);
  }
  return true;
}

// The integer as the field keeps it.
void StoreInteger(const ConfigKey& key, void* field, int64_t value) {
  // First the value is narrowed as the key's Type says, then written at the width of its Store.
  // 300 in a KEY_BYTE becomes 44, 40000 in a KEY_SHORT becomes -25536, and -1 in a KEY_LONG
  // becomes 4294967295.
  switch (key.Type) {
    case KEY_BYTE:
    case KEY_UNSIGNED_BYTE: value &= 0xFF; break;
    case KEY_SHORT: value = static_cast<int16_t>(value & 0xFFFF); break;
    case KEY_UNSIGNED_SHORT: value &= 0xFFFF; break;
    case KEY_LONG: value &= 0xFFFFFFFFll; break;
    default: value = static_cast<int32_t>(value & 0xFFFFFFFFll); break;
  }
  switch (key.Store) {
    case FIELD_U8: *static_cast<uint8_t*>(field) = static_cast<uint8_t>(value); break;
    case FIELD_I16: *static_cast<int16_t*>(field) = static_cast<int16_t>(value); break;
    case FIELD_U16: *static_cast<uint16_t*>(field) = static_cast<uint16_t>(value); break;
    case FIELD_I32: *static_cast<int32_t*>(field) = static_cast<int32_t>(value); break;
    case FIELD_I64: *static_cast<int64_t*>(field) = value; break;
    default: break;
  }
}

int64_t FetchInteger(const ConfigKey& key, const void* field) {
  switch (key.Store) {
    case FIELD_U8: return *static_cast<const uint8_t*>(field);
    case FIELD_I16: return *static_cast<const int16_t*>(field);
    case FIELD_U16: return *static_cast<const uint16_t*>(field);
    case FIELD_I32: return *static_cast<const int32_t*>(field);
    case FIELD_I64: return *static_cast<const int64_t*>(field);
    default: return 0;
  }
}

bool IsPowerOfTwo(double v) {
  // A fraction fails the comparison back to double. For the rest, 256 & 255 is 0 and passes, while
  // 96 & 95 leaves 64.
  const int64_t n = static_cast<int64_t>(v);
  return n > 0 && static_cast<double>(n) == v && (n & (n - 1)) == 0;
}

// "[Section] key: the <what> "<text>" is refused (<why>); the previous value is kept."
void ReportRefused(const ConfigKey& key, const char* name, const char* text, const std::string& why,
                   ConfigLoadReport* report) {
  if (!report) return;
  report->Messages.push_back(KeyPlace(key, name) + ": the " + (key.What ? key.What : "value") +
                             " \"" + text + "\" is refused (" + why + "); the previous value is kept.");
}

// The stored number passes the key's check; the message quotes the text of the file.
bool PassesNumberCheck(const ConfigKey& key, const char* name, const char* text, double value,
                       ConfigLoadReport* report) {
  bool ok = true;
  char allowed[96] = "";
  switch (key.Check) {
    case CHECK_RANGE:
      ok = std::isfinite(value) && value >= key.Min && value <= key.Max;
      std::snprintf(allowed, sizeof allowed, "allowed: %g to %g", key.Min, key.Max);
      break;
    case CHECK_POWER_OF_TWO:
      ok = IsPowerOfTwo(value) && value >= key.Min && value <= key.Max;
      std::snprintf(allowed, sizeof allowed, "allowed: a power of two from %g to %g", key.Min, key.Max);
      break;
    case CHECK_DEVICE_SLOT:
      ok = (value >= 0 && value <= key.Max) || (value >= 252 && value <= 255);
      std::snprintf(allowed, sizeof allowed, "allowed: 0 to %g, or 252 to 255", key.Max);
      break;
    default:
      // Every float must at least be a number: an endless hold time never closes a recording.
      ok = key.Store != FIELD_F32 || std::isfinite(value);
      std::snprintf(allowed, sizeof allowed, "it is not a finite number");
      break;
  }
  if (!ok) ReportRefused(key, name, text, allowed, report);
  return ok;
}

// A value the file holds whole: no NUL byte, which every reader would stop at, and a text
// no longer than the read buffer, which would cut it. The message shows the start of it.
bool PassesRawCheck(const ConfigKey& key, const char* name, const std::string& value,
                    ConfigLoadReport* report) {
  std::string shown;
  for (char c : value.substr(0, 40)) shown += c ? std::string(1, c) : std::string("\\0");
  if (value.size() > 40) shown += "...";
  if (value.find('\0') != std::string::npos) {
    ReportRefused(key, name, shown.c_str(), "it holds a NUL byte", report);
    return false;
  }
  const bool buffered = key.Type == KEY_TEXT || key.Type == KEY_MARKED_TEXT;
  if (buffered && value.size() > READ_BUFFER_SIZE - 1) {
    char why[64];
    std::snprintf(why, sizeof why, "it is longer than %zu characters", READ_BUFFER_SIZE - 1);
    ReportRefused(key, name, shown.c_str(), why, report);
    return false;
  }
  return true;
}

void CopyCut(char* field, size_t size, const char* text) {
  const size_t n = std::min(std::strlen(text), size - 1);
  std::memcpy(field, text, n);
  field[n] = 0;
}

// Empties the field first, so a line that cannot be opened leaves no command behind. A text
// without the marker is taken as it stands; a marked one is decoded from hex and unprotected, and
// if either step fails the stored form is remembered under its key name for FormatValue.
void LoadProtectedText(const ConfigKey& key, const char* name, char* field, const std::string& value,
                       ConfigLoadReport* report) {
  field[0] = 0;
  const size_t markerLength = sizeof PROTECTED_TEXT_MARKER - 1;
  if (value.compare(0, markerLength, PROTECTED_TEXT_MARKER) != 0) {
    CopyCut(field, key.Size, value.c_str());  // a plain command line of an older file
    return;
  }
  std::string blob, plain;
  if (FromHex(value.c_str() + markerLength, &blob) && gTextProtection &&
      gTextProtection->Unprotect(blob, &plain)) {
    CopyCut(field, key.Size, plain.c_str());
    return;
  }
  // Only its owner can read it; the next save writes it back as it was, so it is not lost.
  gUnreadableTexts[name] = value;
  if (report)
    report->Notices.push_back(std::string("The ") + key.What + " (" + KeyPlace(key, name) +
                              ") could not be read: it was protected by another Windows user or "
                              "on another computer. It is not run; the configuration file keeps "
                              "it until a new one is entered.");
}

void LoadText(const ConfigKey& key, const char* name, void* field, const IniDocument& document,
              ConfigLoadReport* report) {
  char* text = static_cast<char*>(field);
  std::string value;
  const bool found = ReadIniString(document, key.Section, name, &value);
  if (found && !PassesRawCheck(key, name, value, report)) return;
  switch (key.Type) {
    // These types do not look at found: without the key the field is overwritten too, whereas the
    // types after the switch keep their previous text.
    case KEY_TEXT_DIRECT:
    case KEY_TEXT_QUOTED:
      CopyCut(text, key.Size, value.c_str());
      return;
    case KEY_TEXT_PROTECTED:
      LoadProtectedText(key, name, text, value, report);
      return;
    default: break;
  }
  if (!found) return;
  if (value.size() > READ_BUFFER_SIZE - 1) value.resize(READ_BUFFER_SIZE - 1);
  if (key.Type == KEY_MARKED_TEXT) value.pop_back();  // the "|" the saver appended
  // Cut to the field size before the file name checks, so they judge exactly the text that would
  // be stored.
  if (value.size() > key.Size - 1u) value.resize(key.Size - 1u);
  if (key.Check == CHECK_FILE_NAME && !IsSafeNameComponent(value.c_str())) {
    ReportRefused(key, name, value.c_str(),
                  "it becomes a folder or file name: it must not be empty, \".\" or \"..\", nor "
                  "hold \\ / : * ? \" < > | or control characters",
                  report);
    return;
  }
  if (key.Check == CHECK_FILE_NAME_PART && !IsSafeNamePart(value.c_str())) {
    ReportRefused(key, name, value.c_str(),
                  "it becomes part of a file name: it must not hold \\ / : * ? \" < > | or control "
                  "characters",
                  report);
    return;
  }
  CopyCut(text, key.Size, value.c_str());
}

void LoadValue(const ConfigKey& key, int outer, int inner, const IniDocument& document,
               ConfigLoadReport* report) {
  char name[64];
  BuildKeyName(key, outer, inner, name, sizeof name);
  void* field = GetKeyField(key, outer, inner);
  if (key.Store == FIELD_CHARS) {
    LoadText(key, name, field, document, report);
    return;
  }
  std::string raw;
  if (ReadIniString(document, key.Section, name, &raw) && !PassesRawCheck(key, name, raw, report))
    return;
  // Cleared ahead of the read, so a missing KEY_LONG key ends as 0; other number types keep what
  // they held.
  if (key.Type == KEY_LONG) *static_cast<int64_t*>(field) = 0;
  char value[READ_BUFFER_SIZE];
  if (!ReadIniValue(document, key.Section, name, value, sizeof value)) return;
  if (key.Store == FIELD_F32) {
    double number;
    if (!ParseIniFloat(value, &number)) {
      ReportRefused(key, name, value, "it is not a number", report);
      return;
    }
    // Narrowed before the check: a number too large for a float turns infinite here and is refused
    // even under a key without a range.
    const float stored = static_cast<float>(number);
    if (!PassesNumberCheck(key, name, value, stored, report)) return;
    *static_cast<float*>(field) = stored;
    return;
  }
  int64_t number;
  if (!ParseIniInteger(value, &number)) {
    ReportRefused(key, name, value, "it is not a number", report);
    return;
  }
  // Checked on the value as the field would keep it.
  const int64_t previous = FetchInteger(key, field);
  // Stored first and read back, so the check sees the narrowed number: 300 in a KEY_BYTE is judged
  // as 44. The number held before goes back if that fails.
  StoreInteger(key, field, number);
  const int64_t stored = FetchInteger(key, field);
  if (!PassesNumberCheck(key, name, value, static_cast<double>(stored), report))
    StoreInteger(key, field, previous);
}

// Counterpart of LoadValue, with a side effect: saving a newly entered command line forgets the
// unreadable one it replaces.
std::string FormatValue(const ConfigKey& key, const char* name, const void* field,
                        ConfigSaveReport* report) {
  char text[64];
  switch (key.Store) {
    case FIELD_CHARS: {
      const char* value = static_cast<const char*>(field);
      const size_t length = strnlen(value, key.Size);
      const std::string plain(value, length);
      switch (key.Type) {
        case KEY_TEXT_QUOTED: return "\"" + plain + "\"";
        case KEY_MARKED_TEXT: return plain + "|";
        case KEY_TEXT_PROTECTED: {
          const auto unreadable = gUnreadableTexts.find(name);
          // An empty field with a remembered text means the last load could not open it and
          // nothing has replaced it, so the stored form goes back unchanged.
          if (plain.empty() && unreadable != gUnreadableTexts.end()) return unreadable->second;
          // A line entered now takes the place of the one that could not be read.
          if (unreadable != gUnreadableTexts.end()) gUnreadableTexts.erase(unreadable);
          if (plain.empty()) return "\"\"";
          std::string blob;
          if (gTextProtection && gTextProtection->Protect(plain, &blob))
            return PROTECTED_TEXT_MARKER + ToHex(blob);
          Report(report ? &report->Messages : nullptr,
                 KeyPlace(key, name) + ": the command line could not be protected and was not "
                                       "saved.");
          // The key is then written with an empty value; the plain command line does not reach the
          // file.
          return "";
        }
        default: return plain;
      }
    }
    case FIELD_F32: return FormatIniFloat(*static_cast<const float*>(field));
    default: break;
  }
  const int64_t value = FetchInteger(key, field);
  switch (key.Type) {
    case KEY_UNSIGNED_BYTE:
    case KEY_UNSIGNED_SHORT:
      std::snprintf(text, sizeof text, "%u", static_cast<uint32_t>(value));
      break;
    case KEY_LONG:
      // The field holds 0 to 4294967295 but is written as a signed number: 4294967295 goes out as
      // -1, which StoreInteger turns back into 4294967295.
      std::snprintf(text, sizeof text, "%li", static_cast<long>(static_cast<int32_t>(value)));
      break;
    default: std::snprintf(text, sizeof text, "%i", static_cast<int32_t>(value)); break;
  }
  return text;
}

// Row keys count as program keys, so a run is not broken where the two kinds meet.
int SuffixFamily(KeySuffix suffix) {
  return suffix == SUFFIX_PROGRAM_ROW ? SUFFIX_PROGRAM : suffix;
}

// Walks the table in reading order: a run of channel (slot, program) keys is taken channel
// by channel; inside a program its row keys come row by row, then its own keys.
template <class Visit>
void WalkKeys(Visit visit) {
  size_t count;
  const ConfigKey* keys = GetConfigKeys(&count);
  for (size_t i = 0; i < count;) {
    // For neighbouring channel keys A and B the visits go A0, B0, A1, B1. A key outside the three
    // grouped families forms a run of its own and is finished before the next one starts.
    const int family = SuffixFamily(keys[i].Suffix);
    size_t runEnd = i + 1;
    if (family == SUFFIX_CHANNEL || family == SUFFIX_SLOT || family == SUFFIX_PROGRAM)
      while (runEnd < count && SuffixFamily(keys[runEnd].Suffix) == family) ++runEnd;
    // Read from the first key only, so all keys of a run must share the same outer count.
    const int outerCount = GetKeyOuterCount(keys[i]);
    for (int outer = 0; outer < outerCount; ++outer)
      for (size_t sub = i; sub < runEnd;) {
        size_t subEnd = sub + 1;
        while (subEnd < runEnd && keys[subEnd].Suffix == keys[sub].Suffix) ++subEnd;
        for (int inner = 0; inner < GetKeyInnerCount(keys[sub]); ++inner)
          for (size_t k = sub; k < subEnd; ++k) visit(keys[k], outer, inner);
        sub = subEnd;
      }
    i = runEnd;
  }
}

}  // namespace

// Only the pointer is kept, so the object has to outlive the loads and saves that follow.
void SetTextProtection(const TextProtection* protection) { gTextProtection = protection; }

// The prefix picks the base, and reading stops at the first character that is no digit of it:
// "0x1F" gives 31, "010" gives 8, "12 ms" gives 12 and "08" gives 0, as 8 is no octal digit.
// Without a single digit it returns false and leaves value alone.
bool ParseIniInteger(const char* text, int64_t* value) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int base = 10;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigit(p[2]) >= 0) {
    base = 16;
    p += 2;
  } else if (p[0] == '0') {
    base = 8;
  }
  // Unsigned, so a number too long wraps around instead of being undefined, and 0 - sum gives the
  // negative bit pattern.
  uint64_t sum = 0;
  const char* digits = p;
  for (;; ++p) {
    const int d = HexDigit(*p);
    if (d < 0 || d >= base) break;
    sum = sum * base + d;
  }
  if (p == digits) return false;
  *value = static_cast<int64_t>(negative ? 0 - sum : sum);
  return true;
}

// The sign is handled here because from_chars takes no leading plus. It ignores the C locale, so
// the decimal separator is a point and "1,5" reads as 1. Text after the number is ignored; "inf"
// and "nan" parse, and PassesNumberCheck turns them down later.
bool ParseIniFloat(const char* text, double* value) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // from_chars accepts a minus itself, so without this line "+-5" would pass.
  if (*p == '+' || *p == '-') return false;
  double number;
  const auto result = std::from_chars(p, p + std::strlen(p), number);
  if (result.ec == std::errc::invalid_argument) return false;
  if (result.ec == std::errc::result_out_of_range) number = number == 0 ? 0 : HUGE_VAL;
  *value = negative ? -number : number;
  return true;
}

// Six decimals are written, so 0.001 becomes "0.001000" and a size below 0.0000005 is saved as
// zero. The buffer holds even the largest double, which has 309 digits before the point.
std::string FormatIniFloat(double value) {
  char text[512];
  std::snprintf(text, sizeof text, "%f", value);
  for (char* p = text; *p; ++p)
    if (*p == ',') *p = '.';  // a C locale with a decimal comma set by someone else
  return text;
}

// An empty text passes here, as it is only a part; IsSafeNameComponent refuses it.
bool IsSafeNamePart(const char* name) {
  for (const char* p = name; *p; ++p) {
    // Unsigned, so that characters from 128 up are not mistaken for control characters.
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 32 || std::strchr("\\/:*?\"<>|", c)) return false;
  }
  return true;
}

bool IsSafeNameComponent(const char* name) {
  if (!IsSafeNamePart(name)) return false;
  // Windows drops trailing dots and blanks: ".", ".." and " . " would name no folder of its own.
  size_t length = std::strlen(name);
  while (length > 0 && (name[length - 1] == '.' || name[length - 1] == ' ')) --length;
  size_t start = 0;
  while (start < length && name[start] == ' ') ++start;
  return start < length;
}

// Keys missing from the document mostly leave their fields as they were, so the caller sets
// defaults beforehand if it wants a full configuration. The remembered command lines and sections
// of the previous load are dropped, or a later save would write them into the wrong file.
void LoadConfigurationValues(const IniDocument& document, ConfigLoadReport* report) {
  gUnreadableTexts.clear();
  WalkKeys([&](const ConfigKey& key, int outer, int inner) {
    LoadValue(key, outer, inner, document, report);
  });
  for (int i = 0; i < TEXT_MODULE_COUNT; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "m%d", i);
    std::string value;
    gTextModules.Found[i] = ReadIniString(document, "TextModules", name, &value);
  }
  gKeptSections.Sections.clear();
  for (const IniSection& section : document.Sections)
    for (const char* kept : KEPT_SECTIONS)
      if (SameIniName(section.Name, kept)) gKeptSections.Sections.push_back(section);
  MergeDuplicateSections(gKeptSections);
}

// Works on the document passed in, so entries the table does not name are carried along, apart
// from the kept sections, which are replaced last.
void SaveConfigurationValues(IniDocument& document, ConfigSaveReport* report) {
  // A section left twice in the file (by a writer that spelled its name otherwise) becomes one.
  MergeDuplicateSections(document);
  WalkKeys([&](const ConfigKey& key, int outer, int inner) {
    if (key.Flags & KEY_LOAD_ONLY) return;
    char name[64];
    BuildKeyName(key, outer, inner, name, sizeof name);
    WriteIniValue(document, key.Section, name,
                  FormatValue(key, name, GetKeyField(key, outer, inner), report).c_str());
  });
  // A kept section the last load read replaces the target's own, in its place.
  for (const char* kept : KEPT_SECTIONS) {
    std::vector<IniSection> copies;
    for (const IniSection& section : gKeptSections.Sections)
      if (SameIniName(section.Name, kept)) copies.push_back(section);
    if (copies.empty()) continue;
    auto& sections = document.Sections;
    size_t at = sections.size();
    // Going backwards keeps the indexes still to be visited valid while erasing, and at ends on
    // the first match: copies at 5 and 2 leave 2. With no match it stays at the end, so the
    // section is appended.
    for (size_t i = sections.size(); i-- > 0;)
      if (SameIniName(sections[i].Name, kept)) {
        sections.erase(sections.begin() + static_cast<std::ptrdiff_t>(i));
        at = i;
      }
    sections.insert(sections.begin() + static_cast<std::ptrdiff_t>(at), copies.begin(), copies.end());
  }
}

// Writes the type that CheckConfigurationDocumentType looks for, so a document saved without this
// call is not recognised unless it already held one.
void WriteConfigurationInfo(IniDocument& document, const char* version, const char* path) {
  WriteIniValue(document, "Info", "type", CONFIGURATION_TYPE);
  WriteIniValue(document, "Info", "version", version);
  WriteIniValue(document, "Info", "configfilename", path);
}

ConfigurationTypeResult CheckConfigurationDocumentType(const IniDocument& document) {
  char type[READ_BUFFER_SIZE];
  if (!ReadIniValue(document, "Info", "type", type, sizeof type)) return CONFIG_TYPE_MISSING;
  return std::strcmp(type, CONFIGURATION_TYPE) == 0 ? CONFIG_TYPE_OK : CONFIG_TYPE_OTHER;
}
