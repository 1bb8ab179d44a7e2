// The real program monitors with the bat preset and the ring buffer on disk (flags 3, a ring
// of 100000 frames, smaller than a second): ring.wav in the base directory is a whole WAV file
// while monitoring runs and after it, its "TIME" and "RING" chunks and ring.ini tell where the
// oldest sample lies, and the marker stands there. Copies go beside this executable
// (ring_output) for an outside WAV reader.
#include "tests/e2e_recording/recording_road.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace {

using namespace recording_road;

constexpr uint32_t kRingFrames = 100000;

struct RingRead {
  uint32_t Data = 0;
  uint32_t Channels = 0;
  uint32_t Bytes = 0;
  uint64_t Offset = 0;
  uint32_t Frames = 0;
  uint32_t Last = 0;
  uint32_t Loops = 0;
  uint32_t DataOffset = 0;
  uint32_t Size = 0;
};

// The ring file's layout: header, data, TIME and RING chunks ending the file.
::testing::AssertionResult ReadRingFile(const std::string& bytes, RingRead* r) {
  const std::string& b = bytes;
  if (b.size() < 44 + 148) return ::testing::AssertionFailure() << "only " << b.size() << " bytes";
  if (b.compare(0, 4, "RIFF") || b.compare(8, 8, "WAVEfmt ") || U32At(b, 16) != 16 || U16At(b, 20) != 1 ||
      b.compare(36, 4, "data"))
    return ::testing::AssertionFailure() << "not a canonical PCM header";
  r->Channels = U16At(b, 22);
  r->Bytes = U16At(b, 34) / 8;
  if (U32At(b, 24) != kRate || U16At(b, 32) != r->Channels * r->Bytes ||
      U32At(b, 28) != kRate * r->Channels * r->Bytes)
    return ::testing::AssertionFailure() << "format: " << U32At(b, 24) << " Hz, align " << U16At(b, 32);
  r->Data = U32At(b, 40);
  if (44ull + r->Data + 148 != b.size() || U32At(b, 4) != b.size() - 8)
    return ::testing::AssertionFailure() << "data " << r->Data << ", RIFF " << U32At(b, 4) << ", file " << b.size();
  const size_t t = 44 + r->Data;
  if (b.compare(t, 4, "TIME") || U32At(b, t + 4) != 84 || b.compare(t + 8, 4, "file") ||
      b.compare(t + 40, 4, "sess") || b.compare(t + 72, 4, "offs") || b[t + 16] == '\0' ||
      b.compare(t + 16, 24, b, t + 48, 24))
    return ::testing::AssertionFailure() << "no TIME chunk with the run start in both texts";
  r->Offset = U32At(b, t + 80) | uint64_t{U32At(b, t + 84)} << 32;
  r->Frames = U32At(b, t + 88);
  const size_t g = t + 92;
  if (b.compare(g, 4, "RING") || U32At(b, g + 4) != 48 || b.compare(g + 8, 4, "last") ||
      b.compare(g + 20, 4, "loop") || b.compare(g + 32, 4, "offs") || b.compare(g + 44, 4, "size"))
    return ::testing::AssertionFailure() << "no RING chunk behind the TIME chunk";
  for (size_t field = g + 12; field < g + 56; field += 12)
    if (U32At(b, field) != 4) return ::testing::AssertionFailure() << "RING field of size " << U32At(b, field);
  r->Last = U32At(b, g + 16);
  r->Loops = U32At(b, g + 28);
  r->DataOffset = U32At(b, g + 40);
  r->Size = U32At(b, g + 52);
  return ::testing::AssertionSuccess();
}

void ExpectWrappedRing(const std::string& bytes, const RingRead& r) {
  const uint32_t frame = r.Channels * r.Bytes;
  EXPECT_EQ(r.Size, kRingFrames * frame);
  EXPECT_EQ(r.Data, r.Size) << "the ring has wrapped: the data is the whole ring";
  EXPECT_GE(r.Loops, 1u);
  EXPECT_EQ(r.DataOffset, 44u);
  EXPECT_LT(r.Last, r.Size);
  EXPECT_EQ(r.Last % frame, 0u);
  EXPECT_EQ(r.Frames, kRingFrames);
  // The newest frame is the last of a whole block of the device.
  EXPECT_EQ((r.Offset + r.Frames) % kBlockFrames, 0u) << "offs " << r.Offset;
}

// The marker: full-scale maximum, then minimum, right behind the newest block.
std::string MarkerAtLast(const std::string& bytes, const RingRead& r) {
  return bytes.substr(44 + r.Last, r.Bytes == 1 ? 2 : 4);
}
std::string Marker(const RingRead& r) {
  return r.Bytes == 1 ? std::string("\xFF\x00", 2) : std::string("\xFF\x7F\x00\x80", 4);
}

std::string IniValue(const std::string& path, const char* key) {
  char value[64] = "";
  GetPrivateProfileStringA("Ring", key, "", value, sizeof value, path.c_str());
  return value;
}

void CopyForSox(const std::string& bytes, const char* name, const RingRead& r) {
  const std::string output = SelfFolder() + "ring_output\\";
  static bool cleared = false;
  if (!cleared) DeleteTree(output), cleared = true;
  CreateDirectoryA(output.c_str(), nullptr);
  ASSERT_TRUE(WriteWholeFile(output + name, bytes));
  FILE* manifest = std::fopen((output + "manifest.txt").c_str(), "ab");
  ASSERT_NE(manifest, nullptr);
  std::fprintf(manifest, "%s\t%u\t%d\n", name, r.Data / (r.Channels * r.Bytes), kRate);
  std::fclose(manifest);
}

using RingFileRun = RecordingRoadTest;

TEST_F(RingFileRun, RingFileIsAWholeWavWhileAndAfterMonitoring) {
  ConfigureBatPreset();
  if (HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys({{"Ring/flags", "3"}, {"Ring/buffersize", std::to_string(kRingFrames)}}));
  ASSERT_NO_FATAL_FAILURE(StartMonitoring());
  const std::string ringPath = recordings_ + "ring.wav";
  const std::string iniPath = recordings_ + "ring.ini";
  Sleep(2500);
  ASSERT_TRUE(Running());

  // Read while the program rewrites the file block by block.
  for (int look = 0; look < 3; ++look) {
    SCOPED_TRACE("while monitoring, look " + std::to_string(look));
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(ringPath, &bytes)) << "no ring file; files:\n" << ListFiles(folder_);
    RingRead r;
    ASSERT_TRUE(ReadRingFile(bytes, &r));
    ExpectWrappedRing(bytes, r);
    if (look == 0) CopyForSox(bytes, "ring_running.wav", r);
    // A read between the block and its chunks sees the old pointer over new data: read again.
    for (int retry = 0; retry < 5 && MarkerAtLast(bytes, r) != Marker(r); ++retry) {
      Sleep(37);
      ASSERT_TRUE(ReadWholeFile(ringPath, &bytes));
      ASSERT_TRUE(ReadRingFile(bytes, &r));
    }
    EXPECT_EQ(MarkerAtLast(bytes, r), Marker(r)) << "at ring offset " << r.Last;
    Sleep(300);
  }
  // Many quick looks at the header alone: the RIFF size always counts the chunks behind the
  // data, also while the program is between its writes of one block.
  int torn = 0, looks = 0;
  for (const DWORD until = GetTickCount() + 3000; GetTickCount() < until; ++looks) {
    HANDLE h = CreateFileA(ringPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) continue;
    char head[8];
    DWORD got = 0;
    LARGE_INTEGER size{};
    if (ReadFile(h, head, sizeof head, &got, nullptr) && got == sizeof head && GetFileSizeEx(h, &size) &&
        U32At(std::string(head, sizeof head), 4) != static_cast<uint64_t>(size.QuadPart) - 8)
      ++torn;
    CloseHandle(h);
  }
  EXPECT_EQ(torn, 0) << "of " << looks << " looks saw a RIFF size without the chunks";
  ExpectNoDialog("while monitoring");
  CloseAndExpectCleanEnd();

  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(ringPath, &bytes));
  RingRead r;
  ASSERT_TRUE(ReadRingFile(bytes, &r));
  ExpectWrappedRing(bytes, r);
  EXPECT_EQ(MarkerAtLast(bytes, r), Marker(r)) << "at ring offset " << r.Last;
  CopyForSox(bytes, "ring_after.wav", r);
  EXPECT_EQ(IniValue(iniPath, "writepointer"), std::to_string(r.Last));
  EXPECT_EQ(IniValue(iniPath, "loops"), std::to_string(r.Loops));
  EXPECT_EQ(IniValue(iniPath, "offset"), "44");
  EXPECT_EQ(IniValue(iniPath, "size"), std::to_string(r.Size));
  // Only the one input device: no second ring.
  EXPECT_FALSE(std::filesystem::exists(recordings_ + "ring2.wav"));
}

}  // namespace
