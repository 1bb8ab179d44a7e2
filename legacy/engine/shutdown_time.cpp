#include "legacy/engine/shutdown_time.h"

#include "legacy/common/power_layer.h"
#include "legacy/common/program_windows.h"
#include "legacy/engine/monitoring.h"
#include "legacy/engine/road_hooks.h"
#include "legacy/settings/config_file_windows.h"
#include "legacy/settings/configuration.h"
#include "resources/ines/resource.h"

namespace {

constexpr DWORD SHUTDOWN_TIMEOUT_S = 10;
constexpr char REFUSED_TEXT[] =
    "Windows refused to shut the computer down. The shut-down time is switched off and the program "
    "goes on running.";

}  // namespace

void CheckShutdownTime(HWND window) {
  if (!gShutdown.Enable) return;
  const LocalDateTime now = gRoadHooks.LocalNow();
  if (now.Hour != gShutdown.Hour || now.Minute != gShutdown.Minute) return;
  StopMonitoring(window, 0);
  // Applications are closed by force: the settings go into the file before the request.
  SaveConfiguration(window);
  char message[256] = "Initiated by Quorvel-TOLVANE (command Monitoring/Shut down time...)";
  LoadStringA(gInstance, IDS_SHUTDOWN_MESSAGE, message, sizeof message);
  const bool accepted = gPowerLayer.EnableShutdownPrivilege() && gPowerLayer.RequestShutdown(message, SHUTDOWN_TIMEOUT_S);
  if (accepted) {
    DestroyWindow(window);
    return;
  }
  // Cleared first: the box's message loop runs the timers, which must not ask again.
  gShutdown.Enable = 0;
  MessageBoxA(window, REFUSED_TEXT, MESSAGE_CAPTION, MB_OK | MB_ICONWARNING);
}
