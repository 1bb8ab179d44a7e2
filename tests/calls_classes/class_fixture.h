// Saves and restores what the class code reads, gives each test its own folder and class
// file, and reads lists and class files back.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/list_views.h"
#include "tests/support/kept_globals.h"
#include "tests/support/list_view_cells.h"
#include "tests/support/test_folders.h"
#include "tests/support/test_windows.h"
#include "common/number_text.h"
#include "settings/configuration.h"
#include "settings/ini_file.h"
#include "settings/settings_blocks.h"
#include "ui/startup.h"

using Texts = std::vector<std::string>;

// A value as written in the file: present with an empty value is "", absent is nullopt.
inline std::optional<std::string> RawIniValue(const IniDocument& document, const char* section,
                                              const char* key) {
  // Section and key are matched without regard to case, and the first matching line that has a
  // value wins. If a section lacks the key, a later section of the same name is still searched.
  for (const IniSection& s : document.Sections) {
    if (_stricmp(s.Name.c_str(), section) != 0) continue;
    for (const IniLine& line : s.Lines)
      if (line.HasValue && _stricmp(line.Key.c_str(), key) == 0) return line.Value;
  }
  return std::nullopt;
}

inline std::string FileBytes(const std::string& path) {
  // Binary mode keeps the carriage returns, so the result can be compared with the exact text
  // written. A file that cannot be opened gives "".
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ClassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gInstance = GetModuleHandleA(nullptr);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES};
    InitCommonControlsEx(&controls);
    // Has to come before any of these globals is changed, since Restore brings back the values
    // found here.
    globals_.Keep(gConfig, gCallSettings, gDecimalSeparator, gConfigPath);
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id and test name keep runs going on at the same time out of each other's folders.
    folder_ = UseTestConfigFolder("call_classes_" + std::to_string(GetCurrentProcessId()) + "_" + test->name());
    gDecimalSeparator = '.';
    std::memset(&gCallSettings, 0, sizeof gCallSettings);
    gCallSettings.Flags = static_cast<int32_t>(CallFlags::MEASUREMENTS_ON | CallFlags::CLASSIFY);
    gCallSettings.SlopeCalcDistance = 2;
    gCallSettings.MinCallDuration = 0.002f;
    gCallSettings.RejectThreshold = -40.0f;
    gCallSettings.GroupTime = 1.0f;
    gCallSettings.MaxCallEntries = 100;
    // Builds the path from folder_, so the folder must be set by now. No file is created.
    UseClassFile("classes.cli");

    main_ = CreateTestMainWindow("CallClassesTestMain");
  }
  void TearDown() override {
    // The lists are children of main_ and go first; destroying main_ would take them along and
    // leave dead handles in lists_.
    for (HWND list : lists_) DestroyWindow(list);
    DestroyWindow(main_);
    globals_.Restore();
    RemoveTestFolder(folder_);
  }

  std::string Path(const char* name) const { return (folder_ / name).string(); }
  // Sets only the path the program will use; WriteFile creates the file. A path too long for the
  // field would be cut, but still terminated.
  void UseClassFile(const char* name) {
    std::snprintf(gCallSettings.ClassSettingsFile, sizeof gCallSettings.ClassSettingsFile, "%s", Path(name).c_str());
  }
  void WriteFile(const char* name, const std::string& text) {
    // Binary mode writes the "\r\n" of the test texts as it stands; text mode would turn it into
    // "\r\r\n". The stream closes on return, so the file is complete for the next reader.
    std::ofstream out(Path(name), std::ios::binary);
    out << text;
  }
  static void SetFlags(uint32_t flags) { gCallSettings.Flags = static_cast<int32_t>(flags); }
  static uint32_t Flags() { return static_cast<uint32_t>(gCallSettings.Flags); }

  // A report-view list of the test's own, like the class tables.
  HWND NewList() {
    HWND list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | LVS_REPORT, 0, 0, 200, 100, main_, nullptr,
                                gInstance, nullptr);
    // Noted for TearDown, so a test need not destroy its lists.
    lists_.push_back(list);
    return list;
  }
  IniDocument ReadBack(const char* name) {
    IniDocument document;
    std::string error;
    // Only a missing file fails the test here, and the document is returned even then, so the
    // checks after it still run.
    EXPECT_NE(LoadIniFile(Path(name).c_str(), &document, &error), INI_FILE_MISSING) << error;
    return document;
  }

  HWND main_ = nullptr;
  std::vector<HWND> lists_;
  std::filesystem::path folder_;
  KeptGlobals globals_;
};
