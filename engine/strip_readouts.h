// The per-block parts of the live strips: level meter and level text, the sideways spectrum
// with its peak label, the caption line with the recording indicator, the file-source caption,
// the tracked-frequency readout (and its spoken frequency) and the heterodyne readout.
// Platform-free: pixels go through engine/display_surface.h, texts through gPlatformHooks.
#pragma once
#include <cstddef>
#include <cstdint>

// Colours (Windows colour values) of the readouts.
constexpr uint32_t READOUT_OVERLOAD_COLOUR = 0x0040ffu;      // RGB(255, 64, 0)
constexpr uint32_t READOUT_UNLIT_COLOUR = 0xc0c0c0u;         // RGB(192, 192, 192)
constexpr uint32_t READOUT_LOW_ZONE_COLOUR = 0x008000u;      // RGB(0, 128, 0)
constexpr uint32_t READOUT_MIDDLE_ZONE_COLOUR = 0x00c800u;   // RGB(0, 200, 0)
constexpr uint32_t READOUT_UPPER_ZONE_COLOUR = 0x00c0ffu;    // RGB(255, 192, 0)
constexpr uint32_t READOUT_GRID_COLOUR = 0x808080u;          // RGB(128, 128, 128)
constexpr uint32_t READOUT_WHITE_COLOUR = 0xffffffu;
constexpr uint32_t READOUT_TEXT_COLOUR = 0x000000u;          // channel text
constexpr uint32_t READOUT_PEAK_HOLD_COLOUR = 0x202020u;     // RGB(32, 32, 32)
constexpr uint32_t READOUT_THRESHOLD_COLOUR = 0x0000c0u;     // RGB(192, 0, 0)
constexpr uint32_t READOUT_MONITOR_COLOUR = 0x008000u;       // RGB(0, 128, 0)

// A held meter peak older than this is dropped.
constexpr uint64_t METER_PEAK_HOLD_MS = 1000;
constexpr int CAPTION_STATUS_OFFSET = 93;
constexpr int CAPTION_RECORDING_OFFSET = 147;
constexpr int CAPTION_INDICATOR_LEFT = 131;
constexpr int CAPTION_INDICATOR_RIGHT = 141;
constexpr int HETERODYNE_READOUT_OFFSET = 483;
constexpr int METER_TICK_SPACING = 11;

// Pixel position of an amplitude a (16-bit units) on a scale of width pixels for 90 dB.
int MeterPosition(double amplitude, int width);
// The over limit of a meter mode in 16-bit units.
double MeterOverLimit(int meterMode);
// Zone colour of meter pixel i for the over position.
uint32_t MeterZoneColour(int pixel, int over);
// gStripLeft - W + gStripGap: x of the text area of a strip, from its StripX.
int GetReadoutX();

// Level meter of a channel: value v in 16-bit units, overloaded = the caller's overload bit.
// Updates the held peak at nowMs and draws frame, ticks and the pixel lines.
void DrawLevelMeter(int channel, double value, int overloaded, uint64_t nowMs);
// Follows the shown level (dBFS) of a channel towards the value and returns its text.
void UpdateLevelText(int channel, double value, char* text, size_t size);
// Sideways spectrum of a channel in the text area of its strip.
void DrawSidewaysSpectrum(int channel);

// Caption line of a channel after its trigger decision; recordingOn: HoldCountdown > 0.
void DrawTriggerCaption(int channel, const char* status, const char* recording, int recordingOn);
// Clears the caption area right of the status text after a recording closed.
void ClearRecordingCaption(int channel);
// Right end (exclusive) of that area, from the channel's StripX.
int GetClosedCaptionRight();

// Current file and number of files of a WAV folder source (set by the folder feed; 0 none).
extern int32_t gWavFolderFileNumber;
extern int32_t gWavFolderFileCount;
// "name [i/n] position"; folder = 1 adds the bracket.
void FormatFileSourceCaption(const char* sourcePath, int folder, int fileNumber, int fileCount, double seconds,
                             char* text, size_t size);

// Tracked-frequency text of a channel ("" without a peak, blanks for a stale one); the
// frequency in kHz is stored in *khz (negative when no value is shown).
void FormatTrackedFrequency(int channel, char* text, size_t size, double* khz);
// Speaks the tracked frequency of a channel whose tracking just ended.
void SpeakTrackedFrequency(int channel, const char* text, double khz);
// The monitor oscillator's frequency for a wanted one: a multiple of rate / length.
int32_t SnapToneFrequency(int32_t frequency, int32_t sampleRate, int32_t length);

// Everything above that block processing draws once per block for one ChannelList position.
void DrawChannelReadouts(uint8_t device, int position, int overloaded);
