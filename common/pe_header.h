// Where a program file's PE headers keep the entry of its certificate table: the security entry
// (index 4) of the data directory, a u32 file offset and a u32 size. An Authenticode signature
// lives in that table, which the signing tool appends after everything else in the file.
//
//   [MZ ... u32 at 0x3C = e][at e: "PE\0\0"][file header, 20 bytes][optional header:
//    u16 magic 0x10B (PE32) or 0x20B (PE32+), ..., u32 count of directories at 92 (PE32) or
//    108 (PE32+), then count entries of 8 bytes]
#pragma once
#include <stdint.h>

// The file offset of the 8-byte certificate-table entry; 0 when the first size bytes of file hold
// no PE headers whose data directory reaches that entry.
uint32_t CertificateEntryOffset(const uint8_t* file, uint32_t size);
