// The rig's sound devices as the program sees them: the default waveIn device delivers what
// the feeder writes, and what waveOut plays reaches the sink recorder, both at 48000 Hz
// 16-bit stereo with left and right in place.
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/rig/rig_support.h"

namespace {

const double PI = 3.14159265358979323846;

// What the tests compare for one channel: the largest absolute sample and the frequency taken from
// zero crossings.
struct ChannelMeasure {
  int Peak;
  double FrequencyHz;  // 0 without at least two rising zero crossings
};

// Peak and frequency (from the first to the last rising zero crossing) of one channel.
ChannelMeasure MeasureChannel(const std::vector<int16_t>& samples, int channel, size_t firstFrame,
                              size_t frameCount) {
  // Samples are interleaved, so frame f of a channel sits at 2 * f + channel. The caller must keep
  // firstFrame + frameCount within the recording, since nothing here checks it.
  ChannelMeasure measure{0, 0.0};
  double firstCrossing = -1, lastCrossing = -1;
  int crossings = 0;
  for (size_t frame = firstFrame; frame < firstFrame + frameCount; ++frame) {
    int value = samples[2 * frame + channel];
    measure.Peak = std::max(measure.Peak, std::abs(value));
    // The first frame has no predecessor inside the range, so it counts for the peak only.
    if (frame == firstFrame) continue;
    int previous = samples[2 * (frame - 1) + channel];
    // Only a step from below zero to zero or above counts, once a period. Pure silence never has
    // one, so its frequency stays 0.
    if (previous < 0 && value >= 0) {
      // Linear interpolation places the crossing between two frames: -100 at frame 10 and 300 at
      // frame 11 give 10 + 100 / 400 = 10.25.
      double at = frame - 1 + double(-previous) / (value - previous);
      if (firstCrossing < 0) firstCrossing = at;
      lastCrossing = at;
      ++crossings;
    }
  }
  // n crossings enclose n - 1 periods. Crossings at 10, 58 and 106 give 2 * 48000 / 96 = 1000 Hz.
  if (crossings >= 2) measure.FrequencyHz = (crossings - 1) * RIG_SAMPLE_RATE / (lastCrossing - firstCrossing);
  return measure;
}

// Both channels start at phase zero; left goes to the even indexes and right to the odd ones.
// Amplitudes must stay within 16 bits, as the cast does not clamp.
std::vector<int16_t> MakeStereoSine(size_t frames, double freqLeft, int ampLeft, double freqRight,
                                    int ampRight) {
  std::vector<int16_t> samples(2 * frames);
  for (size_t i = 0; i < frames; ++i) {
    samples[2 * i] = int16_t(std::lround(ampLeft * std::sin(2 * PI * freqLeft * i / RIG_SAMPLE_RATE)));
    samples[2 * i + 1] = int16_t(std::lround(ampRight * std::sin(2 * PI * freqRight * i / RIG_SAMPLE_RATE)));
  }
  return samples;
}

WAVEFORMATEX RigFormat() {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 2;
  format.nSamplesPerSec = RIG_SAMPLE_RATE;
  format.wBitsPerSample = 16;
  // One frame is two channels of two bytes; the byte rate below follows from it.
  format.nBlockAlign = 4;
  format.nAvgBytesPerSec = RIG_SAMPLE_RATE * 4;
  return format;
}

bool WriteStereoWav(const std::string& path, const std::vector<int16_t>& samples) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  WAVEFORMATEX format = RigFormat();
  // The RIFF size counts all that follows it: 4 bytes "WAVE", 24 of the fmt chunk, 8 of the data
  // header, then the samples. Half a second is 24000 frames, so 96000 data bytes and 96036 in all.
  uint32_t dataBytes = uint32_t(samples.size() * 2), riffBytes = 36 + dataBytes, fmtBytes = 16;
  std::fwrite("RIFF", 1, 4, file);
  std::fwrite(&riffBytes, 4, 1, file);
  std::fwrite("WAVEfmt ", 1, 8, file);
  std::fwrite(&fmtBytes, 4, 1, file);
  // The first 16 bytes of WAVEFORMATEX are laid out as a PCM fmt chunk; the trailing cbSize is
  // left out to match fmtBytes.
  std::fwrite(&format, 1, 16, file);
  std::fwrite("data", 1, 4, file);
  std::fwrite(&dataBytes, 4, 1, file);
  bool written = std::fwrite(samples.data(), 2, samples.size(), file) == samples.size();
  // The file is closed first even after a short write, and a failed close counts as failure
  // because buffered data may be lost there.
  return std::fclose(file) == 0 && written;
}

std::string TempFilePath(const char* name) {
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  return std::string(folder) + name;
}

// Records from the default device (WAVE_MAPPER) in four buffers; "" or what went wrong.
std::string RecordFromWaveIn(size_t frames, std::vector<int16_t>* samples) {
  const int BUFFERS = 4;
  WAVEFORMATEX format = RigFormat();
  HANDLE filled = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HWAVEIN device = nullptr;
  MMRESULT result = waveInOpen(&device, WAVE_MAPPER, &format, DWORD_PTR(filled), 0, CALLBACK_EVENT);
  if (result != MMSYSERR_NOERROR) {
    CloseHandle(filled);
    return "waveInOpen failed with " + std::to_string(result);
  }
  // Sized before the headers take pointers into it; the vector must not reallocate until the
  // device is closed.
  samples->assign(2 * frames, 0);
  // A remainder of the division by four is not recorded, and the resize at the end drops it. 48000
  // frames make four buffers of 12000 frames, or 48000 bytes.
  size_t perBuffer = frames / BUFFERS;
  WAVEHDR headers[BUFFERS] = {};
  for (int i = 0; i < BUFFERS; ++i) {
    headers[i].lpData = reinterpret_cast<char*>(samples->data() + 2 * perBuffer * i);
    headers[i].dwBufferLength = DWORD(perBuffer * format.nBlockAlign);
    waveInPrepareHeader(device, &headers[i], sizeof(WAVEHDR));
    waveInAddBuffer(device, &headers[i], sizeof(WAVEHDR));
  }
  waveInStart(device);
  // The recording's own length plus 5 s of slack: one second of frames gives 6000 ms.
  ULONGLONG deadline = GetTickCount64() + 5000 + frames * 1000 / RIG_SAMPLE_RATE;
  std::string error;
  for (;;) {
    bool allDone = true;
    // The flags decide, not the number of wake-ups: the auto-reset event is also set when the
    // device opens, and several signals can merge into one.
    for (const WAVEHDR& header : headers) allDone = allDone && (header.dwFlags & WHDR_DONE);
    if (allDone) break;
    if (GetTickCount64() > deadline) {
      error = "waveIn did not fill its buffers in time";
      break;
    }
    // The 50 ms limit makes the loop check the flags and the deadline even when no signal comes.
    WaitForSingleObject(filled, 50);
  }
  // Gives back buffers still queued after a timeout; the driver must own none of them when they
  // are unprepared and the device is closed.
  waveInReset(device);
  for (WAVEHDR& header : headers) {
    // An earlier timeout message is kept, since the reset also returns short buffers and would
    // otherwise hide the cause.
    if (error.empty() && header.dwBytesRecorded != header.dwBufferLength)
      error = "a buffer came back with " + std::to_string(header.dwBytesRecorded) + " bytes";
    waveInUnprepareHeader(device, &header, sizeof(WAVEHDR));
  }
  waveInClose(device);
  CloseHandle(filled);
  samples->resize(2 * perBuffer * BUFFERS);
  return error;
}

// Plays the samples on the default device and waits until waveOut reports them done.
std::string PlayOnWaveOut(std::vector<int16_t>* samples) {
  WAVEFORMATEX format = RigFormat();
  HANDLE played = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HWAVEOUT device = nullptr;
  MMRESULT result = waveOutOpen(&device, WAVE_MAPPER, &format, DWORD_PTR(played), 0, CALLBACK_EVENT);
  if (result != MMSYSERR_NOERROR) {
    CloseHandle(played);
    return "waveOutOpen failed with " + std::to_string(result);
  }
  // One buffer holds the whole sound, so the vector has to stay unchanged until the header is
  // unprepared.
  WAVEHDR header = {};
  header.lpData = reinterpret_cast<char*>(samples->data());
  header.dwBufferLength = DWORD(samples->size() * 2);
  waveOutPrepareHeader(device, &header, sizeof header);
  waveOutWrite(device, &header, sizeof header);
  // Samples are halved to frames first: 96000 samples are 48000 frames, so 1000 ms plus 5 s of
  // slack.
  ULONGLONG deadline = GetTickCount64() + 5000 + samples->size() / 2 * 1000 / RIG_SAMPLE_RATE;
  std::string error;
  while (!(header.dwFlags & WHDR_DONE)) {
    if (GetTickCount64() > deadline) {
      error = "waveOut did not finish in time";
      break;
    }
    WaitForSingleObject(played, 50);
  }
  // Ends playback that ran into the deadline, so that the header can be unprepared and the device
  // closed.
  waveOutReset(device);
  waveOutUnprepareHeader(device, &header, sizeof header);
  waveOutClose(device);
  CloseHandle(played);
  return error;
}

// A feeder command with the peaks and frequencies it should produce in a recording.
struct FedSignal {
  const char* Name;
  std::string Command;
  int PeakLeft, PeakRight;
  double FreqLeft, FreqRight;
};

TEST(RigSound, WaveInRecordsWhatTheFeederWrites) {
  ASSERT_TRUE(IsRigReplyOk(SendRigSoundCommand("status"))) << "no rig feeder (run under scripts/run-wine)";

  // Half a second of whole periods, looped by the feeder.
  std::string wavPath = TempFilePath("rig_feed_test.wav");
  // 24000 frames hold exactly 220 periods of 440 Hz and 440 of 880 Hz, so the loop joins without a
  // jump that would disturb the measurement.
  ASSERT_TRUE(WriteStereoWav(wavPath, MakeStereoSine(RIG_SAMPLE_RATE / 2, 440, 12000, 880, 6000)));

  // Left and right differ in every tone, so swapped or mixed channels fail. Silence comes last
  // because the status check at the end expects it to be still in force.
  const FedSignal SIGNALS[] = {
      {"sine", "feed sine 1000 10000 1500 5000", 10000, 5000, 1000, 1500},
      {"wav file", "feed file " + wavPath + " loop", 12000, 6000, 440, 880},
      {"silence", "feed silence", 0, 0, 0, 0},
  };
  for (const FedSignal& fed : SIGNALS) {
    SCOPED_TRACE(fed.Name);
    std::string reply = SendRigSoundCommand(fed.Command);
    ASSERT_TRUE(IsRigReplyOk(reply)) << reply;

    std::vector<int16_t> samples;
    std::string error = RecordFromWaveIn(RIG_SAMPLE_RATE, &samples);
    ASSERT_EQ(error, "");
    // The first part may still hold what the sound server had queued before.
    const size_t SKIP = RIG_SAMPLE_RATE * 3 / 10;
    // Skipping 14400 of 48000 frames leaves 33600, or 0.7 s, for the measurement.
    ChannelMeasure left = MeasureChannel(samples, 0, SKIP, samples.size() / 2 - SKIP);
    ChannelMeasure right = MeasureChannel(samples, 1, SKIP, samples.size() / 2 - SKIP);
    // Two percent plus 2 steps: 10000 may be off by 202, and silence by 2.
    EXPECT_NEAR(left.Peak, fed.PeakLeft, fed.PeakLeft * 0.02 + 2);
    EXPECT_NEAR(right.Peak, fed.PeakRight, fed.PeakRight * 0.02 + 2);
    // For silence this tolerance is 0, so two rising crossings in the noise would already fail it.
    EXPECT_NEAR(left.FrequencyHz, fed.FreqLeft, fed.FreqLeft * 0.005);
    EXPECT_NEAR(right.FrequencyHz, fed.FreqRight, fed.FreqRight * 0.005);
  }
  DeleteFileA(wavPath.c_str());

  // Mistakes are reported, and leave the signal as it was.
  EXPECT_EQ(SendRigSoundCommand("feed sine 30000 100").rfind("error", 0), 0u);
  EXPECT_EQ(SendRigSoundCommand("feed file C:\\no\\such.wav").rfind("error", 0), 0u);
  EXPECT_NE(SendRigSoundCommand("status").find("feed=silence"), std::string::npos);
}

// A command file that something else holds open for a moment is written once it is free; one
// held all the time ends in an error that names the Windows error, not in a silent wait.
TEST(RigSound, CommandFileHeldByAnotherHandleIsTriedAgain) {
  std::string folder = FindRigSoundControlFolder();
  ASSERT_FALSE(folder.empty()) << "no rig feeder (run under scripts/run-wine)";
  struct Case {
    const char* Name;
    DWORD HoldMs;
    bool Answered;
  };
  // SendRigCommandFile tries to write for about 2 s: a hold of 300 ms ends within that, one of
  // 4000 ms outlasts it.
  const Case CASES[] = {{"held 300 ms", 300, true}, {"held throughout", 4000, false}};
  int n = 0;
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.Name);
    std::string base = folder + "\\held-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++n);
    // Share mode 0 refuses every other open of the .tmp file, which is the name the command is
    // written to first.
    HANDLE held = CreateFileA((base + ".tmp").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // The thread owns the pair and the held handle from here on and releases both after its sleep,
    // while this thread is already trying to send.
    HANDLE releaser = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
          auto* pair = static_cast<std::pair<HANDLE, DWORD>*>(p);
          Sleep(pair->second);
          CloseHandle(pair->first);
          delete pair;
          return 0;
        },
        new std::pair<HANDLE, DWORD>(held, c.HoldMs), 0, nullptr);
    ASSERT_NE(releaser, nullptr);
    std::string reply = SendRigCommandFile(base, "status", 10000);
    if (c.Answered) {
      EXPECT_TRUE(IsRigReplyOk(reply)) << reply;
    } else {
      EXPECT_EQ(reply.rfind("error cannot write " + base + ".cmd (Windows error ", 0), 0u) << reply;
    }
    // The .tmp file can be deleted only once the thread has closed its handle, so the second case
    // waits out the rest of its 4 s here.
    WaitForSingleObject(releaser, INFINITE);
    CloseHandle(releaser);
    DeleteFileA((base + ".tmp").c_str());
  }
}

TEST(RigSound, WaveOutReachesTheSinkRecorder) {
  std::string rawPath = TempFilePath("rig_sink_test.raw");
  // The recorder runs before the first sample is played, so the start of the tone is not lost.
  std::string reply = SendRigSoundCommand("sink record " + rawPath);
  ASSERT_TRUE(IsRigReplyOk(reply)) << reply;

  std::vector<int16_t> tone = MakeStereoSine(RIG_SAMPLE_RATE, 700, 8000, 1100, 4000);
  std::string error = PlayOnWaveOut(&tone);
  Sleep(300);  // the sound server's own latency
  // Stopped before the playback error is checked, so a failed playback does not leave the recorder
  // running.
  reply = SendRigSoundCommand("sink stop");
  ASSERT_EQ(error, "");
  ASSERT_TRUE(IsRigReplyOk(reply)) << reply;

  std::vector<int16_t> samples;
  ASSERT_TRUE(ReadRigSinkRecording(rawPath, &samples));
  DeleteFileA(rawPath.c_str());
  size_t frames = samples.size() / 2, onset = 0, last = 0;
  bool heard = false;
  for (size_t i = 0; i < frames; ++i) {
    // Only the left channel is looked at. Its 700 Hz tone passes 1000 at its frame 2 (8000 *
    // sin(0.183) is about 1458), so onset lies almost at the true start.
    if (std::abs(samples[2 * i]) > 1000) {
      if (!heard) onset = i;
      heard = true;
      last = i;
    }
  }
  ASSERT_TRUE(heard) << frames << " frames recorded, all quiet";
  // A late client under load makes the sound server play silence in between: exact zeros on
  // both channels, which the tone itself never has for half a millisecond. Lost or repeated
  // samples would change the tone's own length instead.
  const size_t GAP_MIN = RIG_SAMPLE_RATE / 2000;
  struct Piece {
    size_t From, Count;
  };
  std::vector<Piece> pieces;
  size_t gapFrames = 0, from = onset;
  // With onset 100 and zeros in frames 500 to 599, the run of 100 closes piece {100, 400}, the
  // next piece starts at 600 and the scan goes on at 601.
  for (size_t i = onset; i <= last;) {
    size_t run = 0;
    while (i + run <= last && samples[2 * (i + run)] == 0 && samples[2 * (i + run) + 1] == 0) ++run;
    if (run >= GAP_MIN) {
      pieces.push_back({from, i - from});
      gapFrames += run;
      from = i + run;
    }
    // The extra 1 steps over the frame that ended the run, already known not to be silent.
    i += run + 1;
  }
  // The frame at last is loud, so no gap reaches it and this piece has at least one frame.
  pieces.push_back({from, last + 1 - from});
  SCOPED_TRACE(std::to_string(pieces.size() - 1) + " gaps of silence, " + std::to_string(gapFrames) +
               " frames");
  // The whole second arrived, once.
  EXPECT_NEAR(double(last + 1 - onset - gapFrames) / RIG_SAMPLE_RATE, 1.0, 0.01);
  const Piece longest =
      *std::max_element(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.Count < b.Count; });
  // 2400 frames, 50 ms, are left out at the start of the piece.
  const size_t SKIP = RIG_SAMPLE_RATE / 20;
  // At least 14400 frames, so 12000 remain after the skip and the unsigned subtraction below
  // cannot wrap.
  ASSERT_GE(longest.Count, size_t(RIG_SAMPLE_RATE) * 3 / 10) << "the tone arrived in short pieces only";
  // The measurement stays inside one piece, because a gap between crossings would lower the
  // frequency. An unbroken second gives min(38400, 45600) = 38400 frames.
  const size_t FROM = longest.From + SKIP, COUNT = std::min<size_t>(RIG_SAMPLE_RATE * 8 / 10, longest.Count - SKIP);
  ASSERT_LE(FROM + COUNT, frames);
  ChannelMeasure left = MeasureChannel(samples, 0, FROM, COUNT);
  ChannelMeasure right = MeasureChannel(samples, 1, FROM, COUNT);
  EXPECT_NEAR(left.Peak, 8000, 160);
  EXPECT_NEAR(right.Peak, 4000, 80);
  EXPECT_NEAR(left.FrequencyHz, 700, 3.5);
  EXPECT_NEAR(right.FrequencyHz, 1100, 5.5);
}

}  // namespace
