// Call classes without the windows that hold them: the class table's columns, the bits a
// class file may turn on, and the rule that matches one call value against a class range.
// Platform-free.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Flags bits that the [settings] flags of an imported class file may add: the measured
// parameters without energy, plus min slope and time stamps.
constexpr uint32_t CLASS_FILE_FLAGS_MASK = 0x12ffc;

// The current flags with the class file's own measurement bits added.
uint32_t MergeClassFileFlags(uint32_t flags, uint32_t storedFlags);

// Titles of the class table's columns for the flags: "class", then per measured parameter
// title + " >" and title + " <", with POSITIONS also "t " + title for the extremes.
std::vector<std::string> GetClassTableTitles(uint32_t flags);

// The bound read as a single-precision number after commas become points; fallback when
// the text holds no number.
float ReadClassBound(const char* text, float fallback);

// 1 when the call value lies in (lower, upper]. Unreadable bounds do not limit and an
// unreadable value passes.
int CallValueInClassRange(const char* value, const char* lower, const char* upper);
