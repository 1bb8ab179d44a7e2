// The dXML record window (modeless dialog 1894) and the dXML settings dialog (1695). The rows
// live in field/dxml_records.h; the window shows them and reads what the user types back.
#pragma once
#include <windows.h>

#include <string>

// The rows into the window's controls: with setUp also names, types, lists, limits and locks.
void ShowDxmlFields(HWND window, bool setUp);
// What the entries and boxes hold, into the rows.
void ReadDxmlFields(HWND window);
// The rows from the structure file: the record window's (recordMode 1) or the settings
// dialog's (0); laid out. 0 when the file is no dXML structure (nothing changes then).
int LoadDxmlStructure(HWND window, int recordMode);
// The structure file: StructureFile, or the default one when none was chosen.
std::string GetDxmlStructurePath();

int ValidateDxmlEntries(HWND window);
// Commits the window's entries; quiet leaves out the box for invalid entries.
int CommitDxmlEntries(HWND window, bool quiet);
void ShowInvalidEntriesMessage(HWND window);
int ShowDxmlRecord(HWND window, int n);
void ClearDxmlRecordEntries(HWND window);

void UpdateDxmlRecordTitle(HWND window);
void LayoutDxmlRecordWindow(HWND window, int keepWidth);
int RefreshDxmlRecordList(HWND window);
void UpdateDxmlRecordListRow(HWND window, const std::string& record);
void CopyWeatherValuesToDxmlRecord(HWND window);
// The title for a while after a save.
void ShowDxmlSaveResult(const char* recordingPath, bool saved);

// The window's "Save" command (and a left click with SAVE_ON_LEFT_CLICK).
void SaveDxmlRecordCommand(HWND window);
// The record window closed (when open) and, while dXML input is on, made again.
void ReopenDxmlRecordWindow(HWND parent);
void CloseDxmlRecordWindow();
// Dialog messages of the record window in the main loop (keys move between its controls).
bool IsDxmlRecordWindowMessage(MSG* message);
