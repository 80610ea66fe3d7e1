#include "common/checksum.h"

static inline uint32_t Step(uint32_t sum, uint8_t b) { return ((sum << 1) | (sum >> 31)) + b; }

uint32_t RollingChecksum(uint32_t sum, const void* data, size_t count) {
  const uint8_t* p = (const uint8_t*)data;
  // Four bytes a turn: the chain stays byte-serial, but the loop overhead is paid once per four.
  while (count >= 4) {
    sum = Step(Step(Step(Step(sum, p[0]), p[1]), p[2]), p[3]);
    p += 4;
    count -= 4;
  }
  while (count--) sum = Step(sum, *p++);
  return sum;
}
