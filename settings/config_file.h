// Loading and saving the configuration (gConfig and the settings beside it) over an INI
// document, without the window steps; the Win32 side reads and writes the file around these.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "settings/ini_file.h"

constexpr char CONFIGURATION_TYPE[] = "TOLVANE";
// Marks a protected command line: the marker, then the protected bytes in hex.
constexpr char PROTECTED_TEXT_MARKER[] = "protected:";

struct ConfigLoadReport {
  std::vector<std::string> Messages;  // one line per refused value
  // Told without a box (an unattended start must not wait for a click): protected command
  // lines this user cannot read.
  std::vector<std::string> Notices;
};

struct ConfigSaveReport {
  std::vector<std::string> Messages;
};

// Protection of the command lines that may hold a password, for the current user. Without
// it those lines are not written (and protected values not read). A protected value that
// cannot be unprotected (another user's or computer's) loads as an empty line and a notice;
// saves write it back as the file held it while the line stays empty.
struct TextProtection {
  bool (*Protect)(const std::string& plain, std::string* blob);
  bool (*Unprotect)(const std::string& blob, std::string* plain);
};
void SetTextProtection(const TextProtection* protection);

// Reads every key of the table over the current settings: missing keys keep their value
// except direct texts (emptied) and timer (0). Values that would break later code (sizes,
// divisors, indexes, floats that are not finite, names that leave the base directory) and
// values without a number keep the previous value and are named in the report, which quotes
// the text of the file. [TextModules] and [SHORTCUTS] are kept as read for the
// next save, under what the window code writes into them.
void LoadConfigurationValues(const IniDocument& document, ConfigLoadReport* report);
// Writes every key of the table; keys already in the document keep their place. The kept
// sections of the last load replace the document's own; without them the document's stay.
void SaveConfigurationValues(IniDocument& document, ConfigSaveReport* report);
// [Info] type, version and configfilename.
void WriteConfigurationInfo(IniDocument& document, const char* version, const char* path);

enum ConfigurationTypeResult { CONFIG_TYPE_MISSING = 0, CONFIG_TYPE_OK = 1, CONFIG_TYPE_OTHER = 2 };
// [Info] type: missing or empty, exactly "TOLVANE", or something else.
ConfigurationTypeResult CheckConfigurationDocumentType(const IniDocument& document);

// C integer-literal syntax (sign, decimal, 0x hex, leading-zero octal); the number ends at the
// first character that does not fit; false when the text holds no number. Wraps like a 64-bit
// unsigned sum.
bool ParseIniInteger(const char* text, int64_t* value);
// Decimal and exponent forms with '.', whatever the C locale says.
bool ParseIniFloat(const char* text, double* value);
// "%f" with '.' always.
std::string FormatIniFloat(double value);

// A piece of a file name (a prefix): no '\', '/', control character or one of : * ? " < > |.
bool IsSafeNamePart(const char* name);
// A whole folder or file name (a channel name): a safe part that is not empty, ".", ".." or
// only dots and blanks once Windows drops the trailing ones. "Site A..B" is a name.
bool IsSafeNameComponent(const char* name);
