/*
 * Connects the time edits and the date format menu with the parsing and wrapping rules of
 * common/time_stamps.h. A spin step reads the edit, computes the new value and writes it back, so
 * the edit's text is the only state.
 */
#include "common/time_controls.h"

#include <cstdio>

#include "common/time_stamps.h"

// Menu commands of the date formats, in DateFormat order.
static const UINT DATE_FORMAT_COMMANDS[] = {231, 232, 233, 259, 270, 271};

int ReadTimeEditValue(HWND edit, int kind) {
  char text[129] = "";
  GetWindowTextA(edit, text, sizeof text);
  return ParseTimeFieldText(text, kind);
}

void SetTimeEditValue(HWND edit, int value, uint8_t kind) {
  char text[16];
  std::snprintf(text, sizeof text, "%02i", WrapTimeFieldValue(value, kind));
  SetWindowTextA(edit, text);
}

int StepTimeEditValue(HWND edit, int kind, int step) {
  // Reading limits the typed text first, then the step is wrapped: minute 59 plus 1 gives 60 and
  // becomes 0, while 0 minus 1 becomes 59.
  const int value = WrapTimeFieldValue(ReadTimeEditValue(edit, kind) + step, kind);
  SetTimeEditValue(edit, value, static_cast<uint8_t>(kind));
  return value;
}

void CheckDateFormatMenuItem(HWND mainWindow, unsigned dateFormat) {
  HMENU menu = GetMenu(mainWindow);
  for (UINT i = 0; i < sizeof DATE_FORMAT_COMMANDS / sizeof DATE_FORMAT_COMMANDS[0]; ++i) {
    // Each item is set explicitly, so the earlier check mark goes away. A dateFormat beyond the
    // table leaves all of them unchecked.
    CheckMenuItem(menu, DATE_FORMAT_COMMANDS[i], MF_BYCOMMAND | (i == dateFormat ? MF_CHECKED : MF_UNCHECKED));
  }
}
