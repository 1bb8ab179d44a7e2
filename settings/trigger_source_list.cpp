/*
 * Fills a combo box through window messages, one item per source code in rising order, so the item
 * index equals the code as long as the box does not sort.
 */
#include "settings/trigger_source_list.h"

#include <cstdio>

#include "resources/resource.h"
#include "settings/configuration.h"

namespace {

void AddComboText(HWND combo, const char* text) {
  SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

}  // namespace

void FillTriggerSourceList(HWND combo, int lastSource) {
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(combo, GWLP_HINSTANCE));
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  AddComboText(combo, "disabled");
  char text[2100];
  for (int source = TRIGGER_CHANNEL_FIRST; source <= lastSource; ++source) {
    // If a string resource fails to load, an empty item is still added, which keeps later indexes
    // equal to their codes.
    text[0] = '\0';
    if (source < TRIGGER_ANY_CHANNEL)
      std::snprintf(text, sizeof text, "level of %s", gConfig.Name[source - TRIGGER_CHANNEL_FIRST]);
    else if (source == TRIGGER_ANY_CHANNEL)
      LoadStringA(instance, IDS_TRIGGER_ANY_CHANNEL, text, sizeof text);
    else
      LoadStringA(instance, source + IDS_TRIGGER_SOURCE_OFFSET, text, sizeof text);
    AddComboText(combo, text);
  }
}
