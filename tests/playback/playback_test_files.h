// The files the windowed playback tests play and read: a folder with non-ASCII letters, text
// files, and WAV files of one constant sample value so that each can be told apart in the sink.
#pragma once
#include <windows.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "tests/playback/wav_image.h"
#include "tests/rig/rig_support.h"
#include "tests/support/file_bytes.h"

// "<temp>\Nächte 2026 <process id>\", made when missing.
inline std::string MakePlaybackTestFolder() {
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  std::string folder = std::string(temp) + "N\xE4" "chte 2026 " + std::to_string(GetCurrentProcessId()) + "\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

// The file's bytes, empty when it cannot be read.
inline std::string ReadTextFile(const std::string& path) { return ReadFileBytes(path, ""); }

inline void WriteTextFile(const std::string& path, const std::string& text) { WriteFileBytes(path, text); }

// Two channels, every sample the value.
inline void WriteConstantWav(const std::string& path, int16_t value, double seconds, int rate = RIG_SAMPLE_RATE) {
  const size_t frames = static_cast<size_t>(seconds * rate);
  std::vector<uint8_t> data(frames * 4);
  for (size_t i = 0; i < frames * 2; ++i) {
    data[2 * i] = static_cast<uint8_t>(value & 0xFF);
    data[2 * i + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
  }
  const std::vector<uint8_t> bytes = MakeWavImageFromData(2, rate, 2, data).Bytes();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}
