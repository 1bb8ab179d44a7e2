// The playback settings dialog and the outside playback inputs without windows: the input
// lists, the dialog's form and what OK stores, and whether an input is active.
#pragma once
#include <cstdint>

struct PlayModeSettings;

// Items of each input list: "disabled" and codes 1..57, with a joystick also 58..65.
int CountPlaybackInputItems(int joystickPresent);
// The code when the lists hold it, else 0 (none).
int32_t KeepListedInputCode(int32_t code, int joystickPresent);

// What dialog 145 shows: a box per flag, the radio button of the Play button and the item
// chosen in each input list (its index is the source code; -1 none).
struct PlaybackSettingsForm {
  int LastRecordedFile;
  int Echo;
  int DisableTrigger;
  int CreateLogFile;
  int PlayDioNeg;
  int ExtMuteNeg;
  int ExtPauseNeg;
  int SeamlessLoop;
  int TriggerItem;
  int MuteItem;
  int PauseItem;
};

// The form of the settings; an input code the lists do not hold is set to 0 in the settings
// first.
PlaybackSettingsForm FillPlaybackSettingsForm(PlayModeSettings* settings, int joystickPresent);
// OK: the boxes, the Play button's choice and the low byte of each list's item into the
// settings; a list without a chosen item stores 0.
void StorePlaybackSettingsForm(const PlaybackSettingsForm& form, PlayModeSettings* settings);

// An outside input of source code code: -1 when it names no source (0, or a code the lists
// do not hold: above 57, or 65 with a joystick); else 1 while the source's state
// (states[code - 1]) is not 0, inverted by invert, and 0 otherwise.
int JudgePlaybackInput(int32_t code, int invert, const int32_t* states, int joystickPresent);
