/*
 * Holds the live and edit records, which the two copy functions overwrite whole, byte for byte.
 */
#include "settings/configuration.h"

#include <cstring>

Configuration gConfig;
Configuration gEditConfig;
uint8_t gDialogChannel;
uint8_t gSelectedDeviceSlot;

void CopyConfigToEdit() { std::memcpy(&gEditConfig, &gConfig, sizeof(Configuration)); }

void CopyEditToConfig() { std::memcpy(&gConfig, &gEditConfig, sizeof(Configuration)); }
