// A run of the built tolvane_ines on the simulated INES board: a copy of the program in a folder
// of the test (with the simulator beside it as the driver, or without one), the board's script,
// the configuration in the maker's folder of application data, the program started with
// autostart and "/DIR", and what it leaves read back: recordings, LOG files, message boxes.
// The board runs in real time: everything is waited for with generous limits.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "resources/ines/resource.h"
#include "tests/ines_core/recording_reader.h"
#include "tests/ines_program/ines_program_run.h"
#include "tests/rig/rig_support.h"
#include "tools/ines_sim/ines_sim_script.h"
#include "tools/ines_sim/ines_sim_signal.h"

namespace ines_board {

// The board's clock of 500 kHz shared by the two inputs each run scans; blocks of 32768 frames (the FFT
// length 256 doubled up to the 0.131072 s buffer length), 0.1 s pre-trigger, 0.3 s hold.
constexpr int kBoardRate = 500000;
constexpr int kRate = 250000;
constexpr int64_t kBlock = 32768;
constexpr int64_t kPreTrigger = 25000;
constexpr int64_t kHoldBlocks = 3;  // 75000 frames in whole blocks
constexpr double kRangeVolts = 10;  // gain 10000 mV
constexpr DWORD kStartMs = 30000;
constexpr DWORD kRunMs = 90000;  // a run that should take seconds, on a busy machine

// Seconds of the middle of block k: a burst shorter than half a block starting there is heard
// in that block only.
inline double MidBlockSeconds(int64_t k) { return (k + 0.5) * kBlock / kRate; }

// A recording of a burst heard from block `first` to block `last`: it starts the pre-trigger
// before the first, and the hit keeps the trigger one block longer before the hold runs out.
struct Expected {
  int64_t Offset;
  int64_t Frames;
};
inline Expected BurstRecording(int64_t first, int64_t last) {
  return {first * kBlock - kPreTrigger, kPreTrigger + (last - first + 2 + kHoldBlocks) * kBlock};
}

// A script line of the board: a burst of `seconds` at `hz` and `volts` from `start` on.
inline std::string Burst(double start, double seconds, int hz, double volts) {
  char line[96];
  std::snprintf(line, sizeof line, "burst=%.6f %g %d %g\n", start, seconds, hz, volts);
  return line;
}
// The board of every run; 30 s of buffer keep a busy machine from an overflow.
constexpr char kBoardHead[] = "[Board]\nname=DAQ516\nfifo=30\n";

// "MM/DD/YY HH:MM:SS", as the LOG and the "TIME" chunk write the local time.
constexpr char kDateTime[] = R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d)";

inline std::string RegexQuote(const std::string& text) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(text, special, R"(\$&)");
}

// A time text as a number that grows with the time within a century.
inline int64_t TimeTextKey(const std::string& t) {
  auto two = [&](size_t at) { return std::stoll(t.substr(at, 2)); };
  return ((((two(6) * 100 + two(0)) * 100 + two(3)) * 100 + two(9)) * 100 + two(12)) * 100 + two(15);
}

// The recordings in a folder, in name order; none when the folder is missing.
inline std::vector<std::string> RecordingsIn(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
    if (entry.path().extension() == ".WAV") found.push_back(entry.path().string());
  std::sort(found.begin(), found.end());
  return found;
}

class BoardRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    work_ = (std::filesystem::temp_directory_path() / "ines_recording" / name).string() + "\\";
    std::error_code ignored;
    std::filesystem::remove_all(work_, ignored);
    std::filesystem::remove_all(ines_program::AppDataMakerFolder(), ignored);
    std::filesystem::create_directories(work_ + "program");
    std::filesystem::create_directories(work_ + "recordings");
    std::filesystem::create_directories(ines_program::AppDataMakerFolder());
    SetEnvironmentVariableA("TOLVANE_INES_SIM", (work_ + "board.txt").c_str());
    SetEnvironmentVariableA("TOLVANE_INES_SIM_LOG", (work_ + "driver_calls.log").c_str());
  }
  void TearDown() override {
    EndStartedProgram(&program_, 10000);
    SetEnvironmentVariableA("TOLVANE_INES_SIM", nullptr);
    SetEnvironmentVariableA("TOLVANE_INES_SIM_LOG", nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(ines_program::AppDataMakerFolder(), ignored);
  }

  // The board's script; the test computes the samples it delivers from the same script.
  void WriteBoard(const std::string& script) {
    std::ofstream(work_ + "board.txt", std::ios::binary) << script;
    std::string error;
    ASSERT_TRUE(ParseInesSimScript(script, &board_, &error)) << error;
  }

  // TOLVANE.INI's [Configuration]: the slot-0 board settings and every channel inactive, with
  // the lines given (key=value) in place of those of the same key.
  void WriteConfiguration(const std::vector<std::string>& lines) {
    std::vector<std::string> keys = {"fAbtast0=" + std::to_string(kBoardRate), "format0=" + std::to_string(board_.Format),
                                     "devbuffer0=0.131072", "nbrwavehdr0=4", "fftlength=256"};
    for (int ch = 0; ch < 8; ++ch) keys.push_back("active" + std::to_string(ch) + "=0");
    for (const std::string& line : lines) {
      const std::string key = line.substr(0, line.find('=') + 1);
      auto same = std::find_if(keys.begin(), keys.end(), [&](const std::string& k) { return k.rfind(key, 0) == 0; });
      if (same != keys.end())
        *same = line;
      else
        keys.push_back(line);
    }
    std::string text = "[Configuration]\r\n";
    for (const std::string& line : keys) text += line + "\r\n";
    std::ofstream(ines_program::AppDataMakerFolder() + "TOLVANE.INI", std::ios::binary) << text;
  }

  // Channel ch on board input `input` (0-based), the bat band 15..120 kHz. Every run scans two
  // neighbouring inputs, so that each gets half the board's clock.
  static std::vector<std::string> BoardChannel(int ch, const std::string& name, int input) {
    const std::string n = std::to_string(ch);
    return {"active" + n + "=1",     "name" + n + "=" + name, "id" + n + "=0",           "typech" + n + "=2",
            "channel" + n + "=" + std::to_string(input),     "gain" + n + "=10000",     "fu" + n + "=15000",
            "fo" + n + "=120000",    "fpegel" + n + "=5",     "pretrigger" + n + "=0.1", "fhold" + n + "=0.3"};
  }

  // Starts the copy with autostart; waits for its main window. With the driver, also for the
  // first " Monitoring started" in the LOG of `firstChannel`.
  void Start(bool withDriver, const std::string& firstChannel) {
    const std::string program = work_ + "program\\tolvane_ines.exe";
    ASSERT_TRUE(CopyFileA(ines_program::BuiltProgramPath().c_str(), program.c_str(), FALSE));
    for (const char* name : {"gray.pal", "char1.grd"})
      ASSERT_TRUE(CopyFileA((ines_program::TestFolder() + "..\\..\\legacy\\" + name).c_str(),
                            (work_ + "program\\" + name).c_str(), FALSE));
    if (withDriver) {
      ASSERT_TRUE(CopyFileA((ines_program::TestFolder() + "I516D32.dll").c_str(),
                            (work_ + "program\\I516D32.dll").c_str(), FALSE));
    }
    // The backslash before the closing quote is doubled, or it would quote the quote.
    const std::string line = "\"" + program + "\" /AUT \"/DIR=" + Base() + "\\\"";
    ASSERT_TRUE(StartTestProcess(program, line, work_ + "program", &program_));
    ASSERT_TRUE(WaitFor([&] { return (window_ = MainWindow()) != nullptr; }, kStartMs)) << "no main window";
    if (withDriver) {
      ASSERT_TRUE(WaitFor([&] { return Log(firstChannel).find(" Monitoring started") != std::string::npos; }, kStartMs))
          << "monitoring did not start:\n" << Log(firstChannel);
    }
  }

  HWND MainWindow() const { return ines_program::FindProcessWindow(program_.dwProcessId, ines_program::kMainClass); }
  void Command(int id) const { PostMessageA(window_, WM_COMMAND, static_cast<WPARAM>(id), 0); }

  // Polls until the condition holds; false when the limit passed or the program ended.
  bool WaitFor(const std::function<bool()>& condition, DWORD limitMs) const {
    const ULONGLONG until = GetTickCount64() + limitMs;
    while (GetTickCount64() < until) {
      if (condition()) return true;
      if (program_.hProcess && WaitForSingleObject(program_.hProcess, 0) == WAIT_OBJECT_0) return condition();
      Sleep(100);
    }
    return condition();
  }

  // A message box of the program: its text, answered with OK; "" when none came in time.
  std::string TakeMessageBox(DWORD limitMs) const {
    HWND box = nullptr;
    WaitFor([&] { return (box = ines_program::FindProcessWindow(program_.dwProcessId, ines_program::kDialogClass,
                                                                 ines_program::kMessageCaption)) != nullptr; },
            limitMs);
    if (!box) return "";
    const std::string text = ines_program::MessageBoxText(box);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 10000);
    return text;
  }

  // Stops monitoring, closes the main window; the program's exit code.
  DWORD StopAndClose() {
    Command(IDM_STOP);
    PostMessageA(window_, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(program_.hProcess, kStartMs) != WAIT_OBJECT_0) return STILL_ACTIVE;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(program_.hProcess, &code);
    return code;
  }

  std::string Base() const { return work_ + "recordings\\"; }
  std::string Log(const std::string& channel) const {
    return ines_run::ReadAll(Base() + channel + "\\" + channel + ".LOG");
  }
  int CountLines(const std::string& channel, const std::string& word) const {
    const std::string log = Log(channel);
    int count = 0;
    for (size_t at = log.find(word); at != std::string::npos; at = log.find(word, at + 1)) ++count;
    return count;
  }
  // The channel's recordings, in name order.
  std::vector<std::string> Recordings(const std::string& channel) const { return RecordingsIn(Base() + channel); }

  // Two channels on neighbouring inputs.
  static std::vector<std::string> BoardChannels(int ch, const std::string& name, int input, int ch2,
                                                const std::string& name2, int input2) {
    std::vector<std::string> lines = BoardChannel(ch, name, input);
    for (const std::string& line : BoardChannel(ch2, name2, input2)) lines.push_back(line);
    return lines;
  }

  // The 16-bit sample of board input `input` at scan `frame`, as the board delivers it.
  int32_t BoardSample(int input, int64_t frame) const {
    uint8_t code[4] = {};
    EncodeInesSimSample(InesSimVolts(board_.Inputs[input], static_cast<double>(frame) / kRate), kRangeVolts,
                        board_.Format, code);
    const int32_t value = static_cast<int16_t>(code[0] | code[1] << 8);
    return board_.Format == 1 ? static_cast<int16_t>(value - 0x8000) : value;
  }

  // Every sample of the recording equals the board's input at its place.
  ::testing::AssertionResult HoldsTheInput(const ines_run::Recording& r, int input) const {
    for (size_t i = 0; i < r.Samples.size(); ++i) {
      const int32_t want = BoardSample(input, static_cast<int64_t>(r.Offset + i));
      if (r.Samples[i] != want)
        return ::testing::AssertionFailure() << r.Path << ": frame " << i << " (device frame " << r.Offset + i
                                             << ") holds " << r.Samples[i] << ", the input " << want;
    }
    return ::testing::AssertionSuccess();
  }

  std::string work_;
  InesSimScript board_;
  PROCESS_INFORMATION program_{};
  HWND window_ = nullptr;
};

// The "TIME" chunk as it must be: the texts NUL-padded to 20 bytes, the offset, the frames.
inline std::string TimeChunk(const std::string& fileText, const std::string& sessionText, uint64_t offset,
                             uint32_t frames) {
  auto text = [](const std::string& t) { return t + std::string(20 - t.size(), '\0'); };
  return "TIME" + ines_run::Le32(76) + "file" + ines_run::Le32(20) + text(fileText) + "sess" + ines_run::Le32(20) +
         text(sessionText) + "offs" + ines_run::Le32(12) + ines_run::Le32(static_cast<uint32_t>(offset)) +
         ines_run::Le32(static_cast<uint32_t>(offset >> 32)) + ines_run::Le32(frames);
}

// Copies a recording for the outside reader's check (ines_output beside this executable) with
// its frames and rate in the list it reads. The first copy of a run empties the folder.
inline void ListForSoxCheck(const std::string& path, size_t frames, int rate) {
  static int copies = 0;
  const std::string folder = ines_program::TestFolder() + "ines_output\\";
  std::error_code ignored;
  if (copies == 0) std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder, ignored);
  const std::string name = std::to_string(++copies) + "_" + std::filesystem::path(path).filename().string();
  EXPECT_TRUE(CopyFileA(path.c_str(), (folder + name).c_str(), FALSE)) << path;
  std::ofstream list(folder + "manifest.txt", std::ios::binary | std::ios::app);
  list << name << '\t' << frames << '\t' << rate << '\n';
}

}  // namespace ines_board
