// The call list row: which columns, in which order, and their texts.
#include <string>
#include <vector>

#include "tests/calls/call_fixture.h"

namespace {

using namespace CallFlags;
using Cells = std::vector<std::string>;

// Fills the measurement record by hand and compares the texts that BuildCallRow makes from it, so
// no detection is involved. SetUp provides one plausible falling call, each test changes the
// settings or single fields, and Build returns the cells as strings for comparison with a table.
// The expected texts depend on the rate, the FFT length and the overlap as well as on the flags,
// so changing one of these in the fixture changes almost every number here. The last test covers
// BuildCallLabel, which places a text on the time axis of the recording.
class CallRowTest : public CallTest {
 protected:
  void SetUp() override {
    // The base fixture goes first, since the record filled below has to keep these values.
    CallTest::SetUp();
    row_ = std::make_unique<CallRow>();
    // 250 kHz, 256 points, overlap 4: 976.5625 Hz per bin, 0.256 ms per step.
    CallMeasurement& m = M();
    m.CallNumber = 7;
    m.GroupNumber = 2;
    // Counted in samples: 25000 / 250000 Hz = 0.1 s.
    m.Interval = 25000;  // 0.1 s
    m.StepCount = 12;
    // 31 x 976.5625 Hz = 30273.4 Hz, the minimum of the first table.
    m.MinFrequencyBin = 31;
    m.MinFrequencyStep = 10;
    m.MaxFrequencyBin = 82;
    m.MaxFrequencyStep = 0;
    // The mean is the sum over the loud steps: 600 / 12 = bin 50, or 48828 Hz.
    m.FrequencySum = 600;
    m.LoudStepCount = 12;
    m.StartFrequencyBin = 82;
    m.EndFrequencyBin = 31;
    m.PeakFrequencyBin = 40;
    m.PeakStep = 5;
    m.PeakAmplitude = 2000;
    // The energy is divided by 2^30 and by the sample rate, so this product comes out as exactly
    // 1.
    m.EnergySum = 1073741824.0 * 250000.0;  // 1.0 after scaling
    // A slope is in bins over the slope distance, here 2 steps or 0.512 ms: -10 x 976.5625 Hz /
    // 0.000512 s = -19073486.33 Hz/s.
    m.MinSlope = -10;
    m.MinSlopeStep = 3;
    m.MaxSlope = 2;
    m.MaxSlopeStep = 8;
    m.Curvature = 1.5f;
  }
  Cells Build() {
    BuildCallRow(0, row_.get());
    // The separate cell count must agree with the row for every set of flags tried, or columns and
    // cells would drift apart.
    EXPECT_EQ(row_->Count, CountCallRowCells(static_cast<uint32_t>(gCallSettings.Flags)));
    return Collect();
  }
  Cells Collect() {
    Cells cells;
    for (int i = 0; i < row_->Count; ++i) cells.emplace_back(row_->Cells[i]);
    return cells;
  }
  std::unique_ptr<CallRow> row_;
};

TEST_F(CallRowTest, ColumnsFollowTheFlagsInBitOrder) {
  // The call number is the first cell whatever the flags are. Frequencies in Hz are cut, not
  // rounded: the bandwidth is 51 x 976.5625 = 49804.7 and gives "49804".
  const uint32_t frequencies = CLASSIFY | GROUPS | INTERVAL | DURATION | MIN_FREQ | MAX_FREQ | MEAN_FREQ | BANDWIDTH |
                               START_FREQ | END_FREQ | BEST_FREQ;
  // POSITIONS puts a time after each extreme, the peak and each slope, but none after the mean.
  // Step 10 x 0.256 ms = 2.56 ms reads "0.0026" in seconds, and slope step 3 reads "0.8" in ms.
  struct Case {
    const char* what;
    uint32_t flags;
    char decimal;
    Cells cells;
  } cases[] = {
      {"Hz and s", frequencies, '.',
       {"7", "?", "2", "0.100", "0.003", "30273", "80078", "48828", "49804", "80078", "30273", "39062"}},
      {"kHz and ms with a comma", frequencies | TIME_IN_MS | FREQ_KHZ, ',',
       {"7", "?", "2", "100,0", "3,1", "30,27", "80,08", "48,83", "49,80", "80,08", "30,27", "39,06"}},
      {"slopes in Hz/s", MIN_SLOPE | MAX_SLOPE, '.', {"7", "-19073486.33", "3814697.27"}},
      {"slopes in kHz/ms", MIN_SLOPE | MAX_SLOPE | TIME_IN_MS | FREQ_KHZ, '.', {"7", "-19.07", "3.81"}},
      {"positions in s", MIN_FREQ | MAX_FREQ | BEST_FREQ | PEAK_AMPLITUDE | MEAN_FREQ | POSITIONS, '.',
       {"7", "30273", "0.0026", "80078", "0.0000", "48828", "39062", "0.0013", "-30.3", "0.0013"}},
      {"positions in ms", MIN_SLOPE | MAX_SLOPE | POSITIONS | TIME_IN_MS, '.',
       {"7", "-19073.49", "0.8", "3814.70", "2.0"}},  // Hz per ms
      {"energy, curvature and trace interval", ENERGY | CURVATURE | TRACE, ',', {"7", "1,000000e+00", "1464", "0,000"}},
      {"trace interval in ms", TRACE | TIME_IN_MS, '.', {"7", "0.3"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    gCallSettings.Flags = static_cast<int32_t>(k.flags);
    gDecimalSeparator = k.decimal;
    EXPECT_EQ(Build(), k.cells);
  }
}

TEST_F(CallRowTest, EdgeValues) {
  // At 250 kHz this limit is 250000 samples. An interval exactly at the limit is still shown, a
  // longer one is left empty, and that holds without the GROUPS flag.
  gCallSettings.GroupTime = 1.0f;
  struct Case {
    const char* what;
    uint32_t flags;
    int32_t interval, minBin, maxBin, loud, minSlope, maxSlope;
    float fullScale;
    Cells cells;
  } cases[] = {
      {"interval above the group time is empty", INTERVAL, 500000, 31, 82, 12, 0, 0, 0.0f, {"7", ""}},
      {"first call: no interval", INTERVAL, -1, 31, 82, 12, 0, 0, 0.0f, {"7", ""}},
      {"interval at the group time", INTERVAL, 250000, 31, 82, 12, 0, 0, 0.0f, {"7", "1.000"}},
      // The record keeps its start extremes; minimum and bandwidth are then left empty.
      {"no loud steps", MIN_FREQ | MAX_FREQ | MEAN_FREQ | BANDWIDTH, 0, 1000000000, 0, 0, 0, 0, 0.0f,
       {"7", "", "0", "0", ""}},
      {"unmeasured slopes are empty", MIN_SLOPE | MAX_SLOPE, 0, 31, 82, 12, 1000000000, -1000000000, 0.0f,
       {"7", "", ""}},
      {"peak amplitude with the full-scale level", PEAK_AMPLITUDE, 0, 31, 82, 12, 0, 0, 120.0f, {"7", "89.7"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    gCallSettings.Flags = static_cast<int32_t>(k.flags);
    M().Interval = k.interval;
    M().MinFrequencyBin = k.minBin;
    M().MaxFrequencyBin = k.maxBin;
    // With 0 loud steps the mean has no divisor, and its cell must still come out as "0".
    M().LoudStepCount = k.loud;
    M().MinSlope = k.minSlope;
    M().MaxSlope = k.maxSlope;
    // The level is added to the relative value: 120 - 30.3 = 89.7. With a level of 0 the cell
    // stays at -30.3.
    gConfig.FullScaleSpl[0] = k.fullScale;
    EXPECT_EQ(Build(), k.cells);
  }
}

TEST_F(CallRowTest, TimeStampsFileOffsetsAndNames) {
  gDecimalSeparator = ',';
  // Base time for sound card input: 65 s and 12345 samples after it make 10:01:05.049.
  std::strcpy(gRunStartTexts[0], "12/15/26 10:00:00,000");
  // Base time for file input: 22:59:58.5 plus 3 s is 23:00:01.5, shown in whole seconds.
  std::strcpy(gFileTimeTexts[0], "06/01/25 22:59:58,500");
  DeviceState& d = gDeviceStates[0];
  d.BytesPerSample = 2;
  d.ChannelCount = 1;
  // File positions are set back by one buffer: 4096 bytes / 2 bytes per sample = 2048 frames, so
  // 752048 - 2048 = 750000 samples = 3 s.
  d.BufferBytes = 4096;  // 2048 frames
  struct Case {
    const char* what;
    uint32_t flags, flags2;
    uint8_t deviceType;
    int recordingOpen;
    // The offset into a recording is the distance of the two: 16262345 - 250000 = 16012345 samples
    // = 64.049 s.
    uint64_t previousStart, startOffset;
    Cells cells;
  } cases[] = {
      {"stamp from samples", TIMESTAMP | FILE_OFFSET, CallFlags2::TIMESTAMP_FROM_SAMPLES, SOUND_CARD, 1,
       250000ull * 65 + 12345, 250000, {"7", "12/15/26 10:01:05.049", "64.049"}},
      {"no recording: empty offset", FILE_OFFSET, 0, SOUND_CARD, 0, 250000, 0, {"7", ""}},
      {"file input", TIMESTAMP | FILE_OFFSET, 0, WAV_FILE, 0, 250000ull * 3 + 2048, 0,
       {"7", "06/01/25 23:00:01", "00:00:03,000"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    gCallSettings.Flags = static_cast<int32_t>(k.flags);
    gCallSettings.Flags2 = static_cast<int32_t>(k.flags2);
    gConfig.DeviceType[0] = k.deviceType;
    gChannelStates[0].RecordingOpen = k.recordingOpen;
    gChannelStates[0].StartOffset = k.startOffset;
    M().PreviousStart = k.previousStart;
    EXPECT_EQ(Build(), k.cells);
  }
  // A rate that is no multiple of 1000 divides as a double.
  gConfig.SampleRate[0] = 192001;
  gCallSettings.Flags = TIMESTAMP;
  gCallSettings.Flags2 = CallFlags2::TIMESTAMP_FROM_SAMPLES;
  gConfig.DeviceType[0] = SOUND_CARD;
  // 480003 / 192001 is a little over 2.5 s, so the stamp ends in 02.500.
  M().PreviousStart = 192001ull * 2 + 96001;
  EXPECT_EQ(Build(), (Cells{"7", "12/15/26 10:00:02.500"}));
}

TEST_F(CallRowTest, GpsAndFileNameColumns) {
  gDecimalSeparator = ',';
  // A float near 48 has steps of about 0.000004, which is why the cell reads 48.123455.
  gGpsState.Latitude = 48.1234567f;
  gGpsState.Longitude = 11.5f;
  gGpsState.Elevation = 520.25f;
  std::strcpy(gChannelStates[0].FilePath, "C:\\data\\bat 001.wav");
  std::strcpy(gConfig.WavSourcePath[0], "D:\\in\\night.wav");
  // With GPS off the three position cells are still there, only empty, so later columns keep their
  // place. For folder input the name of the source file and a space come first, and the space
  // remains when no recording follows.
  struct Case {
    const char* what;
    uint32_t flags, flags2;
    int gpsOn, recordingOpen;
    uint8_t firstInput;
    Cells cells;
  } cases[] = {
      {"GPS off", GPS_POSITION, 0, 0, 0, SOUND_CARD, {"7", "", "", ""}},
      {"GPS on", GPS_POSITION | FILE_NAME, 0, 1, 0, SOUND_CARD, {"7", "48.123455", "11,500000", "520,250000", ""}},
      {"recording open", FILE_NAME, 0, 0, 1, SOUND_CARD, {"7", "bat 001.wav"}},
      {"full path", FILE_NAME, CallFlags2::FULL_PATH, 0, 1, SOUND_CARD, {"7", "C:\\data\\bat 001.wav"}},
      {"folder input", FILE_NAME, 0, 0, 1, WAV_FILE_FOLDER, {"7", "night.wav bat 001.wav"}},
      {"folder input, no recording", FILE_NAME, 0, 0, 0, WAV_FILE_FOLDER, {"7", "night.wav "}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    gCallSettings.Flags = static_cast<int32_t>(k.flags);
    gCallSettings.Flags2 = static_cast<int32_t>(k.flags2);
    gGpsSettings.SetupFlags = k.gpsOn ? GpsSetupFlags::ENABLED : 0;
    gChannelStates[0].RecordingOpen = k.recordingOpen;
    gConfig.DeviceType[0] = k.firstInput;
    EXPECT_EQ(Build(), k.cells);
  }
}

TEST_F(CallRowTest, LabelOfTheEvaluatedCall) {
  gChannelStates[0].StartOffset = 1000;
  // The call starts 25000 samples into the recording, since the label counts from StartOffset.
  M().PreviousStart = 1000 + 25000;
  struct Case {
    const char* what;
    uint32_t flags, flags2;
    int recordingOpen;
    int made;
    const char* text;
  } cases[] = {
      {"number and class", CLASSIFY, CallFlags2::LABEL_CALL_NUMBER, 1, 1, "7 Pip"},
      {"class only", CLASSIFY, 0, 1, 1, "Pip"},
      {"number only", 0, CallFlags2::LABEL_CALL_NUMBER, 1, 1, "7"},
      {"no recording, no file input", CLASSIFY, 0, 0, 0, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    gCallSettings.Flags = static_cast<int32_t>(k.flags);
    gCallSettings.Flags2 = static_cast<int32_t>(k.flags2);
    gChannelStates[0].RecordingOpen = k.recordingOpen;
    double start = -1.0, end = -1.0;
    char text[64] = "";
    ASSERT_EQ(BuildCallLabel(0, "Pip", &start, &end, text, sizeof text), k.made);
    // Without a label there are no times or text to compare.
    if (!k.made) continue;
    EXPECT_EQ(std::string(text), k.text);
    // The start moves by one hop of 64 samples less half a frame of 128: 24936 / 250000 = 0.099744
    // s.
    EXPECT_DOUBLE_EQ(start, (25000 + 64 - 128) / 250000.0);
    // 12 steps of 0.256 ms, so the label is 3.072 ms long.
    EXPECT_NEAR(end - start, 12 * 256 / (250000.0 * 4), 1e-12);
  }
}

}  // namespace
