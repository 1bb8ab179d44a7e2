// Values that other editions of the program compute and this one keeps fixed.
#pragma once

// Added to every frequency of a device's axis; callers add it all the same.
double GetDeviceFrequencyOffset(int device);

// Monitoring start keeps each slot's output choice as configured.
int IsOutputSelectionEnabled();
