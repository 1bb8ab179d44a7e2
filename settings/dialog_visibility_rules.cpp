/*
 * Turns the choices of a dialog into a list of control ids to show or hide, without touching a
 * window. Each Decide function empties the caller's list and then adds whole groups of ids from
 * the tables at the top; a control that is not added is not part of the decision. The two that
 * return bool refuse an index out of range and leave the list empty, so their result has to be
 * tested first.
 */
#include "settings/dialog_visibility_rules.h"

#include "resources/ctrl_out_playlist_shutdown_ids.h"

namespace {

const int kCtrlOutTexts[] = {IDC_CO_START_LABEL, IDC_CO_END_LABEL};
const int kCtrlOutFileButtons[] = {IDC_CO_START_FILE, IDC_CO_END_FILE};
const int kCtrlOutDdeHints[] = {IDC_CO_START_DDE_HINT, IDC_CO_END_DDE_HINT};
const int kCtrlOutAppendBoxes[] = {IDC_CO_APPEND_FILE_NAME, IDC_CO_APPEND_CHANNEL};

// Per action: texts, file buttons, DDE hints, append boxes.
const bool kCtrlOutActions[5][4] = {
    {false, false, false, false},  // none
    {true, true, false, true},     // run .exe
    {true, false, true, true},     // DDE XTYP_POKE
    {true, false, true, true},     // DDE XTYP_EXECUTE
    {true, true, false, false},    // Play soundfile
};

const int kPlaylistPlainControls[] = {IDC_PL_STOP_AFTER_EACH, IDC_PL_LOOP,       IDC_PL_RANDOMIZE,
                                      IDC_PL_DELAY,           IDC_PL_DELAY_TEXT, IDC_PL_NEXT_BUTTON,
                                      IDC_PL_NEXT_TEXT};
const int kPlaylistTimetableControls[] = {IDC_PL_START_TIME, IDC_PL_START_TIME_LABEL,
                                          IDC_PL_HH_MM_SS, IDC_PL_START_TEXT, IDC_PL_START_BASE};
const int kPlaylistOffsets[] = {IDC_PL_OFFSET1, IDC_PL_OFFSET2};

const int kShutdownFromTime[] = {
    IDC_SD_FROM_LABEL,       IDC_SD_FROM_HOUR,  IDC_SD_FROM_MINUTE, IDC_SD_FROM_HOUR_SPIN,
    IDC_SD_FROM_MINUTE_SPIN, IDC_SD_FROM_COLON, IDC_SD_HH,          IDC_SD_MM};
const int kShutdownUntilTime[] = {IDC_SD_UNTIL_LABEL,       IDC_SD_UNTIL_HOUR,
                                  IDC_SD_UNTIL_MINUTE,      IDC_SD_UNTIL_HOUR_SPIN,
                                  IDC_SD_UNTIL_MINUTE_SPIN, IDC_SD_UNTIL_COLON};
const int kShutdownTimeProgram[] = {IDC_SD_TIME_PROGRAM, IDC_SD_TIME_PROGRAM_EDIT};

}  // namespace

bool DecideCtrlOutActionControls(int action, ControlStates* shown) {
  shown->Count = 0;
  // The bound matches the five rows of kCtrlOutActions, and the test also stops the -1 of an empty
  // selection before it becomes an index.
  if (action < 0 || action >= 5) return false;
  // Action 2, for example, picks {true, false, true, true}: texts, DDE hints and append boxes are
  // shown and both file buttons are hidden.
  const bool* row = kCtrlOutActions[action];
  SetControlStates(shown, kCtrlOutTexts, row[0]);
  SetControlStates(shown, kCtrlOutFileButtons, row[1]);
  SetControlStates(shown, kCtrlOutDdeHints, row[2]);
  SetControlStates(shown, kCtrlOutAppendBoxes, row[3]);
  return true;
}

void DecideCtrlOutTriggerControls(bool anyTrigger, int triggerOutEntry, ControlStates* shown) {
  shown->Count = 0;
  // The button is added in either case, so it is hidden again once a condition fails: with
  // anyTrigger set, entry 17 shows it, while 16 or 25 hides it.
  SetControlState(shown, IDC_CO_TIME_PROGRAM_EDIT,
                  anyTrigger && triggerOutEntry >= 17 && triggerOutEntry <= 24);
}

void DecidePlaylistTimetableControls(bool timetable, int startBase, ControlStates* shown) {
  shown->Count = 0;
  // The plain and the timetable groups get opposite values, so exactly one of them is shown.
  SetControlStates(shown, kPlaylistPlainControls, !timetable);
  SetControlStates(shown, kPlaylistTimetableControls, timetable);
  // Offsets belong to start times relative to sunrise or sunset; without the timetable they
  // keep their state.
  if (timetable) SetControlStates(shown, kPlaylistOffsets, startBase > 1);
}

bool DecideShutdownModeControls(int mode, bool advanced, ControlStates* shown,
                                const char** firstLabel) {
  shown->Count = 0;
  if (mode < 0 || mode > 3) return false;
  const bool wakes = mode == 1 || mode == 2;  // sleep and pause end at a time
  // The time program and the typed times exclude each other: mode 1 with advanced shows the
  // program pair and hides the from and until groups, and without advanced it is the reverse.
  if (wakes) {
    SetControlState(shown, IDC_SD_ADVANCED, true);
    SetControlStates(shown, kShutdownTimeProgram, advanced);
    SetControlStates(shown, kShutdownFromTime, !advanced);
    SetControlStates(shown, kShutdownUntilTime, !advanced);
    *firstLabel = "from :";
  } else {
    // These modes have a single time, so the from group stays visible whatever advanced holds.
    SetControlStates(shown, kShutdownUntilTime, false);
    SetControlState(shown, IDC_SD_ADVANCED, false);
    SetControlStates(shown, kShutdownTimeProgram, false);
    SetControlStates(shown, kShutdownFromTime, true);
    *firstLabel = "at :";
  }
  return true;
}
