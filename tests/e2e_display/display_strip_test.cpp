// The real program monitoring the rig's sound source: what its spectrogram strip shows,
// read back from the screen. A palette and contrast file of the test's own make every palette
// index a colour of its own.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/e2e_recording/recording_road.h"
#include "tests/rig/rig_support.h"
#include "tests/rig/screen_capture.h"

namespace {

using recording_road::kRate;

// Entry i: first value 16 i + 4 (bit 2 set, as stored), second 0, third 16 i + 8. On the screen
// the first value is the blue byte, the third the red one.
COLORREF ScreenColour(int i) { return RGB(16 * i + 8, 0, 16 * i + 4); }
int PaletteIndexOf(COLORREF pixel) {
  for (int i = 0; i < 16; ++i)
    if (pixel == ScreenColour(i)) return i;
  return -1;
}

std::string PaletteText() {
  std::string text;
  for (int i = 0; i < 16; ++i)
    text += std::to_string(16 * i + 4) + " 0 " + std::to_string(16 * i + 8) + "\r\n";
  return text;
}

// Magnitudes up to 40 are index 0: the rig's silence is digital zero and a clean tone leaks
// far below that two bins away.
constexpr char kContrastText[] = "40 80 160 320 640 1280 2000 3000 4000 5000 6000 7000 8000 9000 10000 11000\r\n";

// One written spectrogram column: a run of palette colours down a screen column, bottom = the
// y of its lowest pixel (bin 2 with enlarge 1), Index[r] the palette index r rows above it.
struct Column {
  int X, Bottom;
  std::vector<int> Index;
};

// Columns whose run of palette colours is at least minRows long. Band-edge and other dots
// interrupt no run: they count as "not palette" (-1) inside it.
std::vector<Column> FindSpectrogramColumns(const Capture& c, int minRows) {
  std::vector<Column> columns;
  for (int x = 0; x < c.Width(); ++x) {
    int y = c.Height() - 1;
    while (y >= 0) {
      while (y >= 0 && PaletteIndexOf(c.At(x, y)) < 0) --y;
      if (y < 0) break;
      Column column{x, y, {}};
      int gap = 0;
      while (y >= 0 && gap < 3) {
        int index = PaletteIndexOf(c.At(x, y));
        gap = index < 0 ? gap + 1 : 0;
        column.Index.push_back(index);
        --y;
      }
      while (!column.Index.empty() && column.Index.back() < 0) column.Index.pop_back();
      if (static_cast<int>(column.Index.size()) >= minRows) columns.push_back(column);
    }
  }
  return columns;
}

class DisplayStripTest : public recording_road::RecordingRoadTest {
 protected:
  // The bat preset (192 kHz, FFT 256: 750 Hz a bin, 128 rows shown) with the test's palette.
  void ConfigureSpectrogram() {
    ASSERT_NO_FATAL_FAILURE(ConfigureBatPreset());
    ASSERT_TRUE(recording_road::WriteWholeFile(folder_ + "strip_test.pal", PaletteText()));
    ASSERT_TRUE(recording_road::WriteWholeFile(folder_ + "strip_test.grd", kContrastText));
    ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys({{"farbtab", "strip_test.pal"},
                                                  {"kontrast", "strip_test.grd"},
                                                  {"dispspectrogramcontrast", "8"},
                                                  {"display", "2"},
                                                  {"enlarge", "1"},
                                                  {"spectrumdisplay", "0"},
                                                  {"Grid/enable", "0"}}));
  }

  // Columns drawn after the feed changed: waits so that a good part of the strip is new.
  std::vector<Column> ColumnsAfter(const char* feed, unsigned settleMs) {
    EXPECT_TRUE(IsRigReplyOk(SendRigSoundCommand(feed)));
    Sleep(settleMs);
    HWND main = recording_road::LookAtWindows(info_.dwProcessId).Main;
    Capture capture;
    if (main) capture = CaptureClientFromScreen(main);
    EXPECT_FALSE(capture.Pixels.empty()) << "no picture of the main window";
    return FindSpectrogramColumns(capture, 100);
  }
};

TEST_F(DisplayStripTest, ToneShowsAsOneBrightRowAndSilenceAsPaletteEntryZero) {
  ASSERT_NO_FATAL_FAILURE(ConfigureSpectrogram());
  ASSERT_TRUE(IsRigReplyOk(SendRigSoundCommand("feed silence")));
  ASSERT_NO_FATAL_FAILURE(StartMonitoring());

  // Silence: every written column is palette entry 0 from bottom to top (bins 2 .. 127 and
  // the top row), whatever dots the band edges add.
  std::vector<Column> silent = ColumnsAfter("feed silence", 3000);
  ASSERT_GT(silent.size(), 50u) << "no spectrogram columns in the palette's colours on the screen";
  for (const Column& column : silent) {
    ASSERT_EQ(column.Index.size(), 127u) << "x " << column.X;
    for (size_t r = 0; r < column.Index.size(); ++r)
      ASSERT_TRUE(column.Index[r] == 0 || column.Index[r] == -1) << "x " << column.X << " row " << r;
  }

  // 48 kHz is bin 64 exactly: its row (62 rows above bin 2) is the brightest; only its two
  // neighbours leak, the rest stays entry 0 (the band edges are dots of their own colour).
  const int toneRow = 64 - 2;
  std::vector<Column> columns = ColumnsAfter("feed sine 48000 12000", 3000);
  int toneColumns = 0;
  for (const Column& column : columns) {
    if (column.Index.size() <= static_cast<size_t>(toneRow) || column.Index[toneRow] < 5) continue;
    ++toneColumns;
    for (size_t r = 0; r < column.Index.size(); ++r) {
      const int distance = static_cast<int>(r) - toneRow;
      if (distance == -1 || distance == 1) EXPECT_LT(column.Index[r], column.Index[toneRow]) << "x " << column.X;
      if (distance >= -1 && distance <= 1) continue;
      EXPECT_TRUE(column.Index[r] <= 0) << "x " << column.X << ": row " << r << " has index " << column.Index[r];
    }
  }
  EXPECT_GT(toneColumns, 50) << "the tone's row is bright in too few columns";
  CloseAndExpectCleanEnd();
}

}  // namespace
