// The real program hands its closed recordings to the analysis program over DDE: a full edition
// installed beside the program's folder that it has to start and that comes up late, and a
// running one that gets the recording the program's exit closes. The probe's fake DDE server
// stands in for the analysis program; a copy of the fake program is the installed edition,
// which starts that server some time after its own start.
#include "tests/e2e_recording/recording_road.h"

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/automation/fake_analysis_server.h"
#include "tests/support/fake_program_log.h"

namespace {

using namespace recording_road;

class HandOverRun : public RecordingRoadTest {
 protected:
  void TearDown() override {
    SetEnvironmentVariableA("FAKE_PROGRAM_WAIT_MS", nullptr);
    SetEnvironmentVariableA("FAKE_PROGRAM_RUN", nullptr);
    // The server keeps its log in the test's folder open: it ends before the folder goes.
    fake_analysis_server::Stop();
    RecordingRoadTest::TearDown();
  }

  // The program moves to "Programs\Tolvane" with its tables and data folder, so that
  // "Programs" stands for the folder the analysis program is installed in.
  void MoveProgramIntoProgramsFolder() {
    const std::string programs = folder_ + "Programs\\";
    const std::string own = programs + "Tolvane\\";
    CreateDirectoryA(programs.c_str(), nullptr);
    CreateDirectoryA(own.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA(program_.c_str(), (own + "tolvane32.exe").c_str(), FALSE));
    ASSERT_GT(CopyDisplayTableFiles(SelfFolder() + "..\\..\\ui\\", own), 0);
    ASSERT_TRUE(WriteWholeFile(own + "path.txt", folder_ + "data"));
    program_ = own + "tolvane32.exe";
    programsFolder_ = programs;
  }

  std::string ProbeServerCommand() const { return fake_analysis_server::Command(serverLog_, 120); }

  // One burst in the bat band: one recording, closed a hold time after it.
  void FeedOneBurst() {
    const std::vector<int16_t> signal = MakeToneBurstSignal(kRate, 2.0, {{0.5, 0.050, 40000.0, 8000}});
    const std::string signalPath = folder_ + "burst.wav";
    ASSERT_TRUE(WriteMonoWavFile(signalPath, kRate, signal));
    const std::string reply = SendRigSoundCommand("feed file " + signalPath);
    ASSERT_TRUE(IsRigReplyOk(reply)) << reply;
  }

  // The fake server's lines of pokes (its log has one line per transaction).
  std::vector<std::string> Pokes() const {
    std::vector<std::string> pokes;
    for (const std::vector<std::string>& cells : fake_analysis_server::Pokes(serverLog_)) {
      std::string line;
      for (const std::string& cell : cells) line += (line.empty() ? "" : "\t") + cell;
      pokes.push_back(line);
    }
    return pokes;
  }
  bool WaitForPokes(size_t count, DWORD limitMs) const {
    for (DWORD start = GetTickCount(); GetTickCount() - start < limitMs; Sleep(200))
      if (Pokes().size() >= count) return true;
    return false;
  }
  std::string PokeOf(const std::string& path) const {
    return "POKE\tmain\topenfile\t1\t" + std::to_string(path.size() + 1) + "\t" + path;
  }
  std::vector<std::string> Recordings() const {
    std::vector<std::string> paths;
    FindFiles(recordings_, ".wav", &paths);
    return paths;
  }

  std::string programsFolder_;
  std::string serverLog_;
};

// The full edition is not running: the close starts it, and it answers only after 1.5 s; the
// recording reaches it all the same, once, and the program shows nothing.
TEST_F(HandOverRun, RecordingReachesAFullEditionThatComesUpLate) {
  ASSERT_NO_FATAL_FAILURE(ConfigureBatPreset());
  ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys({{"autotransfer", "1"}, {"bconfigured", "1"}}));
  ASSERT_NO_FATAL_FAILURE(MoveProgramIntoProgramsFolder());
  const std::string full = programsFolder_ + "Quibra Pro\\QUIBRA32.exe";
  CreateDirectoryA((programsFolder_ + "Quibra Pro").c_str(), nullptr);
  ASSERT_TRUE(CopyFileA((SelfFolder() + "..\\..\\tools\\fake_program\\fake_program.exe").c_str(), full.c_str(), FALSE));
  serverLog_ = folder_ + "quibra.log";
  SetEnvironmentVariableA("FAKE_PROGRAM_WAIT_MS", "1500");
  SetEnvironmentVariableA("FAKE_PROGRAM_RUN", ProbeServerCommand().c_str());

  ASSERT_NO_FATAL_FAILURE(StartMonitoring());
  ASSERT_NO_FATAL_FAILURE(FeedOneBurst());
  ASSERT_TRUE(WaitForPokes(1, 20000)) << "the recording did not reach the late analysis program; started: "
                                      << ReadFakeProgramLog(full).size() << " time(s)\n" << ListFiles(folder_);
  const std::vector<std::string> recordings = Recordings();
  ASSERT_EQ(recordings.size(), 1u) << ListFiles(folder_);
  EXPECT_EQ(Pokes(), std::vector<std::string>{PokeOf(recordings[0])});
  EXPECT_EQ(ReadFakeProgramLog(full), std::vector<std::string>{"\"" + full + "\""}) << "started once";
  EXPECT_EQ(ReadLog().find("not handed over"), std::string::npos) << ReadLog();
  ExpectNoDialog("after the hand-over");
  ASSERT_NO_FATAL_FAILURE(CloseAndExpectCleanEnd());
}

// A recording that is open when the program is closed is handed to the running analysis
// program as the exit closes it.
TEST_F(HandOverRun, RecordingClosedByTheExitReachesTheRunningProgram) {
  ASSERT_NO_FATAL_FAILURE(ConfigureBatPreset());
  ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys({{"autotransfer", "1"}, {"bconfigured", "1"}}));
  serverLog_ = folder_ + "quibra.log";
  ASSERT_TRUE(fake_analysis_server::Start(serverLog_, 120)) << "the fake server did not come up";

  ASSERT_NO_FATAL_FAILURE(StartMonitoring());
  // A tone in the band keeps the recording open.
  ASSERT_TRUE(IsRigReplyOk(SendRigSoundCommand("feed sine 40000 8000")));
  for (DWORD start = GetTickCount(); Recordings().empty() && GetTickCount() - start < 15000;) Sleep(100);
  ASSERT_EQ(Recordings().size(), 1u) << "no recording opened";
  Sleep(500);
  EXPECT_EQ(Pokes(), std::vector<std::string>()) << "handed over while still open";
  ASSERT_NO_FATAL_FAILURE(CloseAndExpectCleanEnd());
  ASSERT_TRUE(IsRigReplyOk(SendRigSoundCommand("feed silence")));
  ASSERT_TRUE(WaitForPokes(1, 5000)) << "the recording the exit closed was not handed over";
  EXPECT_EQ(Pokes(), std::vector<std::string>{PokeOf(Recordings()[0])}) << ListFiles(folder_) << "LOG:\n" << ReadLog();
}

}  // namespace
