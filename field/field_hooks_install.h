// Fills the hooks through which the settings and the configuration load reach the field
// services (start-up calls it once, after InstallUiHooks and InstallFileServices).
#pragma once

void InstallFieldHooks();
