/*
 * Holds the one button table, zeroed until other code fills it.
 */
#include "common/main_buttons.h"

MainButton gMainButtons[MAIN_BUTTON_COUNT];
