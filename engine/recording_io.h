// Recording files over C stdio with 64-bit positions. The handle is what
// ChannelState.FileHandle holds. Tests can cap the bytes written to fake a full disk.
#pragma once
#include <cstddef>
#include <cstdint>

// Creates the file (read and write, replacing an existing one); null when it fails.
void* CreateRecordingFile(const char* path);
// Opens an existing file for reading and writing; null when it fails or it does not exist.
void* OpenRecordingFile(const char* path);
// Opens an existing file for reading only; null when it fails.
void* OpenRecordingFileForReading(const char* path);
void CloseRecordingFile(void* file);
// Bytes written (fewer than size on a short write).
size_t WriteRecordingBytes(void* file, const void* data, size_t size);
// Bytes read.
size_t ReadRecordingBytes(void* file, void* data, size_t size);
// 1 when the position was set; origin 0 = from the start, 2 = from the end.
int SeekRecordingFile(void* file, int64_t offset, int origin);
int64_t TellRecordingFile(void* file);
// Size of the open file in bytes; -1 when unknown.
int64_t RecordingFileSize(void* file);
// Cuts the file to size bytes (buffered bytes are written first); 1 when done. After a failed
// write the bytes that did reach the disk may lie beyond what was counted.
int SetRecordingFileSize(void* file, int64_t size);
// 1 when the file was deleted.
int DeleteRecordingFile(const char* path);
// Makes the folder levels of path below base (a folder ending in its separator) that are
// missing; levels end in '\' or '/' (POSIX: '/' only). 1 when a level was missing and every
// level is there now; 0 when none was missing, base itself is missing, path does not lie
// below base, or a level cannot be made.
int MakeMissingFoldersBelow(const char* base, const char* path);

// Test hook that stands for a full disk: no file grows beyond this many bytes (bytes inside
// it may still be overwritten); -1 (the default) = no limit. A write beyond is cut short.
extern int64_t gRecordingFileSizeLimit;
