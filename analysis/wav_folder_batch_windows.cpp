// The WAV file folder batch: listing a folder's .wav files into "filelist.$$$" with the file
// system's own search (no command interpreter), playing them one monitoring run after another,
// sorting the sources into ACCEPTED and REJECTED, and the report at the end.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/call_services.h"
#include "analysis/call_windows.h"
#include "analysis/wav_folder_batch.h"
#include "common/file_dialogs.h"
#include "common/file_edit.h"
#include "common/file_reading.h"
#include "common/help_pages.h"
#include "engine/block_processing.h"
#include "engine/block_road_state.h"
#include "engine/device_state.h"
#include "engine/labels.h"
#include "engine/monitoring.h"
#include "playback/playback_windows.h"
#include "settings/configuration.h"
#include "settings/file_naming.h"
#include "settings/folders.h"
#include "settings/settings_blocks.h"
#include "ui/buttons.h"
#include "ui/program_title.h"
#include "ui/startup.h"

namespace {

constexpr char LIST_NAME[] = "filelist.$$$";
// Restarts monitoring with the next file once the block road that ended the last one is left.
constexpr UINT_PTR NEXT_FILE_TIMER = 0x5746;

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
  if (window) DrawMainButton(window, 1);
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

bool EndsWithWav(const char* name) {
  size_t n = std::strlen(name);
  return n >= 4 && _stricmp(name + n - 4, ".wav") == 0;
}

// One folder's .wav files in name order, then (with subfolders) each subfolder the same way,
// as the directory listing command gives them: bare names, or full paths with subfolders.
bool ListFolder(HANDLE list, const std::string& folder, bool subfolders, int depth) {
  std::vector<std::string> files, folders;
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((folder + "*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (!std::strcmp(entry.cFileName, ".") || !std::strcmp(entry.cFileName, "..")) continue;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        folders.push_back(entry.cFileName);
      else if (EndsWithWav(entry.cFileName))
        files.push_back(entry.cFileName);
    } while (FindNextFileA(find, &entry));
    FindClose(find);
  }
  auto byName = [](const std::string& a, const std::string& b) {
    return _stricmp(a.c_str(), b.c_str()) < 0;
  };
  std::sort(files.begin(), files.end(), byName);
  std::sort(folders.begin(), folders.end(), byName);
  for (const std::string& name : files) {
    std::string entryText = subfolders ? folder + name : name;
    char line[BATCH_LINE_BYTES];
    if (!FormatBatchListLine(entryText.c_str(), line, sizeof line)) continue;
    DWORD written = 0;
    DWORD n = static_cast<DWORD>(std::strlen(line));
    if (!WriteFile(list, line, n, &written, nullptr) || written != n) return false;
  }
  if (subfolders && depth < 64)
    for (const std::string& name : folders)
      if (!ListFolder(list, folder + name + "\\", subfolders, depth + 1)) return false;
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
  bool written = ListFolder(list, root, gWavFolderSubfolders != 0, 0);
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
    size_t length = ParseBatchListLine(bytes, got, batch.BatchFolder, path, BATCH_PATH_SIZE);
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
      continue;
    }
    char line[BATCH_LINE_BYTES];
    if (!FormatBatchListLine(path, line, sizeof line)) continue;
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

void GetLabelPath(const char* source, char* path, size_t size) {
  std::snprintf(path, size, "%s", source);
  char* dot = std::strrchr(path, '.');
  char* slash = std::strrchr(path, '\\');
  if (dot && (!slash || dot > slash) && static_cast<size_t>(dot + 4 - path) < size)
    std::strcpy(dot + 1, "lbl");
}

void CopyIntoFolder(const char* source, const char* folder) {
  const char* slash = std::strrchr(source, '\\');
  std::string target = std::string(folder) + (slash ? slash + 1 : source);
  CopyFileContents(source, target.c_str());
}

// The source into ACCEPTED (some trigger fired in its run) or REJECTED beside it.
void SortSourceFile(const char* source, bool labels) {
  WavFolderBatch& batch = gWavFolderBatch;
  bool accepted = gRunTriggered != 0;
  if (accepted) ++batch.FilesAccepted;
  char folder[PATH_TEXT_SIZE];
  GetFolderOfPath(source, folder, sizeof folder);
  std::string target = std::string(folder) + (accepted ? "ACCEPTED" : "REJECTED");
  CreateDirectoryA(target.c_str(), nullptr);
  target += '\\';
  CopyIntoFolder(source, target.c_str());
  if (labels) {
    char label[PATH_TEXT_SIZE];
    GetLabelPath(source, label, sizeof label);
    CopyIntoFolder(label, target.c_str());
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

constexpr int SUBFOLDERS_BOX = 1069;
constexpr int COPY_FILES_BOX = 1197;
constexpr int CANCEL_AT_TRIGGER_BOX = 1198;
constexpr int SKIP_INVALID_BOX = 1070;
constexpr int SKIP_CONFIRMATION_BOX = 1071;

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
  const bool labels = WritesLabelFiles(d.DeviceType);
  if (labels) {
    char label[PATH_TEXT_SIZE];
    GetLabelPath(source, label, sizeof label);
    SaveLabelFile(0, label);
  }
  if (d.DeviceType != WAV_FILE_FOLDER || !IsWavFolderBatchRunning()) return 0;
  if (gDetectedCallsWindow && gDetectedCallsReady) {
    SetCallLogDuration(gDetectedCallsWindow, 0, source);
    SummarizeCallLogRow(gDetectedCallsWindow, 0);
    WriteCallListFile(0, 0, 1);
  }
  if (gFileNameSettings.copyfiles) SortSourceFile(source, labels);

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
  if (StartMonitoring(window)) return 1;
  FinishWavFolderBatch(window, 1, 0);
  return 0;
}

// Dialog 1900 is built in memory: a caption, five check boxes and three buttons.
struct TemplateWriter {
  std::vector<WORD> Words;
  void Align() {
    if (Words.size() % 2) Words.push_back(0);
  }
  void Text(const char* text) {
    for (const char* p = text; *p; ++p) Words.push_back(static_cast<unsigned char>(*p));
    Words.push_back(0);
  }
  void Put32(DWORD v) {
    Words.push_back(LOWORD(v));
    Words.push_back(HIWORD(v));
  }
  void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD classAtom,
            const char* text) {
    Align();
    Put32(style | WS_CHILD | WS_VISIBLE);
    Put32(0);
    Words.push_back(x), Words.push_back(y), Words.push_back(cx), Words.push_back(cy);
    Words.push_back(id);
    Words.push_back(0xFFFF), Words.push_back(classAtom);
    Text(text);
    Words.push_back(0);
  }
};

std::vector<WORD> BuildWavFolderDialogTemplate() {
  struct Box {
    WORD Id;
    const char* Text;
  };
  static const Box boxes[] = {
      {SUBFOLDERS_BOX, "include subfolders"},
      {COPY_FILES_BOX,
       "copy source files into the subfolders ACCEPTED or REJECTED depending on the occurence "
       "of at least one trigger event"},
      {CANCEL_AT_TRIGGER_BOX,
       "cancel the anaysis of the .wav file once the first trigger event has been detected"},
      {SKIP_INVALID_BOX, "automatically skip corrupted .wav files"},
      {SKIP_CONFIRMATION_BOX,
       "reject the next (delayed) dialog box that shows the number of files to be processed"},
  };
  constexpr WORD BUTTON = 0x0080;
  TemplateWriter w;
  w.Put32(DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU);
  w.Put32(0);
  w.Words.push_back(static_cast<WORD>(std::size(boxes) + 3));
  w.Words.push_back(0), w.Words.push_back(0), w.Words.push_back(330), w.Words.push_back(132);
  w.Words.push_back(0);  // no menu
  w.Words.push_back(0);  // standard class
  w.Text("WAV File Folder Processing");
  w.Words.push_back(8);
  w.Text("MS Shell Dlg");
  short y = 8;
  for (const Box& box : boxes) {
    short indent = box.Id == CANCEL_AT_TRIGGER_BOX ? 12 : 0;
    w.Item(BS_AUTOCHECKBOX | BS_MULTILINE | WS_TABSTOP, 8 + indent, y, 250 - indent, 20, box.Id,
           BUTTON, box.Text);
    y += 24;
  }
  w.Item(BS_DEFPUSHBUTTON | WS_TABSTOP, 270, 8, 52, 14, IDOK, BUTTON, "OK");
  w.Item(BS_PUSHBUTTON | WS_TABSTOP, 270, 26, 52, 14, IDCANCEL, BUTTON, "Cancel");
  w.Item(BS_PUSHBUTTON | WS_TABSTOP, 270, 50, 52, 14, IDHELP, BUTTON, "Help...");
  return w.Words;
}

}  // namespace

int StartWavFolderBatch(HWND window, int noDialog) {
  WavFolderBatch& batch = gWavFolderBatch;
  gFolderBatchRunning = 0;
  if (gConfig.DeviceType[0] != WAV_FILE_FOLDER) return 1;
  if (!noDialog) {
    std::vector<WORD> dialog = BuildWavFolderDialogTemplate();
    if (DialogBoxIndirectParamA(GetModuleHandleA(nullptr),
                                reinterpret_cast<LPCDLGTEMPLATEA>(dialog.data()), window,
                                WavFolderProcessingDlgProc, 0) != 1)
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
  if (window) PaintIdleMainWindow(window, "Preparing batch process...");
  int listed = CreateWavFileList(folder);
  if (listed != 0) {
    SetCursor(cursor);
    if (window) PaintIdleMainWindow(window, nullptr);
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
  if (window) PaintIdleMainWindow(window, nullptr);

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
    FinishWavFolderBatch(window, 1, 0);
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
  if (showReport && !gFolderBatchRunning) {
    char text[PATH_TEXT_SIZE + 512];
    FormatBatchReport(text, sizeof text, batch.BatchFolder, batch.FilesRead, batch.FolderChanges,
                      endedEarly, gFileNameSettings.copyfiles, batch.FilesAccepted,
                      batch.FilesSkipped);
    MessageBoxA(window, text, MESSAGE_CAPTION, MB_OK);
  }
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
