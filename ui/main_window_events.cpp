// Painting, trigger keys, menu help, suspend and resume, joystick messages.
#include <windows.h>

#include "common/ticks.h"
#include "engine/block_road.h"
#include "engine/monitoring_state.h"
#include "engine/split_trigger.h"
#include "field/field_windows.h"
#include "playback/playback_windows.h"
#include "settings/loose_settings.h"
#include "settings/settings_blocks.h"
#include "ui/buttons.h"
#include "ui/joystick.h"
#include "ui/key_triggers.h"
#include "ui/main_window_handlers.h"
#include "ui/shortcuts.h"
#include "ui/startup.h"
#include "ui/status.h"
#include "ui/tick_tasks.h"
#include "ui/timers.h"

uint16_t gLastHelpTextId;

namespace {

// Added to the tick count at resume to get the time of the restart.
constexpr uint64_t RESUME_RESTART_DELAY_MS = 30000;

// Carries the playlist's state from suspend to resume; cleared once the playlist has been started
// again.
bool gPlaylistRanAtSuspend;

struct MenuHelp {
  uint16_t MenuId;
  uint16_t StringId;
};

constexpr MenuHelp MENU_HELP[] = {
    {98, 2},    {99, 3},     {101, 4},   {103, 7},   {105, 267}, {128, 91},  {141, 256},
    {142, 263}, {143, 264},  {144, 257}, {146, 265}, {149, 241}, {153, 262}, {157, 251},
    {158, 253}, {159, 252},  {161, 244}, {166, 11288}, {169, 268}, {172, 272}, {176, 275},
    {185, 261}, {216, 269},  {219, 274}, {221, 271}, {223, 270}, {228, 243}, {235, 273},
    {240, 276}, {246, 277},  {250, 258}, {252, 260}, {261, 266}, {263, 259}, {266, 242},
    {290, 255}, {292, 254},
};

// Two id ranges are tested before the table: 1621 to 1632 give 235 or 232 depending on the hide
// setting, 1633 to 1641 give 92. An id found nowhere gives 0.
uint16_t FindMenuHelpString(int menuId) {
  if (menuId >= 1621 && menuId <= 1632) return gCommentSettings.hide ? 235 : 232;
  if (menuId >= 1633 && menuId <= 1641) return 92;
  for (const MenuHelp& entry : MENU_HELP)
    if (entry.MenuId == menuId) return entry.StringId;
  return 0;
}

void GetTriggerKeyCodes(int codes[TRIGGER_KEY_COUNT]) {
  // Translated anew on every key event, so a changed key setting counts from the next press.
  for (int k = 0; k < TRIGGER_KEY_COUNT; ++k) codes[k] = GetTriggerKeyCode(gTriggerKeyCodes[k]);
}

void SuspendMonitoring(HWND window) {
  // A scheduled sleep has stopped monitoring already and noted that it ran: keep that.
  if (gMonitoring) {
    gSuspendPending = 1;
    StopMonitoringSafely(window, 0);
  }
  // Read before StopPlaylist, and noted on every suspend, so a false here also overwrites an older
  // note.
  gPlaylistRanAtSuspend = gPlaylist.Running != 0;
  if (gPlaylistRanAtSuspend) StopPlaylist();
  if (gShutdown.ShutDown_enable && gShutdown.ShutDown_mode == ShutdownMode::SLEEP)
    SetWakeUpTimer(window);
}

void ResumeMonitoring() {
  // ES_CONTINUOUS makes the request last until the next such call, so the idle timer does not put
  // the system back to sleep.
  SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
  CancelWakeUpTimer();
  // Windows can send more than one resume event for a single wake-up. Clearing the flag here makes
  // the later ones leave the restart time alone. Only the time is set; monitoring is not started
  // in this function.
  if (gSuspendPending) {
    gResumeRestartTick = ReadTickMs() + RESUME_RESTART_DELAY_MS;
    gSuspendPending = 0;
  }
  if (gPlaylistRanAtSuspend) {
    StartPlaylist();
    gPlaylistRanAtSuspend = false;
  }
}

}  // namespace

void PaintMainWindow(HWND window) {
  PAINTSTRUCT paint;
  BeginPaint(window, &paint);
  // BeginPaint and EndPaint enclose both cases, since an update region left unvalidated would
  // bring WM_PAINT again at once. During a run only the buttons are redrawn here.
  if (!gMonitoring) {
    PaintIdleMainWindow(window, nullptr);
  } else {
    for (int id = 1; id <= MAIN_BUTTON_COUNT; ++id) DrawMainButton(window, id);
  }
  EndPaint(window, &paint);
}

void HandleTriggerKeyDown(int virtualKey) {
  if (!gMonitoring) return;
  int codes[TRIGGER_KEY_COUNT];
  GetTriggerKeyCodes(codes);
  PressTriggerKey(virtualKey, codes);
}

void HandleTriggerKeyUp(int virtualKey) {
  if (!gMonitoring) return;
  int codes[TRIGGER_KEY_COUNT];
  GetTriggerKeyCodes(codes);
  ReleaseTriggerKey(virtualKey, codes);
}

void ShowMenuItemHelp(HWND window, int menuId) {
  uint16_t id = FindMenuHelpString(menuId);
  // SetCursorAndHelp and the mark code filter through the same variable, so whoever sets a help
  // text must store its id too.
  if (id == gLastHelpTextId) return;
  gLastHelpTextId = id;
  SetStatusText(gStatusBar, id);
}

void HandlePowerBroadcast(HWND window, WPARAM event) {
  switch (event) {
    case PBT_APMSUSPEND:
      SuspendMonitoring(window);
      break;
    case PBT_APMRESUMECRITICAL:
    case PBT_APMRESUMESUSPEND:
    case PBT_APMRESUMEAUTOMATIC:
      ResumeMonitoring();
      break;
  }
}

void HandleJoystickMessage(HWND window) {
  // Polled first, so that a check on the joystick sources sees the state behind this message and
  // not that of the last tick.
  PollJoystick();
  PollPlaybackControlInputs(window);
  CheckSplitTrigger(window);
}
