// The built tolvane_ines on a sound card: a known signal (tone bursts in and below the trigger
// band) goes through the rig's PulseAudio source into the program, which records it. The
// sound path is not bit-exact and starts at no known frame of the signal: each recording is
// placed in the signal by its burst, and all of them must agree on where device frame 0 was.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e_recording/test_signal.h"
#include "tests/ines_recording/board_run.h"

namespace ines_board {
namespace {

// 96 kHz mono: blocks of 16384 frames (the FFT length 256 doubled up to 0.1 s), 0.1 s
// pre-trigger, 0.3 s hold (two blocks).
constexpr int kCardRate = 96000;
constexpr int64_t kCardBlock = 16384;
constexpr int64_t kCardPre = 9600;
constexpr int64_t kCardHoldBlocks = 2;
constexpr int kLoud = 1000;
// A burst edge this close to a block boundary may be heard in either block.
constexpr int64_t kGuard = 256 + 192 + 128;

const ToneBurst kCardBursts[] = {{1.5, 0.05, 30000, 8000}, {3.0, 0.3, 5000, 12000}, {4.5, 0.12, 40000, 8000}};
constexpr double kSignalSeconds = 6;

int64_t FirstLoud(const std::vector<int32_t>& v) {
  for (size_t i = 0; i < v.size(); ++i)
    if (std::abs(v[i]) > kLoud) return static_cast<int64_t>(i);
  return -1;
}

// The signal frame of the recording's frame 0 (its burst's onset matched, then the shift
// with the smallest largest difference near it) and that difference.
struct Place {
  int Burst = -1;
  int64_t Shift = 0;
  int Difference = 1 << 30;
};
Place PlaceInSignal(const std::vector<int16_t>& signal, const std::vector<int32_t>& file) {
  Place best;
  const int64_t onset = FirstLoud(file);
  if (onset < 0) return best;
  for (int k = 0; k < static_cast<int>(std::size(kCardBursts)); ++k) {
    int64_t at = static_cast<int64_t>(kCardBursts[k].StartSeconds * kCardRate);
    while (at < static_cast<int64_t>(signal.size()) && std::abs(signal[at]) <= kLoud) ++at;
    for (int64_t d = -48; d <= 48; ++d) {
      const int64_t shift = at - onset + d;
      int difference = 0;
      for (size_t i = 0; i < file.size(); ++i) {
        const int64_t s = shift + static_cast<int64_t>(i);
        const int want = s >= 0 && s < static_cast<int64_t>(signal.size()) ? signal[s] : 0;
        difference = std::max(difference, std::abs(file[i] - want));
      }
      if (difference < best.Difference) best = {k, shift, difference};
    }
  }
  return best;
}

int64_t CardBlockOf(int64_t frame) { return frame / kCardBlock; }

class SoundCardTest : public BoardRunTest {
 protected:
  void SetUp() override {
    if (!IsRigReplyOk(SendRigSoundCommand("status"))) GTEST_SKIP() << "no rig sound feeder";
    BoardRunTest::SetUp();
    // One channel at the program's rate: the source delivers it without resampling.
    ASSERT_TRUE(IsRigReplyOk(SendRigSoundCommand("source " + std::to_string(kCardRate) + " 1 s16le", 15000)));
  }
  void TearDown() override {
    BoardRunTest::TearDown();
    SendRigSoundCommand("feed silence");
    SendRigSoundCommand("source 48000 2 s16le", 15000);
  }
};

TEST_F(SoundCardTest, BurstsThroughTheSoundCardRecordInTheBandOnly) {
  const std::vector<int16_t> signal =
      MakeToneBurstSignal(kCardRate, kSignalSeconds, std::vector<ToneBurst>(std::begin(kCardBursts), std::end(kCardBursts)));
  const std::string signalPath = work_ + "signal.wav";
  ASSERT_TRUE(WriteMonoWavFile(signalPath, kCardRate, signal));
  WriteConfiguration({"active1=1", "name1=rhinolophus", "id1=0", "typech1=0", "channel1=0", "fAbtast0=96000",
                      "format0=1", "devbuffer0=0.1", "fu1=15000", "fo1=45000", "fpegel1=5", "pretrigger1=0.1",
                      "fhold1=0.3"});
  Start(true, "rhinolophus");
  Sleep(1000);  // silence first: the first burst is not in the first blocks
  const std::string reply = SendRigSoundCommand("feed file " + signalPath);
  ASSERT_TRUE(IsRigReplyOk(reply)) << reply;
  ASSERT_TRUE(WaitFor([&] { return CountLines("rhinolophus", ".WAV ") >= 2; }, kRunMs)) << Log("rhinolophus");
  Sleep(2000);  // the burst below the band and the rest of the signal
  EXPECT_EQ(StopAndClose(), 0u);

  const std::vector<std::string> files = Recordings("rhinolophus");
  ASSERT_EQ(files.size(), 2u) << "one recording per burst in the band, none for the one below";
  std::vector<int64_t> deviceStarts;
  const int wantBursts[] = {0, 2};
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]);
    ines_run::Recording r;
    ASSERT_TRUE(ines_run::ReadRecording(files[i], &r));
    EXPECT_EQ(r.Rate, static_cast<uint32_t>(kCardRate));
    EXPECT_EQ(r.TimeFrames, r.Samples.size());
    const Place p = PlaceInSignal(signal, r.Samples);
    ASSERT_EQ(p.Burst, wantBursts[i]);
    EXPECT_LE(p.Difference, 4096) << "the recording differs from what was fed";
    deviceStarts.push_back(p.Shift - static_cast<int64_t>(r.Offset));

    // Opened the pre-trigger before the block the burst is first heard in, closed by the hold.
    const ToneBurst& b = kCardBursts[p.Burst];
    const int64_t onset = static_cast<int64_t>(r.Offset) + static_cast<int64_t>(b.StartSeconds * kCardRate) - p.Shift;
    const int64_t end = onset + static_cast<int64_t>(b.LengthSeconds * kCardRate);
    EXPECT_EQ((static_cast<int64_t>(r.Offset) + kCardPre) % kCardBlock, 0) << r.Offset;
    const int64_t first = (static_cast<int64_t>(r.Offset) + kCardPre) / kCardBlock;
    EXPECT_TRUE(first == CardBlockOf(onset) || first == CardBlockOf(onset + kGuard)) << first << ", onset " << onset;
    const int64_t frames = static_cast<int64_t>(r.Samples.size());
    bool lengthFits = false;
    for (int64_t last : {CardBlockOf(end - 1), CardBlockOf(end - kGuard)})
      lengthFits = lengthFits || frames == kCardPre + (last - first + 2 + kCardHoldBlocks) * kCardBlock;
    EXPECT_TRUE(lengthFits) << frames << " frames, burst in device frames " << onset << ".." << end;
    ListForSoxCheck(files[i], r.Samples.size(), kCardRate);
  }
  // Both count from the same first frame of the device: no frame lost or counted twice.
  EXPECT_EQ(deviceStarts[0], deviceStarts[1]);

  const std::string log = Log("rhinolophus");
  std::string pattern = "\r\n\r\n" + RegexQuote(Base() + "rhinolophus") + "\r\n" + kDateTime + " Monitoring started";
  for (const std::string& path : files) {
    ines_run::Recording r;
    ines_run::ReadRecording(path, &r);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(r.Samples.size()) / kCardRate);
    pattern += "\r\n" + std::string(kDateTime) + " " + RegexQuote(std::filesystem::path(path).filename().string()) +
               " " + RegexQuote(seconds) + " s";
  }
  pattern += "\r\n" + std::string(kDateTime) + " Monitoring stopped";
  EXPECT_TRUE(std::regex_match(log, std::regex(pattern))) << log;
}

}  // namespace
}  // namespace ines_board
