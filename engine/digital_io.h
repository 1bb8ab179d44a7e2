// NI-DAQmx digital input lines as trigger sources, the device digit of the DI and DO line
// texts, and latching a trigger source.
#pragma once
#include <cstdint>
#include <functional>

extern uint8_t gNiDaqDiDevice;  // device type that delivers digital inputs (NI_DAQMX = 4)
// Input line c triggers channel c whatever its trigger source.
extern int32_t gDigitalInputPerChannel;

// Reads the eight DI lines once into entries 34..41 (active low). quiet 1: no previous state,
// no latch, and errors are ignored; quiet 0: an error requests a monitoring stop and queues its
// box.
void ReadDigitalInputs(int quiet);

// Put device number n into the DI / DO line text ("Dev1/port0" -> "Dev<n>/port0"). The whole
// number is written, so devices above 9 keep all their digits; a text that does not start with
// "Dev" and a digit, a negative n or a result that does not fit stays as it is.
void SetDigitalInputDevice(int n);
void SetDigitalOutputDevice(int n);
// The same on any line text of the given buffer size; returns false when it left it alone.
bool SetLineTextDevice(char* text, int size, int n);

// Creates a DI or DO channel on the line text through create (a negative status is a failure).
// When that fails and the first input device is an NI-DAQmx board, its number goes into the
// text and create runs once more; any other first device leaves the text alone. Returns the
// status of the last try.
int32_t CreateLineChannelWithRetry(char* lines, int size,
                                   const std::function<int32_t(const char* lines)>& create);

// Marks a trigger source entry active: previous = state, state = 1, a rising edge flips the
// toggle latch.
void LatchTriggerSource(int entry);
