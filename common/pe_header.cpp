#include "common/pe_header.h"

#include <string.h>

// Both machines the programs run on, and the host, are little-endian, as the file is.
static uint32_t U16At(const uint8_t* p) {
  uint16_t value;
  memcpy(&value, p, sizeof value);
  return value;
}
static uint32_t U32At(const uint8_t* p) {
  uint32_t value;
  memcpy(&value, p, sizeof value);
  return value;
}

static const uint32_t PeSignature = 0x00004550;  // "PE\0\0"
static const uint32_t CertificateDirectoryIndex = 4;
static const uint32_t DirectoryEntrySize = 8;

uint32_t CertificateEntryOffset(const uint8_t* file, uint32_t size) {
  if (size < 0x40 || file[0] != 'M' || file[1] != 'Z') return 0;
  uint32_t pe = U32At(file + 0x3C);
  if (pe > size || size - pe < 24 || U32At(file + pe) != PeSignature) return 0;
  uint32_t optionalSize = U16At(file + pe + 20);
  uint32_t optional = pe + 24;
  if (size - optional < optionalSize || optionalSize < 2) return 0;
  uint32_t magic = U16At(file + optional);
  uint32_t countAt = magic == 0x20B ? 108 : 92;
  if (magic != 0x10B && magic != 0x20B) return 0;
  uint32_t entry = countAt + 4 + CertificateDirectoryIndex * DirectoryEntrySize;
  if (optionalSize < entry + DirectoryEntrySize || U32At(file + optional + countAt) <= CertificateDirectoryIndex)
    return 0;
  return optional + entry;
}
