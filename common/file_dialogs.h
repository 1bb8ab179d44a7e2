// The common open and save dialogs of the program and the folder chooser.
#pragma once
#include <windows.h>
#include <commdlg.h>

constexpr int FILE_DIALOG_PATH_SIZE = 2048;

enum OpenFileKind { OPEN_WAV_FILE = 0, OPEN_LOG_FILE = 2, OPEN_PROGRAM_FILE = 1 };

// Open dialog for WAV files (kind 0 or below), log files (2) or programs (any other kind).
// Starts in the folder of the path passed in, else in the user data folder (WAV) or the
// program files folder. Returns 1 with the chosen path in the buffer (with multiSelect,
// Explorer style: the folder, a NUL, each name and a NUL, then a closing NUL), else 0 with
// the buffer as it was.
int BrowseForOpenFile(HWND owner, char* path, int kind, int multiSelect, int bufferSize);

// Open dialog with the filter of string stringId (its last character separates the fields),
// starting at path (2048 characters); the file must exist. 1 and the chosen path, else 0,
// also when the string does not exist.
int BrowseForFileWithFilter(HWND owner, char* path, UINT stringId);

// Save dialog with overwrite prompt; filterIndex (may be null) gives the initial filter and
// returns the chosen one. A name without extension gets the chosen filter's. 1 and the path.
int BrowseForSaveFile(HWND owner, char* path, UINT stringId, int* filterIndex);

// Folder chooser for the base directory: a save dialog "Select Directory" proposing "-".
// When the chosen path holds a '\', the folder in front of it (without the '\') replaces
// folder (2048 characters) and 1 is returned; else folder stays and 0 is returned.
int BrowseForFolder(HWND owner, char* folder);

// Dialog set-up, apart from the modal call so that it can be checked on its own.
struct OpenFileDialogSetup {
  OPENFILENAMEA Dialog;
  char InitialFolder[FILE_DIALOG_PATH_SIZE];
  char FileTitle[256];
};
void PrepareOpenFileDialog(OpenFileDialogSetup* setup, HWND owner, char* path, int kind,
                           int multiSelect, int bufferSize);

struct FilterFileDialogSetup {
  OPENFILENAMEA Dialog;
  char FilterText[256];  // as loaded, with its separators
  char Filter[256];      // NUL-separated for the dialog
  char InitialFolder[FILE_DIALOG_PATH_SIZE];
  char File[FILE_DIALOG_PATH_SIZE];
};
void PrepareFilterFileDialog(FilterFileDialogSetup* setup, HWND owner, const char* path,
                             const char* filterText);
