// The DDE server's requests as data: execute texts and poke items parsed into actions with
// their arguments checked, the queue of actions that run after the DDE callback, the play
// status reply and the service name. Platform-free; the DDEML side is ui/dde_server.h.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int DDE_TEXT_SIZE = 2048;  // a poke or execute text is cut to 2047 characters
constexpr int DDE_NAME_SIZE = 32;

enum DdeActionKind : uint8_t {
  DDE_ACTION_NONE = 0,     // understood, nothing to do (unknown word, "on"/"off" misspelt)
  DDE_ACTION_EXIT,
  DDE_ACTION_LOAD_CONFIG,  // Text: configuration file
  DDE_ACTION_START,
  DDE_ACTION_STOP,         // Number 1: also clear the watchdog's restart flag
  DDE_ACTION_BUTTON,       // Number: button 1..3; State: 1 on, 0 off
  DDE_ACTION_TRIGGER,      // Number: channel 1..8, 0 for all eight
  DDE_ACTION_SPLIT,
  DDE_ACTION_PLAY,         // Text: WAV file; From, To: section in seconds (0, 0 whole file)
  DDE_ACTION_PLAY_STOP,
  DDE_ACTION_PLAY_PAUSE,   // State
  DDE_ACTION_PLAY_MUTE,    // State
  DDE_ACTION_PLAYLIST_START,
  DDE_ACTION_PLAYLIST_STOP,
  DDE_ACTION_PLAYLIST_NEXT,
  DDE_ACTION_COMMENT,      // Text
  DDE_ACTION_WAV_FOLDER,   // Text: folder (used only when longer than 4 characters)
  DDE_ACTION_ALARM_ACTIONS,
  DDE_ACTION_HANDSHAKE,    // Text: path of a recording the analysis program took
};

struct DdeAction {
  DdeActionKind Kind;
  int32_t Number;
  int32_t State;
  double From;
  double To;
  char Text[DDE_TEXT_SIZE];
};

// The poke items in the order of the server's item handles.
constexpr int DDE_POKE_ITEM_COUNT = 8;
extern const char* const DDE_POKE_ITEMS[DDE_POKE_ITEM_COUNT];

// Copies at most DDE_TEXT_SIZE - 1 bytes of data, up to its first NUL, into text.
void CopyDdeText(char* text, const char* data, size_t size);

// Parses an execute text. True when it is to be acknowledged: every known word (an empty
// path or text is passed on; the action's own checks report it) and every unknown word
// (which does nothing). False only for a section whose seconds are not finite and
// non-negative.
bool ParseDdeExecute(const char* text, DdeAction* action);

// Parses the data poked to item (0..7 in DDE_POKE_ITEMS order). False for an unknown item
// and for an empty handshake path.
bool ParseDdePoke(int item, const char* text, DdeAction* action);

// The channel argument of "trigger": 1..8 a channel, 0 all channels, -1 none (above 8).
int ParseTriggerChannel(const char* argument);

// "on" 1, "off" 0, anything else -1.
int ParseOnOff(const char* argument);

// Actions that open dialogs or message boxes, start or stop monitoring or playback, or load
// a configuration: they run after the DDE callback has returned.
bool IsDeferredDdeAction(DdeActionKind kind);

// The reply to a request for "play" (without a terminating NUL in the reply; the text here
// ends in one): "playing " + path while playing, else "not playing". Returns the length.
int FormatPlayStatus(char* text, size_t size, int playing, const char* path);

// "TOLVANE", with the instance number from instance 2 on.
void FormatDdeServiceName(char* text, size_t size, int instanceNumber);

// First in, first out; a full queue refuses a new action, so none is lost unnoticed.
constexpr int DDE_QUEUE_CAPACITY = 16;
struct DdeActionQueue {
  DdeAction Actions[DDE_QUEUE_CAPACITY];
  int First;
  int Count;
};
bool PushDdeAction(DdeActionQueue* queue, const DdeAction& action);
bool PopDdeAction(DdeActionQueue* queue, DdeAction* action);
