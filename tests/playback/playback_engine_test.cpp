// The playback engine against the rig's sound sink and the NI-DAQmx simulator: what is played
// arrives sample for sample, sections are exact, damaged files are refused and closed, and the
// output's end leaves monitoring's control outputs alone.
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/timer_ids.h"
#include "drivers/nidaqmx.h"
#include "engine/block_processing.h"
#include "engine/control_output.h"
#include "engine/device_state.h"
#include "engine/devices.h"
#include "engine/digital_io.h"
#include "engine/platform_hooks.h"
#include "engine/processing_lock.h"
#include "engine/wav_recording.h"
#include "playback/playback_file.h"
#include "playback/playback_windows.h"
#include "settings/configuration.h"
#include "settings/device_list.h"
#include "settings/settings_blocks.h"
#include "tests/engine_devices/device_test_window.h"
#include "tests/playback/wav_image.h"
#include "tests/rig/rig_support.h"
#include "tests/support/playback_reset.h"
#include "ui/input_block_road.h"
#include "ui/startup.h"
#include "ui/timers.h"

namespace {

// The record of the playback output. The tests take SourceFile turning null in it as the sign that
// a playback has ended.
DeviceState& Output() { return gDeviceStates[PLAYBACK_DEVICE_STATE]; }

// Does the main window's part of a playback: returned sound buffers arrive as MM_WOM_DONE, and the
// NI-DAQmx output moves on with a timer. Both come through the message queue, so a playback
// advances only while the test pumps messages.
LRESULT CALLBACK PlaybackTestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == MM_WOM_DONE) {
    HandleWaveOutDone(window, lParam);
    return 0;
  }
  if (message == WM_TIMER && wParam == PLAYBACK_SERVICE) {
    ServiceNiDaqmxPlayback(window);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND CreatePlaybackTestWindow() {
  // One window serves the whole process, since registering the same class a second time would
  // fail. It is kept between tests and not destroyed.
  static HWND window;
  if (window) return window;
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = PlaybackTestWindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "PlaybackTestWindow";
  RegisterClassA(&windowClass);
  window = CreateWindowA("PlaybackTestWindow", "playback", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                         nullptr, nullptr, windowClass.hInstance, nullptr);
  return window;
}

std::string TempPath(const std::string& name) {
  char folder[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  return std::string(folder) + "playback_tests_" + std::to_string(GetCurrentProcessId()) + "_" +
         name;
}

// The temporary stream is closed at the end of the statement, so the file is complete and free for
// the engine on return. An empty vector leaves a file of zero bytes.
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that does not exist gives an empty vector, the same as an empty one; the check that the
// driver was not called builds on this.
std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), {});
}

// Samples no silence and no other part of the file looks like: a pseudo-random sequence.
std::vector<uint8_t> NoiseBytes(size_t bytes, uint32_t seed) {
  std::vector<uint8_t> data(bytes);
  uint32_t x = seed;
  for (uint8_t& b : data) {
    // The top byte is taken because the low bits of such a generator repeat after a few steps. The
    // same seed gives the same bytes: seed 7 leads to 1025555898, whose top byte is 61.
    x = x * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(x >> 24);
  }
  return data;
}

// The 16-bit stereo frames the sink should have received for the file's data.
std::vector<int16_t> ExpectedSinkSamples(const std::vector<uint8_t>& data, int bytesPerSample) {
  std::vector<int16_t> out;
  for (size_t i = 0; i + bytesPerSample <= data.size(); i += bytesPerSample) {
    // 8-bit samples are unsigned around 128, so byte 0 becomes -32768 and 255 becomes 32512. Wider
    // samples are little endian and keep their top two bytes: 12 34 56 in hex gives 0x5634. A
    // sample cut off at the end of the data is left out.
    if (bytesPerSample == 1)
      out.push_back(static_cast<int16_t>((data[i] - 128) * 256));
    else
      out.push_back(static_cast<int16_t>(data[i + bytesPerSample - 2] |
                                         (data[i + bytesPerSample - 1] << 8)));
  }
  return out;
}

// The sound server fills an underrun of its input with exact zeros; the noise the tests play
// never holds eight zero frames in a row, so such runs are taken out before comparing.
std::vector<int16_t> DropZeroRuns(const std::vector<int16_t>& stereo) {
  // Counted in stereo frames, so what is removed is a whole number of left and right pairs and the
  // channels stay in place.
  const size_t MIN_FRAMES = 8;
  std::vector<int16_t> out;
  size_t frames = stereo.size() / 2, i = 0;
  while (i < frames) {
    size_t j = i;
    while (j < frames && stereo[2 * j] == 0 && stereo[2 * j + 1] == 0) ++j;
    // A run shorter than eight frames is copied as it is: five zero frames stay, eight are
    // skipped. When j equals i the frame is not silent, and that one frame is copied.
    if (j - i < MIN_FRAMES) {
      size_t end = j > i ? j : i + 1;
      out.insert(out.end(), stereo.begin() + 2 * i, stereo.begin() + 2 * end);
      i = end;
    } else {
      i = j;
    }
  }
  return out;
}

// Index of the first occurrence of the first `probe` expected samples in the recording.
long FindOnset(const std::vector<int16_t>& recorded, const std::vector<int16_t>& expected,
               int tolerance) {
  // These are 32 stereo frames. The caller must pass at least 64 expected samples, as they are
  // read without a look at the size.
  const size_t probe = 64;
  // The step of 2 keeps the search on left samples, so a match cannot begin with the channels
  // swapped. The result is an index in samples, not frames, and -1 also stands for a recording
  // shorter than the probe.
  for (size_t at = 0; at + probe <= recorded.size(); at += 2) {
    bool match = true;
    for (size_t k = 0; k < probe && match; ++k)
      match = std::abs(recorded[at + k] - expected[k]) <= tolerance;
    if (match) return static_cast<long>(at);
  }
  return -1;
}

// Gives each test the shared window, a reset output and caught message boxes. A test that expects
// a box must take it itself, because TearDown fails on boxes still waiting. It also stops a
// playback that a failed test left running.
class PlaybackEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The static runs this once per process, because initializing a critical section a second time
    // is undefined.
    static bool lockReady = (InitializeCriticalSection(&gProcessingLock), true);  // as start-up
    (void)lockReady;
    window_ = CreatePlaybackTestWindow();
    ASSERT_NE(window_, nullptr);
    gMainWindow = window_;
    InstallWindowsPlatformHooks();
    // A real box would wait for a click and block the test.
    StartCatchingMessageBoxes();
    ResetPlaybackOutput();
    wavPath_ = TempPath("play.wav");
  }
  void TearDown() override {
    // After a normal end the file is closed already, and there is nothing to stop.
    if (Output().SourceFile) StopPlayback(window_, PLAYBACK_DEVICE_STATE);
    // Lets messages still queued for the shared window be handled here and not in the next test.
    PumpMessagesFor(50);
    std::remove(wavPath_.c_str());
    EXPECT_TRUE(TakeCaughtMessageBoxes().empty()) << "a message box nobody expected";
  }

  void WriteWav(const WavImage& image) {
    WriteFileBytes(wavPath_, image.Bytes());
    // StartPlayback takes no path; it plays the file named in this global, so the name is set
    // together with the file.
    std::snprintf(gPlayFilePath, sizeof gPlayFilePath, "%s", wavPath_.c_str());
  }

  // Plays the whole file (or a section) into the sink and returns what the sink received,
  // without runs of zero frames.
  std::vector<int16_t> PlayIntoSink(double from, double to, DWORD timeoutMs = 15000) {
    std::string raw = TempPath("sink.raw");
    // The recording starts before the playback, otherwise its first samples would be lost. Both 0
    // as from and to stand for the whole file.
    std::string reply = SendRigSoundCommand("sink record " + raw);
    EXPECT_TRUE(IsRigReplyOk(reply)) << reply;
    EXPECT_EQ(StartPlayback(window_, from, to), 1);
    EXPECT_TRUE(PumpMessagesUntil([] { return Output().SourceFile == nullptr; }, timeoutMs));
    // The engine is done before the last sound has passed through the sound server, so the
    // recording runs a little longer.
    Sleep(300);
    reply = SendRigSoundCommand("sink stop");
    EXPECT_TRUE(IsRigReplyOk(reply)) << reply;
    std::vector<int16_t> samples;
    EXPECT_TRUE(ReadRigSinkRecording(raw, &samples));
    DeleteFileA(raw.c_str());
    return DropZeroRuns(samples);
  }

  HWND window_ = nullptr;
  std::string wavPath_;
};

TEST_F(PlaybackEngineTest, EveryWidthReachesTheSinkSampleForSample) {
  struct Case {
    int BytesPerSample;
    int Tolerance;  // the sound server narrows wider samples to 16 bits
  } cases[] = {{2, 0}, {1, 0}, {3, 1}, {4, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.BytesPerSample);
    // That is 0.6 s, or 28800 frames at the rig's 48000 Hz.
    const int frames = RIG_SAMPLE_RATE * 6 / 10;
    std::vector<uint8_t> data = NoiseBytes(static_cast<size_t>(frames) * 2 * c.BytesPerSample, 7);
    WriteWav(MakeWavImageFromData(2, RIG_SAMPLE_RATE, c.BytesPerSample, data));
    std::vector<int16_t> recorded = PlayIntoSink(0, 0);
    std::vector<int16_t> expected = ExpectedSinkSamples(data, c.BytesPerSample);
    // The delay before the sound arrives differs from run to run, so the position is searched for
    // and not assumed.
    long onset = FindOnset(recorded, expected, c.Tolerance);
    ASSERT_GE(onset, 0) << recorded.size() << " samples recorded";
    // Checked before the loop, which would read past the end of a recording that stops early.
    ASSERT_LE(onset + expected.size(), recorded.size());
    // Differences are counted, so a shifted block gives one failure with its size and not
    // thousands of lines.
    size_t mismatches = 0;
    for (size_t i = 0; i < expected.size(); ++i)
      if (std::abs(recorded[onset + i] - expected[i]) > c.Tolerance) ++mismatches;
    EXPECT_EQ(mismatches, 0u);
    // Behind the data only silence: nothing of the file plays twice or out of order.
    for (size_t i = onset + expected.size(); i < recorded.size() && i < onset + expected.size() + 4800; ++i)
      ASSERT_LE(std::abs(recorded[i]), 1) << i - onset;
    EXPECT_EQ(Output().SourceFile, nullptr);
    EXPECT_EQ(gPlayButtonDown, 0);
  }
}

TEST_F(PlaybackEngineTest, SectionPlaysExactlyItsBytesAndStopsAtTheData) {
  // 2 s of noise, then a metadata chunk that must never sound.
  const int frames = 2 * RIG_SAMPLE_RATE;
  std::vector<uint8_t> data = NoiseBytes(static_cast<size_t>(frames) * 4, 11);
  WavImage image = MakeWavImageFromData(2, RIG_SAMPLE_RATE, 2, data);
  // The chunk stands behind the sample data and is noise as well, so playing on into it would be
  // heard and not pass for silence.
  image.Chunks.push_back(WavChunk{"LIST", NoiseBytes(48000, 3)});
  WriteWav(image);
  struct Case {
    double From, To;
    // The file has 48000 * 4 = 192000 bytes per second, so 0.5 s starts at byte 96000 and 1.75 s
    // at 336000. The data ends at 384000, which leaves 48000 bytes for the second case.
    size_t FirstByte, Bytes;
  } cases[] = {
      {0.5, 1.0, 96000, 96000},
      {1.75, 9.0, 336000, 48000},  // past the end: only up to the end of the data
  };
  std::vector<int16_t> all = ExpectedSinkSamples(data, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.From);
    std::vector<int16_t> recorded = PlayIntoSink(c.From, c.To);
    // Two bytes make one sample, so byte positions are halved to index the samples.
    std::vector<int16_t> expected(all.begin() + c.FirstByte / 2,
                                  all.begin() + (c.FirstByte + c.Bytes) / 2);
    long onset = FindOnset(recorded, expected, 0);
    ASSERT_GE(onset, 0);
    // The 2 asks for at least one more stereo frame behind the section, so that the loop looking
    // for sound there has something to check.
    ASSERT_LE(onset + expected.size() + 2, recorded.size());
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(recorded[onset + i], expected[i]) << i;
    for (size_t i = onset + expected.size(); i < recorded.size(); ++i)
      ASSERT_LE(std::abs(recorded[i]), 1) << "sound behind the section at " << i - onset;
  }
}

TEST_F(PlaybackEngineTest, DamagedFilesAreRefusedAndLeftClosed) {
  // A good file that the cases change in one place each, at the fixed offsets of a plain WAV
  // header.
  std::vector<uint8_t> good = MakeWavImage(2, 44100, 2, 1000).Bytes();
  // Cut inside the header of "data": no sample data to find.
  std::vector<uint8_t> truncated = good;
  // The "data" header starts at byte 36, so 38 leaves two of its letters. The eight added spaces
  // bring the file to 46 bytes, so it is not refused merely for being shorter than a 44-byte
  // header.
  truncated.resize(38);
  truncated.insert(truncated.end(), 8, 0x20);
  std::vector<uint8_t> notRiff = good;
  std::memcpy(notRiff.data(), "RIFX", 4);
  std::vector<uint8_t> zeroChannels = good;
  // Bytes 22 and 23 hold the channel count; bytes 32 and 33, cleared below, hold the block align.
  zeroChannels[22] = zeroChannels[23] = 0;
  std::vector<uint8_t> zeroAlign = good;
  zeroAlign[32] = zeroAlign[33] = 0;
  std::vector<uint8_t> hugeChunk = good;
  // The size becomes 0x7FFFFFFF, the largest positive 32-bit value, so it points far past the file
  // and a signed addition to it would overflow.
  std::memcpy(hugeChunk.data() + 16, "\xFF\xFF\xFF\x7F", 4);  // the format chunk's size
  std::vector<uint8_t> floatSamples = good;
  // Bytes 20 and 21 hold the format tag: 1 is integer PCM, 3 is float and 7 is mu-law.
  floatSamples[20] = 3;
  std::vector<uint8_t> muLaw = good;
  muLaw[20] = 7;
  const std::string notValid = " is not a valid .WAV file!";
  const std::string notPcm =
      " holds samples that are not integer PCM (float, A-law or mu-law)! Only PCM .WAV files can "
      "be played or processed.";
  struct Case {
    const char* Name;
    const std::vector<uint8_t>* Bytes;
    // A reference, so the two texts above must live as long as the table.
    const std::string& Message;
  } cases[] = {{"zero-sized", nullptr, notValid},        {"cut before the data", &truncated, notValid},
               {"not RIFF", &notRiff, notValid},         {"0 channels", &zeroChannels, notValid},
               {"0 block align", &zeroAlign, notValid},  {"chunk past the file", &hugeChunk, notValid},
               {"float", &floatSamples, notPcm},         {"mu-law", &muLaw, notPcm}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFileBytes(wavPath_, c.Bytes ? *c.Bytes : std::vector<uint8_t>{});
    std::snprintf(gPlayFilePath, sizeof gPlayFilePath, "%s", wavPath_.c_str());
    // The open is called directly here, without StartPlayback, so the test itself sets the slot of
    // the playback output.
    Output().ConfigSlot = 10;
    // The two calls report in opposite ways: the open returns 1 when it fails and 0 when it
    // succeeds, while StartPlayback returns 1 when it has started.
    EXPECT_EQ(OpenPlaybackFile(window_, PLAYBACK_DEVICE_STATE, 0, 0, 0), 1);
    EXPECT_EQ(Output().SourceFile, nullptr);
    std::vector<CaughtBox> boxes = TakeCaughtMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, wavPath_ + c.Message);
    EXPECT_EQ(boxes[0].Caption, MESSAGE_CAPTION);
    // No handle is left: the file can go at once.
    EXPECT_TRUE(DeleteFileA(wavPath_.c_str()));
  }
  Output().ConfigSlot = 10;
  // The last round of the loop deleted the file, so this open meets a missing one.
  EXPECT_EQ(OpenPlaybackFile(window_, PLAYBACK_DEVICE_STATE, 0, 0, 0), 1);
  std::vector<CaughtBox> boxes = TakeCaughtMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, wavPath_ + " cannot be opended!");

  // The start refuses what the format reader cannot take, before anything is opened.
  WriteFileBytes(wavPath_, zeroChannels);
  EXPECT_EQ(StartPlayback(window_, 0, 0), 0);
  boxes = TakeCaughtMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, "The specified .wav file can not be read!");
  EXPECT_EQ(boxes[0].Caption, "Quorvel-TOLVANE Error");
  EXPECT_EQ(Output().SourceFile, nullptr);
  EXPECT_TRUE(DeleteFileA(wavPath_.c_str()));

  // Samples that are not integer PCM are told as such, not played as noise.
  WriteFileBytes(wavPath_, floatSamples);
  EXPECT_EQ(StartPlayback(window_, 0, 0), 0);
  boxes = TakeCaughtMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, wavPath_ + notPcm);
  EXPECT_EQ(boxes[0].Caption, "Quorvel-TOLVANE Error");
  EXPECT_EQ(Output().SourceFile, nullptr);
  EXPECT_EQ(gPlayButtonDown, 0);
  EXPECT_TRUE(DeleteFileA(wavPath_.c_str()));
}

// A recording cut short (its "data" size claims more than the file holds) plays the whole
// frames that are there, then silence, and ends.
TEST_F(PlaybackEngineTest, FileCutShortPlaysWhatIsThere) {
  struct Case {
    int BytesPerSample;
    // Both cuts end inside a frame: 1000 stereo frames of 4 bytes and 3 bytes more, or 500 frames
    // of 6 bytes and 5 more. Each leaves one byte of a frame that must not be played.
    int CutBytes;
  } cases[] = {{2, 4 * 1000 + 3}, {3, 6 * 500 + 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.BytesPerSample);
    const int frames = RIG_SAMPLE_RATE * 6 / 10;
    std::vector<uint8_t> data = NoiseBytes(static_cast<size_t>(frames) * 2 * c.BytesPerSample, 19);
    WavImage image = MakeWavImageFromData(2, RIG_SAMPLE_RATE, c.BytesPerSample, data);
    std::vector<uint8_t> bytes = image.Bytes();
    // The sizes in the header are not touched, so "data" still claims the full length.
    bytes.resize(bytes.size() - c.CutBytes);
    WriteFileBytes(wavPath_, bytes);
    std::snprintf(gPlayFilePath, sizeof gPlayFilePath, "%s", wavPath_.c_str());
    std::vector<int16_t> recorded = PlayIntoSink(0, 0);
    const size_t frameBytes = 2 * c.BytesPerSample;
    // Rounds down to whole frames. For 16 bits, 115200 - 4003 = 111197 bytes hold 27799 frames, so
    // 111196 bytes are expected to sound.
    const size_t kept = (data.size() - c.CutBytes) / frameBytes * frameBytes;
    std::vector<int16_t> expected =
        ExpectedSinkSamples(std::vector<uint8_t>(data.begin(), data.begin() + kept), c.BytesPerSample);
    const int tolerance = c.BytesPerSample == 2 ? 0 : 1;
    long onset = FindOnset(recorded, expected, tolerance);
    ASSERT_GE(onset, 0) << recorded.size() << " samples recorded";
    ASSERT_LE(onset + expected.size(), recorded.size());
    size_t mismatches = 0;
    for (size_t i = 0; i < expected.size(); ++i)
      if (std::abs(recorded[onset + i] - expected[i]) > tolerance) ++mismatches;
    EXPECT_EQ(mismatches, 0u);
    // 4800 samples are 2400 stereo frames or 50 ms. The limit of 1 lets silence made of words of 1
    // pass.
    for (size_t i = onset + expected.size(); i < recorded.size() && i < onset + expected.size() + 4800; ++i)
      ASSERT_LE(std::abs(recorded[i]), 1) << "sound behind the end of what the file holds at " << i - onset;
    EXPECT_EQ(Output().SourceFile, nullptr);
    // A file cut short is played without a word, unlike the damaged ones that are refused with a
    // box.
    EXPECT_TRUE(TakeCaughtMessageBoxes().empty());
  }
}

TEST_F(PlaybackEngineTest, StaleBufferMessagesAfterAStopTouchNothing) {
  WriteWav(MakeWavImageFromData(2, RIG_SAMPLE_RATE, 2, NoiseBytes(RIG_SAMPLE_RATE * 8, 5)));
  ASSERT_EQ(StartPlayback(window_, 0, 0), 1);
  // Only the address is kept, for comparison and as a message parameter; the test does not read
  // through it after the stop.
  void* oldHeader = Output().WaveHeaders[0];
  StopPlayback(window_, PLAYBACK_DEVICE_STATE);
  EXPECT_EQ(Output().SourceFile, nullptr);
  MSG message;
  // The message is looked for and not removed. One left here would later reach the window
  // procedure with a header of the stopped output.
  EXPECT_FALSE(PeekMessageA(&message, window_, MM_WOM_DONE, MM_WOM_DONE, PM_NOREMOVE))
      << "a returned buffer of the stopped output is still queued";

  // A restart allocates new headers; a message naming a header no record holds is ignored.
  ASSERT_EQ(StartPlayback(window_, 0, 0), 1);
  // It names the playback record in dwUser, so the handler has to recognise by its address that
  // the header is not one of its own.
  WAVEHDR foreign = {};
  foreign.dwUser = PLAYBACK_DEVICE_STATE;
  // No messages are pumped between these copies and the checks, so a buffer that really comes back
  // cannot move the positions meanwhile.
  uint8_t* next = Output().NextBufferPos;
  int32_t position = Output().SourcePosition;
  HandleWaveOutDone(window_, reinterpret_cast<LPARAM>(&foreign));
  // The allocator may give the old address out again. It then belongs to a live header, and the
  // message would not be stale.
  if (oldHeader != Output().WaveHeaders[0] && oldHeader != Output().WaveHeaders[1])
    HandleWaveOutDone(window_, reinterpret_cast<LPARAM>(oldHeader));
  EXPECT_EQ(Output().NextBufferPos, next);
  EXPECT_EQ(Output().SourcePosition, position);
  StopPlayback(window_, PLAYBACK_DEVICE_STATE);
}

TEST_F(PlaybackEngineTest, AFailedBufferWriteStopsWithAMessage) {
  WriteWav(MakeWavImageFromData(2, RIG_SAMPLE_RATE, 2, NoiseBytes(RIG_SAMPLE_RATE * 8, 9)));
  ASSERT_EQ(StartPlayback(window_, 0, 0), 1);
  // The device goes away under the playback: the next queueing fails.
  HWAVEOUT real = static_cast<HWAVEOUT>(Output().Handle);
  // An invented handle value makes the write fail when the next buffer comes back and is to be
  // queued again.
  Output().Handle = reinterpret_cast<HWAVEOUT>(static_cast<uintptr_t>(0x7FF0));
  EXPECT_TRUE(PumpMessagesUntil([] { return Output().SourceFile == nullptr; }, 5000));
  std::vector<CaughtBox> boxes = TakeCaughtMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].Text.find("waveOutWrite failed"), std::string::npos) << boxes[0].Text;
  EXPECT_EQ(gPlayButtonDown, 0);
  // The engine's stop had just the false handle, so the real device is still open. The reset
  // returns its queued buffers first; their headers cannot be unprepared, nor the device closed,
  // while they are queued.
  waveOutReset(real);
  for (int i = 0; i < 2; ++i)
    waveOutUnprepareHeader(real, static_cast<WAVEHDR*>(Output().WaveHeaders[i]), sizeof(WAVEHDR));
  waveOutClose(real);
  // Takes the messages caused by the reset and the close out of the queue before the next test.
  PumpMessagesFor(100);
}

TEST_F(PlaybackEngineTest, TheEndOfAPlaybackKeepsMonitoringsControlOutputs) {
  // These are 24000 bytes, an eighth of a second, so the playback soon ends by itself.
  WriteWav(MakeWavImageFromData(2, RIG_SAMPLE_RATE, 2, NoiseBytes(RIG_SAMPLE_RATE / 2, 13)));
  int task = 0;
  // The address of a local variable serves as a mark that is compared and not used as a task. It
  // must be taken out again before the test returns.
  gControlOutputTask = &task;
  uint32_t flags = gControlOutputFlags;
  gControlOutputFlags |= 1;
  ASSERT_EQ(StartPlayback(window_, 0, 0), 1);
  EXPECT_TRUE(PumpMessagesUntil([] { return Output().SourceFile == nullptr; }, 10000));
  EXPECT_EQ(gControlOutputTask, &task);
  gControlOutputTask = nullptr;
  gControlOutputFlags = flags;
}

// A running playlist whose gate source is off plays silence at the file's pace; with the source
// on the same file plays.
TEST_F(PlaybackEngineTest, ClosedPlaylistGatePlaysSilence) {
  const std::vector<uint8_t> data = NoiseBytes(static_cast<size_t>(RIG_SAMPLE_RATE) * 4 * 4 / 10, 17);
  WriteWav(MakeWavImageFromData(2, RIG_SAMPLE_RATE, 2, data));
  const int32_t delay = gPlaylistSettings.Delay;
  gPlaylistSettings.Delay = 1;  // no seamless join to a next entry
  gPlaylistSettings.Gate = TRIGGER_DIO_FIRST;
  gTriggerLogicSettings.triggerandnotplay = 0;
  const std::vector<int16_t> expected = ExpectedSinkSamples(data, 2);
  // The second round proves that the same file does sound, so the silence of the first comes from
  // the gate and not from a playback that failed.
  for (int32_t source : {0, 1}) {
    SCOPED_TRACE(source ? "gate source on" : "gate source off");
    TriggerSourceEntry(SOURCE_INDEX_DIO_FIRST) = source;
    gPlaylist.Running = 1;
    const std::vector<int16_t> recorded = PlayIntoSink(0, 0);
    // The hold is the opposite of the gate source: 1 while the source is off.
    EXPECT_EQ(gPlaylistHold, source ? 0 : 1);
    if (source) {
      EXPECT_GE(FindOnset(recorded, expected, 0), 0) << recorded.size() << " samples recorded";
    } else {
      // The recording may still hold samples of 1 as silence; the noise of the file would be far
      // louder.
      int loudest = 0;
      for (int16_t v : recorded) loudest = std::max(loudest, std::abs(static_cast<int>(v)));
      EXPECT_LE(loudest, 1);
    }
  }
  TriggerSourceEntry(SOURCE_INDEX_DIO_FIRST) = 0;
  gPlaylist.Running = 0;
  gPlaylistSettings.Gate = 0;
  gPlaylistSettings.Delay = delay;
  gPlaylistHold = 0;
}

// A WAV file source on an input record that plays without output, as timer 2 feeds it: one
// channel of 16-bit samples, blocks of `block` bytes.
void OpenFileSource(HWND window, int device, int slot, const std::vector<uint8_t>& channels,
                    const std::string& path, int block, uint8_t outType = PLAYBACK) {
  // Clears what an earlier test left in the record. The assertions further down leave just this
  // helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
  DeviceState& d = gDeviceStates[device];
  d = DeviceState{};
  d.DeviceType = WAV_FILE;
  d.ConfigSlot = static_cast<uint8_t>(slot);
  d.ChannelCount = 1;
  d.BytesPerSample = 2;
  d.BufferBytes = block;
  d.RingBytes = 3 * block;
  d.HeaderCount = 2;
  d.AssignedCount = static_cast<int16_t>(channels.size());
  for (size_t i = 0; i < channels.size(); ++i) d.ChannelList[i] = channels[i];
  gConfig.OutType[slot] = outType;
  d.OutFormat = gConfig.OutFormat[slot];
  d.DeviceId = gConfig.OutDeviceNumber[slot];
  // The open below takes no path, so the slot's source path must be filled in before it.
  std::snprintf(gConfig.WavSourcePath[slot], sizeof gConfig.WavSourcePath[slot], "%s", path.c_str());
  ASSERT_EQ(AllocateDeviceBuffers(window, static_cast<uint8_t>(device)), 0);
  ASSERT_EQ(OpenPlaybackFile(window, static_cast<uint8_t>(device), 0, 0, 0), 0);
  // With this output type the tests ask for each block themselves, and a running poll timer is not
  // wanted beside that.
  if (outType == PLAYBACK) KillTimer(window, ACQUISITION_POLL);
}

void CloseFileSource(int device) {
  DeviceState& d = gDeviceStates[device];
  // The engine closes the file and clears the field at the end of the data, so this acts just on a
  // source that is still open.
  if (d.SourceFile) CloseHandle(static_cast<HANDLE>(d.SourceFile));
  d.SourceFile = nullptr;
}

// Asks for one more block, in place of a timer tick. The call after the last block finds no data
// and ends the source.
int RefillSource(HWND window, int device) {
  return RefillPlaybackBuffer(window, static_cast<uint8_t>(device), 0, nullptr, nullptr, nullptr,
                              nullptr);
}

// The end of a played file drains only its own record: a playback ending while a file input
// runs leaves the input alone, and the input's end neither cuts the playback short nor is lost.
TEST_F(PlaybackEngineTest, PlaybackAndFileInputEachEndOnTheirOwnData) {
  // Six blocks of 4096 bytes are 24576 bytes, or 12288 samples of 16 bits.
  const int device = 2, slot = 3, block = 4096, sourceBlocks = 6;
  const std::string sourcePath = TempPath("source.wav");
  WriteFileBytes(sourcePath,
                 MakeWavImageFromData(1, 44100, 2, NoiseBytes(sourceBlocks * block, 21)).Bytes());
  DeviceState& source = gDeviceStates[device];

  // A short playback drains while the input is fed.
  ASSERT_NO_FATAL_FAILURE(OpenFileSource(window_, device, slot, {5}, sourcePath, block));
  // 38400 bytes play for 0.2 s.
  WriteWav(MakeWavImageFromData(2, RIG_SAMPLE_RATE, 2, NoiseBytes(RIG_SAMPLE_RATE / 5 * 4, 23)));
  ASSERT_EQ(StartPlayback(window_, 0, 0), 1);
  // RemainingBytes reaches 0 when the file has been read to its end, while the last buffers still
  // sound and SourceFile is still set. The input must be fed within this short time, and the next
  // check makes sure it has not passed.
  ASSERT_TRUE(PumpMessagesUntil([] { return Output().RemainingBytes <= 0; }, 5000));
  ASSERT_NE(Output().SourceFile, nullptr) << "the playback's drain is over already";
  int refills = 0;
  RefillSource(window_, device), ++refills;
  EXPECT_NE(source.SourceFile, nullptr) << "the playback's drain ended the file input";
  EXPECT_TRUE(PumpMessagesUntil([] { return Output().SourceFile == nullptr; }, 5000));
  while (source.SourceFile && refills < sourceBlocks) RefillSource(window_, device), ++refills;
  // Fewer refills would mean that the input was closed before its last block.
  EXPECT_EQ(refills, sourceBlocks);
  EXPECT_NE(source.SourceFile, nullptr) << "the input ended before its data";
  // The position counts samples and not bytes: 24576 / 2 = 12288.
  EXPECT_EQ(source.SourcePosition, sourceBlocks * block / 2);
  RefillSource(window_, device);
  EXPECT_EQ(source.SourceFile, nullptr) << "the input goes on behind its data";
  CloseFileSource(device);

  // The input ends while a long playback plays on.
  ASSERT_NO_FATAL_FAILURE(OpenFileSource(window_, device, slot, {1}, sourcePath, block));
  // 768000 bytes play for 4 s, well beyond the wait below.
  WriteWav(MakeWavImageFromData(2, RIG_SAMPLE_RATE, 2, NoiseBytes(RIG_SAMPLE_RATE * 16, 25)));
  ASSERT_EQ(StartPlayback(window_, 0, 0), 1);
  // These calls use up the data exactly, so the source is still open and its end is due with the
  // next refill.
  for (int i = 0; i < sourceBlocks; ++i) RefillSource(window_, device);
  ASSERT_NE(source.SourceFile, nullptr);
  PumpMessagesFor(1600);  // two returned buffers at least
  EXPECT_NE(Output().SourceFile, nullptr) << "the input's end ended the playback";
  EXPECT_GT(Output().RemainingBytes, 0);
  // The playback's buffers came back in between, and the input must still notice its own end.
  RefillSource(window_, device);
  EXPECT_EQ(source.SourceFile, nullptr) << "the input's end was lost";
  CloseFileSource(device);
  StopPlayback(window_, PLAYBACK_DEVICE_STATE);
  std::remove(sourcePath.c_str());
}

// The start time of a file input's "TIME" chunk goes to every channel the input serves, where
// recordings, names and call rows read it.
TEST_F(PlaybackEngineTest, FileInputStartTimeBelongsToItsChannels) {
  std::vector<uint8_t> timePayload(48, 0);
  std::memcpy(timePayload.data(), "file", 4);
  timePayload[4] = 24;
  // 17 characters without a terminator; the zeros the vector was filled with end the text.
  std::memcpy(timePayload.data() + 8, "03/17/26 10:00:00", 17);
  WavImage withTime = MakeWavImage(1, 44100, 2, 8192);
  // The chunk goes in front of the image's other chunks, so the reader meets it first.
  withTime.Chunks.insert(withTime.Chunks.begin(), WavChunk{"TIME", timePayload});
  const std::string timed = TempPath("timed.wav"), plain = TempPath("plain.wav");
  WriteFileBytes(timed, withTime.Bytes());
  WriteFileBytes(plain, MakeWavImage(1, 44100, 2, 8192).Bytes());
  struct Case {
    int Device;
    std::vector<uint8_t> Channels;
    const std::string* Path;
    const char* Text;
  } cases[] = {
      {0, {1}, &timed, "03/17/26 10:00:00"},     // the input on channel 2
      {2, {3, 6}, &timed, "03/17/26 10:00:00"},  // one input for two channels
      {1, {4}, &plain, "--/--/-- --:--:--"},     // no chunk
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Device);
    // Cleared for each case, so a text left by the case before cannot pass for a new one.
    std::memset(gFileTimeTexts, 0, sizeof gFileTimeTexts);
    ASSERT_NO_FATAL_FAILURE(OpenFileSource(window_, c.Device, 4, c.Channels, *c.Path, 4096));
    for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
      // Channels the input does not serve must stay empty. Served ones get a text even without the
      // chunk, namely the placeholder with dashes.
      bool served = std::find(c.Channels.begin(), c.Channels.end(), channel) != c.Channels.end();
      EXPECT_STREQ(gFileTimeTexts[channel], served ? c.Text : "") << "channel " << channel;
    }
    CloseFileSource(c.Device);
  }
  std::remove(timed.c_str());
  std::remove(plain.c_str());
}

// Sends the playback to the simulated NI-DAQmx device in place of the sound card. The simulator
// writes the output words to one file and its calls to another, and the tests compare both.
class NiDaqmxPlaybackTest : public PlaybackEngineTest {
 protected:
  void SetUp() override {
    PlaybackEngineTest::SetUp();
    scriptPath_ = TempPath("sim.ini");
    simLogPath_ = TempPath("sim.log");
    capturePath_ = TempPath("ao.raw");
    // The script and the variables must be in place before the driver is loaded.
    std::ofstream(scriptPath_, std::ios::binary)
        << "[Dev1]\nao=2\naocapture=" << capturePath_ << "\n";
    _putenv(("TOLVANE_NIDAQ_SIM=" + scriptPath_).c_str());
    _putenv(("TOLVANE_NIDAQ_SIM_LOG=" + simLogPath_).c_str());
    ASSERT_TRUE(LoadNiDaqmxDriver());
    gConfig.OutType[10] = NI_DAQMX;
    gConfig.OutDeviceNumber[10] = 1;
  }
  void TearDown() override {
    // The base class comes first, because it may have to stop a playback, and that needs the
    // driver still loaded.
    PlaybackEngineTest::TearDown();
    UnloadNiDaqmxDriver();
    for (const std::string& path : {scriptPath_, simLogPath_, capturePath_})
      std::remove(path.c_str());
  }
  std::string scriptPath_, simLogPath_, capturePath_;
};

TEST_F(NiDaqmxPlaybackTest, AnalogOutputReceivesTheConvertedWordsAndEndsAtZeroVolts) {
  const int rate = 20000;
  // 5000 frames at 20000 Hz last 250 ms, the shortest time the playback may take.
  const int frames = rate / 4;
  std::vector<uint8_t> data = NoiseBytes(static_cast<size_t>(frames) * 4, 17);
  WriteWav(MakeWavImageFromData(2, rate, 2, data));
  for (uint8_t format = 0; format <= 3; ++format) {
    SCOPED_TRACE(int(format));
    gConfig.OutFormat[10] = format;
    // Removed in each round, so the words and calls of the format before are not compared again.
    std::remove(capturePath_.c_str());
    std::remove(simLogPath_.c_str());
    DWORD start = GetTickCount();
    ASSERT_EQ(StartPlayback(window_, 0, 0), 1);
    EXPECT_TRUE(PumpMessagesUntil([] { return Output().SourceFile == nullptr; }, 20000));
    // The task's buffer takes blocks at once; the end waits until the data has been put out.
    EXPECT_GE(GetTickCount() - start, 1000u * frames / rate);

    std::vector<int16_t> expected(data.size() / 2);
    std::memcpy(expected.data(), data.data(), data.size());
    // The expected words come from the engine's own converter. The test therefore checks that the
    // words arrive complete and in order, not the codes themselves.
    ConvertOutputSamples(expected.data(), static_cast<int>(expected.size()), format);
    // 0 V has a different word in some codes, so the zero is converted as well.
    int16_t zero = 0;
    ConvertOutputSamples(&zero, 1, format);
    std::vector<uint8_t> bytes = ReadFileBytes(capturePath_);
    std::vector<int16_t> written(bytes.size() / 2);
    std::memcpy(written.data(), bytes.data(), written.size() * 2);
    // The data, silence (words of 1) to the end of its block, then zero blocks.
    int16_t one = 1;
    ConvertOutputSamples(&one, 1, format);
    size_t blockSamples = static_cast<size_t>(Output().BufferBytes) / 2;
    // At least four blocks: one with the data and three of zeros. The 10000 samples must fit into
    // the first block for the loops below to hold.
    ASSERT_GE(written.size(), blockSamples + 3 * blockSamples);
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(written[i], expected[i]) << i;
    for (size_t i = expected.size(); i < blockSamples; ++i) ASSERT_EQ(written[i], one) << i;
    for (size_t i = blockSamples; i < written.size(); ++i) ASSERT_EQ(written[i], zero) << i;

    // Both lines were set to 0 V after the end.
    std::ifstream log(simLogPath_);
    // Keeps the last line that starts with this call, since earlier writes do not tell how the
    // lines were left.
    std::string line, last;
    while (std::getline(log, line))
      if (line.rfind("DAQmxWriteAnalogF64", 0) == 0) last = line;
    // Two zeros as values, one for each line, and 0 as the call's result.
    EXPECT_NE(last.find("values=0,0 -> 0"), std::string::npos) << last;
  }
}

TEST_F(NiDaqmxPlaybackTest, EightBitAndWideFilesAreRefusedBeforeAnythingOpens) {
  struct Case {
    int BytesPerSample;
    const char* Text;
  } cases[] = {
      {1, "8 bit files cannot be played. This problem can be solved by converting the file into "
          "the 16 bit format."},
      {3, "24 bit and 32 bit .wav files cannot be played through the selected output device! "
          "Convert the file to 16 bit."},
  };
  for (const Case& c : cases) {
    WriteWav(MakeWavImage(1, 8000, c.BytesPerSample, 100));
    // Loading the driver may already have written to the log. With the file gone, an empty read
    // means that the refused start made no driver call.
    std::remove(simLogPath_.c_str());
    EXPECT_EQ(StartPlayback(window_, 0, 0), 0);
    std::vector<CaughtBox> boxes = TakeCaughtMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, c.Text);
    EXPECT_EQ(Output().SourceFile, nullptr);
    EXPECT_TRUE(ReadFileBytes(simLogPath_).empty()) << "the driver was called";
  }
}

// A file input heard through analog outputs advances on timer 4 like the playback output: the
// task gets the whole file in its output code, then zero blocks, and the input ends.
TEST_F(NiDaqmxPlaybackTest, FileInputThroughAnalogOutputsPlaysToItsEnd) {
  // The file has 10000 mono samples, and a block of 4096 bytes holds 2048 of them.
  const int device = 1, slot = 2, rate = 20000, frames = rate / 2, block = 4096;
  gConfig.OutDeviceNumber[slot] = 1;
  gConfig.OutFormat[slot] = 1;  // offset binary: the words differ from the file's
  gConfig.OutSampleRate[slot] = 0;
  std::vector<uint8_t> data = NoiseBytes(static_cast<size_t>(frames) * 2, 31);
  const std::string sourcePath = TempPath("ni_source.wav");
  WriteFileBytes(sourcePath, MakeWavImageFromData(1, rate, 2, data).Bytes());
  // The count must reach past the record's index for record 1 to be among the devices in use.
  gDeviceCount = device + 1;
  ASSERT_NO_FATAL_FAILURE(OpenFileSource(window_, device, slot, {4}, sourcePath, block, NI_DAQMX));
  DeviceState& source = gDeviceStates[device];
  // For this output type the open also creates the output task, not just the file handle.
  ASSERT_NE(source.Handle, nullptr);
  EXPECT_TRUE(PumpMessagesUntil([&] { return source.SourceFile == nullptr; }, 20000))
      << "the file input does not advance";
  // StopPlayback is not called for an input record, so the test stops the timer itself.
  KillTimer(window_, PLAYBACK_SERVICE);

  std::vector<int16_t> expected(data.size() / 2);
  std::memcpy(expected.data(), data.data(), data.size());
  ConvertOutputSamples(expected.data(), static_cast<int>(expected.size()), 1);
  std::vector<uint8_t> bytes = ReadFileBytes(capturePath_);
  std::vector<int16_t> written(bytes.size() / 2);
  std::memcpy(written.data(), bytes.data(), written.size() * 2);
  ASSERT_GE(written.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(written[i], expected[i]) << i;
  int16_t zero = 0;
  ConvertOutputSamples(&zero, 1, 1);
  // Rounds up to whole blocks: 10000 samples need five blocks of 2048, so the zeros are checked
  // from 10240 on. The filling between 10000 and 10240 is left unchecked.
  const size_t padded = (expected.size() + block / 2 - 1) / (block / 2) * (block / 2);
  for (size_t i = padded; i < written.size(); ++i) ASSERT_EQ(written[i], zero) << i;
  std::remove(sourcePath.c_str());
}

}  // namespace
