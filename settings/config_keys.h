// The one table of configuration file keys, in reading order; the loader and the saver both
// walk it, so a key can't be read under one name and written under another.
#pragma once
#include <cstddef>
#include <cstdint>

enum KeySuffix : uint8_t {
  SUFFIX_NONE,
  SUFFIX_CHANNEL,      // name + channel 0..7
  SUFFIX_SLOT,         // name + slot 0..10
  SUFFIX_PROGRAM,      // name + time program 0..7
  SUFFIX_PROGRAM_ROW,  // name + time program 0..7 + row 0..6
  SUFFIX_INDEX,        // name + 0 .. Count - 1
};

enum KeyType : uint8_t {
  KEY_BYTE,            // low 8 bits kept; written "%i"
  KEY_UNSIGNED_BYTE,   // low 8 bits kept; written "%u"
  KEY_SHORT,           // low 16 bits, signed
  KEY_UNSIGNED_SHORT,  // low 16 bits, written unsigned
  KEY_INT,
  KEY_LONG,            // cleared before reading; keeps the low 32 bits
  KEY_FLOAT,           // written "%f", always with '.'
  KEY_TEXT,            // read through a 2048-byte buffer, cut to the field size - 1
  KEY_TEXT_DIRECT,     // read straight into the field: missing or empty empties it
  KEY_TEXT_QUOTED,     // direct, written in double quotes so blanks at the ends survive
  KEY_TEXT_PROTECTED,  // quoted direct text that may hold a password: written protected
  KEY_MARKED_TEXT,     // written with "|" appended; the loader drops the last character
};

enum FieldStore : uint8_t { FIELD_U8, FIELD_I16, FIELD_U16, FIELD_I32, FIELD_I64, FIELD_F32, FIELD_CHARS };

enum KeyCheck : uint8_t {
  CHECK_NONE,
  CHECK_RANGE,         // Min <= value <= Max
  CHECK_POWER_OF_TWO,  // a power of two in Min..Max
  CHECK_DEVICE_SLOT,   // a slot 0..10 or one of the placeholders 252..255
  CHECK_FILE_NAME,     // a whole folder or file name (IsSafeNameComponent)
  CHECK_FILE_NAME_PART,  // a piece of a file name: no separator or forbidden character
};

enum KeyFlags : uint8_t { KEY_LOAD_ONLY = 1 };

struct ConfigKey {
  const char* Section;
  const char* Name;
  KeySuffix Suffix;
  KeyType Type;
  FieldStore Store;
  void* Field;     // the value of index 0
  size_t Stride;   // bytes from one channel, slot, program or index to the next
  size_t Stride2;  // bytes from one row to the next (SUFFIX_PROGRAM_ROW)
  uint16_t Size;   // bytes of a text field
  uint8_t Count;   // SUFFIX_INDEX: number of keys
  uint8_t Flags;   // KeyFlags
  KeyCheck Check;
  double Min;
  double Max;
  const char* What;  // for messages: what the value is
};

// The whole table in reading order.
const ConfigKey* GetConfigKeys(size_t* count);

// How many keys an entry stands for (channels, slots, rows ...), and the inner count of
// program-row keys (7, else 1).
int GetKeyOuterCount(const ConfigKey& key);
int GetKeyInnerCount(const ConfigKey& key);
// "active3", "dfrom76", "name" ...
void BuildKeyName(const ConfigKey& key, int outer, int inner, char* name, size_t size);
void* GetKeyField(const ConfigKey& key, int outer, int inner);
