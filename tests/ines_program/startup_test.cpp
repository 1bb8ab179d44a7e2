// Starts the built tolvane_ines and watches it from outside: its window classes and caption,
// the configuration file that the command line and QUORVEL.CFG pick, and the file it saves at
// exit, key by key in the file's order. The program keeps its files in the maker's folder of
// the prefix's application data, which each test empties before and after.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/ines_core/save_order.h"
#include "tests/ines_program/ines_program_run.h"
#include "tests/rig/rig_support.h"

namespace {

using ines_program::AppDataMakerFolder;
using ines_program::kMainClass;
using ines_program::WindowText;

constexpr char kStatusClass[] = "TolStatus";
constexpr char kTitle[] = "Quorvel-TOLVANE ines multichannel";
constexpr DWORD kTimeoutMs = 30000;

std::string DocumentsMakerFolder() {
  char folder[MAX_PATH] = "";
  SHGetSpecialFolderPathA(nullptr, folder, CSIDL_PERSONAL, TRUE);
  return std::string(folder) + "\\Quorvel Bioacoustics\\";
}

struct IniFile {
  std::vector<std::string> Sections;               // in the order of the file
  std::map<std::string, KeyList> Keys;             // section -> (key, value) in order
  std::string Value(const std::string& section, const std::string& key) const {
    auto found = Keys.find(section);
    if (found == Keys.end()) return "<missing>";
    for (const auto& [name, value] : found->second)
      if (name == key) return value;
    return "<missing>";
  }
};

IniFile ReadIni(const std::string& path) {
  IniFile ini;
  std::ifstream file(path, std::ios::binary);
  std::string line, section;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 1 && line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      ini.Sections.push_back(section);
    } else if (const size_t equals = line.find('='); equals != std::string::npos) {
      ini.Keys[section].emplace_back(line.substr(0, equals), line.substr(equals + 1));
    }
  }
  return ini;
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

struct Program {
  PROCESS_INFORMATION Info{};
  HWND Window = nullptr;
};

class InesStartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = AppDataMakerFolder();
    Clean();
  }
  void TearDown() override {
    for (Program& p : started_) EndStartedProgram(&p.Info, kTimeoutMs);
    Clean();
  }
  void Clean() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  void PrepareFolder() { std::filesystem::create_directories(folder_); }

  // Starts the program and waits until its main window is shown and its caption names the
  // configuration file (set by the load, late in the start-up).
  Program& Start(const std::string& arguments) {
    started_.emplace_back();
    Program& p = started_.back();
    const std::string program = ines_program::BuiltProgramPath();
    EXPECT_TRUE(StartTestProcess(program, "\"" + program + "\" " + arguments, "", &p.Info)) << program;
    if (!p.Info.hProcess) return p;
    const ULONGLONG start = GetTickCount64();
    while (GetTickCount64() - start < kTimeoutMs) {
      HWND found = ines_program::FindProcessWindow(p.Info.dwProcessId, kMainClass);
      if (found && WindowText(found).find(" (") != std::string::npos && WaitForInputIdle(p.Info.hProcess, 0) == 0) {
        p.Window = found;
        return p;
      }
      if (WaitForSingleObject(p.Info.hProcess, 0) == WAIT_OBJECT_0) break;
      Sleep(50);
    }
    ADD_FAILURE() << "no main window: " << arguments;
    return p;
  }

  // Closes the window as the system menu does and returns the exit code.
  static DWORD Close(Program& p) {
    if (!p.Window) return STILL_ACTIVE;
    PostMessageA(p.Window, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(p.Info.hProcess, kTimeoutMs), WAIT_OBJECT_0);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(p.Info.hProcess, &code);
    return code;
  }

  // Closes the window and answers every message box the process shows on its way out with
  // OK; returns their texts. The exit code is 0 when the program ended normally.
  static std::vector<std::string> CloseAnsweringBoxes(Program& p, DWORD* code) {
    std::vector<std::string> texts;
    *code = STILL_ACTIVE;
    if (!p.Window) return texts;
    PostMessageA(p.Window, WM_CLOSE, 0, 0);
    const ULONGLONG start = GetTickCount64();
    while (WaitForSingleObject(p.Info.hProcess, 50) == WAIT_TIMEOUT) {
      if (GetTickCount64() - start > kTimeoutMs) {
        ADD_FAILURE() << "the program did not end";
        return texts;
      }
      HWND box = ines_program::FindProcessWindow(p.Info.dwProcessId, ines_program::kDialogClass,
                                                 ines_program::kMessageCaption);
      if (!box) continue;
      texts.push_back(ines_program::MessageBoxText(box));
      PostMessageA(box, WM_COMMAND, IDOK, 0);
      // The same box must be gone before it is looked for again.
      while (IsWindow(box) && GetTickCount64() - start < kTimeoutMs) Sleep(20);
    }
    GetExitCodeProcess(p.Info.hProcess, code);
    return texts;
  }

  std::string ConfigFileNamed() const {
    return ReadIni(folder_ + "QUORVEL.CFG").Value("tolvane", "config_file");
  }

  std::string folder_;
  std::vector<Program> started_;
};

TEST_F(InesStartupTest, StartsAndSavesTheWholeConfigurationAtExit) {
  Program& p = Start("");
  ASSERT_TRUE(p.Window);
  EXPECT_EQ(WindowText(p.Window), std::string(kTitle) + "  (TOLVANE.INI)");
  EXPECT_NE(FindWindowExA(p.Window, nullptr, kStatusClass, nullptr), nullptr);
  EXPECT_EQ(Close(p), 0u);

  const IniFile ini = ReadIni(folder_ + "TOLVANE.INI");
  // The load at start-up writes the control output flags first; every other key follows in
  // the saver's order, section by section, and the window's place comes last.
  const KeyList expected = ExpectedSaveOrder();
  std::vector<std::string> sections = {"CtrlOut"};
  std::map<std::string, std::vector<std::string>> keys;
  keys["CtrlOut"] = {"flags", "action", "start", "end"};
  for (const auto& [section, key] : expected) {
    if (section == "CtrlOut") continue;
    if (!keys.count(section)) sections.push_back(section);
    keys[section].push_back(key);
  }
  // The shortcut list, written whole after the configuration: the 33 built-in entries.
  sections.push_back("SHORTCUTS");
  for (int i = 0; i < 33; ++i) keys["SHORTCUTS"].push_back("e" + std::to_string(i));
  sections.push_back("MainWindowPos");
  keys["MainWindowPos"] = {"x1", "y1", "x2", "y2"};
  ASSERT_EQ(ini.Sections, sections);
  for (const std::string& section : sections) {
    std::vector<std::string> written;
    for (const auto& entry : ini.Keys.at(section)) written.push_back(entry.first);
    EXPECT_EQ(written, keys[section]) << "[" << section << "]";
  }
  const struct {
    const char* Section;
    const char* Key;
    std::string Value;
  } values[] = {
      {"Configuration", "active0", "1"},          {"Configuration", "name7", "channel8"},
      {"Configuration", "fpegel2", "10.000000"},  {"Configuration", "fAbtast10", "22050"},
      {"Configuration", "outfAbtast4", "-22050"}, {"Configuration", "display", "2"},
      {"Configuration", "hfrom50", "8"},          {"Configuration", "hfrom51", "-1"},
      {"Configuration", "basedirectory", DocumentsMakerFolder()},
      {"FileNameMode", "prefix", "T|"},           {"Grid", "enable", "1"},
      {"Record", "Enable", "0"},                  {"CtrlOut", "flags", "0"},
  };
  for (const auto& v : values) EXPECT_EQ(ini.Value(v.Section, v.Key), v.Value) << v.Key;
  EXPECT_EQ(ConfigFileNamed(), folder_ + "TOLVANE.INI");
}

TEST_F(InesStartupTest, CommandLineAndMakerFilePickTheConfigurationFile) {
  const struct {
    const char* What;
    const char* Arguments;
    const char* NamedBefore;  // [tolvane] config_file before the start, a name in the folder
    const char* File;         // the file the run loads, saves and names
  } cases[] = {
      {"one /CFG", "/CFG=bats.ini", nullptr, "bats.ini"},
      {"the last /CFG wins", "/CFG=first.ini /AUT /CFG:second.ini", nullptr, "second.ini"},
      {"lower case is no option", "/cfg=lower.ini", nullptr, "TOLVANE.INI"},
      {"the file QUORVEL.CFG names, missing yet", "", "named.ini", "named.ini"},
      {"/CFG over QUORVEL.CFG", "/CFG=night.ini", "named.ini", "night.ini"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Clean();
    if (c.NamedBefore) {
      PrepareFolder();
      WriteText(folder_ + "QUORVEL.CFG", "[tolvane]\r\nconfig_file=" + folder_ + c.NamedBefore + "\r\n");
    }
    Program& p = Start(c.Arguments);
    ASSERT_TRUE(p.Window);
    EXPECT_EQ(WindowText(p.Window), std::string(kTitle) + "  (" + c.File + ")");
    EXPECT_EQ(Close(p), 0u);
    EXPECT_EQ(ReadIni(folder_ + c.File).Value("Configuration", "fftlength"), "256");
    EXPECT_EQ(ConfigFileNamed(), folder_ + c.File);
  }
  // The next start without options opens the file the last one named.
  Program& again = Start("");
  ASSERT_TRUE(again.Window);
  EXPECT_EQ(WindowText(again.Window), std::string(kTitle) + "  (night.ini)");
  EXPECT_EQ(Close(again), 0u);
}

TEST_F(InesStartupTest, RunFoldersOfTheCommandLineStayOutOfTheFile) {
  PrepareFolder();
  WriteText(folder_ + "TOLVANE.INI",
            "[Configuration]\r\nbasedirectory=C:\\Bats\\\r\nfftlength=512\r\ndisplay=3\r\nbAutoStart=0\r\n");
  for (const char* arguments : {"/DAT", "/DIR=C:\\Other /DAT /AUT"}) {
    SCOPED_TRACE(arguments);
    Program& p = Start(arguments);
    ASSERT_TRUE(p.Window);
    EXPECT_EQ(Close(p), 0u);
    const IniFile ini = ReadIni(folder_ + "TOLVANE.INI");
    EXPECT_EQ(ini.Value("Configuration", "basedirectory"), "C:\\Bats\\");
    EXPECT_EQ(ini.Value("Configuration", "fftlength"), "512");
    EXPECT_EQ(ini.Value("Configuration", "display"), "3");
    EXPECT_EQ(ini.Value("Configuration", "bAutoStart"), "0");
  }
}

// Names in the ANSI code page, as the program takes them.
constexpr char kFolderName[] = "ines_full_cfg N\xE4" "chte";
constexpr char kFileName[] = "Grand Caf\xE9 \xFC.ini";

// A full path behind "/CFG" is the file itself. When the file can't be written the exit says
// so once and QUORVEL.CFG keeps naming the file that was in use before.
TEST_F(InesStartupTest, FullConfigurationPathIsTakenAsGiven) {
  char temp[MAX_PATH] = "";
  GetTempPathA(sizeof temp, temp);
  const std::string folder = std::string(temp) + kFolderName;
  const std::string file = folder + "\\" + kFileName;
  DeleteFileA(file.c_str());
  CreateDirectoryA(folder.c_str(), nullptr);
  WriteText(file, "[Configuration]\r\nfftlength=512\r\n");
  Program& p = Start("\"/CFG=" + file + "\"");
  ASSERT_TRUE(p.Window);
  EXPECT_EQ(WindowText(p.Window), std::string(kTitle) + "  (" + kFileName + ")");
  DWORD code;
  EXPECT_EQ(CloseAnsweringBoxes(p, &code), std::vector<std::string>{});
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(ReadIni(file).Value("Configuration", "fftlength"), "512") << "the file was not loaded";
  EXPECT_EQ(ReadIni(file).Value("Configuration", "display"), "2") << "the file was not saved";
  EXPECT_EQ(ConfigFileNamed(), file);

  const std::string missing = folder + "\\no such folder\\my.ini";
  Program& q = Start("\"/CFG=" + missing + "\"");
  ASSERT_TRUE(q.Window);
  EXPECT_EQ(WindowText(q.Window), std::string(kTitle) + "  (my.ini)");
  const std::vector<std::string> boxes = CloseAnsweringBoxes(q, &code);
  ASSERT_EQ(boxes.size(), 1u) << "the failed save is reported once";
  EXPECT_NE(boxes[0].find(missing), std::string::npos) << boxes[0];
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(ConfigFileNamed(), file) << "QUORVEL.CFG must keep the file in use before";

  // The next start without options opens that file again.
  Program& again = Start("");
  ASSERT_TRUE(again.Window);
  EXPECT_EQ(WindowText(again.Window), std::string(kTitle) + "  (" + kFileName + ")");
  EXPECT_EQ(Close(again), 0u);
  DeleteFileA(file.c_str());
  RemoveDirectoryA(folder.c_str());
}

}  // namespace
