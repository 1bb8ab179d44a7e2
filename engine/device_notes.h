// Device notes of LOG lines and recordings, and the device sample-count check.
#pragma once

// Device notes of LOG lines and recordings (each ends in ';'); text holds DEVICE_NOTE_SIZE.
constexpr int DEVICE_NOTE_SIZE = 256;
void FormatDecimationNote(int device, char* text);
void FormatInputFilterNote(int device, int deviceChannel, char* text);

// Every input device has counted the same frames as device 0 (low 32 bits).
int AreDeviceSampleCountsEqual();
