// The command lines under the real data protection, the open flow with refused files, and
// the save-on-exit matrix of QUORVEL.CFG.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "resources/resource.h"
#include "settings/config_file.h"
#include "settings/config_file_windows.h"
#include "settings/settings_blocks.h"
#include "ui/startup.h"

namespace {

int gMessageCount;
int gMessageAnswer = IDCANCEL;
int AnswerMessage(HWND, const char*, const char*, UINT) {
  ++gMessageCount;
  return gMessageAnswer;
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

TEST_F(ConfigFileWindowsTest, RefusedFilesLeaveTheLiveConfigurationAlone) {
  const struct {
    const char* Name;
    std::string Content;
    int Messages;
  } cases[] = {
      {"binary.ini", std::string("[Info]\r\ntype=TOLVANE\r\n\0\x01\x02", 24), 1},
      {"truncated.ini", "[Info]\r\ntype=TOLVANE\r\nversion=1\r\n[Configuration]\r\nfftle", 1},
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
