#include "settings/control_states.h"

void SetControlState(ControlStates* states, int control, bool on) {
  for (int i = 0; i < states->Count; ++i)
    if (states->Items[i].Control == control) {
      states->Items[i].On = on;
      return;
    }
  // The rules name fewer controls than the capacity; a full list drops the extra one.
  if (states->Count >= CONTROL_STATE_CAPACITY) return;
  states->Items[states->Count++] = {control, on};
}

void SetControlStates(ControlStates* states, const int* controls, int count, bool on) {
  for (int i = 0; i < count; ++i) SetControlState(states, controls[i], on);
}

int FindControlState(const ControlStates& states, int control) {
  for (int i = 0; i < states.Count; ++i)
    if (states.Items[i].Control == control) return states.Items[i].On ? 1 : 0;
  return -1;
}
