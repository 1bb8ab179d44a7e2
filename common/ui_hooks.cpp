/*
 * Holds the table of function pointers through which user interface functions are called, filled
 * at start with defaults that do nothing or give a fixed answer. Code that includes the table can
 * thus run without those functions being set, and a reset puts all entries back at once.
 */
#include "common/ui_hooks.h"

namespace {

void DrawNoButton(HWND, int) {}
void PaintNothing(HWND, const char*) {}
void HandleNoCommand(int, int, HWND) {}
// Answers true, so a caller that asks whether to continue is not held up.
bool GoOn(HWND) { return true; }
INT_PTR RunNoCalibration(HWND, int) { return 0; }
void AddNoShortcutTexts(HWND) {}
int AcceptFileName(HWND, const char*, int) { return 1; }
void ApplyNoMenusOrShortcuts(HWND, const char*) {}
void DoNothing(HWND) {}
void PauseNothing(int) {}
void WriteNothing(HWND, IniDocument&) {}
void ApplyNoDefaults(Configuration*, uint16_t) {}
void LoadNoFileNumbers() {}
HFONT SelectNoFont(HDC) { return nullptr; }
int GetNoTextModule(HWND, char* text, int) {
  // The text is emptied as well, so text must hold at least one byte whatever length is passed.
  text[0] = 0;
  return 0;
}

// The entries are matched by position and must follow the member order of UiHooks; functions of
// the same type could be swapped without a compile error. The fifth entry is null and has to be
// tested before a call.
constexpr UiHooks DEFAULT_UI_HOOKS = {
    DrawNoButton, PaintNothing, HandleNoCommand, GoOn, nullptr, RunNoCalibration, AddNoShortcutTexts,
    AcceptFileName, ApplyNoMenusOrShortcuts, DoNothing, DoNothing, PauseNothing, WriteNothing,
    ApplyNoDefaults, LoadNoFileNumbers, SelectNoFont, GetNoTextModule,
};

}  // namespace

UiHooks gUiHooks = DEFAULT_UI_HOOKS;

void ResetUiHooks() { gUiHooks = DEFAULT_UI_HOOKS; }
