// Where an unpacker puts its output: an open file, through a fixed buffer of its own that is
// written out after every library call; the caller's memory buffer, filled in place; or a head,
// through the same fixed buffer, of which only the first bytes are kept. Shared by the zlib and
// bzip2 drivers so that both treat the output, the checksum and the error code alike.
#pragma once
#include <stdint.h>

#include "common/file_ops.h"

struct UnpackTarget {
  FileHandle output;   // INVALID_FILE for memory and head output
  uint8_t* buffer;     // the fixed output buffer, or the caller's buffer
  uint32_t capacity;
  uint32_t* progress;  // may be null for file output; every byte drained is counted
  uint32_t* checksum;  // may be null; file output only
  uint32_t initBase;   // bases of the last stream error code for this library and output kind
  uint32_t runBase;
  uint8_t* head;       // head output: the first headCapacity bytes are kept here
  uint32_t headCapacity;
  uint32_t limit;      // head output: more bytes than this in all is damaged data
};

// File and head output go through the fixed buffer; memory output is written in place.
inline bool Buffered(const UnpackTarget& target) { return target.output != INVALID_FILE || target.head; }

// Allocates the fixed output buffer when the output is buffered. False when out of memory.
bool PrepareTarget(UnpackTarget& target);
void ReleaseTarget(UnpackTarget& target);

// Hands on the count bytes at the start of the fixed buffer (written to the file, or the part
// of the head not yet filled copied) and counts them; memory output does nothing. 0,
// StreamWriteFailed, or StreamDataError when a head's output grows past its limit.
int DrainTarget(UnpackTarget& target, uint32_t count);

// Sets the last stream error code to base | the library's code reduced to its low 8 bits.
void RecordStreamError(uint32_t base, int libraryCode);

// The next piece of compressed input: min(remaining, input buffer size) bytes read into buffer.
// Gives the count read (0 when nothing remains), or -1 when the read failed.
int32_t ReadCompressedInput(FileHandle* input, uint8_t* buffer, uint32_t& remaining);

// The unpackers behind UnpackToFile, UnpackToMemory and UnpackHead, one per method. They take
// the compressed length (the packed length without the method byte) and give the stream codes.
int InflateItem(UnpackTarget& target, FileHandle* input, uint32_t compressedLength);
int BunzipItem(UnpackTarget& target, FileHandle* input, uint32_t compressedLength);
