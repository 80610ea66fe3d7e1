#include "tools/builder/stream_method.h"

#include <cstdio>

#include "package/format.h"
#include "tools/builder/names.h"

namespace {

// A zlib stream whose deflate data is stored blocks only. Each stored block starts on a byte: its
// 3-bit header (final bit, type 0) padded to the byte, then u16 LEN and u16 NLEN (LEN's
// complement) and LEN bytes. The 4-byte Adler-32 trailer follows the final block.
bool IsStoredZlib(uint32_t length, const StreamReader& read) {
  uint8_t head[2];
  if (length < 2 || !read(0, head, 2)) return false;
  bool zlibHeader = (head[0] & 0x0F) == 8 && ((head[0] << 8) | head[1]) % 31 == 0 && !(head[1] & 0x20);
  if (!zlibHeader) return false;
  uint64_t at = 2;
  for (;;) {
    uint8_t block[5];
    if (at + sizeof block > length || !read((uint32_t)at, block, sizeof block)) return false;
    if (((block[0] >> 1) & 3) != 0) return false;
    uint32_t blockLength = block[1] | (block[2] << 8), check = block[3] | (block[4] << 8);
    if ((blockLength ^ 0xFFFF) != check) return false;
    at += sizeof block + blockLength;
    if (block[0] & 1) return at + 4 <= length;
  }
}

}  // namespace

std::string StreamMethodName(uint8_t method, uint32_t length, const StreamReader& read) {
  const char* name = NameOf(MethodNames, method);
  if (!name) {
    char unknown[32];
    snprintf(unknown, sizeof unknown, "unknown method %u", method);
    return unknown;
  }
  if (method == MethodZlib && IsStoredZlib(length, read)) return std::string(name) + ", stored";
  return name;
}
