// A list of dialog controls with one on/off state each (shown or enabled), decided without
// windows so the rules can be tested natively; the dialog side applies them.
#pragma once

constexpr int CONTROL_STATE_CAPACITY = 80;

struct ControlState {
  int Control;
  bool On;
};

struct ControlStates {
  ControlState Items[CONTROL_STATE_CAPACITY];
  int Count;
};

// A later decision for a control replaces the earlier one and keeps its place.
void SetControlState(ControlStates* states, int control, bool on);
void SetControlStates(ControlStates* states, const int* controls, int count, bool on);
template <int N>
void SetControlStates(ControlStates* states, const int (&controls)[N], bool on) {
  SetControlStates(states, controls, N, on);
}

// 1 on, 0 off, -1 when nothing was decided for the control.
int FindControlState(const ControlStates& states, int control);
