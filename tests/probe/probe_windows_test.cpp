/*
 * Checks the probe's window functions twice: by direct calls and through the command line of a
 * child process. Both work on one test window per suite, whose texts, control IDs and counters are
 * known, and posted messages and clicks are seen through atomics that the window's thread updates.
 * Further tests cover message names, escaping, argument quoting and the exit codes, and need no
 * window of their own.
 */
#include "tools/probe/probe_lib.h"

#include "tests/probe/test_window.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const DWORD CLI_TIMEOUT_MS = 20000;

class ProbeWindows : public testing::Test {
 protected:
  static void SetUpTestSuite() { gWindow = StartTestWindow(); }
  static void TearDownTestSuite() { StopTestWindow(); }
  void SetUp() override { ASSERT_NE(gWindow, nullptr) << "the test window did not open"; }
  static HWND gWindow;
};
HWND ProbeWindows::gWindow = nullptr;

// ExitCode starts at 99, which no test here expects, so a run that never finished cannot pass for
// a result.
struct CliRun {
  DWORD ExitCode = 99;
  std::string Output;
  std::string Errors;
};

CliRun RunProbe(const std::string& arguments) {
  CliRun run;
  std::string error;
  // A child that cannot be run is recorded as a failure, but the caller still gets a CliRun and
  // goes on with its own checks.
  EXPECT_TRUE(RunChildProcess(ProbeExeCommand() + " " + arguments, CLI_TIMEOUT_MS, &run.Output,
                              &run.Errors, &run.ExitCode, &error))
      << error;
  return run;
}

// Writes a handle the way wait-window prints it and --hwnd reads it, such as 0x1A2B. The longest
// text, 16 digits with prefix and NUL, takes 19 of the 32 bytes.
std::string HandleText(HWND window) {
  char text[32];
  snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(UINT_PTR(window)));
  return text;
}

// Polls every 10 ms for exactly the wanted value; a counter that jumps past it between two looks
// runs into the time-out.
bool WaitUntil(const std::atomic<int>& value, int wanted, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  while (value.load() != wanted) {
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(10);
  }
  return true;
}

TEST_F(ProbeWindows, FindsTheWindowByClassCaptionOrBoth) {
  EXPECT_EQ(FindWindowByClassAndCaption(TEST_WINDOW_CLASS, TEST_WINDOW_CAPTION, 0), gWindow);
  EXPECT_EQ(FindWindowByClassAndCaption(TEST_WINDOW_CLASS, nullptr, 0), gWindow);
  EXPECT_EQ(FindWindowByClassAndCaption(nullptr, TEST_WINDOW_CAPTION, 0), gWindow);
  // A wrong caption of the right class is no match; the wait lasts about the time-out.
  DWORD start = GetTickCount();
  EXPECT_EQ(FindWindowByClassAndCaption(TEST_WINDOW_CLASS, "Other caption", 300), nullptr);
  DWORD waited = GetTickCount() - start;
  // The lower limit is 20 ms under the time-out because the tick count advances in coarse steps.
  EXPECT_GE(waited, 280u);
  EXPECT_LT(waited, 2000u);
}

TEST_F(ProbeWindows, ReadsCaptionAndEveryChildText) {
  EXPECT_EQ(GetWindowCaption(gWindow), TEST_WINDOW_CAPTION);
  std::vector<ChildText> children = ListChildTexts(gWindow);
  // The list is compared by index, so the children must come in the order in which the window
  // created them: static, button, edit.
  ASSERT_EQ(children.size(), 3u);
  struct Expected { int Id; const char* ClassName; const char* Text; };
  const Expected expected[] = {{TEST_STATIC_ID, "Static", TEST_STATIC_TEXT},
                               {TEST_BUTTON_ID, "Button", TEST_BUTTON_TEXT},
                               {TEST_EDIT_ID, "Edit", TEST_EDIT_TEXT}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(children[i].Id, expected[i].Id);
    EXPECT_STRCASEEQ(children[i].ClassName.c_str(), expected[i].ClassName);
    EXPECT_EQ(children[i].Text, expected[i].Text);
    EXPECT_EQ(GetDlgItem(gWindow, expected[i].Id), children[i].Window);
  }
}

TEST_F(ProbeWindows, SendsPostsAndClicks) {
  LRESULT result = 0;
  ASSERT_TRUE(SendWindowMessage(gWindow, TEST_SUM_MESSAGE, 7, 42, 2000, &result));
  // The window answers wParam * 1000 + lParam, here 7 * 1000 + 42.
  EXPECT_EQ(result, 7042);
  // A posted message brings no result back, so its arrival shows in gTestPostedValue. The message
  // sent before left 42 there, so 4711 can only come from this one.
  ASSERT_TRUE(PostWindowMessage(gWindow, TEST_SUM_MESSAGE, 0, 4711));
  EXPECT_TRUE(WaitUntil(gTestPostedValue, 4711, 2000));

  // Other tests click the same button, so the count is compared with its value before the click,
  // not with a fixed number.
  int clicksBefore = gTestButtonClicks;
  ASSERT_TRUE(ClickDialogControl(gWindow, TEST_BUTTON_ID));
  EXPECT_TRUE(WaitUntil(gTestButtonClicks, clicksBefore + 1, 2000));
  EXPECT_FALSE(ClickDialogControl(gWindow, 999));  // no such control: nothing is sent
}

TEST(ProbeMessageNames, ReadsNumbersNamesAndOffsets) {
  struct Case { const char* Text; bool Valid; UINT Message; };
  // Names are read in either case and may carry a decimal or hexadecimal offset: WM_APP+0x10 is
  // WM_APP + 16. A plus sign without a number, trailing letters, a negative number and an empty
  // text are refused.
  const Case cases[] = {
      {"16", true, 16},           {"0x111", true, WM_COMMAND}, {"WM_CLOSE", true, WM_CLOSE},
      {"wm_keydown", true, WM_KEYDOWN}, {"WM_USER+5", true, WM_USER + 5},
      {"WM_APP+0x10", true, WM_APP + 16}, {"BM_CLICK", true, BM_CLICK},
      {"WM_USER+", false, 0},     {"WM_CLOSEX", false, 0},     {"", false, 0},
      {"-1", false, 0},           {"12abc", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    // Checked only for valid texts; what a refused text leaves in it is not laid down here.
    UINT message = 0xDEAD;
    EXPECT_EQ(ParseMessageName(c.Text, &message), c.Valid);
    if (c.Valid) {
      EXPECT_EQ(message, c.Message);
    }
  }
}

TEST(ProbeText, EscapesControlCharactersOnly) {
  EXPECT_EQ(EscapeControlCharacters("a\r\nb\tc"), "a\\x0D\\x0Ab\\x09c");
  // Backslashes are not doubled, so paths stay readable in the output.
  EXPECT_EQ(EscapeControlCharacters("C:\\rec\\bat 1.wav"), "C:\\rec\\bat 1.wav");
}

TEST(ProbeProcesses, QuotesArgumentsTheWayTheRuntimeSplitsThem) {
  struct Case { const char* Argument; const char* Quoted; };
  // Quotes are added only for an empty text, a blank or a quote. In "C:\a b\" a single final
  // backslash would escape the closing quote, and the argument would run on into the next one.
  const Case cases[] = {
      {"plain", "plain"},
      {"", "\"\""},
      {"with blank", "\"with blank\""},
      {"C:\\a b\\", "\"C:\\a b\\\\\""},        // a trailing backslash is doubled before the quote
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\no\\blanks", "C:\\no\\blanks"},    // backslashes elsewhere stay single
  };
  for (const Case& c : cases) EXPECT_EQ(QuoteCommandArgument(c.Argument), c.Quoted);
}

// probe.exe reads this process's window while its thread pumps messages.
TEST_F(ProbeWindows, CommandLineReadsTheWindowFromAnotherProcess) {
  std::string byClass = std::string("--class ") + TEST_WINDOW_CLASS;
  CliRun found = RunProbe("wait-window " + byClass + " --title " +
                          QuoteCommandArgument(TEST_WINDOW_CAPTION) + " --timeout 2000");
  EXPECT_EQ(found.ExitCode, 0u) << found.Errors;
  // wait-window prints the handle it found, in the form that the --hwnd commands below take.
  EXPECT_EQ(found.Output, HandleText(gWindow) + "\n");

  CliRun caption = RunProbe("caption --hwnd " + HandleText(gWindow));
  EXPECT_EQ(caption.ExitCode, 0u) << caption.Errors;
  EXPECT_EQ(caption.Output, std::string(TEST_WINDOW_CAPTION) + "\n");

  CliRun children = RunProbe("children " + byClass);
  EXPECT_EQ(children.ExitCode, 0u) << children.Errors;
  // Each child takes one line of ID, class and text. The line break inside the edit control comes
  // out escaped, otherwise it would split that entry.
  EXPECT_EQ(children.Output,
            "101\tStatic\tLevel: -12 dB\n102\tButton\tStart\n103\tEdit\tline one\\x0D\\x0Aline two\n");

  CliRun sent = RunProbe("send " + byClass + " WM_USER+1 3 -5");
  EXPECT_EQ(sent.ExitCode, 0u) << sent.Errors;
  // 3 * 1000 - 5 = 2995, so the negative lParam reached the other process with its sign.
  EXPECT_EQ(sent.Output, "2995\n");

  int clicksBefore = gTestButtonClicks;
  CliRun clicked = RunProbe("click --hwnd " + HandleText(gWindow) + " --id 102");
  EXPECT_EQ(clicked.ExitCode, 0u) << clicked.Errors;
  // The button's handler runs on the window's thread, so the test waits for the count instead of
  // reading it at once.
  EXPECT_TRUE(WaitUntil(gTestButtonClicks, clicksBefore + 1, 2000));
}

TEST_F(ProbeWindows, CommandLineExitCodesTellFailuresFromUsageErrors) {
  struct Case { const char* Arguments; DWORD ExitCode; const char* ErrorStart; };
  // Code 1 means the command was understood but its target was missing; code 2 means the command
  // line itself was wrong. The click case stops at "0x" because the handle differs from run to
  // run.
  const Case cases[] = {
      {"wait-window --class NoSuchProbeClass --timeout 200", 1, "probe: no window of class \"NoSuchProbeClass\""},
      {"caption --hwnd 0x1234567", 1, "probe: no window 0x1234567"},
      {"click --class ProbeTestWindow --id 999", 1, "probe: window 0x"},
      {"post --class ProbeTestWindow WM_BOGUS 0 0", 2, "probe: unknown message \"WM_BOGUS\""},
      {"post --class ProbeTestWindow WM_CLOSE 0", 2, "probe: usage: probe post"},
      {"caption", 2, "probe: give --class C"},
      {"caption --class X --colour red", 2, "probe: caption has no option --colour"},
      {"wait-window --class X --timeout soon", 2, "probe: --timeout wants milliseconds"},
      {"frobnicate", 2, "probe: unknown command \"frobnicate\""},
      {"", 2, "probe: no command given"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Arguments);
    CliRun run = RunProbe(c.Arguments);
    EXPECT_EQ(run.ExitCode, c.ExitCode);
    EXPECT_EQ(run.Errors.rfind(c.ErrorStart, 0), 0u) << run.Errors;
    // The first line break must also be the last character, which means exactly one line. For an
    // empty text both sides would be equal too, but the prefix check above has already failed
    // then.
    EXPECT_EQ(run.Errors.find('\n'), run.Errors.size() - 1) << "one line: " << run.Errors;
    EXPECT_EQ(run.Output, "");
  }
}

}  // namespace
