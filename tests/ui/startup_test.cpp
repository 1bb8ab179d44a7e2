// Starts the built program under test in a folder of its own (with a "path.txt" that keeps its
// data and configuration folders there) and watches its windows from outside.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/rig/rig_support.h"
#include "tests/support/blank_sections.h"

namespace {

constexpr char kMainClass[] = "TolWClassP_DEVE";
constexpr char kStatusClass[] = "TolStatus";
constexpr char kTitle[] = "Quorvel-TOLVANE NI-DAQmx multichannel";
constexpr char kPresetCaption[] = "Select one of the configuration presets below";
// Modeless: open while the program runs, so not a dialog that holds the start.
constexpr char kPlaylistCaption[] = "Quorvel-TOLVANE Playlist";
constexpr char kQuestionCaption[] = "Quorvel TOLVANE";
constexpr char kQuestionText[] =
    "The Quorvel TOLVANE is alreayd running. Do you really want to launch a second instance of "
    "the software?";
constexpr DWORD kTimeoutMs = 30000;

enum Answer { ANSWER_YES, ANSWER_NO };

std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of('\\') + 1); }

std::string BuiltProgramPath() {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, sizeof self);
  // build/<os>/tests/ui/startup_tests.exe -> build/<os>/ui/tolvane32.exe
  return FolderOf(self) + "..\\..\\ui\\tolvane32.exe";
}

std::string GetCaption(HWND window) {
  char text[4096] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

std::string GetClass(HWND window) {
  char name[256] = "";
  GetClassNameA(window, name, sizeof name);
  return name;
}

bool MutexExists(int instance) {
  char name[64];
  std::snprintf(name, sizeof name, "TOLVANEInstance_DEVE#%d", instance);
  HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, name);
  if (mutex) CloseHandle(mutex);
  return mutex != nullptr;
}

void DeleteTree(const std::string& folder) {
  std::error_code error;
  std::filesystem::remove_all(folder, error);
}

struct Program {
  PROCESS_INFORMATION Info{};
  HWND Window = nullptr;
  std::string QuestionText;  // text of the second-instance question, when it was asked
  std::string Seen;          // the dialogs met and how the process ended, for failure messages
  std::vector<HWND> Answered;  // dialogs already answered: each gets one answer only
};

// What the window search saw of one process.
struct WindowSearch {
  DWORD ProcessId;
  Answer QuestionAnswer;
  HWND Main = nullptr;
  bool DialogOpen = false;
  std::string* QuestionText;
  std::string* Seen;
  std::vector<HWND>* Answered;
};

BOOL CALLBACK InspectWindow(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<WindowSearch*>(parameter);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  if (processId != search->ProcessId) return TRUE;
  std::string className = GetClass(window);
  std::string caption = GetCaption(window);
  if (className == kMainClass) {
    search->Main = window;
  } else if (className == "#32770" && IsWindowVisible(window) && caption != kPlaylistCaption) {
    search->DialogOpen = true;
    std::string texts = caption;
    HWND child = nullptr;
    while ((child = FindWindowExA(window, child, "Static", nullptr))) texts += " | " + GetCaption(child);
    if (search->Seen->find(texts) == std::string::npos) *search->Seen += "[" + texts + "] ";
    // A second answer posted while the first is still on its way would stay queued and end the
    // next dialog of the process.
    std::vector<HWND>& answered = *search->Answered;
    if (std::find(answered.begin(), answered.end(), window) != answered.end()) return TRUE;
    if (caption == kPresetCaption || caption == kQuestionCaption) answered.push_back(window);
    if (caption == kPresetCaption) {
      PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    } else if (caption == kQuestionCaption) {
      HWND text = nullptr;
      while ((text = FindWindowExA(window, text, "Static", nullptr)))
        if (!GetCaption(text).empty()) *search->QuestionText = GetCaption(text);
      PostMessageA(window, WM_COMMAND, search->QuestionAnswer == ANSWER_YES ? IDYES : IDNO, 0);
    }
  }
  return TRUE;
}

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A copy running elsewhere would hold instance number 1.
    if (MutexExists(1)) GTEST_SKIP() << "another copy of the program is running";
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    static int runs;
    folder_ = std::string(temp) + "tolvane_startup_" + std::to_string(GetCurrentProcessId()) + "_" +
              std::to_string(++runs) + "\\";
    CreateDirectoryA(folder_.c_str(), nullptr);
    program_ = folder_ + "tolvane32.exe";
    ASSERT_TRUE(CopyFileA(BuiltProgramPath().c_str(), program_.c_str(), FALSE))
        << "cannot copy " << BuiltProgramPath();
    dataBase_ = folder_ + "data";
    CreateDirectoryA(dataBase_.c_str(), nullptr);
    WriteFile(folder_ + "path.txt", dataBase_);  // no line break: the whole text is the path
  }

  void TearDown() override {
    for (Program* p : started_) {
      if (WaitForSingleObject(p->Info.hProcess, 0) == WAIT_TIMEOUT)
        TerminateProcess(p->Info.hProcess, 1);
      WaitForSingleObject(p->Info.hProcess, kTimeoutMs);
      CloseHandle(p->Info.hProcess);
      CloseHandle(p->Info.hThread);
      delete p;
    }
    started_.clear();
    if (!folder_.empty()) DeleteTree(folder_);
  }

  static void WriteFile(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }

  std::string ConfigFolder(const char* dataFolderName) const {
    return dataBase_ + "\\Quorvel Bioacoustics\\Configurations\\" + dataFolderName + "\\";
  }

  // This build's configuration folder below the data folder, made.
  std::string MakeConfigFolder() const {
    const std::string folder = ConfigFolder("TOLVANE_DEVE");
    CreateDirectoryA((dataBase_ + "\\Quorvel Bioacoustics").c_str(), nullptr);
    CreateDirectoryA((dataBase_ + "\\Quorvel Bioacoustics\\Configurations").c_str(), nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
  }

  // Starts the program and waits until its main window is shown and no dialog of it is open;
  // a preset chooser is dismissed, the second-instance question answered. With askExpected
  // the program is settled only once the question was seen (it comes last in the start-up).
  Program* Start(const std::string& arguments, bool askExpected = false,
                 Answer answer = ANSWER_YES) {
    auto* p = new Program;
    started_.push_back(p);
    EXPECT_TRUE(StartTestProcess(program_, "\"" + program_ + "\" " + arguments, folder_, &p->Info));
    if (!p->Info.hProcess) return p;
    DWORD start = GetTickCount();
    int quietLooks = 0;
    while (GetTickCount() - start < kTimeoutMs) {
      WindowSearch search{p->Info.dwProcessId, answer,   nullptr,
                          false,              &p->QuestionText, &p->Seen,
                          &p->Answered};
      EnumWindows(InspectWindow, reinterpret_cast<LPARAM>(&search));
      if (search.Main) p->Window = search.Main;
      bool ended = WaitForSingleObject(p->Info.hProcess, 0) == WAIT_OBJECT_0;
      if (ended) {
        DWORD code = 0;
        GetExitCodeProcess(p->Info.hProcess, &code);
        p->Seen += "ended with " + std::to_string(code) + " after " + std::to_string(GetTickCount() - start) + " ms";
        return p;
      }
      bool quiet = search.Main && IsWindowVisible(search.Main) && IsWindowEnabled(search.Main) &&
                   !search.DialogOpen && WaitForInputIdle(p->Info.hProcess, 0) == 0;
      quietLooks = quiet ? quietLooks + 1 : 0;
      // Settled when several looks over half a second find the same quiet state.
      if (quietLooks >= 10 && (!askExpected || !p->QuestionText.empty())) return p;
      Sleep(50);
    }
    ADD_FAILURE() << "the program did not settle: " << arguments << "; " << p->Seen;
    return p;
  }

  static DWORD WaitForExit(Program* p) {
    EXPECT_EQ(WaitForSingleObject(p->Info.hProcess, kTimeoutMs), WAIT_OBJECT_0);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(p->Info.hProcess, &code);
    return code;
  }

  std::string folder_;
  std::string program_;
  std::string dataBase_;
  std::vector<Program*> started_;
};

TEST_F(StartupTest, FirstInstanceShowsItsTitleWindowsAndMutex) {
  Program* p = Start("");
  ASSERT_NE(p->Window, nullptr);
  EXPECT_EQ(GetCaption(p->Window), std::string(kTitle) + " (TOLVANE.INI)");
  RECT frame;
  GetWindowRect(p->Window, &frame);
  EXPECT_EQ(frame.right - frame.left, 515);
  EXPECT_EQ(frame.bottom - frame.top, 260);
  // The status bar sits along the bottom of the client area.
  HWND status = FindWindowExA(p->Window, nullptr, kStatusClass, nullptr);
  ASSERT_NE(status, nullptr);
  EXPECT_TRUE(IsWindowVisible(status));
  RECT client, bar;
  GetClientRect(p->Window, &client);
  GetWindowRect(status, &bar);
  MapWindowPoints(nullptr, p->Window, reinterpret_cast<POINT*>(&bar), 2);
  EXPECT_EQ(bar.bottom - bar.top, 16);
  EXPECT_EQ(bar.bottom, client.bottom);
  EXPECT_EQ(bar.right - bar.left, client.right);
  EXPECT_TRUE(MutexExists(1));
  EXPECT_FALSE(MutexExists(2));
  // The configuration folder was made level by level below the folder that path.txt names.
  EXPECT_NE(GetFileAttributesA(ConfigFolder("TOLVANE_DEVE").c_str()), INVALID_FILE_ATTRIBUTES);

  PostMessageA(p->Window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForExit(p), 0u);
  EXPECT_FALSE(IsWindow(p->Window));
  EXPECT_FALSE(MutexExists(1));
}

TEST_F(StartupTest, ExitCommandEndsTheProgramWithCodeZero) {
  Program* p = Start("");
  ASSERT_NE(p->Window, nullptr);
  PostMessageA(p->Window, WM_COMMAND, 258, 0);
  EXPECT_EQ(WaitForExit(p), 0u);
  EXPECT_FALSE(IsWindow(p->Window));
  EXPECT_FALSE(MutexExists(1));
}

TEST_F(StartupTest, SecondInstanceAsksAndAppendsItsNumber) {
  Program* first = Start("");
  ASSERT_NE(first->Window, nullptr);
  EXPECT_TRUE(first->QuestionText.empty());  // the first copy never asks
  Program* second = Start("", true, ANSWER_YES);
  ASSERT_NE(second->Window, nullptr);
  EXPECT_EQ(second->QuestionText, kQuestionText) << second->Seen;
  EXPECT_EQ(GetCaption(second->Window), std::string(kTitle) + " #2  (TOLVANE.INI)");
  EXPECT_TRUE(MutexExists(2));
  EXPECT_NE(GetFileAttributesA(ConfigFolder("TOLVANE_DEVE_2").c_str()), INVALID_FILE_ATTRIBUTES);

  PostMessageA(second->Window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForExit(second), 0u);
  EXPECT_FALSE(MutexExists(2));
  EXPECT_TRUE(MutexExists(1));
  EXPECT_EQ(GetCaption(first->Window), std::string(kTitle) + " (TOLVANE.INI)");
  PostMessageA(first->Window, WM_COMMAND, 258, 0);
  EXPECT_EQ(WaitForExit(first), 0u);
}

TEST_F(StartupTest, SecondInstanceAnsweredNoEndsCleanly) {
  Program* first = Start("");
  ASSERT_NE(first->Window, nullptr);
  Program* second = Start("", true, ANSWER_NO);
  EXPECT_EQ(second->QuestionText, kQuestionText) << second->Seen;
  EXPECT_EQ(WaitForExit(second), 0u);
  EXPECT_FALSE(IsWindow(second->Window));
  EXPECT_FALSE(MutexExists(2));
  // The first copy runs on untouched.
  EXPECT_TRUE(IsWindow(first->Window));
  EXPECT_TRUE(IsWindowEnabled(first->Window));
  PostMessageA(first->Window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForExit(first), 0u);
}

TEST_F(StartupTest, InstanceNumberIsFreeAgainWhenItsProgramEnds) {
  Program* first = Start("");
  Program* second = Start("", true, ANSWER_YES);
  ASSERT_NE(second->Window, nullptr);
  PostMessageA(first->Window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForExit(first), 0u);
  // Number 1 is free although the second copy saw its mutex when it started.
  EXPECT_FALSE(MutexExists(1));
  Program* third = Start("");
  ASSERT_NE(third->Window, nullptr);
  EXPECT_TRUE(third->QuestionText.empty());
  EXPECT_EQ(GetCaption(third->Window), std::string(kTitle) + " (TOLVANE.INI)");
  PostMessageA(third->Window, WM_CLOSE, 0, 0);
  PostMessageA(second->Window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForExit(third), 0u);
  EXPECT_EQ(WaitForExit(second), 0u);
}

TEST_F(StartupTest, CommandLineChoosesTheConfigurationShownInTheCaption) {
  const struct {
    const char* Arguments;
    const char* MakerConfigFile;  // [tolvane] config_file of QUORVEL.CFG, or none
    const char* ShownFile;
  } cases[] = {
      {"/CFG=bats.ini", nullptr, "bats.ini"},
      {"/CFG_bats.ini rec.wav", nullptr, "bats.ini"},
      {"/cfg=bats.ini", nullptr, "TOLVANE.INI"},
      // Bare options and options with only their separator are ignored, without harm.
      {"/CFG", nullptr, "TOLVANE.INI"},
      {"/CFG= /DIR /DIR= /DAT /AUT", nullptr, "TOLVANE.INI"},
      {"", "D:\\setups\\field.ini", "field.ini"},
      {"/CFG=bats.ini", "D:\\setups\\field.ini", "bats.ini"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Arguments);
    std::string makerFile = ConfigFolder("TOLVANE_DEVE") + "QUORVEL.CFG";
    DeleteFileA(makerFile.c_str());
    if (c.MakerConfigFile) {
      MakeConfigFolder();
      WriteFile(makerFile, std::string("[tolvane]\r\nconfig_file=") + c.MakerConfigFile + "\r\n");
    }
    Program* p = Start(c.Arguments);
    ASSERT_NE(p->Window, nullptr);
    EXPECT_EQ(GetCaption(p->Window), std::string(kTitle) + " (" + c.ShownFile + ")");
    PostMessageA(p->Window, WM_COMMAND, 258, 0);
    EXPECT_EQ(WaitForExit(p), 0u);
  }
}

TEST_F(StartupTest, ConfigurationFileIsLoadedAndSavedBackAtCloseAsTheSaveModeSays) {
  const struct {
    const char* SystemSection;  // [system] of QUORVEL.CFG before the start
    bool Saved;
    const char* Exit;
    const char* Prompt;
  } cases[] = {
      {"", true, "1", "0"},              // automatic save by default
      {"exit=0\r\n", false, "0", "0"},  // neither item checked: only QUORVEL.CFG is written
  };
  std::string folder = MakeConfigFolder();
  std::string config = folder + "bats.ini";
  std::string maker = folder + "QUORVEL.CFG";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.SystemSection);
    // bconfigured 1: no preset chooser; the channel name shows the file was read.
    WriteFile(config, "[Info]\r\ntype=TOLVANE\r\n[Configuration]\r\nbconfigured=1\r\nname0=bats\r\n");
    WriteFile(maker, std::string("[system]\r\n") + c.SystemSection);
    Program* p = Start("/CFG=bats.ini");
    ASSERT_NE(p->Window, nullptr);
    EXPECT_EQ(GetCaption(p->Window), std::string(kTitle) + " (bats.ini)");
    PostMessageA(p->Window, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForExit(p), 0u);

    char text[2048];
    GetPrivateProfileStringA("Info", "configfilename", "", text, sizeof text, config.c_str());
    EXPECT_EQ(std::string(text).empty(), !c.Saved);
    GetPrivateProfileStringA("Configuration", "name0", "", text, sizeof text, config.c_str());
    EXPECT_STREQ(text, "bats");
    GetPrivateProfileStringA("tolvane", "config_file", "", text, sizeof text, maker.c_str());
    EXPECT_EQ(lstrcmpiA(text, config.c_str()), 0) << text;
    GetPrivateProfileStringA("system", "exit", "", text, sizeof text, maker.c_str());
    EXPECT_STREQ(text, c.Exit);
    GetPrivateProfileStringA("system", "prompt", "", text, sizeof text, maker.c_str());
    EXPECT_STREQ(text, c.Prompt);
  }
}

// Waits for a message box of the program with that caption, returns its text and answers OK.
std::string AnswerMessageBox(const Program* p, const char* caption) {
  DWORD start = GetTickCount();
  while (GetTickCount() - start < kTimeoutMs) {
    struct Search {
      DWORD ProcessId;
      const char* Caption;
      HWND Found;
    } search{p->Info.dwProcessId, caption, nullptr};
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
          auto* s = reinterpret_cast<Search*>(parameter);
          DWORD processId = 0;
          GetWindowThreadProcessId(window, &processId);
          if (processId == s->ProcessId && GetClass(window) == "#32770" && IsWindowVisible(window) &&
              GetCaption(window) == s->Caption)
            s->Found = window;
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.Found) {
      std::string text;
      HWND child = nullptr;
      while ((child = FindWindowExA(search.Found, child, "Static", nullptr)))
        if (!GetCaption(child).empty()) text = GetCaption(child);
      PostMessageA(search.Found, WM_COMMAND, IDOK, 0);
      return text;
    }
    if (WaitForSingleObject(p->Info.hProcess, 0) == WAIT_OBJECT_0) return "";
    Sleep(50);
  }
  return "";
}

std::string ReadWholeFile(const std::string& path) {
  std::string text;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return "<missing>";
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
  std::fclose(file);
  return text;
}

// Switches of Settings > Options saved, then Monitoring > Autostart switched on and off, each
// writing its key at once: at the next start the switches are still on, and the file holds
// each section once, under the name the saver writes (Windows' own writer drops the blank at
// the end of four of them). Nothing is saved at exit here, so only the file as the commands
// left it reaches the next start.
TEST_F(StartupTest, SwitchesSavedBeforeTheAutostartCommandsAreReadAtTheNextStart) {
  const std::string folder = MakeConfigFolder();
  const std::string config = folder + "N\xE4" "chte.ini";
  WriteFile(config,
            "[Info]\r\ntype=TOLVANE\r\n[Configuration]\r\nbconfigured=1\r\nname0=bats\r\n"
            "[WLZHIgnoreGetOverlappedError ]\r\nenable=1\r\n");
  WriteFile(folder + "QUORVEL.CFG", "[system]\r\nexit=0\r\n");
  const std::string arguments = "/CFG=N\xE4" "chte.ini";

  Program* first = Start(arguments);
  ASSERT_NE(first->Window, nullptr) << first->Seen;
  auto command = [&](Program* p, WPARAM id) {
    DWORD_PTR result = 0;
    EXPECT_TRUE(SendMessageTimeoutA(p->Window, WM_COMMAND, id, 0, SMTO_ABORTIFHUNG, kTimeoutMs, &result)) << id;
  };
  // Sound cards, virtual decimation devices, one file size per channel; Save; Autostart twice.
  for (WPARAM id : {167, 290, 291, 159, 128, 128}) command(first, id);
  EXPECT_TRUE(KeepsBlankSections(config)) << "after the Autostart commands";
  char value[16];
  GetPrivateProfileStringA("Configuration", "bAutoStart", "", value, sizeof value, config.c_str());
  EXPECT_STREQ(value, "0");
  PostMessageA(first->Window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForExit(first), 0u);

  // What the next start read, its Save shows.
  Program* second = Start(arguments);
  ASSERT_NE(second->Window, nullptr) << second->Seen;
  command(second, 159);
  PostMessageA(second->Window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForExit(second), 0u);
  EXPECT_TRUE(KeepsBlankSections(config)) << "after the next start's Save";
}

// The defaults are made once the program and configuration folders are known: the saved
// configuration names the class file and the test signal by their full paths.
TEST_F(StartupTest, DefaultsNameTheirFilesByFullPaths) {
  Program* p = Start("");
  ASSERT_NE(p->Window, nullptr);
  PostMessageA(p->Window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForExit(p), 0u);
  const std::string config = ConfigFolder("TOLVANE_DEVE") + "TOLVANE.INI";
  char text[2048];
  GetPrivateProfileStringA("CallSettings", "classsettingsfile", "", text, sizeof text, config.c_str());
  EXPECT_EQ(lstrcmpiA(text, (ConfigFolder("TOLVANE_DEVE") + "call_classes.cli").c_str()), 0) << text;
  GetPrivateProfileStringA("Configuration", "TestSignal_filename", "", text, sizeof text, config.c_str());
  EXPECT_EQ(lstrcmpiA(text, (folder_ + "messages\\testsignal20kHz.wav").c_str()), 0) << text;
}

// A configuration file that start-up did not read keeps what it holds: the save at exit does
// not write this run's defaults over it, and says so.
TEST_F(StartupTest, ConfigurationThatWasNotReadIsNotOverwrittenAtExit) {
  const struct {
    const char* Arguments;
    const char* Content;  // of TOLVANE.INI
  } cases[] = {
      // Hand-written, without [Info] type: refused silently.
      {"", "[Configuration]\r\nbconfigured=1\r\nname0=bats\r\nfftlength=1024\r\n"},
      // "/CFG" names a file that is not there: the defaults stay, TOLVANE.INI was not read.
      {"/CFG=gone.ini", "[Info]\r\ntype=TOLVANE\r\n[Configuration]\r\nbconfigured=1\r\nname3=Pond\r\n"},
  };
  const std::string folder = MakeConfigFolder();
  const std::string config = folder + "TOLVANE.INI";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Arguments);
    WriteFile(config, c.Content);
    DeleteFileA((folder + "QUORVEL.CFG").c_str());
    Program* p = Start(c.Arguments);
    ASSERT_NE(p->Window, nullptr);
    PostMessageA(p->Window, WM_CLOSE, 0, 0);
    const std::string message = AnswerMessageBox(p, kTitle);
    EXPECT_NE(message.find("TOLVANE.INI was not read at start"), std::string::npos) << message;
    EXPECT_EQ(WaitForExit(p), 0u);
    EXPECT_EQ(ReadWholeFile(config), c.Content);
  }
}

// Every LOG below the folder.
std::vector<std::filesystem::path> LogFiles(const std::string& folder) {
  std::vector<std::filesystem::path> logs;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    if (it->path().extension() == ".log") logs.push_back(it->path());
  return logs;
}

// Every LOG below the data folder, as one text.
std::string AllLogs(const std::string& folder) {
  std::string all;
  for (const auto& log : LogFiles(folder)) all += ReadWholeFile(log.string());
  return all;
}

// A second copy started with "/AUT" asks before it starts monitoring: "No" leaves the LOGs the
// copies share untouched; "Yes" starts as the command line asks.
TEST_F(StartupTest, SecondInstanceWithAutostartAsksBeforeItStarts) {
  // Missing palette files would be told in boxes of the question's caption.
  CopyDisplayTableFiles(FolderOf(BuiltProgramPath()), folder_);
  Program* first = Start("");
  ASSERT_NE(first->Window, nullptr);
  Program* refused = Start("/AUT", true, ANSWER_NO);
  EXPECT_EQ(refused->QuestionText, kQuestionText) << refused->Seen;
  EXPECT_EQ(WaitForExit(refused), 0u);
  EXPECT_EQ(AllLogs(dataBase_).find("Monitoring_started"), std::string::npos) << AllLogs(dataBase_);

  Program* second = Start("/AUT", true, ANSWER_YES);
  ASSERT_NE(second->Window, nullptr);
  EXPECT_EQ(second->QuestionText, kQuestionText) << second->Seen;
  const DWORD start = GetTickCount();
  while (AllLogs(dataBase_).find("Monitoring_started") == std::string::npos &&
         GetTickCount() - start < kTimeoutMs)
    Sleep(100);
  EXPECT_NE(AllLogs(dataBase_).find("Monitoring_started"), std::string::npos) << second->Seen;
  PostMessageA(second->Window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForExit(second), 0u);
  PostMessageA(first->Window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForExit(first), 0u);
}

// A start that nobody attends ("/AUT", or autostart switched on in the file it loads) tells
// what its configuration load would have shown in a box in the status window and the LOG, a
// question answered Cancel, and goes on to monitor; an attended start still shows the box.
TEST_F(StartupTest, UnattendedStartTellsLoadProblemsWithoutABox) {
  const char* const refused = "[Info]\r\ntype=TOLVANE\r\n[Configuration]\r\nbconfigured=1\r\nfftlength=1000\r\n";
  const struct {
    const char* Arguments;
    std::string Content;  // of TOLVANE.INI
    const char* Told;     // in the box, or in the LOG
    bool Attended;
  } cases[] = {
      {"/AUT", "[Info]\r\ntype=ANOTHER\r\n", "This is not a valid TOLVANE configuration file!", false},
      {"", std::string(refused) + "bAutoStart=1\r\n", "\"1000\" is refused", false},
      {"/AUT",
       "[Info]\r\ntype=TOLVANE\r\n[Configuration]\r\nbconfigured=1\r\n[GPS]\r\ncomport=37\r\nsetupflags=32\r\n",
       "GPS receiver not found! Click at Cancel to deactivate the GPS receiver communication. (Unattended start: "
       "answered \"Cancel\".)",
       false},
      {"", refused, "\"1000\" is refused", true},
  };
  // Missing palette files would be told in boxes of the same caption.
  CopyDisplayTableFiles(FolderOf(BuiltProgramPath()), folder_);
  const std::string folder = MakeConfigFolder();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Content);
    WriteFile(folder + "TOLVANE.INI", c.Content);
    std::error_code error;
    for (const auto& log : LogFiles(dataBase_)) std::filesystem::remove(log, error);
    Program* p = Start(c.Arguments);
    ASSERT_NE(p->Window, nullptr) << p->Seen;
    // The load's boxes have the program's caption or its title.
    const bool boxed = p->Seen.find(std::string("[") + kQuestionCaption + " | ") != std::string::npos ||
                       p->Seen.find(std::string("[") + kTitle + " | ") != std::string::npos;
    EXPECT_EQ(boxed, c.Attended) << p->Seen;
    if (c.Attended) {
      EXPECT_NE(p->Seen.find(c.Told), std::string::npos) << p->Seen;
    } else {
      const DWORD start = GetTickCount();
      std::string logs;
      while (((logs = AllLogs(dataBase_)).find("Monitoring_started") == std::string::npos ||
              logs.find(c.Told) == std::string::npos) &&
             GetTickCount() - start < kTimeoutMs)
        Sleep(100);
      EXPECT_NE(logs.find("Monitoring_started"), std::string::npos) << p->Seen;
      EXPECT_NE(logs.find(c.Told), std::string::npos) << logs;
    }
    PostMessageA(p->Window, WM_CLOSE, 0, 0);
    AnswerMessageBox(p, kTitle);  // a file that was not read is not saved over at exit
    EXPECT_EQ(WaitForExit(p), 0u) << p->Seen;
  }
}

// A first start (the file says nothing of being configured, or can't be read) offers the
// presets; one that nobody attends ("/AUT", autostart of monitoring or of the playlist) keeps the
// settings as they are, tells it as its load's other problems, and goes on to its playlist.
TEST_F(StartupTest, UnattendedFirstStartOffersNoPresetsAndStartsItsPlaylist) {
  const std::string list = folder_ + "Abend \xFC.m3u";
  const std::string entry = folder_ + "N\xE4" "chte 2026\\Grand Caf\xE9 \xFC.wav";  // not there
  WriteFile(list, entry + "\r\n");
  const std::string unconfigured = "[Info]\r\ntype=TOLVANE\r\n[Configuration]\r\n";
  const std::string playlist = "[Playlist]\r\nfile=" + list + "\r\n";
  const struct {
    const char* Arguments;
    std::string Content;  // of TOLVANE.INI
    bool Attended;
    bool Monitors;
  } cases[] = {
      {"/AUT", unconfigured + "bAutoStartPlay=1\r\n" + playlist, false, true},
      {"", unconfigured + "bAutoStartPlay=1\r\n" + playlist, false, false},
      {"/AUT", "[Info]\r\ntype=ANOTHER\r\n", false, true},
      {"", unconfigured + playlist, true, false},
  };
  const char* const notOffered = "The configuration presets were not offered (unattended start)";
  const char* const listStopped = " can not be read: the playlist was stopped.";
  CopyDisplayTableFiles(FolderOf(BuiltProgramPath()), folder_);
  const std::string folder = MakeConfigFolder();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Arguments) + " " + c.Content);
    WriteFile(folder + "TOLVANE.INI", c.Content);
    std::error_code error;
    for (const auto& log : LogFiles(dataBase_)) std::filesystem::remove(log, error);
    Program* p = Start(c.Arguments);
    ASSERT_NE(p->Window, nullptr) << p->Seen;
    EXPECT_EQ(p->Seen.find(kPresetCaption) != std::string::npos, c.Attended) << p->Seen;
    const bool plays = c.Content.find("bAutoStartPlay=1") != std::string::npos;
    if (!c.Attended) {
      const DWORD start = GetTickCount();
      auto told = [&](const std::string& logs) {
        return (!c.Monitors || (logs.find("Monitoring_started") != std::string::npos &&
                                logs.find(notOffered) != std::string::npos)) &&
               (!plays || logs.find(entry + listStopped) != std::string::npos);
      };
      std::string logs;
      while (!told(logs = AllLogs(dataBase_)) && GetTickCount() - start < kTimeoutMs) Sleep(100);
      EXPECT_TRUE(told(logs)) << logs;
    }
    PostMessageA(p->Window, WM_CLOSE, 0, 0);
    AnswerMessageBox(p, kTitle);  // a file that was not read is not saved over at exit
    EXPECT_EQ(WaitForExit(p), 0u) << p->Seen;
  }
}

// An empty configuration file (0 bytes) holds nothing to lose: the save at exit writes into it.
TEST_F(StartupTest, EmptyConfigurationFileIsSavedIntoAtExit) {
  const std::string folder = MakeConfigFolder();
  const std::string config = folder + "TOLVANE.INI";
  WriteFile(config, "");
  Program* p = Start("");
  ASSERT_NE(p->Window, nullptr);
  PostMessageA(p->Window, WM_CLOSE, 0, 0);
  EXPECT_EQ(AnswerMessageBox(p, kTitle), "") << "no box at exit";
  EXPECT_EQ(WaitForExit(p), 0u) << p->Seen;
  char text[64] = "";
  GetPrivateProfileStringA("Info", "type", "", text, sizeof text, config.c_str());
  EXPECT_STREQ(text, "TOLVANE") << "saved by the automatic save at exit";
}

}  // namespace
