// Shared file operations: the only way product code touches files by handle.
// Win32 implementation in file_ops_win.cpp, a POSIX twin in file_ops_posix.cpp for host builds
// (the builder's dump, host tests and the fuzzer read packages through the same code).
#pragma once
#include <stdint.h>

// An opaque handle: a Win32 HANDLE, or a POSIX descriptor on the host.
typedef void* FileHandle;
#define INVALID_FILE ((FileHandle)(intptr_t)-1)

// Result codes of ReadExact and WriteExact (ours, not GetLastError values).
enum ReadResult { ReadOk = 0, ReadFailed = 1 };
enum WriteResult { WriteOk = 0, WriteFailed = 2, WriteShort = 3 };

// Each open gives INVALID_FILE on failure.
FileHandle OpenForReading(const char* path);    // existing file, others may read too
FileHandle OpenForWriting(const char* path);    // existing file, not shared
FileHandle OpenForReadWrite(const char* path);  // existing file, not shared
FileHandle CreateNewFile(const char* path);     // replaces any file of that name, not shared

// 0 when all count bytes were read, else 1 (a short read counts as failure).
int ReadExact(FileHandle file, void* buffer, uint32_t count);
// 0 when all bytes were written; 2 when the write failed; 3 when fewer bytes were written.
int WriteExact(FileHandle file, const void* buffer, uint32_t count);

uint32_t FilePosition(FileHandle file);
// Seeks give true on success.
bool SeekTo(FileHandle file, uint32_t offset);
bool SeekBy(FileHandle file, int32_t distance);
bool SeekFromEnd(FileHandle file, int32_t distance);
// Size in bytes; the position is left where it was. 0xFFFFFFFF when unknown.
uint32_t FileSize(FileHandle file);
void CloseFile(FileHandle file);

// True when a directory search finds the name (a file or a folder).
bool FileExists(const char* path);
