/*
 * Draws what block processing shows around the strip of one channel. DrawChannelReadouts turns the
 * block's level and the channel's spectrum into the meter, level text, sideways spectrum and
 * frequency texts, while the trigger decision calls the caption functions on its own. Levels are
 * first brought to 16-bit amplitudes, then MeterPosition puts them on one shared logarithmic
 * scale. The held peak and the shown level stay in gStripDisplayState between blocks, so the meter
 * and its text depend on earlier calls. Texts go through platform hooks and pixels straight to the
 * surface, with flushes between the two.
 */
#include "engine/strip_readouts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/number_text.h"
#include "common/paths.h"
#include "common/time_stamps.h"
#include "engine/block_processing.h"
#include "engine/channel_state.h"
#include "engine/detection.h"
#include "engine/device_state.h"
#include "engine/display_surface.h"
#include "engine/fft.h"
#include "engine/platform_hooks.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"
#include "engine/display_layout.h"

int32_t gWavFolderFileNumber;
int32_t gWavFolderFileCount;

namespace {

constexpr double FULL_SCALE = 32768.0;
// One decade of amplitude is 20 dB, and 20 / 90 of the width is 0.2222222.
constexpr double SCALE_PER_DECADE = 0.2222222;   // 90 dB over the width
constexpr double PEAK_OVER_LIMIT = 30000.0;
constexpr double RMS_OVER_LIMIT = 0.6493101728723405 * FULL_SCALE;
constexpr double RMS_SPECTRUM_FACTOR = 0.7071070623732069;
constexpr double SPECTRUM_TO_AMPLITUDE = FULL_SCALE / 4096.0;  // magnitude 4096 = full scale
// TriggerThreshold counts in ten-thousandths of full scale: 10000 * 0.4096 gives magnitude 4096,
// which SPECTRUM_TO_AMPLITUDE maps to 32768.
constexpr double THRESHOLD_MAGNITUDE = 0.4096;                 // level units -> magnitude
// The peak label appears from about 0.316 of the threshold, roughly 10 dB below it.
constexpr double PEAK_LABEL_FRACTION = 25.0 / 79.0;
// Lies below FLOOR_DB, so that silence is printed as -120.
constexpr double SILENT_DB = -140.0;
constexpr double FLOOR_DB = -120.0;
constexpr int LEVEL_TEXT_SOURCE_HIDDEN = 23;
constexpr int METER_ROWS = 8;
constexpr int METER_TOP = 13;      // above StripY
constexpr int TEXT_SIZE = 160;
constexpr char CAPTION_BLANKS[] = "             ";  // 13 blanks
constexpr char STALE_FREQUENCY_TEXT[] = "                    ";
constexpr int VOICE_NUMBER_WORDS = 75;  // voice sounds "0" .. "74"

uint32_t Pixel(uint32_t colour) { return PixelFromColour(colour); }

bool IsChannel(int c) { return c >= 0 && c < CHANNEL_COUNT; }

// Prefers the actual rate of the device slot and falls back to the configured one; an invalid slot
// gives 0, which callers must tolerate.
int32_t RunSampleRate(int c) {
  const uint8_t slot = gConfig.DeviceSlot[c];
  if (slot >= SLOT_COUNT) return 0;
  return gConfig.ActualSampleRate[slot] > 0 ? gConfig.ActualSampleRate[slot] : gConfig.SampleRate[slot];
}

// Follows the row band being drawn when strips wrap over several rows. The meter and the caption
// line use StripY directly and so stay at the first band.
int StripTop(int c) {
  int top = gChannelStates[c].StripY;
  if (gStripRows != 0) top += (gChannelStripHeight + STRIP_SPACING) * gCurrentStripRow;
  return top;
}

// The strip with its caption band lies inside the display (the client area).
bool IsStripInClient(int top) {
  return HasDisplaySurface() && top - GetStripCaptionHeight() - 1 >= 0 && top + gChannelStripHeight <= gDisplayHeight;
}

// Full scale 32768 is 0 dB and 3276.8 is -20 dB. Zero and negative amplitudes never reach the
// logarithm.
double AmplitudeToDb(double amplitude) {
  return amplitude > 0.0 ? 20.0 * std::log10(amplitude / FULL_SCALE) : SILENT_DB;
}

// "%.1f" of dB + the channel's full-scale level, or "-120" below the floor.
void FormatLevel(double db, int c, const char* prefix, char* text, size_t size) {
  // The floor is tested before the channel's full-scale level is added: with FullScaleSpl 100, -20
  // dB prints 80.0, but -125 dB prints -120.
  if (db < FLOOR_DB)
    std::snprintf(text, size, "%s-120", prefix);
  else
    std::snprintf(text, size, "%s%.1f", prefix, db + gConfig.FullScaleSpl[c]);
  ApplyDecimalSeparator(text);
}

void DrawText(int x, int y, const char* text, uint32_t flags) {
  // The opaque background lets a new text overwrite the old one without a separate clear.
  gPlatformHooks.DrawDisplayTextStyled(x, y, text, flags | DISPLAY_TEXT_OPAQUE, READOUT_TEXT_COLOUR,
                                       READOUT_UNLIT_COLOUR);
}

// A pen rectangle outline: left .. right - 1, top .. bottom - 1.
void DrawRectOutline(int left, int top, int right, int bottom, uint32_t pixel) {
  if (right - left < 1 || bottom - top < 1) return;
  DrawHorizontalSpan(top, left, right, pixel);
  DrawHorizontalSpan(bottom - 1, left, right, pixel);
  DrawVerticalSpan(left, top, bottom, pixel);
  DrawVerticalSpan(right - 1, top, bottom, pixel);
}

// Spectrum magnitude (averaged or held) as an amplitude of the meter scale.
double SpectrumAmplitude(double magnitude) {
  // Magnitude 4096 becomes 32768. With FloatFft the magnitudes count a tenth as much, and in meter
  // mode 1 the peak amplitude is turned into an rms value so that spectrum and meter agree.
  double a = magnitude * SPECTRUM_TO_AMPLITUDE;
  if (gConfig.FloatFft) a *= 0.1;
  if (gConfig.MeterMode == 1) a *= RMS_SPECTRUM_FACTOR;
  return a;
}

void DrawFileSourceCaption(const DeviceState& d, int c) {
  if (d.DeviceType != WAV_FILE && d.DeviceType != WAV_FILE_FOLDER) return;
  if (d.ConfigSlot >= SLOT_COUNT) return;
  const int32_t rate = gConfig.SampleRate[d.ConfigSlot];
  // The cast keeps fractions of a second: 72000 frames at 48000 Hz are 1.5 s. An unknown rate
  // shows position 0 instead of dividing by zero.
  const double seconds = rate > 0 ? static_cast<double>(d.SourcePosition) / rate : 0.0;
  char text[PATH_TEXT_SIZE + 64];
  FormatFileSourceCaption(gConfig.WavSourcePath[d.ConfigSlot], d.DeviceType == WAV_FILE_FOLDER,
                          gWavFolderFileNumber, gWavFolderFileCount, seconds, text, sizeof text);
  gPlatformHooks.DrawDisplayText(gStripLeft + gChannelStates[c].StripX + 5, StripTop(c) + 5, text);
}

// Formatting and speaking belong together: the text and kHz value found here are passed on to
// SpeakTrackedFrequency. The decimal separator is applied to a copy, so speech receives the text
// with its original point.
void DrawTrackedFrequencyReadout(int c) {
  if (gTrackFrequency == 0) return;
  char text[TEXT_SIZE];
  double khz = -1.0;
  FormatTrackedFrequency(c, text, sizeof text, &khz);
  char shown[TEXT_SIZE];
  std::snprintf(shown, sizeof shown, "%s", text);
  ApplyDecimalSeparator(shown);
  gPlatformHooks.DrawTrackedFrequency(shown);
  SpeakTrackedFrequency(c, text, khz);
}

void DrawHeterodyneReadout(int c) {
  const MonitorEntry& monitor = gMonitorSettings.Channel[c];
  if (monitor.Mode != 4 || GetReadoutX() <= 548) return;
  const int32_t rate = RunSampleRate(c);
  // Shows the frequency after snapping, not the one asked for. At 192000 Hz the length is 1920 and
  // the step 100 Hz, so 40050 is shown as 40.0 kHz.
  const int32_t f = SnapToneFrequency(monitor.CenterFrequency, rate, rate / 100);
  char text[TEXT_SIZE];
  std::snprintf(text, sizeof text, "%.1f kHz ", f * 0.001);
  ApplyDecimalSeparator(text);
  DrawText(gChannelStates[c].StripX + HETERODYNE_READOUT_OFFSET,
           gChannelStates[c].StripY - GetStripCaptionHeight() - 1, text, 0);
}

}  // namespace

// At width 90, amplitude 3276.8 lies one decade below full scale: (1 - 0.2222222) * 90 gives pixel
// 70. Anything at or below -90 dB lands on 0. Amplitudes above full scale go past the width, so
// callers must clip; the cap keeps the conversion to int from overflowing.
int MeterPosition(double amplitude, int width) {
  if (!(amplitude > 0.0) || width <= 0) return 0;
  const double fraction = std::max(0.0, std::log10(amplitude / FULL_SCALE) * SCALE_PER_DECADE + 1.0);
  const double pixels = fraction * width;
  return pixels < 1e6 ? static_cast<int>(pixels) : 1000000;
}

double MeterOverLimit(int meterMode) { return meterMode == 1 ? RMS_OVER_LIMIT : PEAK_OVER_LIMIT; }

// The zones scale with the over position. With over = 110, pixels up to 84 are low, 85 to 96
// middle, 97 to 109 upper, and 110 onwards overload.
uint32_t MeterZoneColour(int pixel, int over) {
  if (pixel < static_cast<int>(0.78 * over)) return READOUT_LOW_ZONE_COLOUR;
  if (pixel < static_cast<int>(0.89 * over)) return READOUT_MIDDLE_ZONE_COLOUR;
  if (pixel < over) return READOUT_UPPER_ZONE_COLOUR;
  return READOUT_OVERLOAD_COLOUR;
}

int GetReadoutX() { return gStripLeft - gChannelStripWidth + gStripGap; }

// The frame colour is taken from the peak held before this call, or from the overloaded flag; then
// the held peak is updated and the lines are drawn with the new one.
void DrawLevelMeter(int channel, double value, int overloaded, uint64_t nowMs) {
  if (!IsChannel(channel)) return;
  StripDisplayChannel& strip = gStripDisplayState[channel];
  const ChannelState& cs = gChannelStates[channel];
  const int W = gChannelStripWidth;
  const int x0 = GetReadoutX() + cs.StripX;
  const int top = cs.StripY - METER_TOP;
  const double limit = MeterOverLimit(gConfig.MeterMode);

  // Frame around the pixel lines (x0 - 1 .. x0 + W, top .. top + 7).
  const bool over = strip.HeldPeak >= limit || overloaded;
  const int left = x0 - 2, right = x0 + W + 1, frameTop = top - 1, frameBottom = top + METER_ROWS;
  const uint32_t lightEdge = Pixel(over ? READOUT_OVERLOAD_COLOUR : READOUT_WHITE_COLOUR);
  const uint32_t darkEdge = Pixel(over ? READOUT_OVERLOAD_COLOUR : READOUT_GRID_COLOUR);
  DrawHorizontalSpan(frameTop, left, right + 1, lightEdge);
  DrawVerticalSpan(right, frameTop, frameBottom + 1, lightEdge);
  DrawVerticalSpan(left, frameTop, frameBottom + 1, darkEdge);
  DrawHorizontalSpan(frameBottom, left, right, darkEdge);
  // At a width of 99 pixels, 11 pixels are 10 dB.
  for (int i = METER_TICK_SPACING; i <= W; i += METER_TICK_SPACING)
    DrawDisplayDot(x0 - 1 + i, frameBottom + 1, READOUT_GRID_COLOUR);

  // An equal value also renews the hold time. The limit before the cast keeps a huge value within
  // int32_t.
  if (value >= strip.HeldPeak) {
    strip.HeldPeak = static_cast<int32_t>(std::min(value, 2147483647.0));
    strip.PeakTickMs = nowMs;
  } else if (nowMs - strip.PeakTickMs > METER_PEAK_HOLD_MS) {
    // A peak set at 5000 ms is still held at 6000 and dropped at 6001. The next call then takes
    // over whatever value it brings.
    strip.HeldPeak = 0;
  }

  const int bar = MeterPosition(value, W);
  const int peak = MeterPosition(strip.HeldPeak, W);
  const int overPos = MeterPosition(limit, W);
  const uint32_t unlit = Pixel(READOUT_UNLIT_COLOUR);
  // The W + 2 lines fill the inside of the frame. Lit and unlit lines are both drawn, which erases
  // the previous bar; the held peak is a marker two pixels wide.
  for (int i = 0; i <= W + 1; ++i) {
    const bool lit = i < bar || i == peak || i == peak - 1;
    DrawVerticalSpan(x0 - 1 + i, top, top + METER_ROWS, lit ? Pixel(MeterZoneColour(i, overPos)) : unlit);
  }
}

// Rises at once but falls gradually, by five times the averaging coefficient: with 0.1, a shown
// -20 dB and a new -40 dB give -30 dB. Meter mode 1 takes the value directly. The channel must be
// valid, as it is not checked here.
void UpdateLevelText(int channel, double value, char* text, size_t size) {
  StripDisplayChannel& strip = gStripDisplayState[channel];
  const double db = AmplitudeToDb(value);
  if (gConfig.MeterMode == 1 || db > strip.ShownLevel) {
    strip.ShownLevel = db;
  } else {
    const double alpha = gSpectrumAverages[channel].Coefficient;
    strip.ShownLevel -= alpha * (strip.ShownLevel - db) * 5.0;
  }
  // The leading blanks cover what a longer, right-aligned text left behind.
  FormatLevel(strip.ShownLevel, channel, "   ", text, size);
}

void DrawSidewaysSpectrum(int channel) {
  if (!IsChannel(channel)) return;
  const SpectrumAverage& spectrum = gSpectrumAverages[channel];
  if (!spectrum.Average || !spectrum.Peak) return;
  const ChannelState& cs = gChannelStates[channel];
  const int top = StripTop(channel);
  if (!IsStripInClient(top)) return;
  const int H = gChannelStripHeight;
  const int W = gChannelStripWidth;
  const int E = gConfig.Enlarge > 0 ? gConfig.Enlarge : 1;
  // Spectrum.Bins limits the count as well, so a larger FftLength cannot read past the arrays.
  const int bins = std::min<int>(gConfig.FftLength / 2, spectrum.Bins);
  const int bottom = top + H;
  const int x0 = GetReadoutX() + cs.StripX;
  const uint32_t unlit = Pixel(READOUT_UNLIT_COLOUR);
  const uint32_t grid = Pixel(READOUT_GRID_COLOUR);
  const uint32_t textPen = Pixel(READOUT_TEXT_COLOUR);

  // Bin b fills the rows bottom - b E + 1 .. bottom - (b - 1) E, as in the spectrogram column.
  for (int b = 2; b < bins && b * E <= H; ++b) {
    const int length = std::min(MeterPosition(SpectrumAmplitude(spectrum.Average[b]), W), W);
    // Unlike the bar length, the held position is not limited to W; a peak at or beyond the right
    // end gets no dot.
    const int held = MeterPosition(SpectrumAmplitude(spectrum.Peak[b]), W);
    // With bottom 300 and E 2, bin 3 fills rows 295 and 296.
    for (int y = bottom - b * E + 1; y <= bottom - (b - 1) * E; ++y) {
      if (y <= top) continue;
      if (length > 0) {
        PutDisplayPixel(x0, y, grid);
        DrawHorizontalSpan(y, x0 + 1, x0 + length, textPen);
      }
      // The background starts where the bar ends, so each row is overwritten without clearing
      // first. Column x0 is left alone when the bar is empty.
      DrawHorizontalSpan(y, x0 + std::max(length, 1), x0 + W, unlit);
      if (held < W) DrawDisplayDot(x0 + held, y, READOUT_PEAK_HOLD_COLOUR);
    }
  }

  const bool band = gConfig.FreqRange[channel] != 0;
  const double threshold = cs.TriggerThreshold * 0.0001 * FULL_SCALE;
  if (band) {
    const int x = x0 + std::min(MeterPosition(threshold, W), W);
    // LowerBin and UpperBin count strip rows with the enlargement included, hence no factor E
    // here. Row 40 with bottom 300 is y = 261.
    const int lowY = bottom + 1 - std::max(cs.LowerBin, 1);
    const int highY = bottom + 1 - std::min(cs.UpperBin, H - 1);
    const uint32_t pen = Pixel(READOUT_THRESHOLD_COLOUR);
    DrawVerticalSpan(x, std::max(highY, top + 1), lowY + 1, pen);
    DrawHorizontalSpan(lowY, x - 2, x + 3, pen);
    DrawHorizontalSpan(highY, x - 2, x + 3, pen);
  }

  const StripDisplayChannel& strip = gStripDisplayState[channel];
  // GridLines[0] holds the count and the entries after it the y positions; the clamp bounds the
  // index.
  const int lines = std::clamp<int>(strip.GridLines[0], 0, GRID_LINE_MAX);
  for (int n = 1; n <= lines; ++n)
    for (int i = 0; i < W; i += METER_TICK_SPACING) DrawDisplayDot(x0 + i, strip.GridLines[n], READOUT_GRID_COLOUR);

  if (gMonitorSettings.Channel[channel].Mode == 4) {
    const int rows[3] = {cs.MonitorCentreRow, cs.MonitorCentreRow + cs.MonitorBandRows,
                         cs.MonitorCentreRow - cs.MonitorBandRows};
    for (int row : rows) {
      if (row <= 0 || row >= H) continue;
      for (int i = 0; i < W; i += 2) DrawDisplayDot(x0 + i, bottom + 1 - row, READOUT_MONITOR_COLOUR);
    }
  }

  // Peak label: the largest held bin of the band (or of the whole spectrum).
  int lo = 1, hi = bins;
  const int source = ResolveTriggerSourceIndex(channel, gConfig.TriggerSource[channel]);
  // Only a channel's own level source narrows the search to the band; other sources search the
  // whole spectrum.
  if (band && source >= 0 && source < SOURCE_INDEX_ANY_CHANNEL) {
    // Rows are turned back into bins, with hi exclusive: LowerBin 40 and UpperBin 101 at E 2
    // search bins 21 to 49.
    lo = cs.LowerBin / E + 1;
    hi = std::min(cs.UpperBin / E, bins);
  }
  int best = -1;
  // Bin 0 is left out, and on equal peaks the lower bin wins. An empty range leaves best at -1, so
  // no label is drawn.
  for (int b = std::max(lo, 1); b < hi; ++b)
    if (best < 0 || spectrum.Peak[b] > spectrum.Peak[best]) best = b;
  if (best < 0) return;
  // A threshold of 1000 is magnitude 409.6, so the label needs a peak above about 129.6. Without a
  // band any positive peak qualifies.
  const double thresholdMagnitude = band ? cs.TriggerThreshold * THRESHOLD_MAGNITUDE : 0.0;
  const double peak = spectrum.Peak[best];
  if (!(peak > PEAK_LABEL_FRACTION * thresholdMagnitude)) return;
  const int y = bottom - best * E + 1;
  if (y <= top || y >= bottom) return;
  char level[TEXT_SIZE];
  FormatLevel(AmplitudeToDb(SpectrumAmplitude(peak)), channel, "", level, sizeof level);
  char text[TEXT_SIZE * 2];
  // Bin 107 of a 512-point FFT at 192000 Hz is 40.1 kHz.
  std::snprintf(text, sizeof text, "%s dB %.1f kHz", level, RunSampleRate(channel) * static_cast<double>(best) /
                                                               gConfig.FftLength * 0.001);
  // FormatLevel has already converted the level, so only the part behind it is passed.
  ApplyDecimalSeparator(text + std::strlen(level));
  DrawText(x0 + W, y - 13, text, DISPLAY_TEXT_RIGHT);
  gPlatformHooks.FlushDisplayDrawing();
  const uint32_t pointer = Pixel(peak >= thresholdMagnitude && band ? READOUT_OVERLOAD_COLOUR : READOUT_TEXT_COLOUR);
  DrawHorizontalSpan(y, x0 + W + 2, x0 + W + 7, pointer);
  DrawHorizontalSpan(y - 1, x0 + W + 3, x0 + W + 5, pointer);
  DrawHorizontalSpan(y + 1, x0 + W + 3, x0 + W + 5, pointer);
}

// Called once per processed block with the state after the trigger decision. A null text is drawn
// as empty.
void DrawTriggerCaption(int channel, const char* status, const char* recording, int recordingOn) {
  if (!IsChannel(channel) || !HasDisplaySurface()) return;
  const ChannelState& cs = gChannelStates[channel];
  const int captionHeight = GetStripCaptionHeight();
  const int y = cs.StripY - captionHeight - 1;
  const int x = gStripLeft + cs.StripX;
  DrawText(x + CAPTION_STATUS_OFFSET, y, status ? status : "", 0);
  uint32_t indicator = READOUT_UNLIT_COLOUR;
  if (recordingOn) {
    DrawText(x + CAPTION_RECORDING_OFFSET, y, recording ? recording : "", 0);
    indicator = READOUT_OVERLOAD_COLOUR;
  } else {
    // Finds the right end of the area to clear. With 1000 pixels, one column and a strip of 400, r
    // goes from 600 to 488 and is then limited to 350; with little room beside the strip, the
    // readout's x is used instead.
    int r = (gStripColumns > 0 ? gDisplayWidth / gStripColumns : gDisplayWidth) - gChannelStripWidth;
    r = r - 62 < 350 ? GetReadoutX() : r - 112;
    r = std::min(r, 350);
    gPlatformHooks.FlushDisplayDrawing();
    FillDisplayRect(x + CAPTION_RECORDING_OFFSET, y, cs.StripX + r - 5, cs.StripY, Pixel(READOUT_UNLIT_COLOUR));
    DrawText(x + CAPTION_RECORDING_OFFSET, y, CAPTION_BLANKS, 0);
  }
  gPlatformHooks.FlushDisplayDrawing();
  const uint32_t pen = Pixel(indicator);
  // Three outlines, each one pixel further in, make a thick hollow frame.
  for (int k = 0; k < 3; ++k)
    DrawRectOutline(x + CAPTION_INDICATOR_LEFT + k, cs.StripY - captionHeight + 2 + k,
                    x + CAPTION_INDICATOR_RIGHT - k, cs.StripY - 4 - k, pen);
}

// One pixel (111 with the grid label) left of the channel button, else left of the meter frame
// (which starts 2 pixels left of gReadoutX).
int GetClosedCaptionRight() {
  const int gap = gGridEnabled ? 111 : 1;
  const int meterEnd = GetReadoutX() - 2 - gap;
  // A negative button position means there is no button. With the readout at 200 and the grid
  // label off, the end is 197; a button at 150 moves it to 149.
  return gChannelButtonLeft >= 0 ? std::min(gChannelButtonLeft - gap, meterEnd) : meterEnd;
}

// Runs after the closing block's caption was drawn. It clears up to the button or meter, further
// than blanks of fixed length might reach, and leaves the status text alone.
void ClearRecordingCaption(int channel) {
  if (!IsChannel(channel) || !HasDisplaySurface()) return;
  const ChannelState& cs = gChannelStates[channel];
  gPlatformHooks.FlushDisplayDrawing();
  FillDisplayRect(gStripLeft + cs.StripX + CAPTION_RECORDING_OFFSET, cs.StripY - GetStripCaptionHeight() + 2,
                  cs.StripX + GetClosedCaptionRight(), cs.StripY - 1, Pixel(READOUT_UNLIT_COLOUR));
}

void FormatFileSourceCaption(const char* sourcePath, int folder, int fileNumber, int fileCount, double seconds,
                             char* text, size_t size) {
  if (size == 0) return;
  char position[64];
  FormatDuration(position, seconds, 0);
  const char* name = sourcePath + GetFileNameOffset(sourcePath);
  if (folder)
    std::snprintf(text, size, "%s [%d/%d] %s", name, fileNumber, fileCount, position);
  else
    std::snprintf(text, size, "%s %s", name, position);
}

// Sets khz to -1 before any early return, so the caller can tell that no value was found. Stale
// peaks are tested first and give blanks rather than an empty text.
void FormatTrackedFrequency(int channel, char* text, size_t size, double* khz) {
  *khz = -1.0;
  if (size == 0) return;
  text[0] = '\0';
  if (gTimeNow - gTrackedPeakTime[channel] > 1) {
    std::snprintf(text, size, "%s", STALE_FREQUENCY_TEXT);
    return;
  }
  const int N = gConfig.FftLength;
  const int32_t rate = RunSampleRate(channel);
  if (gCurrentPeakBin[channel] == 0 || N <= 0) return;
  // Mode 1 follows the current peak, other modes the tracked one; both need a current peak.
  const int bin = gTrackFrequency == 1 ? gCurrentPeakBin[channel] : gTrackedPeakBin[channel];
  const double f = static_cast<double>(bin) / N * rate;
  char number[64];
  std::snprintf(number, sizeof number, "%.3f", f * 0.001);
  // Digits finer than the bin width are cut off, not rounded: at 192000 Hz and 512 points a bin is
  // 0.375 kHz wide.
  TruncateDecimals(number, GetLabelDecimals(static_cast<float>(rate * 0.001 / N)));
  std::snprintf(text, size, "%s kHz  ", number);
  *khz = f * 0.001;
}

void SpeakTrackedFrequency(int channel, const char* text, double khz) {
  const MonitorEntry& monitor = gMonitorSettings.Channel[channel];
  if (!(monitor.SayFrequency & 1) || gPeakTrackingFlag[channel] != TRACKING_ENDED) return;
  // The ended state is used up before anything can return, so one tracking is announced at most
  // once, even when a pending overload sound takes precedence.
  gPeakTrackingFlag[channel] = TRACKING_IDLE;
  if (gOverloadSoundPending && monitor.SayOverload) return;
  if (monitor.SayFrequency & 2) {
    // 40.125 kHz is spoken as the word for 40. A missing value, a number outside the word range or
    // a voice sound that does not play falls back to the text.
    const int whole = khz >= 0.0 ? static_cast<int>(khz) : -1;
    if (whole >= 0 && whole < VOICE_NUMBER_WORDS && gPlatformHooks.PlayVoiceSound(whole, 1)) return;
    gPlatformHooks.PlayMemorySound(text, 1);
  } else {
    gPlatformHooks.PlayMemorySound(text, 0);
  }
}

// A multiple of rate / length fits whole periods into length samples: 40000 Hz in 1920 samples at
// 192000 Hz is exactly 400. A step of zero leaves the frequency unchanged and avoids a division by
// zero.
int32_t SnapToneFrequency(int32_t frequency, int32_t sampleRate, int32_t length) {
  if (length <= 0) return frequency;
  const int32_t step = sampleRate / length;
  return step > 0 ? frequency - frequency % step : frequency;
}

void DrawChannelReadouts(uint8_t device, int position, int overloaded) {
  if (device >= DEVICE_STATE_COUNT || position < 0 || position >= CHANNEL_COUNT) return;
  const DeviceState& d = gDeviceStates[device];
  // The position selects the ChannelList entry and the block peak; the channel number found there
  // selects everything else. Mixing the two would show another channel's level.
  const int c = d.ChannelList[position];
  if (!IsChannel(c)) return;
  const ChannelState& cs = gChannelStates[c];

  DrawFileSourceCaption(d, c);
  // Without a surface there is nothing to draw into; the tracked frequency is still spoken.
  const bool surface = HasDisplaySurface();
  if (surface && IsStripInClient(cs.StripY)) {
    // The rms meter reads the power envelope; an 8-bit device follows a magnitude in 8-bit units.
    double value = static_cast<double>(gBlockPeaks[position]);
    if (gConfig.MeterMode == 1)
      value = d.BytesPerSample == 1 ? std::max(0.0, cs.LevelEnvelope) * 256.0 : std::sqrt(std::max(0.0, cs.LevelEnvelope));
    gPlatformHooks.FlushDisplayDrawing();
    DrawLevelMeter(c, value, overloaded, gPlatformHooks.TickCountMs());
    if (gConfig.SpectrumDisplay && gConfig.TriggerSource[c] != LEVEL_TEXT_SOURCE_HIDDEN) {
      char text[TEXT_SIZE];
      UpdateLevelText(c, value, text, sizeof text);
      DrawText(GetReadoutX() + cs.StripX - 8, cs.StripY - 17, text, DISPLAY_TEXT_RIGHT);
    }
  }
  if (surface && gConfig.Display == DISPLAY_SPECTROGRAM && gConfig.SpectrumDisplay) {
    gPlatformHooks.FlushDisplayDrawing();
    DrawSidewaysSpectrum(c);
  }
  DrawTrackedFrequencyReadout(c);
  DrawHeterodyneReadout(c);
}
