// The dXML state of a test: the records, rows, flags, active channels and the user data folder
// (a fresh folder with an umlaut in its name) as the test sets them, put back afterwards.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/folder_paths.h"
#include "field/dxml_records.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"
#include "tests/support/file_bytes.h"
#include "tests/support/kept_globals.h"

#if defined(_WIN32)
#include <direct.h>
#else
#include <sys/stat.h>
#endif

class DxmlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kept_.Keep(gDxml, gConfig.Active, gMultichannelFile, gUserDataFolderPath, gWeatherSettings, gGpsSettings);
    for (int i = 0; i < DXML_FIELD_LIMIT; ++i) savedFields_[i] = gDxmlFields[i];
    FreeDxmlChunk();
    std::memset(&gDxml, 0, sizeof gDxml);
    gDxml.Flags = DxmlFlags::ENABLED | DxmlFlags::HISTORY;
    gDxml.FieldCount = 0;
    for (DxmlField& f : gDxmlFields) f = DxmlField{};
    std::memset(gConfig.Active, 0, sizeof gConfig.Active);
    gConfig.Active[0] = 1;
    gMultichannelFile = 0;
    gWeatherSettings.SetupFlags = 0;
    gGpsSettings.SetupFlags = 0;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // An ASCII folder of the test, and in it the folder with an umlaut that the test uses
    // (std::filesystem reads narrow names in another code page than the program does).
    base_ = std::filesystem::temp_directory_path() / (std::string("dxml_") + test->name());
    std::filesystem::remove_all(base_);
    std::filesystem::create_directories(base_);
    folder_ = base_.string() + Separator() + "N\xE4" "chte 2026" + Separator();
    MakeFolder(folder_);
    std::snprintf(gUserDataFolderPath, sizeof gUserDataFolderPath, "%s", folder_.c_str());
  }
  void TearDown() override {
    FreeDxmlChunk();
    for (int i = 0; i < DXML_FIELD_LIMIT; ++i) gDxmlFields[i] = savedFields_[i];
    kept_.Restore();
    std::error_code ignored;
    std::filesystem::remove_all(base_, ignored);
  }

  // The program writes '\' between folders; the native build's files need '/'.
  static char Separator() {
#if defined(_WIN32)
    return '\\';
#else
    return '/';
#endif
  }
  static DxmlField& AddField(const char* name, const char* type, const char* entry = "", const char* marker = "") {
    DxmlField& f = gDxmlFields[gDxml.FieldCount++];
    f = DxmlField{};
    f.Name = name;
    f.Type = type;
    f.Entry = entry;
    f.Marker = marker;
    return f;
  }

  static std::string ReadFile(const std::string& path) { return ReadFileBytes(path, "(missing)"); }
  static void WriteFile(const std::string& path, const std::string& bytes) { WriteFileBytes(path, bytes); }

  static void MakeFolder(const std::string& path) {
#if defined(_WIN32)
    _mkdir(path.c_str());
#else
    mkdir(path.c_str(), 0777);
#endif
  }

  std::filesystem::path base_;
  std::string folder_;  // ends with the separator

 private:
  KeptGlobals kept_;
  DxmlField savedFields_[DXML_FIELD_LIMIT];
};
