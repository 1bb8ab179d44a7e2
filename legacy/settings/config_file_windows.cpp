/*
 * Loads and saves the settings in the INI file that gConfigPath names, and lets the user pick
 * another one. The table walk gets two functions over the Windows profile calls through
 * ProfileAccess, and gConfigurationFileNotices lets the windows above add their own entries. Open
 * and save-as change gConfigPath only after the dialog returned a file, then run the plain load or
 * save on it. A save clears gWriteRefused first and reads it last, so that one message covers the
 * whole file.
 */
#include "legacy/settings/config_file_windows.h"

#include <commdlg.h>

#include <cstdio>
#include <cstring>

#include "legacy/common/folders.h"
#include "legacy/common/number_text.h"
#include "legacy/common/program_windows.h"
#include "legacy/common/text_utils.h"
#include "legacy/settings/config_file.h"
#include "legacy/settings/configuration.h"
#include "legacy/settings/defaults.h"
#include "resources/ines/resource.h"

namespace {

void ReadNothing(HWND, const char*) {}
void WriteNothing(const char*) {}
void ResetNothing() {}

constexpr char WINDOW_POSITION_SECTION[] = "MainWindowPos";
constexpr int FILTER_SIZE = 256;

int ReadProfileKey(void* file, const char* section, const char* key, char* buffer, int size) {
  return static_cast<int>(GetPrivateProfileStringA(section, key, "", buffer,
                                                   static_cast<DWORD>(size),
                                                   static_cast<const char*>(file)));
}

// A write the profile functions refused since the last save began.
bool gWriteRefused;

void WriteProfileKey(void* file, const char* section, const char* key, const char* value) {
  if (!WritePrivateProfileStringA(section, key, value, static_cast<const char*>(file))) gWriteRefused = true;
}

// File points at gConfigPath itself, not at a copy, so the path must not change while a load or
// save walks the keys.
ProfileAccess ConfigurationFileAccess() {
  return ProfileAccess{ReadProfileKey, WriteProfileKey, gConfigPath};
}

// The window is placed only when all four edges are there and make a rectangle.
void PlaceWindowFromFile(HWND window) {
  const char* keys[] = {"x1", "y1", "x2", "y2"};
  int32_t edges[4];
  for (int i = 0; i < 4; ++i) {
    char text[64];
    if (!GetPrivateProfileStringA(WINDOW_POSITION_SECTION, keys[i], "", text, sizeof text,
                                  gConfigPath) ||
        !ParseIntegerText(text, &edges[i]))
      return;
  }
  // With x1 = 100, y1 = 50, x2 = 900, y2 = 650 the window becomes 800 by 600; x2 = 100 would make
  // the width 0, and the window stays where it is.
  if (edges[2] <= edges[0] || edges[3] <= edges[1]) return;
  SetWindowPos(window, nullptr, edges[0], edges[1], edges[2] - edges[0], edges[3] - edges[1],
               SWP_NOZORDER | SWP_SHOWWINDOW);
}

void SaveWindowPlace(HWND window) {
  RECT place;
  // A minimized window reports a place off the screen, so nothing is written and the edges saved
  // before stay in the file.
  if (!window || IsIconic(window) || !GetWindowRect(window, &place)) return;
  const LONG edges[4] = {place.left, place.top, place.right, place.bottom};
  const char* keys[] = {"x1", "y1", "x2", "y2"};
  for (int i = 0; i < 4; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "%i", static_cast<int>(edges[i]));
    WriteProfileKey(gConfigPath, WINDOW_POSITION_SECTION, keys[i], text);
  }
}

// The filter text of the configuration dialogs with its separators turned into NULs.
bool LoadConfigurationFilter(char* filter, size_t size, char* fields, size_t fieldsSize) {
  const int length = LoadStringA(gInstance, IDS_CONFIGURATION_FILTER, filter, static_cast<int>(size) - 1);
  if (length <= 0) return false;
  // fields keeps the separators, because SaveConfigurationAs still has to cut a pattern out of it.
  CopyText(fields, fieldsSize, filter);
  // The last character is taken as the separator, so the resource has to end with it: "A|*.b|"
  // becomes A, NUL, *.b, NUL, and the NUL stored at length is the second one that ends the
  // dialog's list.
  const char separator = filter[length - 1];
  for (int i = 0; i < length; ++i)
    if (filter[i] == separator) filter[i] = 0;
  filter[length] = 0;
  return true;
}

// Open points into File, Folder and Filter of the same object, so a prepared dialog must not be
// copied or moved.
struct ConfigurationDialog {
  char File[PATH_SIZE];
  char Folder[PATH_SIZE];
  char Filter[FILTER_SIZE + 1];
  char FilterText[FILTER_SIZE + 1];
  OPENFILENAMEA Open;
};

bool PrepareConfigurationDialog(ConfigurationDialog* d, HWND owner) {
  std::memset(d, 0, sizeof *d);
  if (!LoadConfigurationFilter(d->Filter, FILTER_SIZE, d->FilterText, sizeof d->FilterText)) return false;
  GetAppDataFolder(d->Folder, sizeof d->Folder, 1);
  CopyText(d->File, sizeof d->File, gConfigPath + GetFileNameOffset(gConfigPath));
  OPENFILENAMEA& f = d->Open;
  f.lStructSize = sizeof f;
  f.hwndOwner = owner;
  f.lpstrFilter = d->Filter;
  f.nFilterIndex = 1;
  f.lpstrFile = d->File;
  f.nMaxFile = sizeof d->File;
  f.lpstrInitialDir = d->Folder;
  return true;
}

}  // namespace

// The empty functions let load, save and defaults call through the table without a null check, so
// whoever fills it must set all three.
ConfigurationFileNotices gConfigurationFileNotices = {ReadNothing, WriteNothing, ResetNothing};

void ApplyConfigurationDefaults(Configuration* record) {
  char documents[PATH_SIZE];
  GetDocumentsFolder(documents, sizeof documents, 1);
  ApplyConfigurationDefaultsTo(record, documents);
  gPlaylistWindow = nullptr;
  gConfigurationFileNotices.DefaultsApplied();
}

void SetConfigurationCaption(HWND window) {
  char caption[PROGRAM_TITLE_SIZE + PATH_SIZE];
  std::snprintf(caption, sizeof caption, "%s%s%s%s%s", gProgramTitle, " ", " (",
                gConfigPath + GetFileNameOffset(gConfigPath), ")");
  SetWindowTextA(window, caption);
}

int LoadConfiguration(HWND window) {
  SetConfigurationCaption(window);
  LoadConfigurationKeys(ConfigurationFileAccess());
  gConfigurationFileNotices.Read(window, gConfigPath);
  PlaceWindowFromFile(window);
  return 1;
}

int SaveConfiguration(HWND window) {
  gWriteRefused = false;
  SaveConfigurationKeys(ConfigurationFileAccess());
  gConfigurationFileNotices.Writing(gConfigPath);
  SaveWindowPlace(window);
  if (!gWriteRefused) return 1;
  // One box for the whole file, not one for each key it refused.
  char text[PATH_SIZE + 128];
  std::snprintf(text, sizeof text, "The configuration file can not be written:\n%s\n\nThe settings are not saved.",
                gConfigPath);
  MessageBoxA(window, text, MESSAGE_CAPTION, MB_OK | MB_ICONWARNING);
  return 0;
}

int OpenConfiguration(HWND owner, void (*beforeLoad)()) {
  ConfigurationDialog dialog;
  if (!PrepareConfigurationDialog(&dialog, owner)) return 0;
  dialog.Open.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
  if (!GetOpenFileNameA(&dialog.Open)) return 0;
  // gConfigPath still names the old file while beforeLoad runs.
  if (beforeLoad) beforeLoad();
  CopyText(gConfigPath, sizeof gConfigPath, dialog.File);
  return LoadConfiguration(owner);
}

int SaveConfigurationAs(HWND owner) {
  ConfigurationDialog dialog;
  if (!PrepareConfigurationDialog(&dialog, owner)) return 0;
  dialog.Open.Flags = OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;
  if (!GetSaveFileNameA(&dialog.Open)) return 0;
  const char* name = dialog.File + GetFileNameOffset(dialog.File);
  char pattern[64];
  // A name without a dot gets the extension of the chosen filter. Filters are pairs of label and
  // pattern and nFilterIndex counts from 1, so the second pair's pattern is field 4; pattern + 1
  // skips the star, and "*.b" appends ".b".
  if (name[0] && !std::strchr(name, '.') &&
      GetFilterField(2 * static_cast<int>(dialog.Open.nFilterIndex), dialog.FilterText, pattern,
                     sizeof pattern) &&
      pattern[0])
    AppendText(dialog.File, sizeof dialog.File, pattern + 1);
  CopyText(gConfigPath, sizeof gConfigPath, dialog.File);
  SaveConfiguration(owner);
  return 1;
}

void WriteConfigurationFlag(const char* key, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%i", value);
  WritePrivateProfileStringA("Configuration", key, text, gConfigPath);
}

// The path goes into gMakerConfigFile, because the configuration file can't tell where it lies
// itself.
void RememberConfigurationFile() {
  WritePrivateProfileStringA("tolvane", "config_file", gConfigPath, gMakerConfigFile);
}
