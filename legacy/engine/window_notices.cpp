/*
 * Fills each table entry with an empty function, so callers need no null check.
 */
#include "legacy/engine/window_notices.h"

namespace {

void Nothing(HWND) {}
void NoButton(HWND, int) {}

}  // namespace

WindowNotices gWindowNotices = {Nothing, NoButton, NoButton, Nothing, Nothing, Nothing};
