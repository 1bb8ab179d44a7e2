// Fills gUiHooks with the windows' versions (start-up calls it once).
#pragma once

void InstallUiHooks();
