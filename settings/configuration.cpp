#include "settings/configuration.h"

#include <cstring>

Configuration gConfig;
Configuration gEditConfig;

void CopyConfigToEdit() { std::memcpy(&gEditConfig, &gConfig, sizeof(Configuration)); }

void CopyEditToConfig() { std::memcpy(&gConfig, &gEditConfig, sizeof(Configuration)); }
