// Bounded little-endian reads from a file's bytes, for the readers of program images: a read
// that would pass the end gives 0 and clears ok, so a reader checks ok once after a run of reads.
#pragma once
#include "tools/builder/builder.h"

struct ByteReader {
  const Bytes& bytes;
  bool ok = true;
  uint32_t U8(size_t at) {
    if (at >= bytes.size()) return ok = false, 0;
    return bytes[at];
  }
  uint32_t U16(size_t at) {
    if (at > bytes.size() || bytes.size() - at < 2) return ok = false, 0;
    return bytes[at] | bytes[at + 1] << 8;
  }
  uint32_t U32(size_t at) {
    if (at > bytes.size() || bytes.size() - at < 4) return ok = false, 0;
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | (uint32_t)bytes[at + 3] << 24;
  }
};

// Little-endian writes into bytes that are there already (header fields).
inline void WriteU16At(Bytes* bytes, size_t at, uint32_t value) {
  (*bytes)[at] = (uint8_t)value;
  (*bytes)[at + 1] = (uint8_t)(value >> 8);
}
inline void WriteU32At(Bytes* bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*bytes)[at + i] = (uint8_t)(value >> (8 * i));
}
