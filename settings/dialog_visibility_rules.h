// Which controls of the control output, playlist and shut-down dialogs their current choice
// shows; none of these changes a setting.
#pragma once

#include "settings/control_states.h"

// Action list entry 0..4 (none, run .exe, DDE poke, DDE execute, play sound file); false and
// nothing decided for any other entry.
bool DecideCtrlOutActionControls(int action, ControlStates* shown);

// The time program "Edit..." button: "any trigger" ticked and a time program (entries 17..24)
// chosen in the trigger output list.
void DecideCtrlOutTriggerControls(bool anyTrigger, int triggerOutEntry, ControlStates* shown);

// [Playlist] timetable and abstime (the start base); the offset fields only with the timetable.
void DecidePlaylistTimetableControls(bool timetable, int startBase, ControlStates* shown);

// Mode entry 0..3 (shutdown, sleep, pause, close) and the "advanced" box; *firstLabel gets the
// label of the first time. False and nothing decided for any other entry.
bool DecideShutdownModeControls(int mode, bool advanced, ControlStates* shown,
                                const char** firstLabel);
