// The WAV file folder batch: listing a folder's .wav files into "filelist.$$$" with the file
// system's own search (no command interpreter), playing them one monitoring run after another,
// sorting the sources into ACCEPTED and REJECTED, and the report at the end.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "analysis/call_services.h"
#include "analysis/call_windows.h"
#include "analysis/wav_folder_batch.h"
#include "common/file_dialogs.h"
#include "common/file_edit.h"
#include "common/file_reading.h"
#include "common/help_pages.h"
#include "common/main_buttons.h"
#include "common/main_window_handle.h"
#include "common/program_names.h"
#include "common/ui_hooks.h"
#include "engine/block_processing.h"
#include "engine/block_road_state.h"
#include "engine/call_file_names.h"
#include "engine/device_state.h"
#include "engine/labels.h"
#include "engine/log_file.h"
#include "engine/monitoring.h"
#include "engine/unattended_reports.h"
#include "playback/playback_services.h"
#include "resources/wav_folder_batch_ids.h"
#include "settings/config_paths.h"
#include "settings/configuration.h"
#include "settings/file_naming.h"
#include "settings/folders.h"
#include "settings/program_title.h"
#include "settings/settings_blocks.h"

namespace {

constexpr char LIST_NAME[] = "filelist.$$$";
// Restarts monitoring with the next file once the block road that ended the last one is left.
constexpr UINT_PTR NEXT_FILE_TIMER = 0x5746;
// The next file's start is the program's own: its refusals go to the status window and the LOG.
constexpr char NEXT_FILE_ALERT[] = "WAVBATCH";

// The files of this batch that were not read, in the order met: named in the LOG at once and
// in the report.
std::vector<std::string> gUnreadableBatchFiles;

void NoteUnreadableBatchFile(const char* path) {
  gUnreadableBatchFiles.push_back(path);
  QueueLogNote((std::string("File not read, skipped: ") + path).c_str());
}

HANDLE ListHandle() { return reinterpret_cast<HANDLE>(gWavFolderBatch.ListFile); }

char* SourcePath() {
  int slot = gConfig.DeviceSlot[0] < SLOT_COUNT ? gConfig.DeviceSlot[0] : 0;
  return gConfig.WavSourcePath[slot];
}

void StoreSourcePath(const char* path) {
  std::snprintf(SourcePath(), PATH_TEXT_SIZE, "%s", path);
}

void ReleaseStartButton(HWND window) {
  gMainButtons[0].Down = 0;
  if (window) gUiHooks.DrawMainButton(window, 1);
}

bool CallMeasurementsOn() {
  return (static_cast<uint32_t>(gCallSettings.Flags) & CallFlags::MEASUREMENTS_ON) != 0;
}

// The counters and the three call result files of the folder now in the source path.
void ResetFolderCallResults() {
  if (!CallMeasurementsOn()) return;
  ResetCallCounters();
  for (int kind = 0; kind < 3; ++kind) {
    char path[PATH_TEXT_SIZE];
    BuildCallFileName(0, path, kind, 0);
    DeleteFileA(path);
  }
}

void CloseDetectedCallsWindow() {
  if (gDetectedCallsWindow) DestroyWindow(gDetectedCallsWindow);
  gDetectedCallsWindow = nullptr;
}

bool EndsWithWav(const wchar_t* name) {
  size_t n = std::wcslen(name);
  return n >= 4 && _wcsicmp(name + n - 4, L".wav") == 0;
}

// The system's own conversions of a whole name between the OEM and the ANSI code page.
void OemToAnsiName(char* text) { OemToCharA(text, text); }
void AnsiToOemName(char* text) { CharToOemA(text, text); }

std::wstring Widen(const char* text, UINT codePage) {
  int n = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, text, -1, wide.data(), n);
  wide.resize(static_cast<size_t>(n - 1));
  return wide;
}

// The OEM bytes of a name that the list reader (OEM to ANSI, then the file functions) turns
// back into the same name; false when the code pages cannot hold it.
bool ListFormOf(const std::wstring& name, std::string* oem) {
  BOOL lost = FALSE;
  int n = WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, name.c_str(), -1, nullptr, 0,
                              nullptr, &lost);
  if (n <= 0 || lost) return false;
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, name.c_str(), -1, bytes.data(), n, nullptr,
                      &lost);
  bytes.resize(static_cast<size_t>(n - 1));
  std::string ansi = bytes;
  OemToAnsiName(ansi.data());
  if (lost || Widen(ansi.c_str(), CP_ACP) != name) return false;
  *oem = bytes;
  return true;
}

// A list entry for the file name in folder: the name itself, or with subfolders the full path.
// A name that the code pages cannot hold is listed by its short name, which they can.
bool WriteListEntry(HANDLE list, const std::wstring& folder, const std::wstring& name,
                    bool subfolders) {
  std::string oem;
  if (!ListFormOf(subfolders ? folder + name : name, &oem)) {
    std::wstring full = folder + name;
    std::vector<wchar_t> shortPath(32768);
    DWORD n = GetShortPathNameW(full.c_str(), shortPath.data(),
                                static_cast<DWORD>(shortPath.size()));
    if (n == 0 || n >= shortPath.size()) return true;  // no form that opens it: left out
    std::wstring shortFull(shortPath.data(), n);
    std::wstring shortName = shortFull.substr(shortFull.find_last_of(L'\\') + 1);
    if (!ListFormOf(subfolders ? folder + shortName : shortName, &oem) &&
        !ListFormOf(shortFull, &oem))
      return true;
  }
  char line[BATCH_LINE_BYTES];
  if (!FormatBatchListLine(oem.c_str(), line, sizeof line, nullptr)) return true;
  DWORD written = 0;
  DWORD n = static_cast<DWORD>(std::strlen(line));
  return WriteFile(list, line, n, &written, nullptr) && written == n;
}

// One folder's .wav files in name order, then (with subfolders) each subfolder the same way,
// as the directory listing command gives them: bare names, or full paths with subfolders.
bool ListFolder(HANDLE list, const std::wstring& folder, bool subfolders, int depth) {
  std::vector<std::wstring> files, folders;
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((folder + L"*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (!std::wcscmp(entry.cFileName, L".") || !std::wcscmp(entry.cFileName, L"..")) continue;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        folders.push_back(entry.cFileName);
      else if (EndsWithWav(entry.cFileName))
        files.push_back(entry.cFileName);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
  }
  auto byName = [](const std::wstring& a, const std::wstring& b) {
    return _wcsicmp(a.c_str(), b.c_str()) < 0;
  };
  std::sort(files.begin(), files.end(), byName);
  std::sort(folders.begin(), folders.end(), byName);
  for (const std::wstring& name : files)
    if (!WriteListEntry(list, folder, name, subfolders)) return false;
  if (subfolders && depth < 64)
    for (const std::wstring& name : folders)
      if (!ListFolder(list, folder + name + L"\\", subfolders, depth + 1)) return false;
  return true;
}

HANDLE OpenListForReading(const char* path) {
  return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

void CloseList() {
  if (gWavFolderBatch.ListFile && ListHandle() != INVALID_HANDLE_VALUE) CloseHandle(ListHandle());
  gWavFolderBatch.ListFile = 0;
}

// 0 listed, 1 the list could not be written, 2 it could not be read back.
int CreateWavFileList(const char* folder) {
  WavFolderBatch& batch = gWavFolderBatch;
  CloseList();
  batch.FilesListed = batch.FilesRead = batch.FilesAccepted = batch.FolderChanges = 0;
  batch.FilesSkipped = batch.ListOffset = 0;
  gUnreadableBatchFiles.clear();
  std::snprintf(batch.BatchFolder, sizeof batch.BatchFolder, "%s", folder);
  char data[PATH_TEXT_SIZE];
  GetUserDataFolder(data, sizeof data, 0);
  std::snprintf(batch.ListPath, sizeof batch.ListPath, "%s%s", data, LIST_NAME);
  DeleteFileA(batch.ListPath);
  std::string root = folder;
  if (root.empty() || root.back() != '\\') root += '\\';
  HANDLE list = CreateFileA(batch.ListPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (list == INVALID_HANDLE_VALUE) return 1;
  bool written = ListFolder(list, Widen(root.c_str(), CP_ACP), gWavFolderSubfolders != 0, 0);
  if (!CloseHandle(list) || !written) return 1;
  HANDLE reading = OpenListForReading(batch.ListPath);
  if (reading == INVALID_HANDLE_VALUE) return 2;
  batch.ListFile = reinterpret_cast<intptr_t>(reading);
  return 0;
}

void RewindWavFolderBatch() {
  WavFolderBatch& batch = gWavFolderBatch;
  batch.FilesRead = batch.FilesAccepted = batch.FolderChanges = batch.ListOffset = 0;
  batch.FilesSkipped = 0;
  batch.CurrentFolder[0] = '\0';
}

// The next list entry as a full path; 0 at the end of the list.
int ReadNextBatchFile(char* path) {
  WavFolderBatch& batch = gWavFolderBatch;
  path[0] = '\0';
  if (!batch.ListFile) return 0;
  for (;;) {
    char bytes[BATCH_LINE_BYTES];
    DWORD got = 0;
    if (SetFilePointer(ListHandle(), batch.ListOffset, nullptr, FILE_BEGIN) ==
            INVALID_SET_FILE_POINTER ||
        !ReadFile(ListHandle(), bytes, sizeof bytes, &got, nullptr))
      return 0;
    size_t length = ParseBatchListLine(bytes, got, batch.BatchFolder, path, BATCH_PATH_SIZE,
                                       OemToAnsiName);
    batch.ListOffset += static_cast<int32_t>(length + 2);
    if (length == 0) return 0;
    if (gFileNameSettings.copyfiles && IsBatchCopyPath(path)) continue;
    ++batch.FilesRead;
    return 1;
  }
}

// The next entry that the WAV reader takes; the ones it refuses are counted and passed over,
// so that one bad file neither stops the batch nor opens a box in the middle of it.
int ReadNextPlayableBatchFile(char* path) {
  while (ReadNextBatchFile(path)) {
    if (IsReadableSourceFile(path)) return 1;
    ++gWavFolderBatch.FilesSkipped;
    NoteUnreadableBatchFile(path);
  }
  return 0;
}

int CountBatchFiles() {
  WavFolderBatch& batch = gWavFolderBatch;
  RewindWavFolderBatch();
  char path[BATCH_PATH_SIZE], folder[BATCH_PATH_SIZE];
  while (ReadNextBatchFile(path)) {
    GetFolderOfPath(path, folder, sizeof folder);
    if (std::strcmp(folder, batch.CurrentFolder) != 0) {
      std::snprintf(batch.CurrentFolder, sizeof batch.CurrentFolder, "%s", folder);
      ++batch.FolderChanges;
    }
  }
  batch.FilesListed = batch.FilesRead;
  return batch.FilesListed;
}

// Keeps only entries whose file begins with "RIFF", as full paths; the count dropped.
int RemoveCorruptBatchFiles() {
  WavFolderBatch& batch = gWavFolderBatch;
  RewindWavFolderBatch();
  std::string kept = batch.ListPath;
  kept.back() = 'C';
  HANDLE out = CreateFileA(kept.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return 0;
  int dropped = 0;
  char path[BATCH_PATH_SIZE];
  while (ReadNextBatchFile(path)) {
    if (!IsRiffFile(path)) {
      ++dropped;
      NoteUnreadableBatchFile(path);
      continue;
    }
    char line[BATCH_LINE_BYTES];
    if (!FormatBatchListLine(path, line, sizeof line, AnsiToOemName)) continue;
    DWORD written = 0;
    WriteFile(out, line, static_cast<DWORD>(std::strlen(line)), &written, nullptr);
  }
  CloseHandle(out);
  CloseList();
  DeleteFileA(batch.ListPath);
  MoveFileA(kept.c_str(), batch.ListPath);
  HANDLE reading = OpenListForReading(batch.ListPath);
  batch.ListFile = reading == INVALID_HANDLE_VALUE ? 0 : reinterpret_cast<intptr_t>(reading);
  return dropped;
}

bool WritesLabelFiles(uint8_t type) {
  return (type == WAV_FILE || type == WAV_FILE_FOLDER) &&
         (static_cast<uint32_t>(gCallSettings.Flags) & CallFlags::LABELS) && !gUsvMonitoring;
}

// A source listed by its short name is named by its long one wherever the batch makes a file
// from its name (label file, copies), so those carry the real name.
std::wstring LongPathOf(const char* path) {
  std::wstring wide = Widen(path, CP_ACP);
  std::vector<wchar_t> full(32768);
  DWORD n = GetLongPathNameW(wide.c_str(), full.data(), static_cast<DWORD>(full.size()));
  return n > 0 && n < full.size() ? std::wstring(full.data(), n) : wide;
}

std::wstring FileNameOf(const std::wstring& path) {
  size_t slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring FolderOf(const std::wstring& path) {
  size_t slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// The source path with the text behind its last dot replaced by "lbl".
std::wstring GetLabelPath(const std::wstring& source) {
  size_t dot = source.find_last_of(L'.');
  size_t slash = source.find_last_of(L'\\');
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return source;
  return source.substr(0, dot + 1) + L"lbl";
}

// Channel 1's labels into the label file; a name that the ANSI code page cannot hold is
// made first and written through its short name.
void WriteLabelFile(const std::wstring& label) {
  BOOL lost = FALSE;
  int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, label.c_str(), -1, nullptr, 0,
                              nullptr, &lost);
  if (n > 0 && !lost) {
    std::string ansi(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, label.c_str(), -1, ansi.data(), n, nullptr,
                        nullptr);
    SaveLabelFile(0, ansi.c_str());
    return;
  }
  HANDLE made = CreateFileW(label.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (made == INVALID_HANDLE_VALUE) return;
  CloseHandle(made);
  std::vector<wchar_t> shortPath(32768);
  DWORD length = GetShortPathNameW(label.c_str(), shortPath.data(),
                                   static_cast<DWORD>(shortPath.size()));
  std::string ansi;
  if (length > 0 && length < shortPath.size()) {
    int bytes = WideCharToMultiByte(CP_ACP, 0, shortPath.data(), -1, nullptr, 0, nullptr, nullptr);
    ansi.assign(static_cast<size_t>(bytes > 0 ? bytes : 1), '\0');
    WideCharToMultiByte(CP_ACP, 0, shortPath.data(), -1, ansi.data(), bytes, nullptr, nullptr);
  }
  if (ansi.empty() || ansi[0] == '\0' || !SaveLabelFile(0, ansi.c_str())) {
    DeleteFileW(label.c_str());
    FreeChannelLabels(0);
  }
}

// The source into ACCEPTED (some trigger fired in its run) or REJECTED beside it.
void SortSourceFile(const std::wstring& source, bool labels) {
  WavFolderBatch& batch = gWavFolderBatch;
  bool accepted = gRunTriggered != 0;
  if (accepted) ++batch.FilesAccepted;
  std::wstring target = FolderOf(source) + (accepted ? L"ACCEPTED" : L"REJECTED");
  CreateDirectoryW(target.c_str(), nullptr);
  target += L'\\';
  CopyFileW(source.c_str(), (target + FileNameOf(source)).c_str(), FALSE);
  if (labels) {
    std::wstring label = GetLabelPath(source);
    CopyFileW(label.c_str(), (target + FileNameOf(label)).c_str(), FALSE);
  }
}

// The end of a file comes inside its device's block road, where monitoring only stops once
// the road is left: the rest (label file, copies, next run or report) follows on a timer.
int gFinishedDevice = -1;
int FinishOfflineFileNow(HWND window, int device);

void CALLBACK ContinueWavFolderBatch(HWND window, UINT, UINT_PTR id, DWORD) {
  // A nested message loop inside the road may bring the tick early: wait for the stop.
  if (gMonitoring || IsAnyBlockRoadActive()) return;
  KillTimer(window, id);
  int device = gFinishedDevice;
  gFinishedDevice = -1;
  if (device >= 0 && !gMonitoring) FinishOfflineFileNow(window, device);
}

void SetCheck(HWND dialog, int id, int on) {
  CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
}
int IsChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

constexpr int SUBFOLDERS_BOX = IDC_WF_SUBFOLDERS;
constexpr int COPY_FILES_BOX = IDC_WF_COPY_FILES;
constexpr int CANCEL_AT_TRIGGER_BOX = IDC_WF_CANCEL_AT_TRIGGER;
constexpr int SKIP_INVALID_BOX = IDC_WF_SKIP_INVALID;
constexpr int SKIP_CONFIRMATION_BOX = IDC_WF_SKIP_CONFIRMATION;

void InitWavFolderDialog(HWND dialog) {
  SetCheck(dialog, SUBFOLDERS_BOX, gWavFolderSubfolders);
  SetCheck(dialog, COPY_FILES_BOX, gFileNameSettings.copyfiles);
  SetCheck(dialog, CANCEL_AT_TRIGGER_BOX, gWavFolderBatch.CancelAtFirstTrigger);
  SetCheck(dialog, SKIP_INVALID_BOX, gSkipInvalidFiles);
  SetCheck(dialog, SKIP_CONFIRMATION_BOX, gWavFolderBatch.SkipConfirmation);
  EnableWindow(GetDlgItem(dialog, CANCEL_AT_TRIGGER_BOX), gFileNameSettings.copyfiles != 0);
}

void StoreWavFolderDialog(HWND dialog) {
  gWavFolderSubfolders = IsChecked(dialog, SUBFOLDERS_BOX);
  gFileNameSettings.copyfiles = IsChecked(dialog, COPY_FILES_BOX);
  gWavFolderBatch.CancelAtFirstTrigger = IsChecked(dialog, CANCEL_AT_TRIGGER_BOX);
  gSkipInvalidFiles = IsChecked(dialog, SKIP_INVALID_BOX);
  gWavFolderBatch.SkipConfirmation = IsChecked(dialog, SKIP_CONFIRMATION_BOX);
}

int FinishOfflineFileNow(HWND window, int device) {
  WavFolderBatch& batch = gWavFolderBatch;
  const DeviceState& d = gDeviceStates[device];
  const uint8_t slot = d.ConfigSlot < SLOT_COUNT ? d.ConfigSlot : 0;
  char source[PATH_TEXT_SIZE];
  std::snprintf(source, sizeof source, "%s", gConfig.WavSourcePath[slot]);
  const std::wstring longSource = LongPathOf(source);
  const bool labels = WritesLabelFiles(d.DeviceType);
  if (labels) WriteLabelFile(GetLabelPath(longSource));
  if (d.DeviceType != WAV_FILE_FOLDER || !IsWavFolderBatchRunning()) return 0;
  if (gDetectedCallsWindow && gDetectedCallsReady) {
    SetCallLogDuration(gDetectedCallsWindow, 0, source);
    SummarizeCallLogRow(gDetectedCallsWindow, 0);
    WriteCallListFile(0, 0, 1);
  }
  if (gFileNameSettings.copyfiles) SortSourceFile(longSource, labels);

  char path[BATCH_PATH_SIZE];
  if (!ReadNextPlayableBatchFile(path)) {
    FinishWavFolderBatch(window, 1, 0);
    return 0;
  }
  StoreSourcePath(path);
  char folder[BATCH_PATH_SIZE];
  GetFolderOfPath(path, folder, sizeof folder);
  if (std::strcmp(folder, batch.CurrentFolder) != 0) {
    std::snprintf(batch.CurrentFolder, sizeof batch.CurrentFolder, "%s", folder);
    ++batch.FolderChanges;
    ResetFolderCallResults();
    CloseDetectedCallsWindow();
  }
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, "[%d/%d]", batch.FilesRead, batch.FilesListed);
  SetMainWindowTitle(suffix);
  {
    UnattendedStart nextFile(NEXT_FILE_ALERT);
    if (StartMonitoring(window)) return 1;
  }
  FinishWavFolderBatch(window, 1, 0);
  return 0;
}

}  // namespace

int StartWavFolderBatch(HWND window, int noDialog) {
  WavFolderBatch& batch = gWavFolderBatch;
  gFolderBatchRunning = 0;
  if (gConfig.DeviceType[0] != WAV_FILE_FOLDER) return 1;
  if (!noDialog) {
    if (DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_WAV_FOLDER_PROCESSING),
                        window, WavFolderProcessingDlgProc, 0) != 1)
      return 0;
  }
  char* source = SourcePath();
  if (!source[0] && !BrowseForOpenFile(window, source, OPEN_WAV_FILE, 0, PATH_TEXT_SIZE)) {
    ReleaseStartButton(window);
    return 0;
  }
  char folder[PATH_TEXT_SIZE];
  GetBatchFolderOfSource(source, folder, sizeof folder);

  HCURSOR cursor = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  if (window) gUiHooks.PaintIdleMainWindow(window, "Preparing batch process...");
  int listed = CreateWavFileList(folder);
  if (listed != 0) {
    SetCursor(cursor);
    if (window) gUiHooks.PaintIdleMainWindow(window, nullptr);
    if (listed == 1)
      MessageBoxA(window, "WAV File Folder : EnumFiles_Init failed!", MESSAGE_CAPTION,
                  MB_OK | MB_ICONWARNING);
    else
      MessageBoxA(window, "Cannot read directory!", gProgramTitle, MB_OK);
    ReleaseStartButton(window);
    return 0;
  }
  CountBatchFiles();
  int corrupt = 0;
  if (gSkipInvalidFiles) {
    corrupt = RemoveCorruptBatchFiles();
    CountBatchFiles();
  }
  SetCursor(cursor);
  if (window) gUiHooks.PaintIdleMainWindow(window, nullptr);

  if (!noDialog && !batch.SkipConfirmation) {
    char text[PATH_TEXT_SIZE + 512];
    FormatBatchConfirmation(text, sizeof text, batch.BatchFolder, batch.FilesRead,
                            batch.FolderChanges, corrupt);
    if (MessageBoxA(window, text, MESSAGE_CAPTION, MB_OKCANCEL | MB_ICONWARNING) != IDOK) {
      CloseList();
      DeleteFileA(batch.ListPath);
      ReleaseStartButton(window);
      return 0;
    }
  }
  RewindWavFolderBatch();
  char path[BATCH_PATH_SIZE];
  if (!ReadNextPlayableBatchFile(path)) {
    // A batch started over DDE shows no report, also when its folder holds nothing.
    FinishWavFolderBatch(window, noDialog ? 0 : 1, 0);
    return 0;
  }
  StoreSourcePath(path);
  GetFolderOfPath(path, batch.CurrentFolder, sizeof batch.CurrentFolder);
  ResetFolderCallResults();
  CloseDetectedCallsWindow();
  return 1;
}

int FinishOfflineFile(HWND window, int device) {
  if (device < 0 || device >= DEVICE_STATE_COUNT) return 0;
  if (window && (gMonitoring || IsAnyBlockRoadActive())) {
    gFinishedDevice = device;
    return SetTimer(window, NEXT_FILE_TIMER, 1, ContinueWavFolderBatch) ? 1 : 0;
  }
  return FinishOfflineFileNow(window, device);
}

void FinishWavFolderBatch(HWND window, int showReport, int endedEarly) {
  WavFolderBatch& batch = gWavFolderBatch;
  if (window) KillTimer(window, NEXT_FILE_TIMER);
  if (batch.ListFile) {
    CloseList();
    DeleteFileA(batch.ListPath);
  }
  if (window && IsIconic(window)) {
    ShowWindow(window, SW_RESTORE);
    if (gDetectedCallsWindow) ShowWindow(gDetectedCallsWindow, SW_RESTORE);
  }
  // A file passed over after the last run has no start left to write its note.
  WriteQueuedLogNotes();
  if (showReport && !gFolderBatchRunning) {
    char text[PATH_TEXT_SIZE * (BATCH_NAMED_UNREADABLE + 1) + 512];
    FormatBatchReport(text, sizeof text, batch.BatchFolder, batch.FilesRead, batch.FolderChanges,
                      endedEarly, gFileNameSettings.copyfiles, batch.FilesAccepted,
                      batch.FilesSkipped, gUnreadableBatchFiles);
    MessageBoxA(window, text, MESSAGE_CAPTION, MB_OK);
  }
  // The source names the batch's folder again (not its last file), so that the next Start
  // works on the same folder.
  if (batch.BatchFolder[0] && gConfig.DeviceType[0] == WAV_FILE_FOLDER)
    StoreSourcePath(batch.BatchFolder);
  gFolderBatchRunning = 0;
  batch.FilesListed = 0;
  batch.ListOffset = 0;
  batch.ListFile = 0;
  SetMainWindowTitle(nullptr);
}

INT_PTR CALLBACK WavFolderProcessingDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      InitWavFolderDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case COPY_FILES_BOX:
          EnableWindow(GetDlgItem(dialog, CANCEL_AT_TRIGGER_BOX), IsChecked(dialog, COPY_FILES_BOX));
          return TRUE;
        case IDOK:
          StoreWavFolderDialog(dialog);
          EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        case IDHELP:
          OpenHelpTopic(dialog, "wav_file_folder_processing");
          return TRUE;
      }
      break;
  }
  return FALSE;
}
