/*
 * Turns the text of DDE execute commands and pokes into DdeAction records and provides a ring
 * queue to hold such records; nothing here carries an action out. Both parsers clear the caller's
 * record first and then fill in just what the command needs. A true result means that the text was
 * acceptable, not that there is work to do: the kind may still be DDE_ACTION_NONE. Apart from the
 * constant item table, all state lives in the caller's records, buffers and queue.
 */
#include "ui/dde_requests.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The position in this table is the item number that ParseDdePoke switches on, so a reordering
// here must be matched there.
const char* const DDE_POKE_ITEMS[DDE_POKE_ITEM_COUNT] = {
    "handshake", "play", "config", "start", "stop", "button1", "button2", "button3"};

namespace {

constexpr int CHANNELS = 8;

// Emptying Text needs just its first byte; what follows the NUL is left over from earlier use.
void ClearAction(DdeAction* action) {
  action->Kind = DDE_ACTION_NONE;
  action->Number = 0;
  action->State = 0;
  action->From = 0;
  action->To = 0;
  action->Text[0] = 0;
}

// Text that is too long is cut to fit and still ends in NUL. The "%s" keeps percent signs in a
// path or comment from being read as formats.
void SetText(DdeAction* action, const char* text) {
  std::snprintf(action->Text, sizeof action->Text, "%s", text);
}

// Skips spaces but not tabs; a text of nothing but spaces gives a pointer to its closing NUL, an
// empty string.
const char* SkipBlanks(const char* text) {
  while (*text == ' ') ++text;
  return text;
}

// A section bound: "%f" of the field, 0 when it holds no number.
double ReadSeconds(const char* field, size_t length) {
  char number[64];
  // The field is not NUL-terminated at its end, so it is copied out first; beyond 63 characters
  // the rest is dropped.
  if (length >= sizeof number) length = sizeof number - 1;
  std::memcpy(number, field, length);
  number[length] = 0;
  double value = 0;
  if (std::sscanf(number, "%lf", &value) != 1) value = 0;
  return value;
}

// The finite test is needed because sscanf also accepts "inf" and "nan" as numbers.
bool IsSoundSecond(double value) { return std::isfinite(value) && value >= 0; }

// "playsub": from and to, each ended by a blank, then the path behind further blanks. A
// missing number reads as 0 and a missing path stays empty (the playback then refuses it).
bool ParsePlaySection(const char* argument, DdeAction* action) {
  // For "1.5 3 C:\my take.wav" From becomes 1.5, To 3 and Text "C:\my take.wav"; the path comes
  // last, so it may contain blanks itself. With "1.5" alone, toField points at the closing NUL and
  // To reads as 0.
  const char* fromEnd = std::strchr(argument, ' ');
  const size_t fromLength = fromEnd ? static_cast<size_t>(fromEnd - argument) : std::strlen(argument);
  const char* toField = fromEnd ? fromEnd + 1 : argument + fromLength;
  const char* toEnd = std::strchr(toField, ' ');
  const size_t toLength = toEnd ? static_cast<size_t>(toEnd - toField) : std::strlen(toField);
  action->From = ReadSeconds(argument, fromLength);
  action->To = ReadSeconds(toField, toLength);
  // Seconds that no file position can stand for cannot be served.
  if (!IsSoundSecond(action->From) || !IsSoundSecond(action->To)) return false;
  SetText(action, toEnd ? SkipBlanks(toEnd + 1) : "");
  action->Kind = DDE_ACTION_PLAY;
  return true;
}

// An on/off action; any other argument is understood and does nothing.
void SetOnOff(DdeAction* action, DdeActionKind kind, int number, const char* argument) {
  int state = ParseOnOff(argument);
  if (state < 0) return;
  action->Kind = kind;
  action->Number = number;
  action->State = state;
}

// A word whose argument is a path or text; an empty one is passed on as it is.
void SetTextAction(DdeAction* action, DdeActionKind kind, const char* argument) {
  action->Kind = kind;
  SetText(action, argument);
}

}  // namespace

// The data need not end in NUL: size is tested before each byte is read. The target must hold
// DDE_TEXT_SIZE bytes, as up to DDE_TEXT_SIZE - 1 characters and a NUL are written.
void CopyDdeText(char* text, const char* data, size_t size) {
  size_t length = 0;
  while (length < size && length < DDE_TEXT_SIZE - 1 && data[length]) ++length;
  std::memcpy(text, data, length);
  text[length] = 0;
}

// The match is exact and case-sensitive, so "ON" or "on " gives -1.
int ParseOnOff(const char* argument) {
  if (std::strcmp(argument, "on") == 0) return 1;
  if (std::strcmp(argument, "off") == 0) return 0;
  return -1;
}

// Gives 1 to 8 for a channel, 0 for text without a number or a number below 1, and -1 above 8.
// Thus "3" gives 3, "abc" gives 0 and "9" gives -1.
int ParseTriggerChannel(const char* argument) {
  // strtol saturates, so a huge number stays above 8 and a huge negative one below 1.
  char* end = nullptr;
  long n = std::strtol(argument, &end, 10);
  if (end == argument || n < 1) return 0;
  return n <= CHANNELS ? static_cast<int>(n) : -1;
}

bool ParseDdeExecute(const char* text, DdeAction* action) {
  ClearAction(action);
  const char* blank = std::strchr(text, ' ');
  // "button2  on" splits into the word "button2" and the argument "on"; blanks behind the argument
  // stay part of it.
  size_t wordLength = blank ? static_cast<size_t>(blank - text) : std::strlen(text);
  const char* argument = blank ? SkipBlanks(blank + 1) : "";
  char word[32];
  if (wordLength >= sizeof word) return true;  // longer than any word: unknown
  std::memcpy(word, text, wordLength);
  word[wordLength] = 0;
  auto is = [&word](const char* name) { return std::strcmp(word, name) == 0; };

  if (is("exit")) {
    action->Kind = DDE_ACTION_EXIT;
  } else if (is("config")) {
    SetTextAction(action, DDE_ACTION_LOAD_CONFIG, argument);
  } else if (is("start")) {
    action->Kind = DDE_ACTION_START;
  } else if (is("stop")) {
    action->Kind = DDE_ACTION_STOP;
    // A poked stop leaves Number at 0, so this 1 tells the two apart.
    action->Number = 1;
  } else if (is("button1") || is("button2") || is("button3")) {
    // The seventh character is the digit: "button2" gives '2' - '0' = 2.
    SetOnOff(action, DDE_ACTION_BUTTON, word[6] - '0', argument);
  } else if (is("trigger")) {
    int channel = ParseTriggerChannel(argument);
    // Channel 0 is passed on as a trigger action too; just -1 leaves the action at none.
    if (channel >= 0) {
      action->Kind = DDE_ACTION_TRIGGER;
      action->Number = channel;
    }
  } else if (is("play")) {
    SetTextAction(action, DDE_ACTION_PLAY, argument);
  } else if (is("split")) {
    action->Kind = DDE_ACTION_SPLIT;
  } else if (is("playsub")) {
    return ParsePlaySection(argument, action);
  } else if (is("play_stop")) {
    action->Kind = DDE_ACTION_PLAY_STOP;
  } else if (is("play_pause")) {
    SetOnOff(action, DDE_ACTION_PLAY_PAUSE, 0, argument);
  } else if (is("play_mute")) {
    SetOnOff(action, DDE_ACTION_PLAY_MUTE, 0, argument);
  } else if (is("playlist_start")) {
    action->Kind = DDE_ACTION_PLAYLIST_START;
  } else if (is("playlist_stop")) {
    action->Kind = DDE_ACTION_PLAYLIST_STOP;
  } else if (is("playlist_next")) {
    action->Kind = DDE_ACTION_PLAYLIST_NEXT;
  } else if (is("comment")) {
    SetTextAction(action, DDE_ACTION_COMMENT, argument);
  } else if (is("wavfilefolder")) {
    SetTextAction(action, DDE_ACTION_WAV_FOLDER, argument);
  } else if (is("alarm_actions")) {
    action->Kind = DDE_ACTION_ALARM_ACTIONS;
  }
  return true;
}

bool ParseDdePoke(int item, const char* text, DdeAction* action) {
  ClearAction(action);
  switch (item) {
    case 0:
      // An empty path would match every channel that has not recorded yet and advance its
      // file number without a recording.
      if (!*text) return false;
      SetTextAction(action, DDE_ACTION_HANDSHAKE, text);
      return true;
    case 1:
      SetTextAction(action, DDE_ACTION_PLAY, text);
      return true;
    case 2:
      SetTextAction(action, DDE_ACTION_LOAD_CONFIG, text);
      return true;
    case 3:
      action->Kind = DDE_ACTION_START;
      return true;
    case 4:
      action->Kind = DDE_ACTION_STOP;
      return true;
    case 5:
    case 6:
    case 7:
      // Items 5 to 7 become buttons 1 to 3, the same numbers that the execute words give.
      SetOnOff(action, DDE_ACTION_BUTTON, item - 4, text);
      return true;
  }
  return false;
}

// A "playsub" section counts as deferred too, since it shares DDE_ACTION_PLAY. A kind added later
// is not deferred until it is listed here.
bool IsDeferredDdeAction(DdeActionKind kind) {
  switch (kind) {
    case DDE_ACTION_LOAD_CONFIG:
    case DDE_ACTION_START:
    case DDE_ACTION_STOP:
    case DDE_ACTION_PLAY:
    case DDE_ACTION_PLAY_STOP:
    case DDE_ACTION_PLAYLIST_START:
    case DDE_ACTION_PLAYLIST_STOP:
    case DDE_ACTION_PLAYLIST_NEXT:
    case DDE_ACTION_COMMENT:
    case DDE_ACTION_WAV_FOLDER:
      return true;
    default:
      return false;
  }
}

int FormatPlayStatus(char* text, size_t size, int playing, const char* path) {
  int length = playing ? std::snprintf(text, size, "playing %s", path)
                       : std::snprintf(text, size, "not playing");
  if (length < 0) return 0;
  // snprintf returns the length the full text would have had, so a cut text reports what was
  // really stored: with size 10, "playing C:\a.wav" needs 16 characters but 9 is returned. The
  // size must be at least 1.
  return static_cast<size_t>(length) < size ? length : static_cast<int>(size) - 1;
}

void FormatDdeServiceName(char* text, size_t size, int instanceNumber) {
  // The first instance keeps the plain name; the second gets the suffix 2.
  if (instanceNumber > 1)
    std::snprintf(text, size, "TOLVANE%i", instanceNumber);
  else
    std::snprintf(text, size, "TOLVANE");
}

// First is the oldest entry and Count the number held, so the free slot lies Count places on,
// wrapping at the end: with a capacity of 4, First 3 and Count 2 it is slot 1. A full queue
// refuses the new action and keeps the old ones.
bool PushDdeAction(DdeActionQueue* queue, const DdeAction& action) {
  if (queue->Count >= DDE_QUEUE_CAPACITY) return false;
  queue->Actions[(queue->First + queue->Count) % DDE_QUEUE_CAPACITY] = action;
  ++queue->Count;
  return true;
}

// Takes the oldest action first; on an empty queue the caller's record stays untouched.
bool PopDdeAction(DdeActionQueue* queue, DdeAction* action) {
  if (queue->Count <= 0) return false;
  *action = queue->Actions[queue->First];
  queue->First = (queue->First + 1) % DDE_QUEUE_CAPACITY;
  --queue->Count;
  return true;
}
