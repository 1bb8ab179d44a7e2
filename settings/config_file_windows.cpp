/*
 * Moves the configuration between its INI file, the live settings and the main window. A load
 * reads the document, fills the settings, and only then brings menus, window position, buttons and
 * pause state into line with them. A save goes the other way: it rereads the file, writes the
 * current values over that document and stores the result, so foreign keys survive. Both work on
 * gConfigPath, which the open and save-as paths change before they call the common routines.
 * gConfigFileUnread links load, save and exit, and stops the exit step from overwriting a file
 * whose settings were not taken.
 */
#include "settings/config_file_windows.h"

#include <wincrypt.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/file_dialogs.h"
#include "common/main_buttons.h"
#include "common/main_window_handle.h"
#include "common/program_names.h"
#include "common/time_controls.h"
#include "common/ui_hooks.h"
#include "common/window_clamps.h"
#include "resources/resource.h"
#include "settings/config_file.h"
#include "settings/config_paths.h"
#include "settings/configuration.h"
#include "settings/loose_settings.h"
#include "settings/program_title.h"
#include "settings/folders.h"
#include "settings/settings_blocks.h"

namespace {

int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT flags) {
  return MessageBoxA(owner, text, caption, flags);
}

constexpr UINT IDS_CONFIG_FILTER = 11286;
constexpr UINT IDS_SAVE_CONFIG_TO = 153;
constexpr UINT IDS_SAVE_CONFIG_CHOICES = 159;
constexpr UINT IDS_VERSION = 246;
// Counted from 1, while gMainButtons is indexed from 0, so button 3 is element 2.
constexpr int PAUSE_BUTTON = 3;

// Binds the blob to the current Windows user, because no machine-wide flag is passed. On failure
// blob is left untouched and false is returned.
bool ProtectText(const std::string& plain, std::string* blob) {
  DATA_BLOB in{static_cast<DWORD>(plain.size()),
               reinterpret_cast<BYTE*>(const_cast<char*>(plain.data()))};
  DATA_BLOB out{};
  if (!CryptProtectData(&in, L"command line", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                        &out))
    return false;
  blob->assign(reinterpret_cast<char*>(out.pbData), out.cbData);
  // The output buffer is allocated by the system and belongs to the caller, who has to release it
  // with LocalFree.
  LocalFree(out.pbData);
  return true;
}

// Fails without a prompt when the data came from another user or is damaged; plain is then
// unchanged.
bool UnprotectText(const std::string& blob, std::string* plain) {
  DATA_BLOB in{static_cast<DWORD>(blob.size()),
               reinterpret_cast<BYTE*>(const_cast<char*>(blob.data()))};
  DATA_BLOB out{};
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
    return false;
  plain->assign(reinterpret_cast<char*>(out.pbData), out.cbData);
  // Clears the decrypted text before its memory goes back to the heap. The copy in plain remains,
  // and is the caller's.
  SecureZeroMemory(out.pbData, out.cbData);
  LocalFree(out.pbData);
  return true;
}

// Has static lifetime because SetTextProtection is handed its address.
const TextProtection WINDOWS_PROTECTION = {ProtectText, UnprotectText};

void ShowReport(HWND owner, const std::vector<std::string>& messages) {
  if (messages.empty()) return;
  std::string text = "Some settings of the configuration file were not taken:\n";
  for (const std::string& m : messages) text += "\n" + m;
  gConfigMessageBox(owner, text.c_str(), MESSAGE_CAPTION, MB_OK | MB_ICONEXCLAMATION);
}

// Gives further program instances a section of their own: instance 2 uses "MainWindowPos2", the
// first one plain "MainWindowPos".
void PositionSection(char* section, size_t size) {
  if (gInstanceNumber > 1)
    std::snprintf(section, size, "MainWindowPos%d", gInstanceNumber);
  else
    std::snprintf(section, size, "MainWindowPos");
}

// Collects all four edges before touching the window. If one is missing, the window is neither
// moved nor shown here.
void LoadWindowPosition(HWND window, const IniDocument& document) {
  char section[32];
  PositionSection(section, sizeof section);
  const char* names[4] = {"x1", "y1", "x2", "y2"};
  int values[4];
  for (int i = 0; i < 4; ++i) {
    char text[2048];
    int64_t number = 0;
    if (!ReadIniValue(document, section, names[i], text, sizeof text)) return;
    // The result is not tested; number starts at 0, so the value stored below is always
    // initialised.
    ParseIniInteger(text, &number);
    values[i] = static_cast<int>(number);
  }
  int left = values[0], top = values[1];
  ClampStoredPosition(&left, &top, GetSystemMetrics(SM_CXVIRTUALSCREEN),
                      GetSystemMetrics(SM_CYVIRTUALSCREEN));
  // The file holds edges, but SetWindowPos wants a size: x1 = 100 and x2 = 900 give a width of 800
  // when the clamp leaves x1 alone.
  SetWindowPos(window, nullptr, left, top, values[2] - left, values[3] - top, SWP_NOZORDER);
  ShowWindow(window, SW_SHOW);
}

void SaveWindowPosition(HWND window, IniDocument& document) {
  // A minimized window reports a parking position off the screen, so the position already in the
  // document is kept instead.
  if (!window || IsIconic(window)) return;
  RECT r;
  if (!GetWindowRect(window, &r)) return;
  char section[32];
  PositionSection(section, sizeof section);
  const LONG values[4] = {r.left, r.top, r.right, r.bottom};
  const char* names[4] = {"x1", "y1", "x2", "y2"};
  for (int i = 0; i < 4; ++i) {
    // Sixteen characters are enough: the longest 32-bit value, -2147483648, takes eleven and the
    // terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%li", static_cast<long>(values[i]));
    WriteIniValue(document, section, names[i], text);
  }
}

// Carries gPaused to the channels, the button and the menu check mark, so it must run after the
// settings are loaded.
void ApplyPauseState(HWND window) {
  gUiHooks.SetActiveChannelsPaused(gPaused);
  gMainButtons[PAUSE_BUTTON - 1].Down = gPaused != 0;
  gUiHooks.DrawMainButton(window, PAUSE_BUTTON);
  if (HMENU menu = GetMenu(window))
    CheckMenuItem(menu, IDM_PAUSE, MF_BYCOMMAND | (gPaused ? MF_CHECKED : MF_UNCHECKED));
}

// Steps 9 to 16 of a load: everything that lives in windows, ports and threads.
void ApplyLoadedConfigurationToWindows(HWND window, const IniDocument& document,
                                       const char* path) {
  gUiHooks.ApplyLoadedMenusAndShortcuts(window, path);
  // The window gets its stored size before the buttons are laid out in it.
  LoadWindowPosition(window, document);
  gUiHooks.LayoutMainWindowButtons(window);
  CheckDateFormatMenuItem(window, gDateFormat);
  gUiHooks.StartFieldServices(window);
  ApplyPauseState(window);
}

bool IsChecked(HWND window, UINT id) {
  HMENU menu = GetMenu(window);
  return menu && (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED);
}

// Returns an empty string for a missing resource and cuts longer texts at 1023 characters.
std::string LoadResourceText(UINT id) {
  char text[1024];
  const int n = LoadStringA(GetModuleHandleA(nullptr), id, text, sizeof text);
  return n > 0 ? std::string(text, n) : std::string();
}

}  // namespace

int (*gConfigMessageBox)(HWND, const char*, const char*, UINT) = ShowMessageBox;
void (*gConfigNoticeHook)(const char*, const char*);
bool gConfigFileUnread;

void UseWindowsTextProtection() { SetTextProtection(&WINDOWS_PROTECTION); }

// Returns 1 only for a readable file of the right type. A missing file or a missing type gives 0
// without a box; a read error or a foreign type is told to the user first.
int CheckConfigurationFileType(const char* path) {
  IniDocument document;
  std::string error;
  const IniFileResult result = LoadIniFile(path, &document, &error);
  if (result == INI_FILE_MISSING) return 0;
  if (!error.empty()) {
    gConfigMessageBox(gMainWindow, error.c_str(), gProgramTitle, MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  switch (CheckConfigurationDocumentType(document)) {
    case CONFIG_TYPE_OK: return 1;
    case CONFIG_TYPE_OTHER:
      gConfigMessageBox(gMainWindow, "This is not a valid TOLVANE configuration file!",
                        gProgramTitle, MB_OK | MB_ICONEXCLAMATION);
      return 0;
    default: return 0;
  }
}

void LoadConfiguration(HWND mainWindow) {
  char path[PATH_TEXT_SIZE];
  // The load keeps its own copy, so the path handed to later steps stays the same even if
  // gConfigPath changes meanwhile.
  lstrcpynA(path, gConfigPath, sizeof path);
  HCURSOR oldCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  SetMainWindowTitle(nullptr);
  UseWindowsTextProtection();
  IniDocument document;
  std::string error;
  // Only a refused file ends the load, with settings and gConfigFileUnread unchanged. A missing
  // file goes on through the remaining steps.
  if (LoadIniFile(path, &document, &error) == INI_FILE_REFUSED) {
    SetCursor(oldCursor);
    gConfigMessageBox(mainWindow, error.c_str(), MESSAGE_CAPTION, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  ConfigLoadReport report;
  LoadConfigurationValues(document, &report);
  gConfigFileUnread = false;
  ApplyLoadedConfigurationToWindows(mainWindow, document, path);
  SetCursor(oldCursor);
  // Notices go out before the message box, which would hold them back until someone answers it.
  if (gConfigNoticeHook)
    for (const std::string& notice : report.Notices)
      gConfigNoticeHook(UNREADABLE_COMMAND_LINE_ALERT, notice.c_str());
  ShowReport(mainWindow, report.Messages);
}

// The folder of the configuration file ("/CFG" may name one below the configuration folder
// that does not exist yet).
static void CreateConfigurationFolder(const char* path) {
  char folder[PATH_TEXT_SIZE];
  lstrcpynA(folder, path, sizeof folder);
  char* slash = std::strrchr(folder, '\\');
  if (!slash) return;
  // Cuts behind the last backslash: "C:\Data\CFG\a.cfg" becomes "C:\Data\CFG\". A failure to
  // create the folder is not tested here; it surfaces when the file is written.
  slash[1] = 0;
  CreateDirectoryPath(folder);
}

// On failure gConfigFileUnread keeps its value, so the exit step still protects a file that was
// not read.
void SaveConfiguration(HWND mainWindow) {
  gUiHooks.PaintIdleMainWindow(mainWindow, "Saving configuration file...");
  HCURSOR oldCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  UseWindowsTextProtection();
  IniDocument document;
  std::string error;
  // Keys written by others (file numbers, window positions) stay; a refused file is replaced.
  LoadIniFile(gConfigPath, &document, &error);
  WriteConfigurationInfo(document, LoadResourceText(IDS_VERSION).c_str(), gConfigPath);
  ConfigSaveReport report;
  SaveConfigurationValues(document, &report);
  // The text modules and shortcuts go into the same write, so that one save holds all of it.
  gUiHooks.WriteMenuTextsAndShortcuts(mainWindow, document);
  SaveWindowPosition(mainWindow, document);
  CreateConfigurationFolder(gConfigPath);
  if (!SaveIniFile(gConfigPath, document, &error)) {
    SetCursor(oldCursor);
    const std::string text =
        std::string("Cannot save configuration file ") + gConfigPath + " !\n\n" + error;
    gConfigMessageBox(mainWindow, text.c_str(), MESSAGE_CAPTION, MB_OK | MB_ICONEXCLAMATION);
    gUiHooks.PaintIdleMainWindow(mainWindow, nullptr);
    return;
  }
  gConfigFileUnread = false;
  SetCursor(oldCursor);
  gUiHooks.PaintIdleMainWindow(mainWindow, nullptr);
  ShowReport(mainWindow, report.Messages);
}

void SaveConfigurationAs(HWND owner) {
  char path[PATH_TEXT_SIZE];
  lstrcpynA(path, gConfigPath, sizeof path);
  int filterIndex = 1;
  if (!BrowseForSaveFile(owner, path, IDS_CONFIG_FILTER, &filterIndex) || !path[0]) return;
  // The new path stays in force even if the save that follows fails; Cancel has already returned
  // with the old one.
  lstrcpynA(gConfigPath, path, sizeof gConfigPath);
  SaveConfiguration(owner);
}

// The order matters: the type check may still refuse, the defaults supply values for keys the file
// lacks, and the path must be set before the load, which reads gConfigPath.
int OpenChosenConfiguration(HWND owner, const char* path) {
  if (!CheckConfigurationFileType(path)) return 0;
  // Only now, with a file that will be read, the defaults replace the live settings.
  gUiHooks.ApplyConfigurationDefaults(&gConfig, 0);
  lstrcpynA(gConfigPath, path, sizeof gConfigPath);
  LoadConfiguration(owner);
  gUiHooks.LoadFileNumbers();
  return 1;
}

void OpenConfiguration(HWND owner) {
  char path[PATH_TEXT_SIZE];
  lstrcpynA(path, gConfigPath, sizeof path);
  if (!BrowseForFileWithFilter(owner, path, IDS_CONFIG_FILTER)) return;
  OpenChosenConfiguration(owner, path);
}

void WriteMakerConfigValue(const char* section, const char* key, const char* value) {
  // With this Windows call a null value deletes the key, and a null key deletes the whole section.
  WritePrivateProfileStringA(section, key, value, gMakerConfigFile);
}

// Automatic saving wins over the prompt when both are checked. In the prompt Yes saves to the
// current path, No leads to Save As, and Cancel saves nothing.
void SaveConfigurationOnExit(HWND mainWindow) {
  WriteMakerConfigValue("tolvane", "config_file", gConfigPath);
  const bool automatic = IsChecked(mainWindow, IDM_SAVE_AUTOMATICALLY);
  const bool prompt = IsChecked(mainWindow, IDM_SAVE_PROMPT);
  // If the file no longer exists, there is nothing to lose and the normal save may run.
  const bool unread = gConfigFileUnread && GetFileAttributesA(gConfigPath) != INVALID_FILE_ATTRIBUTES;
  if ((automatic || prompt) && unread) {
    // Its settings were never loaded: saving the defaults of this run over it would lose them.
    const std::string text = std::string("The configuration file ") + gConfigPath +
                             " was not read at start, so the settings of this run were not saved "
                             "into it. Use Settings > Save As... to keep them in another file.";
    gConfigMessageBox(mainWindow, text.c_str(), gProgramTitle, MB_OK | MB_ICONEXCLAMATION);
  } else if (automatic) {
    SaveConfiguration(mainWindow);
  } else if (prompt) {
    const std::string text = LoadResourceText(IDS_SAVE_CONFIG_TO) + gConfigPath + " ?" +
                             LoadResourceText(IDS_SAVE_CONFIG_CHOICES);
    const int answer = gConfigMessageBox(mainWindow, text.c_str(), gProgramTitle,
                                         MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDYES) SaveConfiguration(mainWindow);
    if (answer == IDNO) SaveConfigurationAs(mainWindow);
  }
  // Both menu choices are stored whatever happened to the configuration itself, also after Cancel.
  WriteMakerConfigValue("system", "exit", automatic ? "1" : "0");
  WriteMakerConfigValue("system", "prompt", prompt ? "1" : "0");
}
