// The WAV file folder batch: the list file "filelist.$$$" (one entry per line, CR LF, names in
// the OEM code page; a bare name is relative to the batch folder, a line with ':' is a full
// path) and the texts of the batch. Platform-free; the Win32 side is in call_windows.h.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "common/text.h"

constexpr size_t BATCH_LINE_BYTES = 4096;  // one read of the list: a line and its CR LF
constexpr size_t BATCH_PATH_SIZE = 2048;

// The folder a batch works on, with its trailing '\': a path with an extension other than
// ".WAV"/".wav", or without an extension and not ending in '\', gets a '\'; then everything
// behind the last '\' goes. So a .wav file selects its folder. Empty when nothing is left.
void GetBatchFolderOfSource(const char* source, char* folder, size_t size);

// The folder part of a path, up to and with its last '\' (empty without one).
void GetFolderOfPath(const char* path, char* folder, size_t size);

// Turns a name between the OEM and the ANSI code page in place (same length).
using BatchNameConversion = void (*)(char* text);

// The nine umlauts and signs of OemUmlautsToAnsi the other way.
void AnsiUmlautsToOem(char* text);

// One list line from the bytes read at the list offset (n of them): the line runs to the first
// CR (or the end of what was read). The entry is turned into a full path (toAnsi turns it
// back from OEM; no ':' means relative to batchFolder) and cut to size. Returns the line's
// length; 0 for an empty line, which ends the list.
size_t ParseBatchListLine(const char* bytes, size_t n, const char* batchFolder, char* path,
                          size_t size, BatchNameConversion toAnsi = OemUmlautsToAnsi);

// An entry line for the list: the name turned into OEM by toOem (nullptr: the name is OEM
// already) and CR LF. False when it does not fit.
bool FormatBatchListLine(const char* name, char* line, size_t size,
                         BatchNameConversion toOem = AnsiUmlautsToOem);

// A copy that an earlier run left in "ACCEPTED" or "REJECTED".
bool IsBatchCopyPath(const char* path);

// The question before a batch and the report after it.
void FormatBatchConfirmation(char* text, size_t size, const char* batchFolder, int files,
                             int folderChanges, int corrupt);
// filesSkipped of filesRead could not be read: they are counted apart and not as rejected.
// The files not read (those refused before the batch as well) are named, the first
// BATCH_NAMED_UNREADABLE of them, then how many more.
constexpr size_t BATCH_NAMED_UNREADABLE = 5;
void FormatBatchReport(char* text, size_t size, const char* batchFolder, int filesRead,
                       int folderChanges, int endedEarly, int copyFiles, int filesAccepted,
                       int filesSkipped, const std::vector<std::string>& unreadable = {});
