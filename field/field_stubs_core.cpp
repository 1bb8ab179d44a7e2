// Placeholders of the track-log writers and the weather file readers until they are
// built; each reports nothing done.
#include "field/field_services.h"

int StartRouteLog(const char* baseDirectory) { return 0; }
int AppendRouteLog(int format, int kind) { return 0; }
int StartRecordingsLog(int individual, const char* recordingPath, const char* baseDirectory) {
  return 0;
}
int AppendRecordingsLog(int format, int kind) { return 0; }
int RemoveLastShapefilePoint(const char* shpPath) { return 0; }
int RenameShapefileSet(const char* oldShpPath, const char* newShpPath) { return 0; }
int ReadDbfRecordLength(const char* dbfPath) { return 0; }
