// The folders of the program: the maker's folder under the user's application data (made when
// missing) and documents, and the program folder.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "legacy/common/folders.h"
#include "legacy/settings/configuration.h"
#include "tests/ines_window/ines_window_fixture.h"

namespace {

std::string SpecialFolder(int which) {
  char folder[MAX_PATH] = "";
  SHGetSpecialFolderPathA(nullptr, folder, which, TRUE);
  return folder;
}

TEST(Folders, MakerFoldersAndTheProgramFolder) {
  InesTestWindow();
  // This prefix's own folder: it must be made again.
  std::error_code ignored;
  std::filesystem::remove_all(SpecialFolder(CSIDL_APPDATA) + "\\Quorvel Bioacoustics", ignored);
  char buffer[PATH_SIZE];
  GetAppDataFolder(buffer, sizeof buffer, 1);
  EXPECT_EQ(std::string(buffer), SpecialFolder(CSIDL_APPDATA) + "\\Quorvel Bioacoustics\\");
  EXPECT_TRUE(std::filesystem::is_directory(buffer));
  GetDocumentsFolder(buffer, sizeof buffer, 1);
  EXPECT_EQ(std::string(buffer), SpecialFolder(CSIDL_PERSONAL) + "\\Quorvel Bioacoustics\\");

  std::strcpy(buffer, "unchanged");
  GetAppDataFolder(buffer, sizeof buffer, 0);
  GetDocumentsFolder(buffer, sizeof buffer, 0);
  EXPECT_STREQ(buffer, "unchanged");

  char program[MAX_PATH];
  GetModuleFileNameA(nullptr, program, sizeof program);
  std::strrchr(program, '\\')[1] = 0;
  GetProgramFolder(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, program);
  // A short buffer holds what fits.
  char small[8];
  GetAppDataFolder(small, sizeof small, 1);
  EXPECT_EQ(std::string(small), SpecialFolder(CSIDL_APPDATA).substr(0, 7));
  char name[32];
  GetMakerFolderName(name, sizeof name);
  EXPECT_STREQ(name, "Quorvel Bioacoustics");
}

}  // namespace
