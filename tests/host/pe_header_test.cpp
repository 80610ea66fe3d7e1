// Where PE headers keep their certificate-table entry: both optional-header forms, and no answer
// for headers that are damaged, cut short or too small to reach the entry.
#include "common/pe_header.h"

#include <string.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

void Put16(Bytes* b, size_t at, uint16_t v) { memcpy(&(*b)[at], &v, 2); }
void Put32(Bytes* b, size_t at, uint32_t v) { memcpy(&(*b)[at], &v, 4); }

const size_t PeAt = 0x80, OptionalAt = PeAt + 24;

// Headers of 0x200 bytes with the PE header at 0x80 and a full optional header of either form.
Bytes Headers(uint16_t magic) {
  Bytes h(0x200, 0);
  h[0] = 'M';
  h[1] = 'Z';
  Put32(&h, 0x3C, PeAt);
  memcpy(&h[PeAt], "PE\0\0", 4);
  Put16(&h, PeAt + 20, magic == 0x20B ? 240 : 224);
  Put16(&h, OptionalAt, magic);
  Put32(&h, OptionalAt + (magic == 0x20B ? 108 : 92), 16);
  return h;
}

TEST(CertificateEntry, FoundInBothFormsAndNotInDamagedHeaders) {
  const size_t pe32 = OptionalAt + 96 + 4 * 8, pe32plus = OptionalAt + 112 + 4 * 8;
  struct Case {
    const char* label;
    uint16_t magic;
    size_t at;       // one field changed (0: none)
    uint32_t value;  // to this (a u16 field at the optional header's start or its size)
    size_t size;     // bytes given (0: all)
    uint32_t expected;
  } cases[] = {
      {"PE32", 0x10B, 0, 0, 0, (uint32_t)pe32},
      {"PE32+", 0x20B, 0, 0, 0, (uint32_t)pe32plus},
      {"five directories reach the entry", 0x10B, OptionalAt + 92, 5, 0, (uint32_t)pe32},
      {"four directories end before it", 0x10B, OptionalAt + 92, 4, 0, 0},
      {"four directories of PE32+", 0x20B, OptionalAt + 108, 4, 0, 0},
      {"unknown optional header", 0x10B, OptionalAt, 0x107, 0, 0},
      {"optional header too small for the entry", 0x10B, PeAt + 20, 96 + 4 * 8 + 4, 0, 0},
      {"no MZ", 0x10B, 0, 'X', 0, 0},
      {"PE header beyond the bytes", 0x10B, 0x3C, 0x1F0, 0, 0},
      {"no PE signature", 0x10B, PeAt, 0x4551, 0, 0},
      {"headers cut inside the optional header", 0x10B, 0, 0, pe32 + 4, 0},
      {"too short for an MZ header", 0x10B, 0, 0, 0x3F, 0},
  };
  for (const Case& c : cases) {
    Bytes h = Headers(c.magic);
    if (c.at == 0 && c.value) h[0] = (uint8_t)c.value;
    if (c.at == OptionalAt || c.at == PeAt + 20) Put16(&h, c.at, (uint16_t)c.value);
    else if (c.at) Put32(&h, c.at, c.value);
    uint32_t size = c.size ? (uint32_t)c.size : (uint32_t)h.size();
    EXPECT_EQ(CertificateEntryOffset(h.data(), size), c.expected) << c.label;
  }
}

}  // namespace
