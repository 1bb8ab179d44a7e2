// The command line: which configuration file "/CFG" picks, the base directory of "/DIR" and
// "/DAT", and that neither reaches the configuration file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "legacy/settings/command_line.h"
#include "legacy/settings/config_file.h"
#include "legacy/settings/configuration.h"
#include "legacy/settings/defaults.h"
#include "tests/ines_core/memory_profile.h"

namespace {

// Ends in a backslash because the expected paths are built by appending the bare file name to it.
constexpr char kAppData[] = "C:\\Users\\field\\AppData\\Roaming\\Quorvel Bioacoustics\\";
// The path held before the first pass; a case that expects it means that no option supplied a
// usable name.
constexpr char kStart[] = "C:\\start\\TOLVANE.INI";

// Slot 0 gets a program name, as in a real argv, so options start at index 1. The vector holds
// only pointers, which stay valid because the callers pass string literals.
std::vector<const char*> Arguments(std::initializer_list<const char*> rest) {
  std::vector<const char*> argv = {"tolvane_ines.exe"};
  argv.insert(argv.end(), rest);
  return argv;
}

// "/CFG" is matched case-sensitively, the character after it is skipped whatever it is, and the
// rest is the name. So "/CFGbats.ini" loses its "b" and gives "ats.ini", while "/CFGX=y.ini" gives
// "=y.ini". Of several options the last one wins.
TEST(CommandLine, FirstPassPicksTheConfigurationFile) {
  const struct {
    std::vector<const char*> Argv;
    std::string Path;
  } cases[] = {
      {Arguments({}), kStart},
      {Arguments({"/CFG=bats.ini"}), std::string(kAppData) + "bats.ini"},
      {Arguments({"/CFG=a.ini", "/AUT", "/CFG:b.ini"}), std::string(kAppData) + "b.ini"},
      {Arguments({"/CFGbats.ini"}), std::string(kAppData) + "ats.ini"},
      {Arguments({"/cfg=x.ini"}), kStart},
      {Arguments({"/CFGX=y.ini"}), std::string(kAppData) + "=y.ini"},
      // A full path is taken as it is.
      {Arguments({"/CFG=D:\\full\\x.ini"}), "D:\\full\\x.ini"},
      {Arguments({"/CFG=d:/full/x.ini"}), "d:/full/x.ini"},
      {Arguments({"/CFG=\\\\server\\share\\x.ini"}), "\\\\server\\share\\x.ini"},
      {Arguments({"/CFG=\\cfg\\x.ini"}), "\\cfg\\x.ini"},
      {Arguments({"/CFG=sub\\x.ini"}), std::string(kAppData) + "sub\\x.ini"},
      // Without a name the option would make a folder the configuration file.
      {Arguments({"/CFG"}), kStart},
      {Arguments({"/CFG="}), kStart},
  };
  for (const auto& c : cases) {
    // Filled anew for each case with the text of kStart, which the check of the return value below
    // relies on.
    char path[PATH_SIZE] = "C:\\start\\TOLVANE.INI";
    const bool taken = ApplyFirstCommandLinePass(static_cast<int>(c.Argv.size()), c.Argv.data(),
                                                 kAppData, path, sizeof path);
    // The guard is needed because the first case has no argument 1 to print.
    EXPECT_EQ(path, c.Path) << (c.Argv.size() > 1 ? c.Argv[1] : "(none)");
    EXPECT_EQ(taken, c.Path != kStart);
  }
}

// Options act in the order given. "/DAT" appends the date as yy-mm-dd to the base directory as it
// stands, so {2026, 7, 4} adds "26-07-04\"; a later "/DIR" replaces the whole path, date folder
// included. A missing backslash is added first.
TEST(CommandLine, SecondPassSetsTheRunsBaseDirectory) {
  const struct {
    const char* Base;
    std::vector<const char*> Argv;
    const char* Expected;
    int32_t AutoStart;
  } cases[] = {
      {"D:\\data\\", Arguments({"/DIR=E:\\bats"}), "E:\\bats\\", 0},
      {"D:\\data\\", Arguments({"/DAT"}), "D:\\data\\26-07-04\\", 0},
      {"D:\\data", Arguments({"/DAT"}), "D:\\data\\26-07-04\\", 0},
      {"D:\\data\\", Arguments({"/DIR=E:\\bats", "/DAT"}), "E:\\bats\\26-07-04\\", 0},
      {"D:\\data\\", Arguments({"/DAT", "/DIR=E:\\x\\"}), "E:\\x\\", 0},
      {"D:\\data\\", Arguments({"/AUT"}), "D:\\data\\", 1},
      {"D:\\data\\", Arguments({"/dat", "/aut"}), "D:\\data\\", 0},
      {"D:\\data\\", Arguments({"/DIR"}), "D:\\data\\", 0},
      {"D:\\data\\", Arguments({"/CFG=x.ini", "/AUTOSTART"}), "D:\\data\\", 1},
  };
  for (const auto& c : cases) {
    // The pass edits the directory in place, so it gets a writable copy.
    char base[PATH_SIZE];
    std::snprintf(base, sizeof base, "%s", c.Base);
    int32_t autoStart = 0;
    ApplySecondCommandLinePass(static_cast<int>(c.Argv.size()), c.Argv.data(), {2026, 7, 4}, base,
                               sizeof base, &autoStart);
    EXPECT_STREQ(base, c.Expected) << c.Argv[1];
    EXPECT_EQ(autoStart, c.AutoStart) << c.Argv[1];
    // The second pass leaves a remembered directory behind for the save; dropping it keeps one
    // case from affecting the next.
    ForgetCommandLineBaseDirectory();
  }
}

// Repeated starts with "/DAT" must not nest date folders in the saved base directory.
TEST(CommandLine, TheFileKeepsTheBaseDirectoryItHeld) {
  ApplyConfigurationDefaultsTo(&gConfig, "C:\\Docs\\Quorvel Bioacoustics\\");
  std::snprintf(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, "D:\\data\\");
  const auto argv = Arguments({"/DAT"});
  int32_t autoStart = 0;
  // Works on the live gConfig field, because the save compares against that.
  ApplySecondCommandLinePass(static_cast<int>(argv.size()), argv.data(), {2026, 7, 4},
                             gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, &autoStart);
  ASSERT_STREQ(gConfig.BaseDirectory, "D:\\data\\26-07-04\\");
  MemoryProfile file;
  SaveConfigurationKeys(file.Access());
  EXPECT_EQ(file.Get("Configuration", "basedirectory"), "D:\\data\\");

  // A base directory chosen during the run is saved as chosen.
  std::snprintf(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, "F:\\new\\");
  SaveConfigurationKeys(file.Access());
  EXPECT_EQ(file.Get("Configuration", "basedirectory"), "F:\\new\\");

  // A configuration loaded later brings its own.
  std::snprintf(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, "D:\\data\\26-07-04\\");
  MemoryProfile other;
  // The same text that "/DAT" produced above, so a leftover link to "D:\data\" would show up in
  // the last save.
  other.Set("Configuration", "basedirectory", "D:\\data\\26-07-04\\");
  LoadConfigurationKeys(other.Access());
  SaveConfigurationKeys(file.Access());
  EXPECT_EQ(file.Get("Configuration", "basedirectory"), "D:\\data\\26-07-04\\");
}

}  // namespace
