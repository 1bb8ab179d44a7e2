// Records of the GPS, weather, dXML, time-program, daily alarm and label services.
#include "settings/field_records.h"

GpsState gGpsState;
WeatherValues gWeatherValues;
void* gWeatherThread;

DxmlState gDxml;
int32_t& gDxmlFlags = gDxml.Flags;
int32_t& gDxmlPromptPending = gDxml.WaitingForInput;

TimeIntervalRow gTimeIntervalTable[TIME_PROGRAM_ROWS][TIME_PROGRAM_COUNT];
int32_t gTimeProgramSpans[TIME_PROGRAM_COUNT][2];
TimeTableLocation gTimeTableLocation;

int32_t gAlarmDoneThisMinute;
uint64_t gPendingLogReset;
uint64_t gPendingMoveFiles;
uint64_t gDailyActionTime;
int32_t gSuspendPending;

DiLabelSettings gDiLabels;
