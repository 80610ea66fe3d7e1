// Data-stream volumes: the logical stream of all file data, cut into volume 0 (inside the
// package) and volume files NAME.D01, NAME.D02, ... beside the source file.
#pragma once
#include <stdint.h>

#include "common/file_ops.h"

// Opens the package for reading file data: g_stream.data is set to volume 0 at its first data
// byte. False when the source cannot be opened.
bool OpenDataStream();
void CloseDataStream();

enum SeekResult : int {
  SeekDone = 0,     // positioned; the reads tell whether the data is there
  SeekGivenUp = 1,  // in a temporary copy, the volume was given up at the disk prompt
};

// Positions the data stream at a logical offset, opening further volumes as needed.
SeekResult SeekToEntryData(uint32_t offset);

// Closes the current volume and opens the next (or reopens the current one at its position
// after a disk change). Gives the new handle, or INVALID_FILE.
FileHandle OpenNextVolume();
