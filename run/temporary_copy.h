// The temporary copy of the program that takes a run over from removable media, or continues it
// after a restart. A copy holds the program image and the package records up to and including
// the u32 that opens the data stream; the file data stays behind.
#pragma once
#include <stdint.h>

#include "common/file_ops.h"

// Name of the copies in the temporary folder, numbered from 1 to TemporaryCopyLimit.
constexpr const char* TemporaryCopyNameFormat = "_inst%d.exe";
constexpr int TemporaryCopyLimit = 998;

// continuation false: copies the program to the temporary folder and starts the copy, which
// takes over this run. continuation true: registers the copy to run once at the next logon with
// the continuation option. True when that was done (a hand-over: this run must end); false when
// no copy could be made.
bool StartFromTemporaryCopy(int showCommand, bool continuation);

// A new, empty file in the temporary folder named by nameFormat with the first number whose
// file cannot be opened; path (PathCapacity) receives its full path. INVALID_FILE when every
// number is taken or the folder cannot be written.
FileHandle CreateTemporaryCopyFile(char* path, const char* nameFormat);

// How many bytes of the program file a hand-over copy takes: up to and including the u32 after
// the data stream's chunk header. 0 when the file holds no package or a header cannot be read.
uint32_t HandOverCopyLength(FileHandle source);
