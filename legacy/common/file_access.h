// Files of the recordings and LOGs over the C library, with 64-bit positions, and folders.
// Platform-free; a handle is what ChannelState.FileHandle and DeviceState.SourceFile hold.
#pragma once
#include <cstddef>
#include <cstdint>

// Creates the file for reading and writing, replacing an old one; null when it fails.
void* CreateDataFile(const char* path);
// Opens an existing file for reading and writing (null when missing), or for reading only.
void* OpenDataFileForUpdate(const char* path);
void* OpenDataFileForReading(const char* path);
void CloseDataFile(void* file);
// Bytes written or read (fewer on a short write or at the end).
size_t WriteDataFile(void* file, const void* data, size_t size);
size_t ReadDataFile(void* file, void* data, size_t size);
// origin 0 from the start, 2 from the end; true when the position was set.
bool SeekDataFile(void* file, int64_t offset, int origin);
// Cuts the file to size bytes (what is buffered is written first); true when done.
bool CutDataFile(void* file, int64_t size);
bool DeleteDataFile(const char* path);
// True when a file or folder of that name exists.
bool DataFileExists(const char* path);
// Appends text to a file, creating it when missing; false when it cannot be written.
bool AppendTextToFile(const char* path, const char* text);
// Creates one folder; an existing folder or a failure are both silent.
void MakeFolder(const char* path);

// Stands for a full disk in tests: no file grows beyond this many bytes; -1 (the default) is
// no limit. A write beyond it is cut short.
extern int64_t gDataFileSizeLimit;
// Moves a file to a new name; false when it fails (an existing target is never replaced).
bool RenameDataFile(const char* from, const char* to);
