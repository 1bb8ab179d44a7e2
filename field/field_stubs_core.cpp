// Placeholders of the weather file readers until they are built; each reports nothing done.
#include "field/field_services.h"


int ReadGenericWeatherLogFile(int priming) { return 0; }
int ReadWeatherIniFile(int priming) { return 0; }
