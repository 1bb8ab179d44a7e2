// File access of the track logs: opened without sharing (a second writer fails instead of
// interleaving), 64-bit positions, cutting, renaming without replacing.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// An existing file for reading and writing; null when missing or in use.
FILE* OpenTrackLogFile(const char* path);
// A new file for reading and writing; null when it exists or cannot be made.
FILE* CreateTrackLogFile(const char* path);
bool TrackLogFileExists(const char* path);
int SeekTrackLogFile(FILE* file, int64_t offset, int whence);
int64_t TellTrackLogFile(FILE* file);
bool CutTrackLogFile(FILE* file, int64_t size);
// Renames when nothing is at the new path; true when done.
bool RenameTrackLogFile(const char* from, const char* to);
bool WriteText(FILE* file, const std::string& text);
// The path with text put in front of its extension ("a\\b.gpx" + "_old" = "a\\b_old.gpx").
std::string PathWithSuffix(const std::string& path, const std::string& suffix);
// The part behind the last folder separator.
const char* FileNamePart(const char* path);
