// The command lines under the real data protection, the open flow with refused files, and
// the save-on-exit matrix of QUORVEL.CFG.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "settings/config_file.h"
#include "settings/config_file_windows.h"
#include "settings/defaults.h"
#include "settings/ini_file.h"
#include "settings/settings_blocks.h"
#include "tests/support/blank_sections.h"
#include "ui/defaults_windows.h"
#include "ui/startup.h"

namespace {

int gMessageCount;
int gMessageAnswer = IDCANCEL;
std::string gLastMessage;
int AnswerMessage(HWND, const char* text, const char*, UINT) {
  ++gMessageCount;
  gLastMessage = text;
  return gMessageAnswer;
}

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ConfigFileWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / "configfile_tests";
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    gConfigMessageBox = AnswerMessage;
    gMessageCount = 0;
    HMENU menu = CreateMenu();
    AppendMenuA(menu, MF_STRING, IDM_SAVE_AUTOMATICALLY, "auto");
    AppendMenuA(menu, MF_STRING, IDM_SAVE_PROMPT, "prompt");
    window_ = CreateWindowA("STATIC", "t", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, menu,
                            nullptr, nullptr);
    gMainWindow = window_;
    lstrcpyA(gMakerConfigFile, (folder_ / "QUORVEL.CFG").string().c_str());
    lstrcpyA(gConfigPath, (folder_ / "TOLVANE.INI").string().c_str());
  }
  void TearDown() override {
    DestroyWindow(window_);
    gMainWindow = nullptr;
    std::filesystem::remove_all(folder_);
  }
  std::filesystem::path folder_;
  HWND window_ = nullptr;
};

TEST_F(ConfigFileWindowsTest, CommandLinesAreProtectedForTheCurrentUser) {
  UseWindowsTextProtection();
  const char line[] = " SwithMail.exe -u me -pass Secret123 ";
  lstrcpyA(gDailyAlarm.szEmailSPLProgramName, line);
  IniDocument document;
  ConfigSaveReport report;
  SaveConfigurationValues(document, &report);
  EXPECT_TRUE(report.Messages.empty());
  const std::string text = FormatIniText(document);
  EXPECT_EQ(text.find("Secret123"), std::string::npos);
  EXPECT_NE(text.find(std::string("szEmailSPLProgramName=") + PROTECTED_TEXT_MARKER),
            std::string::npos);
  gDailyAlarm.szEmailSPLProgramName[0] = 0;
  ConfigLoadReport loadReport;
  IniDocument parsed;
  std::string error;
  ASSERT_TRUE(ParseIniText(text.data(), text.size(), &parsed, &error));
  LoadConfigurationValues(parsed, &loadReport);
  for (const std::string& message : loadReport.Messages)
    EXPECT_EQ(message.find("szEmailSPL"), std::string::npos) << message;
  EXPECT_STREQ(gDailyAlarm.szEmailSPLProgramName, line);
}

// Windows' own profile writer, which the keys written at once used, drops the blank at the
// end of four section names when it rewrites the file. Such a file still loads those
// settings, and the next save leaves each section once, spelled as the saver spells it.
TEST_F(ConfigFileWindowsTest, FileRewrittenByTheProfileWriterKeepsItsSettings) {
  // A folder name in the ANSI code page, as the file dialogs give it.
  const std::string path = folder_.string() + "\\N\xE4" "chte 2026 \x96 \x8A" "umava.ini";
  ApplyConfigurationDefaults(&gConfig, 0);
  gEnableSoundcards = gEnableFileSizeCh = gEnableDecimation = gWlzhIgnoreOverlappedError = 1;
  lstrcpyA(gConfigPath, path.c_str());
  SaveConfiguration(window_);
  ASSERT_TRUE(KeepsBlankSections(gConfigPath));
  for (int i = 0; i < 2; ++i)
    WritePrivateProfileStringA("Configuration", "bAutoStart", i ? "0" : "1", gConfigPath);
  const bool trimmed = ReadFileText(path).find("[enablesoundcards]\r\n") != std::string::npos;
  // A save of the old saver added the section again under its name with the blank.
  std::ofstream(path, std::ios::binary | std::ios::app) << "[enablesoundcards ]\r\nchannels=0\r\n";

  gEnableSoundcards = gEnableFileSizeCh = gEnableDecimation = gWlzhIgnoreOverlappedError = 0;
  gMessageCount = 0;
  ASSERT_EQ(OpenChosenConfiguration(window_, path.c_str()), 1);
  EXPECT_EQ(gEnableSoundcards, 1) << "the profile writer trimmed the names: " << trimmed;
  EXPECT_EQ(gEnableFileSizeCh, 1);
  EXPECT_EQ(gEnableDecimation, 1);
  EXPECT_EQ(gWlzhIgnoreOverlappedError, 1);
  SaveConfiguration(window_);
  EXPECT_TRUE(KeepsBlankSections(gConfigPath));
  EXPECT_EQ(gMessageCount, 0) << gLastMessage;
}

// A protected command line of another user or computer: no box at the load (an "/AUT" start
// would wait for it), a notice for the status window and the LOG instead, and the file keeps
// the stored line through the saves.
TEST_F(ConfigFileWindowsTest, UnreadableCommandLineIsToldWithoutABoxAndStaysInTheFile) {
  static std::vector<std::string> notices;
  notices.clear();
  gConfigNoticeHook = [](const char* alert, const char* text) {
    notices.push_back(std::string(alert) + ": " + text);
  };
  const std::string foreign = std::string(PROTECTED_TEXT_MARKER) + "01000000D08C9DDF0115D1118C7A00C0";
  const auto path = folder_ / "copied from the field laptop.ini";
  std::ofstream(path, std::ios::binary)
      << "[Info]\r\ntype=TOLVANE\r\n[Configuration]\r\nszLogFileRunProgramName=" << foreign
      << "\r\nname0=Roost\r\n";
  gMessageCount = 0;
  ASSERT_EQ(OpenChosenConfiguration(window_, path.string().c_str()), 1);
  gConfigNoticeHook = nullptr;
  EXPECT_EQ(gMessageCount, 0);
  EXPECT_STREQ(gDailyAlarm.szLogFileRunProgramName, "");
  EXPECT_STREQ(gConfig.Name[0], "Roost");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].rfind("CmdLine: The daily alarm command line ([Configuration] "
                             "szLogFileRunProgramName) could not be read",
                             0),
            0u)
      << notices[0];
  SaveConfiguration(window_);
  SaveConfiguration(window_);
  char value[2048];
  GetPrivateProfileStringA("Configuration", "szLogFileRunProgramName", "", value, sizeof value,
                           gConfigPath);
  EXPECT_EQ(value, foreign);
  EXPECT_EQ(gMessageCount, 0);
}

TEST_F(ConfigFileWindowsTest, RefusedFilesLeaveTheLiveConfigurationAlone) {
  const struct {
    const char* Name;
    std::string Content;
    int Messages;
  } cases[] = {
      {"binary.ini", std::string("\x7f" "ELF\x02\x01\x01\0\0\0[Info]", 16), 0},
      {"other.ini", "[Info]\r\ntype=tolvane\r\n", 1},
      {"notype.ini", "[Configuration]\r\nfftlength=512\r\n", 0},
      {"missing.ini", "", 0},
  };
  for (const auto& c : cases) {
    const auto path = folder_ / c.Name;
    if (std::strcmp(c.Name, "missing.ini") != 0) std::ofstream(path, std::ios::binary) << c.Content;
    gConfig.FftLength = 1024;
    std::strcpy(gConfig.Name[0], "Live");
    lstrcpyA(gConfigPath, "kept.ini");
    gMessageCount = 0;
    EXPECT_EQ(OpenChosenConfiguration(window_, path.string().c_str()), 0) << c.Name;
    EXPECT_EQ(gConfig.FftLength, 1024) << c.Name;
    EXPECT_STREQ(gConfig.Name[0], "Live") << c.Name;
    EXPECT_STREQ(gConfigPath, "kept.ini") << c.Name;
    EXPECT_EQ(gMessageCount, c.Messages) << c.Name;
  }
}

// Files that Windows' own profile functions read are opened for what they hold, without a
// message: an editor's byte-order mark, a last line without its line end, control characters.
TEST_F(ConfigFileWindowsTest, OpensWhatTheProfileFunctionsRead) {
  const struct {
    const char* Name;
    std::string Content;
    int Channel;
    const char* ChannelName;
    int Fft;
  } cases[] = {
      {"bom.ini", "\xEF\xBB\xBF[Info]\r\ntype=TOLVANE\r\n[Configuration]\r\nname2=Pond\r\nfftlength=2048\r\n", 2, "Pond", 2048},
      {"cut.ini", "[Info]\r\ntype=TOLVANE\r\nversion=1\r\n[Configuration]\r\nname7=Roof\r\nfftlength=512", 7, "Roof", 512},
      {"control.ini", "[Info]\r\ntype=TOLVANE\r\n[Configuration]\r\nnote=\x01\x02\r\nname0=Barn\r\nfftlength=1024\r\n", 0, "Barn", 1024},
  };
  for (const auto& c : cases) {
    const auto path = folder_ / c.Name;
    std::ofstream(path, std::ios::binary) << c.Content;
    gConfig.FftLength = 256;
    gMessageCount = 0;
    EXPECT_EQ(OpenChosenConfiguration(window_, path.string().c_str()), 1) << c.Name;
    EXPECT_EQ(gConfig.FftLength, c.Fft) << c.Name;
    EXPECT_STREQ(gConfig.Name[c.Channel], c.ChannelName) << c.Name;
    EXPECT_STREQ(gConfigPath, path.string().c_str()) << c.Name;
    EXPECT_EQ(gMessageCount, 0) << c.Name;
  }
}

// The text modules and shortcuts have no code of their own yet; a save must not lose them.
TEST_F(ConfigFileWindowsTest, SaveKeepsTextModulesAndShortcutsAsTheFileHeldThem) {
  const std::string kept =
      "[TextModules]\r\nm0=Rain\r\nm4=\" Wind \"\r\nm11=Owl 2\r\n[SHORTCUTS]\r\ne0=1616\r\ne1=70000\r\n";
  const auto path = folder_ / "modules.ini";
  std::ofstream(path, std::ios::binary)
      << "[Info]\r\ntype=TOLVANE\r\n" << kept << "[Configuration]\r\nname1=Hedge\r\n";
  ASSERT_EQ(OpenChosenConfiguration(window_, path.string().c_str()), 1);
  SaveConfiguration(window_);
  const std::string saved = ReadWhole(path);
  EXPECT_NE(saved.find(kept), std::string::npos) << saved;
  EXPECT_NE(saved.find("name1=Hedge\r\n"), std::string::npos) << saved;
  // Saved under another name, the new file gets them too.
  lstrcpyA(gConfigPath, (folder_ / "copy.ini").string().c_str());
  SaveConfiguration(window_);
  EXPECT_NE(ReadWhole(folder_ / "copy.ini").find(kept), std::string::npos);
  EXPECT_EQ(gMessageCount, 0);
}

// A save that cannot be completed (a full disk) says so and leaves the old file whole.
TEST_F(ConfigFileWindowsTest, FailedSaveKeepsTheOldFileAndSaysSo) {
  const auto path = folder_ / "full.ini";
  const std::string old = "[Info]\r\ntype=TOLVANE\r\n[Configuration]\r\nname3=Old\r\n";
  std::ofstream(path, std::ios::binary) << old;
  ASSERT_EQ(OpenChosenConfiguration(window_, path.string().c_str()), 1);
  std::strcpy(gConfig.Name[3], "New");
  gIniFileSizeLimit = 100;
  gMessageCount = 0;
  SaveConfiguration(window_);
  gIniFileSizeLimit = -1;
  EXPECT_EQ(gMessageCount, 1);
  EXPECT_EQ(ReadWhole(path), old);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "full.ini.tmp"));
}

// "/CFG" may name a file in a folder below the configuration folder that is not there yet.
TEST_F(ConfigFileWindowsTest, SaveMakesTheFolderOfTheConfigurationFile) {
  const auto path = folder_ / "field" / "2026" / "bats.ini";
  lstrcpyA(gConfigPath, path.string().c_str());
  std::strcpy(gConfig.Name[5], "Attic");
  gMessageCount = 0;
  SaveConfiguration(window_);
  EXPECT_EQ(gMessageCount, 0);
  EXPECT_NE(ReadWhole(path).find("name5=Attic\r\n"), std::string::npos);
}

TEST_F(ConfigFileWindowsTest, SaveOnExitFollowsTheSaveModeItems) {
  const struct {
    bool Automatic, Prompt;
    int Answer;
    const char* Exit;
    const char* PromptValue;
    bool Saved;
    int Messages;
  } cases[] = {
      {false, false, IDCANCEL, "0", "0", false, 0},
      {true, false, IDCANCEL, "1", "0", true, 0},
      {false, true, IDCANCEL, "0", "1", false, 1},
      {false, true, IDYES, "0", "1", true, 1},
      {true, true, IDCANCEL, "1", "1", true, 0},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(folder_ / "TOLVANE.INI");
    std::filesystem::remove(folder_ / "QUORVEL.CFG");
    HMENU menu = GetMenu(window_);
    CheckMenuItem(menu, IDM_SAVE_AUTOMATICALLY, MF_BYCOMMAND | (c.Automatic ? MF_CHECKED : MF_UNCHECKED));
    CheckMenuItem(menu, IDM_SAVE_PROMPT, MF_BYCOMMAND | (c.Prompt ? MF_CHECKED : MF_UNCHECKED));
    gMessageAnswer = c.Answer;
    gMessageCount = 0;
    SaveConfigurationOnExit(window_);
    char value[2048];
    GetPrivateProfileStringA("system", "exit", "", value, sizeof value, gMakerConfigFile);
    EXPECT_STREQ(value, c.Exit);
    GetPrivateProfileStringA("system", "prompt", "", value, sizeof value, gMakerConfigFile);
    EXPECT_STREQ(value, c.PromptValue);
    GetPrivateProfileStringA("tolvane", "config_file", "", value, sizeof value, gMakerConfigFile);
    EXPECT_STREQ(value, gConfigPath);
    EXPECT_EQ(std::filesystem::exists(folder_ / "TOLVANE.INI"), c.Saved);
    EXPECT_EQ(gMessageCount, c.Messages);
    if (c.Saved) {
      // Windows' own reader agrees with the file the saver wrote.
      GetPrivateProfileStringA("Info", "type", "", value, sizeof value, gConfigPath);
      EXPECT_STREQ(value, "TOLVANE");
      GetPrivateProfileStringA("enablesoundcards ", "channels", "", value, sizeof value, gConfigPath);
      EXPECT_STRNE(value, "");
      EXPECT_EQ(CheckConfigurationFileType(gConfigPath), 1);
    }
  }
  gMessageAnswer = IDCANCEL;
}

}  // namespace
