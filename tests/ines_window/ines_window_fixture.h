// A main window of tolvane_ines in the test program, made once and never destroyed (its
// destruction is the program's shut-down), with the configuration file in a folder of the test
// and the external programs and help calls caught instead of started.
#pragma once
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

struct CaughtProgram {
  std::string CommandLine;
  UINT Show;
};
struct CaughtHelp {
  std::string File;
  UINT Command;
  ULONG_PTR Data;
};

// The window (created on first use); gMainWindow names it too.
HWND InesTestWindow();
// A fresh folder for this test's files; gConfigPath becomes its "TOLVANE.INI".
std::filesystem::path UseFreshConfigurationFolder(const std::string& name);
std::vector<CaughtProgram>& CaughtPrograms();
std::vector<CaughtHelp>& CaughtHelpCalls();
std::string ProfileValue(const char* section, const char* key);
// Types a name into the file name box of a common file dialog, in either style.
void TypeFileName(HWND dialog, const std::string& name);
