/*
 * Moves the playback settings between the live block and the dialog's form, and judges the outside
 * inputs from the same codes. The dialog fills a form when it opens and stores it on OK; the input
 * poll calls JudgePlaybackInput. Both go through KeepListedInputCode, so a code the lists cannot
 * show never acts as an input.
 */
#include "playback/playback_settings_rules.h"

#include "settings/configuration.h"
#include "settings/settings_blocks.h"

namespace {

int Flag(int value) { return value ? 1 : 0; }

// The negative test comes first because -1, no selection, would otherwise be masked to 255.
int32_t StoredItem(int item) { return item < 0 ? 0 : static_cast<int32_t>(item & 0xFF); }

}  // namespace

// The last code is also the last index, as item 0 means no input; hence the + 1.
int CountPlaybackInputItems(int joystickPresent) {
  return (joystickPresent ? TRIGGER_JOYSTICK_EAST : TRIGGER_WAV_PLAYBACK) + 1;
}

int32_t KeepListedInputCode(int32_t code, int joystickPresent) {
  return code >= 0 && code < CountPlaybackInputItems(joystickPresent) ? code : 0;
}

PlaybackSettingsForm FillPlaybackSettingsForm(PlayModeSettings* settings, int joystickPresent) {
  settings->ExtTrigger = KeepListedInputCode(settings->ExtTrigger, joystickPresent);
  settings->ExtMute = KeepListedInputCode(settings->ExtMute, joystickPresent);
  settings->ExtPause = KeepListedInputCode(settings->ExtPause, joystickPresent);
  PlaybackSettingsForm form{};
  form.LastRecordedFile = Flag(settings->PlayButton);
  form.Echo = Flag(settings->Echo);
  form.DisableTrigger = Flag(settings->DisableTrigger);
  form.CreateLogFile = Flag(settings->CreateLogFile);
  form.PlayDioNeg = Flag(settings->PlayDioNeg);
  form.ExtMuteNeg = Flag(settings->ExtMuteNeg);
  form.ExtPauseNeg = Flag(settings->ExtPauseNeg);
  form.SeamlessLoop = Flag(settings->SeamlessLoop);
  form.TriggerItem = settings->ExtTrigger;
  form.MuteItem = settings->ExtMute;
  form.PauseItem = settings->ExtPause;
  return form;
}

void StorePlaybackSettingsForm(const PlaybackSettingsForm& form, PlayModeSettings* settings) {
  settings->Echo = Flag(form.Echo);
  settings->DisableTrigger = Flag(form.DisableTrigger);
  settings->CreateLogFile = Flag(form.CreateLogFile);
  settings->PlayDioNeg = Flag(form.PlayDioNeg);
  settings->ExtMuteNeg = Flag(form.ExtMuteNeg);
  settings->ExtPauseNeg = Flag(form.ExtPauseNeg);
  settings->SeamlessLoop = Flag(form.SeamlessLoop);
  settings->PlayButton = static_cast<uint8_t>(Flag(form.LastRecordedFile));
  settings->ExtTrigger = StoredItem(form.TriggerItem);
  settings->ExtMute = StoredItem(form.MuteItem);
  settings->ExtPause = StoredItem(form.PauseItem);
}

// Returning -1 apart from 0 lets the mute and pause polls leave their state alone when no input is
// set. Otherwise state and invert are compared as truth values: state 0 with invert 1 gives 1,
// state 5 with invert 1 gives 0.
int JudgePlaybackInput(int32_t code, int invert, const int32_t* states, int joystickPresent) {
  if (code <= 0 || KeepListedInputCode(code, joystickPresent) != code) return -1;
  return (states[code - 1] != 0) != (invert != 0) ? 1 : 0;
}
