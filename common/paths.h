// File names and paths: ANSI texts with '\' as the folder separator; folders end with '\'.
#pragma once
#include <cstddef>
#include <initializer_list>

// Index just behind the last '\' (0 when there is none): the start of the file name.
int GetFileNameOffset(const char* path);

// Index of the last '\', 0 when there is none (as for a '\' at index 0).
int FindLastBackslash(const char* path);

// Cuts the path behind its last '\', keeping the '\'; a path without one becomes empty.
void RemoveFileName(char* path);

// Ends the text just behind its last '.', so that a new extension can be appended
// (track.shp becomes track.). A text without a dot stays.
void CutBehindExtensionDot(char* name);

// Replaces the last '.' (anywhere in the text) by the end of the text and returns the text
// behind it; a text without a dot stays whole and is itself returned.
char* SplitExtension(char* name);

// Removes the count characters just before the last '.' (call_0001.wav with 5 gives
// call.wav); fewer when the file name in front of the dot is shorter. A text without a dot
// stays.
void TrimBeforeExtension(char* name, int count);

// Shortens a path for display to maxLength characters: the part up to the first '\', "...",
// and the longest tail from a '\' that fits; when none fits, the last component is cut and
// "~" and its extension follow, so the result can reach maxLength + 1 + extension length.
// out holds outSize bytes and is never overrun (the result is cut there).
void AbbreviatePath(const char* path, char* out, size_t outSize, int maxLength);

// A text of at least n characters (n >= 3) becomes "..." and its last n - 3 characters,
// returning 1; otherwise it stays and 0 is returned.
int KeepTextTail(char* text, int n);

// Joins the parts into out. Returns 0, with out empty, when they do not fit into outSize.
int JoinPath(char* out, size_t outSize, std::initializer_list<const char*> parts);

// 1 when two path texts name the same file as Windows reads them: letters compared without
// case (also the Latin-1 ones) and '/' taken as '\'.
int IsSamePathText(const char* a, const char* b);

// The help page of a topic: the program folder, "help\TOLVANE\", the topic and ".htm".
// Returns 0, with out empty, when it does not fit.
int BuildHelpPagePath(const char* topic, char* out, size_t outSize);

// The longest folder path Windows makes (260 less room for an 8.3 file name and the end).
constexpr int MAX_FOLDER_PATH_LENGTH = 247;
// Why Windows can't use the folder path, for messages: longer than MAX_FOLDER_PATH_LENGTH, or
// holding '?', which the ANSI conversion puts for letters outside the code page. Empty when
// neither holds.
void DescribeUnusableFolder(const char* path, char* text, size_t size);
