/*
 * Decides which texts can name a channel's folder or begin a file name, and supplies the default
 * for both. IsChannelFolderName joins the separate tests, and FindRefusedChannelName applies it to
 * a whole record; the prefix needs the character test alone, since more text follows it.
 */
#include "legacy/settings/name_rules.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "legacy/settings/configuration.h"

namespace {

constexpr size_t MAX_FOLDER_NAME_CHARS = 255;
constexpr char REFUSED_CHARACTERS[] = "\\/:*?\"<>|";

// Windows takes the part before the first dot, trailing blanks dropped, for the device.
bool IsDeviceName(const char* name) {
  // "nul .txt" is cut to "nul " at the dot and then to "nul", which is refused.
  size_t length = std::strcspn(name, ".");
  while (length > 0 && name[length - 1] == ' ') --length;
  // Zero-filled, and at most four characters are copied after the length check, so it stays
  // terminated.
  char base[8] = "";
  if (length < 3 || length > 4) return false;
  for (size_t i = 0; i < length; ++i) base[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
  for (const char* device : {"CON", "PRN", "AUX", "NUL"})
    if (std::strcmp(base, device) == 0) return true;
  // COM and LPT count with a digit 1 to 9 behind them; "COM0" and plain "COM" pass.
  return length == 4 && (std::strncmp(base, "COM", 3) == 0 || std::strncmp(base, "LPT", 3) == 0) && base[3] >= '1' &&
         base[3] <= '9';
}

bool HasRefusedCharacter(const char* text) {
  for (const char* at = text; *at; ++at) {
    // Unsigned, so that characters above 0x7F do not turn negative and pass for control
    // characters.
    const unsigned char c = static_cast<unsigned char>(*at);
    if (c < 0x20 || std::strchr(REFUSED_CHARACTERS, c)) return true;
  }
  return false;
}

}  // namespace

bool IsChannelFolderName(const char* name) {
  const size_t length = std::strlen(name);
  if (length == 0 || length > MAX_FOLDER_NAME_CHARS || HasRefusedCharacter(name)) return false;
  const bool onlyDotsAndBlanks = std::strspn(name, ". ") == length;
  return !onlyDotsAndBlanks && !IsDeviceName(name);
}

void FormatDefaultChannelName(int channel, char* name, size_t size) {
  std::snprintf(name, size, "channel%d", channel + 1);
}

int FindRefusedChannelName(const Configuration& record) {
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel)
    if (!IsChannelFolderName(record.Name[channel])) return channel;
  return -1;
}

std::string ChannelNameRefusedText(int channel, const char* name) {
  char text[MAX_FOLDER_NAME_CHARS * 2 + 256];
  // The name is cut at 300 characters, because a refused one may be far longer than a folder name;
  // the buffer of 766 then holds the whole message.
  std::snprintf(text, sizeof text,
                "The name \"%.300s\" of channel %d can not be the name of its folder!\n\n"
                "Use a name without \\ / : * ? \" < > |, other than dots only or a device name "
                "(CON, PRN, AUX, NUL, COM1..COM9, LPT1..LPT9).",
                name, channel + 1);
  return text;
}

bool IsFileNamePrefix(const char* prefix) { return !HasRefusedCharacter(prefix); }

void FormatDefaultFileNamePrefix(int, char* prefix, size_t size) { std::snprintf(prefix, size, "T"); }
