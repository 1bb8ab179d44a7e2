// The twelve LOG comment text modules: their texts live in the menu items 1621..1632 of the
// main menu, each followed by a tab and the module's shortcut key text.
#pragma once
#include <windows.h>

#include "settings/ini_file.h"

constexpr int TEXT_MODULE_FIRST_COMMAND = 1621;

// 1 with the module text (at most 255 characters; text holds 256) and, when keys is given, its
// key text (at most 10 characters, else ""); 0 with both empty when the item is missing or has
// no text. module: 0..11.
int GetTextModule(HWND mainWindow, char* text, char* keys, int module);
inline int GetTextModule(HWND mainWindow, char* text, int module) {
  return GetTextModule(mainWindow, text, nullptr, module);
}
// The item's text becomes text (an empty one a single blank), a tab and its key text.
void SetTextModuleMenuItem(HWND mainWindow, const char* text, int module);
// Every module text becomes a single blank; the key texts stay.
void ResetTextModuleMenu(HWND mainWindow);
// [TextModules] m0..m11 from the menu items; a module whose item cannot be read keeps the
// document's value.
void WriteTextModules(HWND mainWindow, IniDocument& document);
