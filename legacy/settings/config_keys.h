// The one table of configuration file keys, in the order the file is written. The loader, the
// saver and the defaults all walk it, so a key can't be read under one name and written under
// another, and every key carries the rule its value must meet.
#pragma once
#include <cstddef>
#include <cstdint>

struct Configuration;

// What the key name carries behind its base name.
enum KeyIndex : uint8_t {
  INDEX_NONE,
  INDEX_CHANNEL,      // channel 0..7
  INDEX_SLOT,         // device slot 0..10
  INDEX_PROGRAM_ROW,  // time program digit 0..7, then row digit 0..6
};

enum KeyFormat : uint8_t {
  FORMAT_INT,          // "%i"
  FORMAT_LONG,         // "%li"
  FORMAT_UNSIGNED,     // "%u"
  FORMAT_FLOAT,        // "%f"
  FORMAT_TEXT,         // read through a 255-character buffer
  FORMAT_TEXT_DIRECT,  // read straight into the whole field
  FORMAT_MARKED_TEXT,  // written with "|" behind it; the loader drops the last character
};

enum KeyStore : uint8_t {
  STORE_BYTE,   // low 8 bits
  STORE_SHORT,  // low 16 bits
  STORE_INT,
  STORE_FLAG,   // an int that keeps the low 8 bits
  STORE_WIDE,   // a 64-bit field read and written as its low 32 bits
  STORE_FLOAT,
  STORE_TEXT,
};

// The rule a value must meet; a value that breaks it takes the key's default. Integer rules
// apply to the number as written, before it is cut to its field.
enum KeyRule : uint8_t {
  RULE_ANY,
  RULE_RANGE,         // Min <= value <= Max
  RULE_POSITIVE,      // 0 < value <= Max
  RULE_AUTO_OR_RANGE, // -1 (automatic) or Min..Max
  RULE_AT_MOST,       // value <= Max; negative values mean "any"
  RULE_POWER_OF_TWO,  // a power of two in Min..Max
  RULE_FOLDER_NAME,   // a text that can be one folder's name (name_rules.h)
  RULE_NAME_PREFIX,   // a text that can begin a file name (name_rules.h)
};

enum KeyFlags : uint8_t {
  KEY_KEEPS_VALUE = 1,     // the defaults leave the field as it is
  KEY_LOAD_ONLY = 2,
  KEY_SAVE_ONLY = 4,
  KEY_NEEDS_PREVIOUS = 8,  // read only when the key before it was found for the same index
  KEY_WRITTEN_BACK = 16,   // written into the file as soon as it was read
  KEY_FOLDER = 32,         // a folder: ends in a backslash; /DIR and /DAT don't reach the file
};

struct ConfigKey {
  const char* Section;
  const char* Name;
  KeyIndex Index;
  KeyFormat Format;
  KeyStore Store;
  KeyRule Rule;
  uint8_t Flags;
  void* Field;       // the field of index 0 (of gConfig for record fields)
  size_t Stride;     // bytes to the next channel, slot or time program
  size_t Stride2;    // bytes to the next row of a time program
  size_t Size;       // bytes of a text field
  double Min;
  double Max;
  double Default;
  int32_t (*DefaultAt)(int outer, int inner);  // instead of Default when set
  void (*DefaultTextAt)(int outer, char* text, size_t size);  // the default of a text key
};

const ConfigKey* GetConfigKeys(size_t* count);
const ConfigKey* FindConfigKey(const char* section, const char* name);

// Indexes of a key: channels, slots or programs outside, rows inside (1 when none).
int GetKeyOuterCount(const ConfigKey& key);
int GetKeyInnerCount(const ConfigKey& key);
// "active3", "fAbtast10", "dfrom03" ...
void BuildConfigKeyName(const ConfigKey& key, int outer, int inner, char* name, size_t size);
// The key's field for that index; record fields are taken from record instead of gConfig.
void* GetConfigKeyField(const ConfigKey& key, int outer, int inner, Configuration* record);

double GetConfigKeyDefault(const ConfigKey& key, int outer, int inner);
bool IsConfigValueAllowed(const ConfigKey& key, double value);

// Reads a number or text as the loader does into the field of gConfig or a setting: a text
// that holds no number leaves the field as it is (false), a number or text that breaks the
// rule gives the default.
bool StoreConfigKeyText(const ConfigKey& key, int outer, int inner, const char* text);
// The text the saver writes for the field.
void FormatConfigKeyValue(const ConfigKey& key, int outer, int inner, char* text, size_t size);

// Visits every key and index in the order of the file: a run of keys of one index kind is
// walked index by index, all keys of the run for each index.
using ConfigKeyVisitor = void (*)(const ConfigKey& key, int outer, int inner, void* context);
void WalkConfigKeys(ConfigKeyVisitor visit, void* context);
