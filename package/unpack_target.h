// Where an unpacker puts its output: an open file, through a fixed buffer of its own that is
// written out after every library call, or the caller's memory buffer, filled in place. Shared by
// the zlib and bzip2 drivers so that both treat the output, the checksum and the error code alike.
#pragma once
#include <stdint.h>

#include "common/file_ops.h"

struct UnpackTarget {
  FileHandle output;   // INVALID_FILE for memory output
  uint8_t* buffer;     // the file output buffer, or the caller's buffer
  uint32_t capacity;
  uint32_t* progress;  // may be null; file output only
  uint32_t* checksum;  // may be null; file output only
  uint32_t initBase;   // bases of the last stream error code for this library and output kind
  uint32_t runBase;
};

// Allocates the file output buffer when the target writes to a file. False when out of memory.
bool PrepareTarget(UnpackTarget& target);
void ReleaseTarget(UnpackTarget& target);

// Writes the count bytes at the start of the file output buffer and counts them; memory output
// does nothing. 0, or StreamWriteFailed.
int DrainTarget(UnpackTarget& target, uint32_t count);

// Sets the last stream error code to base | the library's code reduced to its low 8 bits.
void RecordStreamError(uint32_t base, int libraryCode);

// The next piece of compressed input: min(remaining, input buffer size) bytes read into buffer.
// Gives the count read (0 when nothing remains), or -1 when the read failed.
int32_t ReadCompressedInput(FileHandle* input, uint8_t* buffer, uint32_t& remaining);
