/*
 * Keeps the module texts in the main menu itself: reading takes an item's string apart, and
 * writing puts it together again around the key text found there. Saving reads the items back
 * through the same path, so the menu is the one store and must exist for all of it.
 */
#include "ui/text_modules.h"

#include <cstdio>
#include <cstring>

#include "settings/loose_settings.h"
#include "ui/text_module_text.h"

namespace {

// Wider than a module text with its keys, so that a long text does not cut its key text.
constexpr int ITEM_TEXT_SIZE = TEXT_MODULE_SIZE + 2 * TEXT_MODULE_KEYS_LIMIT + 2;

bool IsModule(int module) { return module >= 0 && module < TEXT_MODULE_COUNT; }

void SetItemText(HMENU menu, UINT command, const char* text) {
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  // With this mask the call changes the string alone; the item's command number and state stay.
  info.fMask = MIIM_STRING;
  info.dwTypeData = const_cast<char*>(text);
  SetMenuItemInfoA(menu, command, FALSE, &info);
}

}  // namespace

int GetTextModule(HWND mainWindow, char* text, char* keys, int module) {
  text[0] = 0;
  if (keys) keys[0] = 0;
  HMENU menu = GetMenu(mainWindow);
  if (!menu || !IsModule(module)) return 0;
  char item[ITEM_TEXT_SIZE];
  if (GetMenuStringA(menu, TEXT_MODULE_FIRST_COMMAND + module, item, sizeof item, MF_BYCOMMAND) <= 0)
    return 0;
  SplitTextModuleItem(item, text, TEXT_MODULE_SIZE, keys, TEXT_MODULE_KEYS_LIMIT + 1);
  return 1;
}

void SetTextModuleMenuItem(HWND mainWindow, const char* text, int module) {
  HMENU menu = GetMenu(mainWindow);
  if (!menu || !IsModule(module)) return;
  char old[TEXT_MODULE_SIZE];
  char keys[TEXT_MODULE_KEYS_LIMIT + 1];
  // The key text must be read before the item is overwritten. If the read fails both buffers are
  // empty and no tab is added.
  GetTextModule(mainWindow, old, keys, module);
  char item[ITEM_TEXT_SIZE];
  // An empty text becomes a blank because an item without text reads as missing, and saving would
  // then keep the document's old value.
  std::snprintf(item, sizeof item, "%.*s%s%s", TEXT_MODULE_SIZE - 1, *text ? text : " ",
                *keys ? "\t" : "", keys);
  SetItemText(menu, TEXT_MODULE_FIRST_COMMAND + module, item);
}

void ResetTextModuleMenu(HWND mainWindow) {
  for (int module = 0; module < TEXT_MODULE_COUNT; ++module)
    SetTextModuleMenuItem(mainWindow, " ", module);
}

void WriteTextModules(HWND mainWindow, IniDocument& document) {
  for (int module = 0; module < TEXT_MODULE_COUNT; ++module) {
    char text[TEXT_MODULE_SIZE];
    if (!GetTextModule(mainWindow, text, nullptr, module)) continue;
    char key[8];
    std::snprintf(key, sizeof key, "m%d", module);
    WriteIniValue(document, "TextModules", key, FormatTextModuleValue(text).c_str());
  }
}
