/*
 * Exercises the DDE client functions and the probe's DDE commands against a fake server that
 * writes its transactions to a tab-separated log. The FakeServerProcess tests get a child server
 * from SetUp, which waits until it answers. They then run transactions, end the server with
 * CloseServer and only after that read the log and compare it line by line. Other tests let a
 * server run out its own time, run one on a thread, or call a service that does not exist.
 */
#include "tools/probe/probe_lib.h"

#include "tests/probe/test_window.h"

#include <ddeml.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// SERVICE and TOPIC repeat the names written out in SetUp's command line. SERVICE is also the
// caption by which the server's window is found, so the three must change together.
const char SERVICE[] = "Quibra";
const char TOPIC[] = "main";
const DWORD START_TIMEOUT_MS = 15000;
const DWORD DDE_TIMEOUT_MS = 3000;

std::vector<std::string> ReadLines(const std::string& path) {
  // Binary mode keeps a carriage return in the line, so a wrong line ending in the log would fail
  // the comparisons. A file that cannot be opened gives an empty vector, just like an empty file.
  std::ifstream file(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(file, line)) lines.push_back(line);
  return lines;
}

std::string TempPath(const char* name) { return testing::TempDir() + name; }

// The fake server as a process of its own, as the program under test meets it.
class FakeServerProcess : public testing::Test {
 protected:
  void SetUp() override {
    // The tests of this fixture share one log path, so what an earlier test left there must go
    // before the new server starts.
    std::remove(mLogPath.c_str());
    std::string error;
    // The 60 seconds bound the server's life should nobody close it. The reply text and the slow
    // item "late" are what the first test relies on.
    mServer = StartChildProcess(ProbeExeCommand() + " fake-server Quibra main --log " +
                                    QuoteCommandArgument(mLogPath) +
                                    " --seconds 60 --reply \"quibra ready\" --slow late",
                                &error);
    ASSERT_NE(mServer, nullptr) << error;
    // The child handle exists before the server has registered its service, so without this wait
    // the first transaction of a test could come too early.
    ASSERT_TRUE(WaitForDdeServer(SERVICE, TOPIC, START_TIMEOUT_MS, &error)) << error;
  }
  void TearDown() override {
    // TearDown also runs after a failed assertion in SetUp, when there may be no process.
    if (!mServer) return;
    // A wait of 0 only asks whether the process has ended, which is the normal case after
    // CloseServer. Otherwise the test stopped early, and the server is asked to close and then
    // killed after 5 seconds, so that it does not answer the next test under the same service
    // name.
    if (WaitForSingleObject(mServer, 0) != WAIT_OBJECT_0) {
      HWND window = FindWindowByClassAndCaption(FAKE_DDE_SERVER_CLASS, SERVICE, 0);
      if (window) PostMessageA(window, WM_CLOSE, 0, 0);
      if (!WaitForProcessExit(mServer, 5000, nullptr)) TerminateProcess(mServer, 1);
    }
    CloseHandle(mServer);
  }
  // Ends the server the way its README says and returns its exit code.
  DWORD CloseServer() {
    HWND window = FindWindowByClassAndCaption(FAKE_DDE_SERVER_CLASS, SERVICE, 2000);
    EXPECT_NE(window, nullptr);
    PostMessageA(window, WM_CLOSE, 0, 0);
    // The tests expect 0, so 99 makes an exit code that was never filled in show up as a failure.
    DWORD code = 99;
    EXPECT_TRUE(WaitForProcessExit(mServer, 10000, &code));
    return code;
  }
  std::string mLogPath = TempPath("probe_fake_server.log");
  // Owned by the fixture: CloseServer waits on the handle but leaves closing it to TearDown.
  HANDLE mServer = nullptr;
};

// The order of the calls matters, because the log lines are checked by index at the end.
TEST_F(FakeServerProcess, LogsAndAnswersPokeExecuteAndRequest) {
  std::string error, reply;
  ASSERT_TRUE(PokeDdeItem(SERVICE, TOPIC, "openfile", "C:\\rec\\bat call 1.wav", DDE_TIMEOUT_MS, &error))
      << error;
  ASSERT_TRUE(PokeDdeItem(SERVICE, TOPIC, "acqplay", "**", DDE_TIMEOUT_MS, &error)) << error;
  ASSERT_TRUE(ExecuteDdeCommand(SERVICE, TOPIC, "playsub 1.5 3 C:\\a b.wav\r\n", DDE_TIMEOUT_MS, &error))
      << error;
  ASSERT_TRUE(RequestDdeItem(SERVICE, TOPIC, "status", DDE_TIMEOUT_MS, &reply, &error)) << error;
  EXPECT_EQ(reply, "quibra ready");
  // DDE names compare without regard to case.
  ASSERT_TRUE(PokeDdeItem("QUIBRA", "Main", "openfile", "x", DDE_TIMEOUT_MS, &error)) << error;
  // The format the client names is logged.
  ASSERT_TRUE(PokeDdeItem(SERVICE, TOPIC, "openfile", "oem", DDE_TIMEOUT_MS, &error, CF_OEMTEXT)) << error;
  // The slow item is answered after the client's time-out has run out.
  EXPECT_FALSE(PokeDdeItem(SERVICE, TOPIC, "late", "z", 200, &error));
  EXPECT_NE(error.find("time-out"), std::string::npos) << error;
  // Another topic is refused at connection time, so nothing is logged for it.
  EXPECT_FALSE(PokeDdeItem(SERVICE, "other", "openfile", "y", 300, &error));
  EXPECT_NE(error.find("no DDE server answers service \"Quibra\" topic \"other\""), std::string::npos)
      << error;

  EXPECT_EQ(CloseServer(), 0u);
  std::vector<std::string> lines = ReadLines(mLogPath);
  // Seven lines stand for five pokes, one execute and one request. The poke of "late" counts
  // although its client gave up, while the refused topic "other" adds nothing.
  ASSERT_EQ(lines.size(), 7u);
  // The client sends every text with its NUL, so the byte count is the length plus one.
  EXPECT_EQ(lines[0], "POKE\tmain\topenfile\t1\t22\tC:\\rec\\bat call 1.wav");
  EXPECT_EQ(lines[1], "POKE\tmain\tacqplay\t1\t3\t**");
  // For the execute line only the first two fields, the byte count and the text are checked; what
  // stands between them is left open.
  EXPECT_EQ(lines[2].substr(0, 13), "EXECUTE\tmain\t");
  EXPECT_EQ(lines[2].substr(lines[2].rfind('\t')), "\tplaysub 1.5 3 C:\\a b.wav\\x0D\\x0A");
  // Takes the three characters before the last tab. The command has 26 characters with its CR and
  // LF, plus the NUL makes 27; the count is of the bytes sent, not of the longer escaped text in
  // the log.
  EXPECT_EQ(lines[2].substr(lines[2].rfind('\t') - 3, 3), "\t27");
  // A request carries no data, so the count is 0 and the last field is empty, but its tab is still
  // written.
  EXPECT_EQ(lines[3], "REQUEST\tmain\tstatus\t1\t0\t");
  // The client sent the topic as "Main", so the comparison accepts either case.
  EXPECT_STRCASEEQ(lines[4].c_str(), "POKE\tmain\topenfile\t1\t2\tx");
  // The fourth field is the clipboard format: 7 is CF_OEMTEXT, where the lines with 1 used
  // CF_TEXT.
  EXPECT_EQ(lines[5], "POKE\tmain\topenfile\t7\t4\toem");
  EXPECT_EQ(lines[6], "POKE\tmain\tlate\t1\t2\tz");
}

// DDEML demands a callback even from a pure client. The transaction below is synchronous and gives
// its result as a return value, so there is nothing to handle here.
HDDEDATA CALLBACK IgnoreTransactions(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
  return nullptr;
}

// A client that leaves the service empty (DDEML then asks every server) still reaches it.
TEST_F(FakeServerProcess, AnswersAConnectionWithoutAService) {
  // Must be 0 going in: DdeInitializeA takes any other value as an existing instance to initialise
  // again.
  DWORD instance = 0;
  ASSERT_EQ(DdeInitializeA(&instance, IgnoreTransactions, APPCMD_CLIENTONLY, 0), UINT(DMLERR_NO_ERROR));
  HSZ topic = DdeCreateStringHandleA(instance, TOPIC, CP_WINANSI);
  HSZ item = DdeCreateStringHandleA(instance, "openfile", CP_WINANSI);
  HCONV conversation = DdeConnect(instance, nullptr, topic, nullptr);
  EXPECT_NE(conversation, nullptr);
  // The check above is an EXPECT, so a failed connection skips the poke but still reaches the
  // clean-up below.
  if (conversation) {
    char data[] = "C:\\w.wav";
    // sizeof counts the terminator too: 8 characters and the NUL give the 9 in the expected log
    // line.
    EXPECT_NE(DdeClientTransaction(reinterpret_cast<LPBYTE>(data), sizeof data, conversation, item,
                                   CF_TEXT, XTYP_POKE, DDE_TIMEOUT_MS, nullptr),
              nullptr);
    DdeDisconnect(conversation);
  }
  // The string handles belong to the instance, so they are freed before it is uninitialised.
  DdeFreeStringHandle(instance, item);
  DdeFreeStringHandle(instance, topic);
  DdeUninitialize(instance);
  EXPECT_EQ(CloseServer(), 0u);
  EXPECT_EQ(ReadLines(mLogPath), (std::vector<std::string>{"POKE\tmain\topenfile\t1\t9\tC:\\w.wav"}));
}

TEST_F(FakeServerProcess, CommandLineClientTalksToIt) {
  // Output must match as a whole, ErrorStart only as the beginning of the error text.
  struct Case { const char* Arguments; DWORD ExitCode; const char* Output; const char* ErrorStart; };
  const Case cases[] = {
      {"dde-request Quibra main status", 0, "quibra ready\n", ""},
      {"dde-poke Quibra main openfile \"C:\\rec\\x y.wav\"", 0, "", ""},
      {"dde-execute Quibra main \"open now\"", 0, "", ""},
      {"wait-dde Quibra main --timeout 2000", 0, "", ""},
      {"dde-poke NoSuchProbeService main item data --timeout 200", 1, "",
       "probe: no DDE server answers service \"NoSuchProbeService\" topic \"main\"\n"},
      {"dde-request Quibra main", 2, "", "probe: usage: probe dde-request"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Arguments);
    std::string output, errors, error;
    DWORD code = 99;
    ASSERT_TRUE(RunChildProcess(ProbeExeCommand() + " " + c.Arguments, 20000, &output, &errors,
                                &code, &error))
        << error;
    EXPECT_EQ(code, c.ExitCode) << errors;
    EXPECT_EQ(output, c.Output);
    // rfind with position 0 tests for a prefix. An empty ErrorStart matches any text, so the
    // successful cases do not check what was written to the error stream.
    EXPECT_EQ(errors.rfind(c.ErrorStart, 0), 0u) << errors;
  }
  EXPECT_EQ(CloseServer(), 0u);
  std::vector<std::string> lines = ReadLines(mLogPath);
  // Six commands leave three lines: waiting for the server, calling an unknown service and a usage
  // error log nothing.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "REQUEST\tmain\tstatus\t1\t0\t");
  EXPECT_EQ(lines[1], "POKE\tmain\topenfile\t1\t15\tC:\\rec\\x y.wav");
  EXPECT_EQ(lines[2].substr(lines[2].rfind('\t')), "\topen now");
}

TEST(FakeServer, EndsAfterItsSecondsWithExitCodeZero) {
  std::string log = TempPath("probe_fake_seconds.log"), error;
  HANDLE server = StartChildProcess(
      ProbeExeCommand() + " fake-server ProbeShortLived main --seconds 0.5 --log " + QuoteCommandArgument(log),
      &error);
  ASSERT_NE(server, nullptr) << error;
  DWORD code = 99;
  // Nobody closes this server, so its half second has to end it; the 15 seconds only leave room
  // for a slow start.
  EXPECT_TRUE(WaitForProcessExit(server, 15000, &code));
  EXPECT_EQ(code, 0u);
  CloseHandle(server);
  EXPECT_TRUE(ReadLines(log).empty());
}

TEST(DdeClient, FailsQuicklyWhenNoServerRuns) {
  // The preset texts show which outputs a failed call touches: the reply stays as it was, the
  // error is replaced.
  std::string error = "unchanged", reply = "unchanged";
  DWORD start = GetTickCount();
  EXPECT_FALSE(RequestDdeItem("NoSuchProbeService", TOPIC, "play", 300, &reply, &error));
  // The unsigned difference stays right when the tick count wraps round. The limit is ten times
  // the time-out given, to allow for a busy machine.
  EXPECT_LT(GetTickCount() - start, 3000u);
  EXPECT_EQ(reply, "unchanged");
  EXPECT_EQ(error, "no DDE server answers service \"NoSuchProbeService\" topic \"main\"");
  EXPECT_FALSE(ExecuteDdeCommand("NoSuchProbeService", TOPIC, "start", 0, &error));
  EXPECT_FALSE(WaitForDdeServer("NoSuchProbeService", TOPIC, 0, &error));
}

// In one process the server runs on a thread and ends when told to.
TEST(FakeServer, RunsOnAThreadUntilStopped) {
  FakeDdeServerOptions options;
  options.Service = "ProbeThreadServer";
  options.Topic = "main";
  options.LogPath = TempPath("probe_fake_thread.log");
  std::atomic<bool> stop{false};
  options.Stop = &stop;
  bool served = false;
  std::string serverError;
  // The thread works on the locals above by reference, so it must be joined before they go out of
  // scope.
  std::thread server([&] { served = RunFakeDdeServer(options, &serverError); });
  std::string error;
  // The server may still be starting when this call is made, so the time-out has to cover the
  // start as well. A failure must not return from the test here, because destroying a thread that
  // was not joined ends the program; hence EXPECT.
  EXPECT_TRUE(PokeDdeItem("ProbeThreadServer", "main", "handshake", "C:\\r.wav", DDE_TIMEOUT_MS, &error))
      << error;
  stop = true;
  server.join();
  // served and serverError are plain variables written by the server thread, so they are read only
  // after the join.
  EXPECT_TRUE(served) << serverError;
  std::vector<std::string> lines = ReadLines(options.LogPath);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "POKE\tmain\thandshake\t1\t9\tC:\\r.wav");
}

}  // namespace
