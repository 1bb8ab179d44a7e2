// Trigger sources with the page's boxes and the controls each must show or hide; shared by the
// rule's native test and the test on the Configuration dialog itself.
#pragma once
#include <initializer_list>

#include "resources/configuration_ids.h"
#include "settings/trigger_control_rules.h"

// One row sets a trigger source and the ticks on the page, then lists controls whose visibility
// follows from both. A control in neither list is left open by the row: "key 2", for example, says
// nothing of IDC_CF_HOLD. A rule change that affects such a control goes unnoticed until it is
// listed.
struct TriggerSourceCase {
  // Tells rows apart where the number can't: sources 0 and 26 each occur in two rows that differ
  // in their boxes.
  const char* Name;
  // The table samples the sources from 0 to 57 and leaves gaps, so a number that is absent here is
  // simply not checked.
  int Source;
  // Filled by position, so the order matters: {false, false, true, true} means range and entropy
  // ticked, and two swapped values would still compile while testing another state.
  TriggerBoxes Boxes;  // whistle tracking, slope, range, entropy
  // A field, its label and its unit are separate controls, so showing one proves nothing for the
  // others; each has to be listed to be checked.
  std::initializer_list<int> Shown;
  // Must share no control with Shown, since a row naming one in both lists could not be met.
  std::initializer_list<int> Hidden;
};

// Some rows are meant to be read in pairs. The first two differ only in the whistle tracking tick:
// it hides IDC_CF_LEVEL, IDC_CF_ENERGY and IDC_CF_ENTROPY and shows IDC_CF_WT_MAX_CHANGE and
// IDC_CF_WT_PIXELS. Sources 35 and 43 tick entropy and range singly, so IDC_CF_ENTROPY_LIMIT and
// IDC_CF_ENERGY each follow their own box. The last row keeps the tick on source 26, where
// IDC_CF_WHISTLE itself is hidden: the tick still counts, so IDC_CF_WT_MAX_CHANGE shows and
// IDC_CF_LEVEL hides.
inline const TriggerSourceCase kTriggerSourceCases[] = {
    {"own level, range and entropy ticked", 0, {false, false, true, true},
     {IDC_CF_WHISTLE, IDC_CF_REJECT_WIND, IDC_CF_REJECT_WIND_SETUP, IDC_CF_DURATION_LABEL,
      IDC_CF_DURATION, IDC_CF_SYLLABLE, IDC_CF_PRETRIGGER, IDC_CF_HOLD, IDC_CF_PRETRIGGER_LABEL,
      IDC_CF_HOLD_UNIT, IDC_CF_LEVEL_LABEL, IDC_CF_LEVEL, IDC_CF_BCF_SETUP, IDC_CF_BCF_ENABLE,
      IDC_CF_BCF_GROUP, IDC_CF_ENTROPY, IDC_CF_ENERGY, IDC_CF_ENTROPY_LIMIT, IDC_CF_ENTROPY_UNIT},
     {IDC_CF_TOGGLE, IDC_CF_INVERT, IDC_CF_KEY, IDC_CF_TIME_PROGRAM_EDIT, IDC_CF_TIMER,
      IDC_CF_TIMER_UNIT, IDC_CF_TIMECODE, IDC_CF_TIMECODE_TEXT, IDC_CF_WT_SLOPE, IDC_CF_WT_LEVEL,
      IDC_CF_WT_SLOPE_TEXT, IDC_CF_WT_MIN_CHANGE_LABEL, IDC_CF_WT_MAX_CHANGE_LABEL,
      IDC_CF_WT_MAX_CHANGE, IDC_CF_WT_PIXELS, IDC_CF_WT_MIN_DUR}},
    {"own level, whistle tracking without slope", 0, {true, false, true, true},
     {IDC_CF_WHISTLE, IDC_CF_WT_SLOPE, IDC_CF_WT_LEVEL, IDC_CF_WT_MAX_CHANGE_LABEL,
      IDC_CF_WT_MAX_CHANGE, IDC_CF_WT_PIXELS, IDC_CF_WT_MIN_DUR_LABEL, IDC_CF_WT_MIN_DUR,
      IDC_CF_WT_MIN_DUR_UNIT},
     {IDC_CF_LEVEL, IDC_CF_LEVEL_LABEL, IDC_CF_ENERGY, IDC_CF_ENTROPY, IDC_CF_ENTROPY_LIMIT,
      IDC_CF_BCF_SETUP, IDC_CF_BCF_GROUP, IDC_CF_WT_MIN_CHANGE_LABEL, IDC_CF_WT_MIN_CHANGE,
      IDC_CF_WT_SLOPE_TEXT}},
    {"any channel, whistle tracking with slope", 9, {true, true, false, false},
     {IDC_CF_WHISTLE, IDC_CF_WT_SLOPE, IDC_CF_WT_LEVEL, IDC_CF_WT_MAX_CHANGE, IDC_CF_WT_MIN_DUR,
      IDC_CF_WT_MIN_CHANGE_LABEL, IDC_CF_WT_MIN_CHANGE, IDC_CF_WT_SLOPE_TEXT, IDC_CF_PRETRIGGER},
     {IDC_CF_LEVEL_LABEL, IDC_CF_LEVEL, IDC_CF_LEVEL_UNIT, IDC_CF_ENERGY, IDC_CF_ENTROPY,
      IDC_CF_ENTROPY_LIMIT, IDC_CF_BCF_SETUP, IDC_CF_BCF_ENABLE, IDC_CF_BCF_GROUP, IDC_CF_WT_PIXELS,
      IDC_CF_TOGGLE, IDC_CF_INVERT}},
    {"any key", 10, {false, false, false, false},
     {IDC_CF_TOGGLE, IDC_CF_INVERT, IDC_CF_PRETRIGGER, IDC_CF_HOLD, IDC_CF_LEVEL, IDC_CF_ENTROPY,
      IDC_CF_BCF_SETUP},
     {IDC_CF_KEY, IDC_CF_WHISTLE, IDC_CF_REJECT_WIND, IDC_CF_REJECT_WIND_SETUP, IDC_CF_DURATION,
      IDC_CF_SYLLABLE, IDC_CF_SYLLABLE_LABEL, IDC_CF_ENERGY, IDC_CF_ENTROPY_LIMIT, IDC_CF_TIMER}},
    {"key 2", 12, {false, false, false, false},
     {IDC_CF_KEY, IDC_CF_TOGGLE, IDC_CF_INVERT, IDC_CF_PRETRIGGER},
     {IDC_CF_WHISTLE, IDC_CF_TIME_PROGRAM_EDIT, IDC_CF_TIMER, IDC_CF_DURATION}},
    {"button 1", 19, {false, false, false, false},
     {IDC_CF_PRETRIGGER, IDC_CF_HOLD, IDC_CF_HOLD_LABEL},
     {IDC_CF_TOGGLE, IDC_CF_INVERT, IDC_CF_KEY, IDC_CF_WHISTLE}},
    {"permanent unlimited", 24, {false, false, false, false},
     {IDC_CF_LEVEL},
     {IDC_CF_TOGGLE, IDC_CF_INVERT, IDC_CF_PRETRIGGER, IDC_CF_HOLD, IDC_CF_PRETRIGGER_LABEL,
      IDC_CF_PRETRIGGER_UNIT, IDC_CF_HOLD_LABEL, IDC_CF_HOLD_UNIT, IDC_CF_TIMER,
      IDC_CF_TIMER_UNIT}},
    {"permanent limited", 25, {false, false, false, false},
     {IDC_CF_TIMER, IDC_CF_TIMER_UNIT},
     {IDC_CF_TOGGLE, IDC_CF_INVERT, IDC_CF_PRETRIGGER, IDC_CF_HOLD, IDC_CF_HOLD_UNIT}},
    {"interval timer", 26, {false, false, false, false},
     {IDC_CF_TIMER, IDC_CF_TIMER_UNIT, IDC_CF_PRETRIGGER, IDC_CF_HOLD, IDC_CF_PRETRIGGER_LABEL},
     {IDC_CF_TOGGLE, IDC_CF_INVERT, IDC_CF_TIME_PROGRAM_EDIT, IDC_CF_KEY}},
    {"time program 2", 28, {false, false, false, false},
     {IDC_CF_TIME_PROGRAM_EDIT, IDC_CF_PRETRIGGER},
     {IDC_CF_TOGGLE, IDC_CF_INVERT, IDC_CF_TIMER, IDC_CF_TIMER_UNIT}},
    {"DIO bit 1, entropy without range", 35, {false, false, false, true},
     {IDC_CF_TOGGLE, IDC_CF_INVERT, IDC_CF_PRETRIGGER, IDC_CF_ENTROPY_LIMIT, IDC_CF_ENTROPY_UNIT},
     {IDC_CF_TIME_PROGRAM_EDIT, IDC_CF_KEY, IDC_CF_WHISTLE, IDC_CF_ENERGY}},
    {"reserved, range without entropy", 43, {false, false, true, false},
     {IDC_CF_TOGGLE, IDC_CF_INVERT, IDC_CF_HOLD, IDC_CF_ENERGY},
     {IDC_CF_WHISTLE, IDC_CF_DURATION, IDC_CF_ENTROPY_LIMIT, IDC_CF_ENTROPY_UNIT}},
    {"call class", 56, {false, false, false, false},
     {IDC_CF_PRETRIGGER, IDC_CF_HOLD},
     {IDC_CF_TOGGLE, IDC_CF_INVERT}},
    {".wav file playback", 57, {false, false, false, false},
     {IDC_CF_TOGGLE, IDC_CF_INVERT, IDC_CF_PRETRIGGER},
     {IDC_CF_WHISTLE, IDC_CF_WT_SLOPE}},
    {"interval timer with whistle tracking still ticked", 26, {true, false, true, true},
     {IDC_CF_WT_MAX_CHANGE_LABEL, IDC_CF_WT_MAX_CHANGE, IDC_CF_WT_PIXELS, IDC_CF_WT_MIN_DUR_LABEL,
      IDC_CF_WT_MIN_DUR, IDC_CF_WT_MIN_DUR_UNIT},
     {IDC_CF_WHISTLE, IDC_CF_WT_SLOPE, IDC_CF_LEVEL_LABEL, IDC_CF_LEVEL, IDC_CF_LEVEL_UNIT,
      IDC_CF_ENERGY, IDC_CF_ENTROPY, IDC_CF_ENTROPY_LIMIT, IDC_CF_BCF_SETUP, IDC_CF_WT_MIN_CHANGE,
      IDC_CF_WT_SLOPE_TEXT}},
};
