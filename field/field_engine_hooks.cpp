/*
 * Stores function addresses in the engine's global table, so engine code calls these services
 * through pointers. Nothing is started here, and a repeated call just sets the same pointers
 * again.
 */
#include "field/field_engine_hooks.h"

#include "engine/platform_hooks.h"
#include "field/field_services.h"

void InstallFieldEngineHooks() {
  gPlatformHooks.FormatGpsPositionText = FormatGpsPositionText;
  gPlatformHooks.StartRouteLog = StartRouteLog;
  gPlatformHooks.AppendRouteLog = AppendRouteLog;
  gPlatformHooks.StartRecordingsLog = StartRecordingsLog;
  gPlatformHooks.AppendRecordingsLog = AppendRecordingsLog;
  gPlatformHooks.RemoveLastShapefilePoint = RemoveLastShapefilePoint;
  gPlatformHooks.RenameShapefileSet = RenameShapefileSet;
  gPlatformHooks.ReadDbfRecordLength = ReadDbfRecordLength;
  gPlatformHooks.IsTimeProgramActive = IsTimeProgramActive;
}
